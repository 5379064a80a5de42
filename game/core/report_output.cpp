#include "game/core/report_output.h"

#include <cstdio>

#include "media/base/log.h"
#include "platform/text/text.h"

namespace vorn {

void ReportToLogAndStderr(const char* heading, std::initializer_list<std::string> lines) {
    std::string utf8 = std::string(heading) + ":";
    for (std::string line : lines) {
        // A text that ends in a line feed (as the file boxes' do) gets no
        // second one: no empty line in the log or on standard error.
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (line.empty()) continue;
        LogAdd((line + "\n").c_str());
        utf8 += " " + text::Cp932ToUtf8(line);
    }
    utf8 += "\n";
    std::fwrite(utf8.data(), 1, utf8.size(), stderr);
}

}  // namespace vorn
