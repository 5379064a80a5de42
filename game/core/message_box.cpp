#include "game/core/message_box.h"

#include <utility>

#include "game/core/report_output.h"

namespace vorn {

void ShowMessageBox(const std::string& text, const std::string& caption, MessageBoxButtons buttons) {
    if (const MessageBoxSink& sink = InstalledSink<MessageBoxSink>())
        sink(text, caption, buttons);
    else
        ReportToLogAndStderr("message box", {caption, text});
}

MessageBoxSink SetMessageBoxSink(MessageBoxSink sink) {
    return std::exchange(InstalledSink<MessageBoxSink>(), std::move(sink));
}

}  // namespace vorn
