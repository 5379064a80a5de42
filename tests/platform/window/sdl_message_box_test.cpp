// The SDL backend's message boxes in their test modes, without a display,
// and their end: a box that waits returns once the program ends its boxes,
// and no later one waits.
#include "platform/window/sdl_message_box.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/fs/fs.h"
#include "platform/text/text.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_limit.h"

namespace vorn::window {
namespace {

using BoxMode = test::ScopedEnv;
constexpr char kMode[] = "VORN_MESSAGE_BOX";

TEST(SdlMessageBoxes, AWaitingBoxClosesWhenTheBoxesEndAndNoLaterOneWaits) {
    BoxMode mode(kMode, "wait");
    SdlMessageBoxes boxes;
    const test::WaitGuard ended("the boxes to end", [&] { boxes.EndAll(); });
    auto waiting = std::async(std::launch::async, [&] {
        return boxes.Show("t", "waits", MessageBoxButtons::kOkCancel, MessageBoxIcon::kNone, nullptr, true);
    });
    ASSERT_TRUE(test::HoldsWithin([&] { return boxes.Showing(); }, std::chrono::milliseconds(0)))
        << "the box never showed";
    EXPECT_NE(waiting.wait_for(std::chrono::milliseconds(0)), std::future_status::ready);
    boxes.EndAll();
    EXPECT_EQ(waiting.get(), kAnswerCancel);
    // Would wait if the end did not hold.
    EXPECT_EQ(boxes.Show("t", "later", MessageBoxButtons::kYesNo, MessageBoxIcon::kNone, nullptr, true), kAnswerNo);
    EXPECT_EQ(boxes.Show("t", "later", MessageBoxButtons::kOk, MessageBoxIcon::kNone, nullptr, true), kAnswerOk);
}

TEST(SdlMessageBoxes, ConfirmingBoxesAnswerYesUntilTheEnd) {
    BoxMode mode(kMode, "confirm");
    SdlMessageBoxes boxes;
    EXPECT_EQ(boxes.Show("t", "x", MessageBoxButtons::kYesNo, MessageBoxIcon::kNone, nullptr, true), kAnswerYes);
    EXPECT_EQ(boxes.Show("t", "x", MessageBoxButtons::kOkCancel, MessageBoxIcon::kNone, nullptr, true), kAnswerOk);
    boxes.EndAll();
    EXPECT_EQ(boxes.Show("t", "x", MessageBoxButtons::kYesNo, MessageBoxIcon::kNone, nullptr, true), kAnswerNo);
}

// A box nobody can see, or one SDL cannot show (no display), waits for
// nobody: its text goes to standard error and it answers as confirmed.
TEST(SdlMessageBoxes, ABoxThatCannotBeShownAnswersAsConfirmed) {
    BoxMode mode(kMode, "");
    BoxMode display("DISPLAY", "");
    SdlMessageBoxes boxes;
    for (bool seen : {false, true}) {
        SCOPED_TRACE(seen ? "no display to show it on" : "nobody can see it");
        testing::internal::CaptureStderr();
        EXPECT_EQ(boxes.Show("t", "yes?", MessageBoxButtons::kYesNo, MessageBoxIcon::kNone, nullptr, seen), kAnswerYes);
        EXPECT_EQ(boxes.Show("t", "ok?", MessageBoxButtons::kOkCancel, MessageBoxIcon::kNone, nullptr, seen), kAnswerOk);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("t: yes?\n"), std::string::npos) << said;
        EXPECT_NE(said.find("t: ok?\n"), std::string::npos) << said;
        EXPECT_FALSE(boxes.Showing());
    }
}

TEST(BoxEcho, CaptionAndTextInUtf8WithPlainLineFeeds) {
    EXPECT_EQ(BoxEcho(text::Sjis("エラー"), text::Sjis("起動に\r\n失敗しました")), "エラー: 起動に\n失敗しました");
    EXPECT_EQ(BoxEcho("", text::Sjis("DirectDraw未使用で起動")), "DirectDraw未使用で起動");
    // The line feeds that end a text leave no empty line after the echo;
    // empty lines inside it stay.
    EXPECT_EQ(BoxEcho("t", "a\n\nb\n"), "t: a\n\nb");
    EXPECT_EQ(BoxEcho("t", "a\r\n\r\n"), "t: a");
    EXPECT_EQ(BoxEcho("t", "\n"), "t: ");
    // A name from a game folder may carry bytes that would steer the
    // terminal: each shows as '?', in the caption too; the line ends stay.
    EXPECT_EQ(BoxEcho(text::Sjis("エラー\x1B]0;x\x07"), text::Sjis("マップファイル Data\\a\x1B[2Jb.map がありません\r\n\tc\x7F\n")),
              "エラー?]0;x?: マップファイル Data\\a?[2Jb.map がありません\n?c?");
}

// A box text names a file in the program's escaped form of its name; the
// echo names it as the disk does, with '?' for what a terminal would obey.
TEST(BoxEcho, NamesFilesAsTheDiskDoes) {
    const struct {
        std::string disk, echoed;
    } cases[] = {
        {"/jeu-é über", "/jeu-é über"},
        {"/caf\xE9", "/caf\xE9"},             // Latin-1, as the player's other lines show it
        {"/csi\x9B[2J", "/csi?[2J"},           // a CSI byte outside UTF-8
        {"/csi\xC2\x9B[2J", "/csi?[2J"},       // and in UTF-8
        {"/a|b\\c", "/a|b\\c"},
        // A line feed in a folder's name breaks no line of the echo.
        {"/line\nfeed", "/line?feed"},
        {"/tab\tand\x1B[2J\r", "/tab?and?[2J?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BoxEcho(text::Sjis("エラー"), text::Sjis("ファイル ") + fs::DiskToCp932(c.disk) + "\\a.png" +
                                                 text::Sjis(" が見つかりません\r\n")),
                  "エラー: ファイル " + c.echoed + "\\a.png が見つかりません")
            << text::PrintableUtf8Line(c.disk);
}

// The log takes a box as its echo does: a line per line, without the empty
// ones its ending line feeds leave.
TEST(BoxEcho, LinesWithoutThoseTheEndingLineFeedsLeave) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(EchoedBoxLines("a\r\n\r\nb\n\r\n"), (Lines{"a", "", "b"}));
    EXPECT_EQ(EchoedBoxLines("\na"), (Lines{"", "a"}));
    EXPECT_EQ(EchoedBoxLines("\r\n\n"), Lines{});
    EXPECT_EQ(EchoedBoxLines(""), Lines{});
    // A name's line feed is no line end of the box.
    const std::string name = fs::DiskToCp932("/a\nb");
    EXPECT_EQ(EchoedBoxLines(name + "\r\nc\n"), (Lines{name, "c"}));
}

}  // namespace
}  // namespace vorn::window
