#include "game/core/text_wrap.h"

#include <algorithm>

#include "platform/text/text.h"

namespace vorn {
namespace {

// The end of the character that starts at `i`: a lead byte takes the byte
// after it only when that can be its second byte.
size_t CharEnd(std::string_view s, size_t i) {
    if (text::IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() &&
        text::IsTrailByte(static_cast<unsigned char>(s[i + 1])))
        return i + 2;
    return i + 1;
}

// Whether the word at the start of `rest` fits in a row of its own; one
// that does not is broken where the row is full, not moved to a row of its
// own and broken there, which would leave a short row before it.
bool WordFits(std::string_view rest, int maxWidth, const TextWidth& width) {
    return width(std::string(rest.substr(0, rest.find(' ')))) <= maxWidth;
}

// Breaks one line (no line feed in it) into rows.
void WrapLine(std::string_view line, int maxWidth, const TextWidth& width, size_t maxRows,
              std::vector<std::string>& rows) {
    // Measuring grows the row a character at a time; no row holds more
    // characters than its room has pixels, so that characters of no width
    // cannot make one endless.
    const size_t maxChars = static_cast<size_t>(std::max(maxWidth, 1));
    size_t start = 0;
    do {
        if (rows.size() >= maxRows) return;
        size_t end = start, chars = 0;
        while (end < line.size() && chars < maxChars) {
            const size_t next = CharEnd(line, end);
            if (width(std::string(line.substr(start, next - start))) > maxWidth) break;
            end = next;
            ++chars;
        }
        if (end == line.size()) {
            rows.emplace_back(line.substr(start));
            return;
        }
        size_t resume = end;
        if (end == start) {
            end = resume = CharEnd(line, start);
        } else if (line[end] == ' ') {
            resume = end + 1;
        } else if (size_t space = line.substr(start, end - start).rfind(' ');
                   space != std::string_view::npos && space > 0 &&
                   WordFits(line.substr(start + space + 1), maxWidth, width)) {
            // A space byte is never the second byte of a character.
            end = start + space;
            resume = end + 1;
        }
        rows.emplace_back(line.substr(start, end - start));
        start = resume;
    } while (start < line.size());
}

}  // namespace

std::vector<std::string> WrapText(std::string_view text, int maxWidth, const TextWidth& width,
                                  size_t maxRows) {
    std::vector<std::string> rows;
    if (maxRows == 0) return rows;
    size_t start = 0;
    for (;;) {
        // A line feed is a single byte no character holds as its second.
        size_t feed = start;
        while (feed < text.size() && text[feed] != '\n') feed = CharEnd(text, feed);
        std::string_view line = text.substr(start, feed - start);
        if (feed < text.size() && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) {
            if (rows.size() >= maxRows) break;
            rows.emplace_back();
        } else {
            WrapLine(line, maxWidth, width, maxRows, rows);
        }
        if (feed + 1 >= text.size()) break;
        start = feed + 1;
    }
    return rows;
}

}  // namespace vorn
