// The parts of a graph are made, shared, filled and written by a surface
// maker: one for 2D graphs and one for texture graphs. The built-in maker
// serves both until the 2D-surface and texture code install their own: one
// surface-data record per graph (a share of the source's record for a
// derived graph), held as the graph's flags decide (software image, memory
// surface or texture).
#pragma once

#include <memory>

#include "media/base/util.h"
#include "media/graphics/graph_data.h"

namespace vorn {

struct BaseImage;
struct ColorFormat;

class GraphSurfaceMaker {
public:
    virtual ~GraphSurfaceMaker() = default;
    // 0, or -1 with no part left.
    virtual int Create(GraphData& graph) = 0;
    // Parts showing (x, y, width, height) of the source's pixels.
    virtual int CreateDerived(GraphData& graph, int x, int y, int width, int height,
                              const GraphData& source) = 0;
    // Drops the graph's parts; shared pixels live on while others use them.
    virtual void Delete(GraphData& graph) = 0;
    // The image from (srcX, srcY) into the graph, as far as both reach.
    virtual int TransferImage(GraphData& graph, const BaseImage& image,
                              const BaseImage* alphaImage, int srcX, int srcY) = 0;
    // Pixels of the given layout into a rectangle that lies inside the graph.
    virtual int TransferPixels(GraphData& graph, const void* pixels, int pitch,
                               const ColorFormat& format, const Rect& dest) = 0;
    virtual int Fill(GraphData& graph, int red, int green, int blue, int alpha) = 0;
};

// The built-in maker, for makers that keep its pixel work.
GraphSurfaceMaker& BuiltInGraphSurfaceMaker();
// NULL puts the built-in maker back.
void SetGraphSurfaceMaker2D(std::shared_ptr<GraphSurfaceMaker> maker);
void SetGraphSurfaceMaker3D(std::shared_ptr<GraphSurfaceMaker> maker);
// The maker of the graph's kind.
GraphSurfaceMaker& GetGraphSurfaceMaker(const GraphData& graph);

}  // namespace vorn
