// Records the game's error boxes and message boxes for the life of a scope,
// instead of showing them.
#pragma once

#include <string>
#include <vector>

#include "game/core/error_box.h"
#include "game/core/message_box.h"

namespace vorn::test {

class ReportRecorder {
public:
    struct ErrorBox {
        std::string line1, line2, line3;  // CP932
    };
    struct MessageBox {
        std::string text, caption;  // CP932
        MessageBoxButtons buttons;
    };

    ReportRecorder();
    ~ReportRecorder();
    ReportRecorder(const ReportRecorder&) = delete;
    ReportRecorder& operator=(const ReportRecorder&) = delete;

    const std::vector<ErrorBox>& errorBoxes() const { return errorBoxes_; }
    const std::vector<MessageBox>& messageBoxes() const { return messageBoxes_; }

private:
    std::vector<ErrorBox> errorBoxes_;
    std::vector<MessageBox> messageBoxes_;
    ErrorBoxSink previousErrorBox_;
    MessageBoxSink previousMessageBox_;
};

}  // namespace vorn::test
