// The pixels that the software drawing of a graph reads: the software image
// of its first part's surface data, or a view of the graph's rectangle in it.
// Private to the graphics layer.
#pragma once

#include "media/base/util.h"
#include "media/graphics/graph_data.h"
#include "media/graphics/surface_data.h"
#include "media/image/mem_img.h"

namespace vorn {

// A rectangle of a surface-data record drawn like a graph.
struct SurfacePartView {
    int surface = -1;
    int x = 0, y = 0, width = 0, height = 0;
};

// The pixels of a graph's first part: its surface data's software image, or
// a view of the graph's rectangle in it.
class GraphSource {
  public:
    explicit GraphSource(const GraphData* graph) {
        if (graph && !graph->Parts.empty())
            Take({graph->Parts[0].handle, graph->Parts[0].x, graph->Parts[0].y, graph->Width,
                  graph->Height});
    }
    explicit GraphSource(const SurfacePartView& part) { Take(part); }
    GraphSource(const GraphSource&) = delete;  // the view points into itself
    GraphSource& operator=(const GraphSource&) = delete;

    const MemImg* Image() const { return image_; }
    int Surface() const { return surface_; }
    // A rectangle of the graph in the surface data's coordinates.
    Rect InSurface(const Rect& r) const {
        return {rect_.left + r.left, rect_.top + r.top, rect_.left + r.right, rect_.top + r.bottom};
    }

  private:
    void Take(const SurfacePartView& part) {
        if (part.width <= 0 || part.height <= 0) return;
        SurfaceData* data = GetSurfaceData(part.surface);
        if (!data || !data->SoftImageFlag || !IsMemImgValid(&data->SoftImage)) return;
        const MemImg& whole = data->SoftImage;
        surface_ = part.surface;
        rect_ = {part.x, part.y, part.x + part.width, part.y + part.height};
        if (part.x == 0 && part.y == 0 && whole.Width == part.width && whole.Height == part.height)
            image_ = &whole;
        else if (CreateSubMemImg(&view_, &whole, part.x, part.y, part.width, part.height))
            image_ = &view_;
    }

    MemImg view_{};
    const MemImg* image_ = nullptr;
    int surface_ = -1;
    Rect rect_{};
};

}  // namespace vorn
