#include "game/core/report_output.h"

#include <cstdio>

#include "media/base/load_report.h"
#include "media/base/log.h"
#include "platform/text/text.h"
#include "platform/window/sdl_message_box.h"

namespace vorn {

void ReportToLogAndStderr(const char* heading, std::initializer_list<std::string> texts) {
    std::string utf8 = std::string(heading) + ":";
    for (const std::string& text : texts) {
        // As a system box echoes it: a text that ends in a line feed (as the
        // file boxes' do) gets no second one, no empty line in the log or on
        // standard error, and a control byte shows as '?' in both.
        const std::string shown = window::ShownBoxText(text);
        if (shown.empty()) continue;
        LogAdd((shown + "\n").c_str());
        utf8 += " " + window::BoxEcho("", text);
    }
    utf8 += "\n";
    std::fwrite(utf8.data(), 1, utf8.size(), stderr);
}

void ReportOnceToLogAndStderr(std::string_view key, const char* heading, const std::string& text) {
    if (FirstTimeReported(key)) ReportToLogAndStderr(heading, {text});
}

}  // namespace vorn
