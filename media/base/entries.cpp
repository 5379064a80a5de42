/*
 * Rejects null rectangles with -1 before handing over to ClipRectangleBody.
 */
#include "media/base/entries.h"

namespace vorn {

int ClipRectangle(Rect* rect, const Rect* clip) {
    if (!rect || !clip) return -1;
    return ClipRectangleBody(rect, clip);
}

}  // namespace vorn
