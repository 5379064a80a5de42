#include "game/core/report_output.h"

#include <cstdio>

#include "media/base/log.h"
#include "platform/text/text.h"

namespace vorn {

void ReportToLogAndStderr(const char* heading, std::initializer_list<std::string> lines) {
    std::string utf8 = std::string(heading) + ":";
    for (const std::string& line : lines) {
        if (line.empty()) continue;
        LogAdd((line + "\n").c_str());
        utf8 += " " + text::Cp932ToUtf8(line);
    }
    utf8 += "\n";
    std::fwrite(utf8.data(), 1, utf8.size(), stderr);
}

}  // namespace vorn
