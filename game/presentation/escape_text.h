// Escape text and the coded text: the value escapes (\v[n], \s[n], database
// cells, self variables) are replaced by the current values, and the
// formatting escapes become code sequences (coded_text.h), which is all the
// text box reads.
#pragma once

#include <cstdint>
#include <string>

namespace vorn {

// Expands `text` for the interpreter of map event `eventId`, common event
// `commonEventId` on map `mapId`. lineVariable: a first line "@n" goes into
// system variable 0. wrap: prefix + text + suffix. valuesOnly: stops after
// the value escapes. Mistakes in escapes are shown in the error box and the
// expansion goes on.
std::string ExpandMessageText(std::string text, int32_t eventId, int32_t commonEventId, int32_t mapId,
                              bool valuesOnly, bool wrap, std::string prefix, std::string suffix,
                              bool lineVariable);

// Turns the argument-less code sequences back into escape text; sequences
// with arguments stay coded.
std::string RestoreEscapeText(const std::string& text);

// Page 0 is the text before the first page break (a line starting with "@",
// or a blank line), page 1 the text from there; other pages are empty.
std::string SplitMessagePage(int page, const std::string& text);

// The values that the escapes of one text put in add up to at most this
// many bytes, four times the 16 MB a string variable takes from a file:
// beyond, the escapes left stay as text. Only strings that bring their
// escapes in again and again without repeating one (each doubling the
// next) come near it.
inline constexpr uint64_t kEscapeValueBytes = uint64_t(64) << 20;

}  // namespace vorn
