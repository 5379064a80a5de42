// Drawing of key-input strings and of the input method's composition on the
// current draw target, through the box and string drawing of the front end.
// Library-internal.
#pragma once

#include <cstdint>
#include <string>

namespace vorn {

// -1 for a bad or ended handle, else 0.
int DrawKeyInputStringBody(int x, int y, int handle);
// The composition at (x, y) with its clauses and cursor; nothing unless the
// input method is on and composing.
void DrawIMEState(int x, int y, int perPage);
// A string or box kept inside the draw area: whatever passes its right edge
// is drawn again lineHeight lower, starting at its left edge.
void DrawStringWrapped(int x, int y, const std::string& text, uint32_t colour, uint32_t edgeColour,
                       int font, int lineHeight);
void DrawBoxWrapped(int x1, int y1, int x2, int y2, uint32_t colour, int lineHeight);

}  // namespace vorn
