// The pixels that the software drawing of a graph reads: the software image
// of its first part's surface data, or a view of the graph's rectangle in it.
// Private to the graphics layer.
#pragma once

#include "media/base/util.h"
#include "media/graphics/graph_data.h"
#include "media/graphics/graph_transform_draw.h"
#include "media/graphics/surface_data.h"
#include "media/image/mem_img.h"

namespace vorn {

// The pixels of a graph's first part: its surface data's software image, or
// a view of the graph's rectangle in it. A surface held elsewhere (a memory
// surface) is named but has no image until one is taken from the bracket.
class GraphSource {
  public:
    explicit GraphSource(const GraphData* graph) {
        if (graph && !graph->Parts.empty())
            Name({graph->Parts[0].handle, graph->Parts[0].x, graph->Parts[0].y, graph->Width,
                  graph->Height, nullptr});
    }
    explicit GraphSource(const SurfacePartView& part) { Name(part); }
    GraphSource(const GraphSource&) = delete;  // the view points into itself
    GraphSource& operator=(const GraphSource&) = delete;

    // The part names a live surface-data record, or an image of its owner's.
    bool Named() const { return named_; }
    const MemImg* Image() const { return image_; }
    // -1 for an image of its owner's.
    int Surface() const { return surface_; }
    // (0, 0, width, height) of the part.
    Rect Size() const { return {0, 0, rect_.right - rect_.left, rect_.bottom - rect_.top}; }
    // A rectangle of the part in the surface data's coordinates.
    Rect InSurface(const Rect& r) const {
        return {rect_.left + r.left, rect_.top + r.top, rect_.left + r.right, rect_.top + r.bottom};
    }
    // Reads the part from an image of the whole surface.
    void Take(const MemImg* whole) {
        image_ = nullptr;
        const int w = rect_.right - rect_.left, h = rect_.bottom - rect_.top;
        if (!whole || !IsMemImgValid(whole)) return;
        if (rect_.left == 0 && rect_.top == 0 && whole->Width == w && whole->Height == h)
            image_ = whole;
        else if (CreateSubMemImg(&view_, whole, rect_.left, rect_.top, w, h))
            image_ = &view_;
    }

  private:
    void Name(const SurfacePartView& part) {
        if (part.width <= 0 || part.height <= 0) return;
        rect_ = {part.x, part.y, part.x + part.width, part.y + part.height};
        if (part.image) {
            Take(part.image);
            named_ = image_ != nullptr;
            return;
        }
        SurfaceData* data = GetSurfaceData(part.surface);
        if (!data) return;
        surface_ = part.surface;
        named_ = true;
        if (data->SoftImageFlag) Take(&data->SoftImage);
    }

    MemImg view_{};
    const MemImg* image_ = nullptr;
    int surface_ = -1;
    bool named_ = false;
    Rect rect_{};
};

}  // namespace vorn
