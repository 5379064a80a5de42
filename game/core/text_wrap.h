// Rows of CP932 text where it may be only so wide: the lines of a box or a
// list that would run past their edge.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// How wide a CP932 text is drawn, in pixels.
using TextWidth = std::function<int(const std::string&)>;

// The rows a CP932 text takes at most `maxWidth` pixels wide. A line feed
// ends a row (a carriage return before it goes with it; one at the very end
// adds no row). A row that is wider breaks at its last space that leaves it
// fitting (the space itself is not shown) when the word after that space
// fits in a row, else after its last whole character that fits; each row
// takes at least one character, so that a character wider than the room
// still shows. An empty text is one empty
// row. At most `maxRows` rows: the rest is left out.
std::vector<std::string> WrapText(std::string_view text, int maxWidth, const TextWidth& width,
                                  size_t maxRows);

}  // namespace vorn
