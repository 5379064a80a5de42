// The public entries of the base helpers.
#pragma once

#include "media/base/util.h"

namespace vorn {

// Without the lock: touches only the rectangles given.
int ClipRectangle(Rect* rect, const Rect* clip);

}  // namespace vorn
