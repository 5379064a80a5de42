// The parts of a graph: one surface-data record for the whole graph, or a
// share of the source's record for a derived graph. The holder (software
// image, memory surface or texture) follows the graph's flags.
#pragma once

#include "media/graphics/graph_data.h"

namespace vorn {

struct BaseImage;
struct ColorFormat;

// 0, or -1 with no part left.
int CreateGraphSurfaces(GraphData& graph);
// The parts show (x, y, graph's size) of the source's parts.
int CreateDerivedGraphSurfaces(GraphData& graph, int x, int y, const GraphData& source);
// Drops the graph's references; the last one deletes the record.
void DeleteGraphSurfaces(GraphData& graph);
// The image from (srcX, srcY) into the graph, as far as both reach.
int TransferImageToParts(GraphData& graph, const BaseImage& image, const BaseImage* alphaImage,
                         int srcX, int srcY);
// Pixels of the given layout into the rectangle (destX, destY, width,
// height) of the graph; the rectangle must lie inside the graph.
int TransferPixelsToParts(GraphData& graph, const void* pixels, int pitch,
                          const ColorFormat& format, int destX, int destY, int width, int height);
int FillGraphParts(GraphData& graph, int red, int green, int blue, int alpha);

}  // namespace vorn
