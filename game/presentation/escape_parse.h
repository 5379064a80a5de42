// The passes of the escape expansion and what they share (escape_text.cpp
// runs them in order).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// The signed decimal number at text[at] as the C library reads one: leading
// blanks, a sign, digits up to the first other character; 0 when there is
// none or `at` is past the end. Saturates at the int32 range.
int32_t ReadEscapeNumber(std::string_view text, size_t at);

// The error box with one line (UTF-8 in the source).
void Notice(const char* utf8);

// GetSjisByteKind of every byte, in one walk.
std::vector<uint8_t> SjisKinds(std::string_view text);

// Pass 3: the value escapes, each kind until none is left (bounded).
void ExpandValueEscapes(std::string& text, int32_t eventId, int32_t commonEventId, int32_t mapId);

// Pass 6: carriage returns removed, then the formatting escapes converted
// one at a time in their order of precedence.
void ConvertFormattingEscapes(std::string& text);

}  // namespace vorn
