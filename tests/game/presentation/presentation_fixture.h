// The run-wide state a text box reads, set to known values, and the
// recording media installed.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "game/presentation/escape_text.h"
#include "tests/game/presentation/recording_media.h"
#include "tests/support/report_recorder.h"

namespace vorn::test {

class PresentationTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Gives the system database `rows` text colours: row r is (r, 0, 0).
    void SetColourRows(int rows);
    // The coded form of an escape text.
    static std::string Coded(const std::string& escapes) {
        return ExpandMessageText(escapes, 0, 0, 0, false, false, {}, {}, false);
    }

    RecordingMedia* media = nullptr;
    ReportRecorder reports;
};

}  // namespace vorn::test
