/*
 * Sends a message box request to the installed sink, or to the log and standard error when none is
 * set. The sink is looked up at each call, so a replacement takes effect from the next message.
 */
#include "game/core/message_box.h"

#include <utility>

#include "game/core/base_utils.h"
#include "game/core/report_output.h"
#include "platform/text/text.h"

namespace vorn {

void ShowMessageBox(const std::string& text, const std::string& caption, MessageBoxButtons buttons) {
    if (const MessageBoxSink& sink = InstalledSink<MessageBoxSink>())
        sink(text, caption, buttons);
    else
        ReportToLogAndStderr("message box", {caption, text});
}

void ShowDebugBox(const std::string& text, int first, int second) {
    ShowMessageBox(FormatText("%s %d %d", text.c_str(), first, second), text::Sjis("デバッグ"), MessageBoxButtons::Ok);
}

MessageBoxSink SetMessageBoxSink(MessageBoxSink sink) {
    return std::exchange(InstalledSink<MessageBoxSink>(), std::move(sink));
}

}  // namespace vorn
