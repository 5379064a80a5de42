// The blend values a graph gives as the blend graph of the software
// renderer: one byte a pixel, aligned with the graph drawn.
#pragma once

#include "media/graphics/graph_data.h"
#include "media/image/mem_img.h"

namespace vorn {

// The graph's first part as blend values. A blend image holds them itself
// (a view of it in view). Any other graph gives its alpha, as its texture
// gives it on the OpenGL path: its alpha channel, or without one 0 at the
// transparent colour where the graph cuts that colour out (alpha test) and
// 255 elsewhere; values is made again for them at each call and belongs to
// the caller (ReleaseMemImg). A texture graph's come from the OpenGL path
// (DrawStateLinks::textureBlendValues). NULL for pixels that cannot be read.
const MemImg* GraphBlendValues(const GraphData& graph, MemImg* view, MemImg* values);
// values as a width x height image of one byte a pixel, kept when it is one.
bool MakeBlendValuesImage(MemImg* values, int width, int height);

}  // namespace vorn
