#include "game/core/error_box.h"

#include <utility>

#include "game/core/report_output.h"

namespace vorn {

void ShowErrorBox(const std::string& line1, const std::string& line2, const std::string& line3) {
    if (const ErrorBoxSink& sink = InstalledSink<ErrorBoxSink>())
        sink(line1, line2, line3);
    else
        ReportToLogAndStderr("error box", {line1, line2, line3});
}

ErrorBoxSink SetErrorBoxSink(ErrorBoxSink sink) {
    return std::exchange(InstalledSink<ErrorBoxSink>(), std::move(sink));
}

}  // namespace vorn
