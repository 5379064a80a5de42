// What a terminal would obey in a program's output, found independently of
// the program's own rule for showing names.
#pragma once

#include <cstddef>
#include <string>

namespace vorn::test {

// The first byte of `text` a terminal would obey as a control, described;
// "" when there is none but the line feeds that end its lines. A UTF-8
// terminal obeys a C1 control in UTF-8, an 8-bit one a byte 0x80-0x9F that is
// no continuation of a UTF-8 character.
inline std::string FirstControl(const std::string& text) {
    size_t continuations = 0;  // still owed to the UTF-8 character begun last
    for (size_t i = 0; i < text.size(); ++i) {
        const auto u = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        const bool continuing = continuations > 0 && u >= 0x80 && u <= 0xBF;
        continuations = continuing ? continuations - 1 : u >= 0xF0 ? 3 : u >= 0xE0 ? 2 : u >= 0xC2 ? 1 : 0;
        if ((u < 0x20 && u != '\n') || u == 0x7F || (u == 0xC2 && next >= 0x80 && next <= 0x9F) ||
            (!continuing && u >= 0x80 && u <= 0x9F))
            return "control byte " + std::to_string(u) + " at " + std::to_string(i);
    }
    return "";
}

}  // namespace vorn::test
