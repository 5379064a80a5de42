// A system message box's text found in a picture of its window: its first
// characters as the project's own font code draws them at the box's size,
// black on white.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorn::test {

// Whether the picture (width x height pixels 0x00RRGGBB, row by row) shows
// the first `count` characters of the CP932 text, each pixel within a
// small tolerance of the font's own levels, anywhere in it. `why` says
// what went wrong when not.
bool ShowsBoxText(const std::vector<uint32_t>& pixels, int width, int height, const std::string& cp932, int count,
                  std::string* why);

}  // namespace vorn::test
