#include "game/core/message_box.h"

#include <utility>

#include "game/core/report_output.h"

namespace vorn {
namespace {

MessageBoxSink& Sink() {
    static MessageBoxSink* sink = new MessageBoxSink;
    return *sink;
}

}  // namespace

void ShowMessageBox(const std::string& text, const std::string& caption, MessageBoxButtons buttons) {
    if (Sink()) {
        Sink()(text, caption, buttons);
        return;
    }
    ReportToLogAndStderr("message box", {caption, text});
}

MessageBoxSink SetMessageBoxSink(MessageBoxSink sink) { return std::exchange(Sink(), std::move(sink)); }

}  // namespace vorn
