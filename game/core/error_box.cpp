#include "game/core/error_box.h"

#include <utility>

#include "game/core/report_output.h"

namespace vorn {
namespace {

ErrorBoxSink& Sink() {
    static ErrorBoxSink* sink = new ErrorBoxSink;
    return *sink;
}

}  // namespace

void ShowErrorBox(const std::string& line1, const std::string& line2, const std::string& line3) {
    if (Sink()) {
        Sink()(line1, line2, line3);
        return;
    }
    ReportToLogAndStderr("error box", {line1, line2, line3});
}

ErrorBoxSink SetErrorBoxSink(ErrorBoxSink sink) { return std::exchange(Sink(), std::move(sink)); }

}  // namespace vorn
