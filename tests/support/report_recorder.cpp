/*
 * Swaps in recording sinks on construction and puts the previous ones back on destruction; the
 * sinks hold `this`, so nested recorders must end in reverse order, as scopes do.
 */
#include "tests/support/report_recorder.h"

namespace vorn::test {

ReportRecorder::ReportRecorder() {
    previousErrorBox_ = SetErrorBoxSink([this](const std::string& a, const std::string& b, const std::string& c) {
        errorBoxes_.push_back({a, b, c});
    });
    previousMessageBox_ =
        SetMessageBoxSink([this](const std::string& text, const std::string& caption, MessageBoxButtons buttons) {
            messageBoxes_.push_back({text, caption, buttons});
        });
}

ReportRecorder::~ReportRecorder() {
    SetErrorBoxSink(std::move(previousErrorBox_));
    SetMessageBoxSink(std::move(previousMessageBox_));
}

}  // namespace vorn::test
