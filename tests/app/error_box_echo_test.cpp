// The echo of error boxes on standard error, and its silence once the player
// is ending.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/load_report.h"
#include "game/core/error_box.h"
#include "game/core/message_box.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

TEST(ErrorBoxEcho, PrintsEachBoxThenShowsItUntilThePlayerIsEnding) {
    std::vector<std::string> shown;
    ErrorBoxSink before = SetErrorBoxSink(
        [&](const std::string& l1, const std::string& l2, const std::string& l3) { shown.push_back(l1 + l2 + l3); });
    bool ending = false;
    {
        app::ErrorBoxEcho echo([&] { return ending; });
        testing::internal::CaptureStderr();
        ShowErrorBox(text::Sjis("読込先IDが不適切です"), "", text::Sjis("行3"));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "vorn-player: error box: 読込先IDが不適切です 行3\n");
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(text::Cp932ToUtf8(shown[0]), "読込先IDが不適切です行3");

        ending = true;
        testing::internal::CaptureStderr();
        ShowErrorBox("a", "b", "c");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(shown.size(), 1u) << "no box holds up the end";
    }
    // The sink it replaced is back.
    ShowErrorBox("d", "", "");
    EXPECT_EQ(shown.size(), 2u);
    SetErrorBoxSink(std::move(before));
}

// A box opened while another waits (a replay that ends under a box) is
// printed too, each box once; a text that ends in a line feed leaves no
// empty line, and a control byte of a name in it shows as '?'.
TEST(ErrorBoxEcho, PrintsEveryBoxOnceNestedOnesTooAsLinesWithoutControlBytes) {
    std::vector<std::string> shown;
    ErrorBoxSink before = SetErrorBoxSink([&](const std::string& l1, const std::string&, const std::string&) {
        shown.push_back(text::Cp932ToUtf8(l1));
        if (shown.size() == 1) ShowErrorBox(text::Sjis("リプレイデータが終了しました"), "", "");
    });
    {
        app::ErrorBoxEcho echo([] { return false; });
        testing::internal::CaptureStderr();
        ShowErrorBox(text::Sjis("音声ファイル読み込みエラー"),
                     text::Sjis("ｼｽﾃﾑDBﾀｲﾌﾟ3-3:Data\\a\x1B[2Jb.wav が見つかりません\n"), "");
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "vorn-player: error box: 音声ファイル読み込みエラー ｼｽﾃﾑDBﾀｲﾌﾟ3-3:Data\\a?[2Jb.wav が見つかりません\n"
                  "vorn-player: error box: リプレイデータが終了しました\n");
    }
    SetErrorBoxSink(std::move(before));
    EXPECT_EQ(shown, (std::vector<std::string>{"音声ファイル読み込みエラー", "リプレイデータが終了しました"}));
}

// Before the game's screen exists a box is a system message box, which
// prints its own text: the echo does not print it a second time.
TEST(ErrorBoxEcho, LeavesASystemBoxToPrintItself) {
    std::vector<std::string> boxes;
    MessageBoxSink before = SetMessageBoxSink(
        [&](const std::string& text, const std::string&, MessageBoxButtons) { boxes.push_back(text); });
    {
        app::ErrorBoxEcho echo([] { return false; });
        testing::internal::CaptureStderr();
        ShowErrorBox("a", "", "c");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
    SetMessageBoxSink(std::move(before));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "a\nc");
}

}  // namespace
}  // namespace vorn
