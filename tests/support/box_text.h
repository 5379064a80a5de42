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

// Whether every character of the CP932 line shows whole in the picture,
// wherever the box broke it: the longest run from the line's start that
// shows anywhere, then the longest run after it that starts where that one
// starts, on a lower baseline, and so on. `why` names the first character
// that shows nowhere so.
bool ShowsWholeLine(const std::vector<uint32_t>& pixels, int width, int height, const std::string& cp932,
                    std::string* why);

// The same for a line in UTF-8, every character drawn by its code point:
// what a box shows of a name that CP932 cannot spell.
bool ShowsWholeUtf8Line(const std::vector<uint32_t>& pixels, int width, int height, const std::string& utf8,
                        std::string* why);

}  // namespace vorn::test
