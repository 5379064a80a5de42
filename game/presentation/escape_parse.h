// The passes of the escape expansion and what they share (escape_text.cpp
// runs them in order).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/presentation/edit_text.h"

namespace vorn {

// The signed decimal number at text[at] as the C library reads one: leading
// blanks, a sign, digits up to the first other character; 0 when there is
// none or `at` is past the end. Saturates at the int32 range.
int32_t ReadEscapeNumber(std::string_view text, size_t at);

// The error box with one line (UTF-8 in the source).
void Notice(const char* utf8);

// GetSjisByteKind of every byte, in one walk.
std::vector<uint8_t> SjisKinds(std::string_view text);

// The first occurrence of each of several patterns in a text changed one
// span at a time: after a change only the bytes around it are searched
// again, so a pass over a long text with many escapes stays linear.
class Occurrences {
public:
    Occurrences(const EditText& text, std::vector<std::string_view> patterns);
    // npos when there is none (or the pattern was dropped).
    size_t First(size_t k) const { return first_[k]; }
    void Drop(size_t k) {
        first_[k] = std::string::npos;
        dropped_[k] = true;
    }
    // `replaced` bytes at `at` became `written` bytes.
    void Changed(const EditText& text, size_t at, size_t replaced, size_t written);

private:
    std::vector<std::string_view> patterns_;
    std::vector<size_t> first_;
    std::vector<bool> dropped_;
};

// Pass 3: the value escapes, each kind until none is left; an escape that
// comes back through its own value is left as text there, and the values
// put in stop at kEscapeValueBytes (each cut said once a run).
void ExpandValueEscapes(std::string& text, int32_t eventId, int32_t commonEventId, int32_t mapId);
// The same by the plain walk that searches every kind from the start after
// each replacement: the oracle the walk above is checked against, for texts
// that come to an end within `replacements` (false when they do not).
bool ExpandValueEscapesReference(std::string& text, int32_t eventId, int32_t commonEventId, int32_t mapId,
                                 size_t replacements);

// Pass 6: carriage returns removed, then the formatting escapes converted
// one at a time in their order of precedence.
void ConvertFormattingEscapes(std::string& text);
// The same by the plain walk that searches every kind from the start after
// each conversion: the oracle the faster one is checked against.
void ConvertFormattingEscapesReference(std::string& text);

}  // namespace vorn
