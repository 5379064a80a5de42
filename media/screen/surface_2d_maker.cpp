// The parts of 2D graphs made as 2D surfaces: one surface a graph, a
// derived graph's surface a share of its source's at the given position.
// The pixel work on the parts stays the built-in maker's.
#include "media/graphics/graph_data.h"
#include "media/graphics/graph_surfaces.h"
#include "media/screen/surface_2d.h"

namespace vorn {
namespace {

class Surface2DParts final : public GraphSurfaceMaker {
  public:
    int Create(GraphData& graph) override {
        return Assign(graph,
                      AddSurface2D(graph.Width, graph.Height, 0, 0, graph.Handle, -1, 0, 0,
                                   graph.Flags));
    }
    int CreateDerived(GraphData& graph, int x, int y, int width, int height,
                      const GraphData& source) override {
        // Sources made before this maker was installed keep the built-in sharing.
        if (source.Parts.empty() || !GetSurface2DData(source.Parts[0].surface2D))
            return BuiltIn().CreateDerived(graph, x, y, width, height, source);
        return Assign(graph, AddSurface2D(width, height, 0, 0, graph.Handle,
                                          source.Parts[0].surface2D, x, y, graph.Flags));
    }
    void Delete(GraphData& graph) override {
        bool all2D = true;
        for (const GraphPart& part : graph.Parts) all2D = all2D && part.surface2D >= 0;
        if (!all2D) {
            BuiltIn().Delete(graph);
            return;
        }
        for (const GraphPart& part : graph.Parts) DeleteSurface2D(part.surface2D);
        graph.Parts.clear();
    }
    int TransferImage(GraphData& graph, const BaseImage& image, const BaseImage* alphaImage,
                      int srcX, int srcY) override {
        return BuiltIn().TransferImage(graph, image, alphaImage, srcX, srcY);
    }
    int TransferPixels(GraphData& graph, const void* pixels, int pitch, const ColorFormat& format,
                       const Rect& dest) override {
        return BuiltIn().TransferPixels(graph, pixels, pitch, format, dest);
    }
    int Fill(GraphData& graph, int red, int green, int blue, int alpha) override {
        return BuiltIn().Fill(graph, red, green, blue, alpha);
    }

  private:
    static GraphSurfaceMaker& BuiltIn() { return BuiltInGraphSurfaceMaker(); }
    static int Assign(GraphData& graph, int handle) {
        graph.Parts.clear();
        const Surface2D* s = GetSurface2DData(handle);
        if (!s) return -1;
        graph.Parts.push_back(GraphPart{s->SurfaceData, s->AreaX, s->AreaY, handle});
        return 0;
    }
};

}  // namespace

void InstallSurface2DMaker() {
    SetGraphSurfaceMaker2D(std::make_shared<Surface2DParts>());
}

}  // namespace vorn
