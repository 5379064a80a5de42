/*
 * Checks where error, message and debug boxes end up. While no sink is installed they become UTF-8
 * lines on standard error, and while a ReportRecorder lives they are kept in its lists. The newest
 * recorder receives them and gives way to the one before it when its scope closes.
 */
#include <gtest/gtest.h>

#include "game/core/error_box.h"
#include "game/core/message_box.h"
#include "platform/text/text.h"
#include "tests/support/report_recorder.h"

namespace vorn {
namespace {

TEST(Reports, WithoutASinkTheyGoToStandardErrorAsUtf8) {
    testing::internal::CaptureStderr();
    // The empty second line is dropped, so "third" follows directly with no blank row between.
    ShowErrorBox(text::Sjis("基本情報データ Game.dat が破損しています"), "", "third");
    ShowMessageBox(text::Sjis("基本情報データ Game.dat がありません"), text::Sjis("読み込みエラー"),
                   MessageBoxButtons::OkCancel);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "message box: 基本情報データ Game.dat が破損しています\nthird\n"
              "message box: 読み込みエラー 基本情報データ Game.dat がありません\n");
}

TEST(Reports, RecordersNestAndPutThePreviousSinkBack) {
    test::ReportRecorder outer;
    {
        test::ReportRecorder inner;
        ShowErrorBox("a", "b", "c");
        ShowMessageBox("t", "c", MessageBoxButtons::Ok);
        ASSERT_EQ(inner.errorBoxes().size(), 1u);
        EXPECT_EQ(inner.errorBoxes()[0].line3, "c");
        ASSERT_EQ(inner.messageBoxes().size(), 1u);
        EXPECT_EQ(inner.messageBoxes()[0].buttons, MessageBoxButtons::Ok);
    }
    // With inner gone this box must reach outer, whose message list stays empty because inner took
    // "t".
    ShowErrorBox("x", "", "");
    ASSERT_EQ(outer.errorBoxes().size(), 1u);
    EXPECT_EQ(outer.errorBoxes()[0].line1, "x");
    EXPECT_TRUE(outer.messageBoxes().empty());
}

TEST(Reports, TheDebugBoxShowsATextAndTwoNumbers) {
    test::ReportRecorder reports;
    ShowDebugBox("pos", -3, 42);
    ASSERT_EQ(reports.messageBoxes().size(), 1u);
    EXPECT_EQ(reports.messageBoxes()[0].text, "pos -3 42");
    EXPECT_EQ(reports.messageBoxes()[0].caption, text::Sjis("デバッグ"));
    EXPECT_EQ(reports.messageBoxes()[0].buttons, MessageBoxButtons::Ok);
}

}  // namespace
}  // namespace vorn
