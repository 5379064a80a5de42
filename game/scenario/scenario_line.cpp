/*
 * Turns the bytes of an open text stream into lines, and a line into fields. A reader hands out
 * one line per Read and carries two flags between calls, by which it notices that a line is the
 * rest of the previous one. The splitters, the search and the number parser keep no state.
 * Searching steps by whole Shift-JIS characters, while splitting can go byte by byte, because
 * second bytes start at 0x40, above the blank, the comma and the tab.
 */
#include "game/scenario/scenario_line.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "game/core/base_utils.h"
#include "game/core/report_output.h"
#include "media/media.h"
#include "platform/text/text.h"

namespace vorn {

namespace {

bool IsSeparator(char c) { return c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

ScenarioLineReader::ScenarioLineReader(StreamHandle stream, std::string file, int bufferSize, int32_t linesBefore)
    : stream_(stream), file_(std::move(file)), bufferSize_(bufferSize), linesRead_(linesBefore),
      buffer_(size_t(std::max(bufferSize, 2)), '\0') {}

bool ScenarioLineReader::Read(std::string& line) {
    if (bufferSize_ < 2) return false;
    const int length = FileReadLine(buffer_.data(), bufferSize_, stream_);
    if (length < 0) return false;
    line.assign(buffer_.data(), std::min(size_t(length), buffer_.size() - 1));
    // Counted before the report below, so linesRead_ is already the number of the rest and
    // linesRead_ - 1 that of the cut line.
    ++linesRead_;
    // What follows a filled read is the rest of its line, unless it is only
    // the line's end: its CR LF (or the LF of a CR the buffer took) or a NUL.
    if (filled_ && !line.empty() && !(endsInCr_ && line.front() == '\n')) {
        const std::string said =
            FormatText("scenario file \"%s\": line %d is longer than the %d bytes a line is read in; its rest is "
                       "read as line %d",
                       file_.c_str(), linesRead_ - 1, bufferSize_ - 1, linesRead_);
        ReportOnceToLogAndStderr("line cut " + file_, "vorn", said);
    }
    // A line ended by CR LF leaves two bytes of the buffer unused; a double-
    // byte character that did not fit leaves one.
    filled_ = length >= bufferSize_ - 2;
    endsInCr_ = !line.empty() && line.back() == '\r';
    return true;
}

void SplitScenarioLine(std::string_view line, ScenarioFields& fields) { SplitScenarioWords(line, fields); }

void SplitScenarioWords(std::string_view line, std::span<std::string> fields) {
    for (std::string& field : fields) field.clear();
    size_t index = 0;
    bool inField = false;
    // Whether the last byte kept was a comma (or the line has just begun):
    // a comma then stands for an empty field.
    bool afterComma = true;
    auto put = [&](char c) {
        if (index >= fields.size()) return;
        if (fields[index].size() < kScenarioFieldMax) fields[index].push_back(c);
        inField = true;
    };
    // Moves on only when the field got a byte, so several tabs in a row separate like one.
    auto end = [&] {
        if (inField) ++index;
        inField = false;
    };
    for (char c : line) {
        if (index >= fields.size()) break;
        // Blanks vanish even inside a field and leave afterComma alone: "a b" becomes "ab", and
        // "a, ,b" still gets its "<>".
        if (c == ' ') continue;
        if (c == ',') {
            end();
            // "a,,b" gives "a", "<>", "b" and ",a" gives "<>", "a"; a comma at the end of the line
            // adds no field.
            if (afterComma) {
                put('<');
                put('>');
                end();
            }
            afterComma = true;
            continue;
        }
        afterComma = false;
        if (IsSeparator(c) || c == '\0') {
            end();
            continue;
        }
        put(c);
    }
}

bool IsIgnoredScenarioLine(std::string_view line, const ScenarioFields& fields) {
    return (!line.empty() && line[0] == '#') || fields[0].empty() || fields[0] == "<>";
}

size_t SjisFind(std::string_view text, std::string_view needle, size_t from) {
    if (needle.empty() || needle.size() > text.size()) return std::string_view::npos;
    // The walk starts at 0 even for a later `from`, since only from the start of the text can lead
    // bytes be told from second bytes.
    size_t i = 0;
    while (i + needle.size() <= text.size()) {
        if (i >= from && text.compare(i, needle.size(), needle) == 0) return i;
        i += text::IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    }
    return std::string_view::npos;
}

std::string TypedLineBreaks(std::string text) {
    for (size_t at = 0; (at = SjisFind(text, "\\n", at)) != std::string::npos;) text.replace(at, 2, "\n");
    return text;
}

int32_t LeadingNumber(std::string_view text, size_t* used) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    const size_t digitsAt = i;
    int64_t value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        // Once past 2147483648 the value stops growing, which keeps it within 64 bits and still
        // beyond the limits tested below; further digits are only counted into `used`.
        if (value <= int64_t(std::numeric_limits<int32_t>::max()) + 1) value = value * 10 + (text[i] - '0');
        ++i;
    }
    if (i == digitsAt) {
        if (used) *used = 0;
        return 0;
    }
    if (used) *used = i;
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

}  // namespace vorn
