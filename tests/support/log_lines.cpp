/*
 * Cuts a log into lines at CR LF, takes off their time stamps, and checks on the resulting list
 * that a given line stands there once.
 */
#include "tests/support/log_lines.h"

#include <cctype>
#include <vector>

namespace vorn::test {
namespace {

struct LogLine {
    std::string text;  // without its time stamp
    bool ended;        // by CR LF: a line that is not runs on into the next text
};

std::vector<LogLine> LinesOf(const std::string& log) {
    std::vector<LogLine> lines;
    for (size_t from = 0; from < log.size();) {
        const size_t end = log.find("\r\n", from);
        LogLine line{log.substr(from, end == std::string::npos ? std::string::npos : end - from),
                     end != std::string::npos};
        size_t digits = 0;
        while (digits < line.text.size() && std::isdigit(static_cast<unsigned char>(line.text[digits]))) ++digits;
        // Leading digits are a stamp only when a colon follows: "123:Start" becomes "Start", while
        // "640 x 480" stays whole.
        if (digits > 0 && digits < line.text.size() && line.text[digits] == ':') line.text.erase(0, digits + 1);
        lines.push_back(std::move(line));
        // Text after the last CR LF becomes a line that is not ended. A log closing with CR LF
        // gives no extra empty line, because the loop stops at its size.
        from = end == std::string::npos ? log.size() : end + 2;
    }
    return lines;
}

}  // namespace

testing::AssertionResult StandsOnceAsALogLine(const std::string& log, const std::string& line) {
    const std::vector<LogLine> lines = LinesOf(log);
    size_t count = 0, at = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].ended && lines[i].text == line) {
            ++count;
            at = i;
        }
    }
    if (count != 1)
        return testing::AssertionFailure() << "\"" << line << "\" stands " << count << " times as a line in:\n" << log;
    // With a count of 1, `at` is the only match. A following line that held just a time stamp
    // counts as empty too.
    if (at + 1 < lines.size() && lines[at + 1].text.empty())
        return testing::AssertionFailure() << "an empty line follows \"" << line << "\" in:\n" << log;
    return testing::AssertionSuccess();
}

}  // namespace vorn::test
