// The box entries on the graphics layer's current draw target.
#include <algorithm>
#include <cstdint>

#include "media/softrender/box_line.h"

namespace vorn {
namespace {

BoxDrawTarget* boxTarget = nullptr;

}  // namespace

void SetBoxDrawTarget(BoxDrawTarget* target) {
    boxTarget = target;
}

BoxDrawTarget* GetBoxDrawTarget() {
    return boxTarget;
}

int DrawLinesSurface(const LineRecord* records, int count) {
    if (!boxTarget || !boxTarget->CanDraw() || (!records && count > 0)) return -1;
    if (MemImg* image = boxTarget->SoftwareImage()) {
        DrawLinesMemImg(image, records, count);
        return 0;
    }
    // Left and top the smallest end points, right and bottom the largest plus
    // one. With no lines the rectangle stays empty and the bracket refuses it.
    int64_t left = 1000000, top = 1000000, right = -1000000, bottom = -1000000;
    for (int i = 0; i < count; ++i) {
        const LineRecord& r = records[i];
        left = std::min<int64_t>({left, r.X1, r.X2});
        top = std::min<int64_t>({top, r.Y1, r.Y2});
        right = std::max<int64_t>({right, r.X1, r.X2});
        bottom = std::max<int64_t>({bottom, r.Y1, r.Y2});
    }
    const Rect bounds{int(left), int(top), int(std::min<int64_t>(right + 1, INT32_MAX)),
                      int(std::min<int64_t>(bottom + 1, INT32_MAX))};
    MemImg* image = boxTarget->BeginSurfaceDraw(bounds, false, nullptr);
    if (!image) return -1;
    DrawLinesMemImg(image, records, count);
    boxTarget->EndSurfaceDraw();
    return 0;
}

int DrawBoxSoftware(int x1, int y1, int x2, int y2, int colour) {
    const int p = SoftRenderDrawState().BlendParam;
    // Wrapping arithmetic: a corner at the edge of the int range stays defined.
    const int r = int(uint32_t(x2) - 1u), b = int(uint32_t(y2) - 1u);
    const LineRecord sides[4] = {
        {x1, y1, r, y1, colour, p},
        {r, y1, r, b, colour, p},
        {r, b, x1, b, colour, p},
        {x1, b, x1, y1, colour, p},
    };
    return DrawLinesSurface(sides, 4);
}

int DrawFillBoxSoftware(int x1, int y1, int x2, int y2, int colour) {
    if (!boxTarget || !boxTarget->CanDraw()) return -1;
    // Ordered here, so that both modes fill a box given with reversed corners.
    const Rect box{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    if (MemImg* image = boxTarget->SoftwareImage()) {
        FillBoxMemImg(image, &box, uint32_t(colour));
        return 0;
    }
    uint32_t converted = uint32_t(colour);
    MemImg* image = boxTarget->BeginSurfaceDraw(box, true, &converted);
    if (!image) return -1;
    FillBoxMemImg(image, &box, converted);
    boxTarget->EndSurfaceDraw();
    return 0;
}

}  // namespace vorn
