/*
 * Reads the numbers inside escapes, classifies Shift-JIS bytes and tracks the first match of each
 * pattern while a text is edited. Occurrences searches the whole text once when built; after that,
 * each edit has to be reported through Changed, once the text already holds the new bytes. An
 * unreported edit leaves the stored positions stale.
 */
#include "game/presentation/escape_parse.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "game/core/base_utils.h"
#include "game/core/error_box.h"
#include "platform/text/text.h"

namespace vorn {

int32_t ReadEscapeNumber(std::string_view text, size_t at) {
    auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (at < text.size() && blank(text[at])) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
    int64_t n = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        // The cap one above INT32_MAX keeps long digit runs from overflowing and still lets
        // "-2147483648" come out exact; without the minus the clamp gives 2147483647.
        n = std::min<int64_t>(n * 10 + (text[at++] - '0'), int64_t(INT32_MAX) + 1);
    }
    if (negative) n = -n;
    return int32_t(std::clamp<int64_t>(n, INT32_MIN, INT32_MAX));
}

void Notice(const char* utf8) { ShowErrorBox(text::Sjis(utf8), "", ""); }

std::vector<uint8_t> SjisKinds(std::string_view text) {
    std::vector<uint8_t> kinds(text.size(), kSjisSingle);
    int kind = kSjisSingle;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = uint8_t(text[i]);
        // Everything after a NUL counts as single, as the walk from the start
        // stops there.
        if (c == 0) break;
        kind = NextSjisByteKind(kind, c);
        kinds[i] = uint8_t(kind);
    }
    return kinds;
}

Occurrences::Occurrences(const EditText& text, std::vector<std::string_view> patterns)
    : patterns_(std::move(patterns)), first_(patterns_.size()), dropped_(patterns_.size(), false) {
    for (size_t k = 0; k < patterns_.size(); ++k) first_[k] = text.Find(patterns_[k], 0);
}

void Occurrences::Changed(const EditText& text, size_t at, size_t replaced, size_t written) {
    for (size_t k = 0; k < patterns_.size(); ++k) {
        const size_t old = first_[k], len = patterns_[k].size();
        // Dropped, or wholly before the change: nothing to do.
        if (dropped_[k] || (old != std::string::npos && old + len <= at)) continue;
        // A new occurrence overlaps the bytes written: it begins at most
        // len - 1 bytes before them and before their end.
        const size_t from = at >= len - 1 ? at - (len - 1) : 0;
        // For a three-byte pattern and 4 bytes written at 10, starts 8 to 13 are tried.
        const size_t hit = text.Find(patterns_[k], from, at + written);
        if (hit != std::string::npos) {
            first_[k] = hit;
        } else if (old == std::string::npos) {
            first_[k] = std::string::npos;
        } else if (old >= at + replaced) {
            // The old match lay behind the change and only shifts: 20 becomes 18 when 5 bytes
            // become 3.
            first_[k] = old - replaced + written;
        } else {
            // The change broke the old match; earlier starts are already ruled out, so the search
            // resumes here.
            first_[k] = text.Find(patterns_[k], at + written);
        }
    }
}

}  // namespace vorn
