// The keyboard text input of the real player (event command 122) under the
// test X server: the letters typed show where the input's box stands, in
// the game's own screenshot, and Enter hands them to the game.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "media/image/base_image.h"
#include "tests/app/game_edits.h"
#include "tests/app/player_process.h"
#include "tests/support/wait_limit.h"

namespace vorn {
namespace {

namespace sfs = std::filesystem;
using test::FindScreenshot;
using test::PollUntil;
using test::PressUntil;

class TextInputOnXvfb : public test::PlayerOnXvfb {
  protected:
    // A windowed game, on the software screen or the OpenGL device, whose
    // first event, in place of the greeting, writes "Ready.txt" and then
    // runs `commands`.
    void StartWith(bool soft, const std::string& commands) {
        std::ofstream(game() + "/Game.ini", std::ios::binary)
            << "Start=0\r\nSoftModeFlag=" << (soft ? 1 : 0) << "\r\nWindowModeFlag=1\r\nSEandBGM=0\r\n";
        test::ReplaceCommonEventCommands(
            game(), 0, "set V[9] = 1\ntext S[3] = \"ready\"\ntext write S[3] to \"Ready.txt\"\n" + commands);
    }
    // Focuses the player's window and waits for "Ready.txt"; false when
    // either never came.
    bool Ready(test::Player& player) const {
        std::string window;
        if (!PollUntil(player, [&] { return !(window = player.WindowTitled("")).empty(); })) return false;
        return test::FocusWindow(player, window) &&
               PollUntil(player, [&] { return sfs::exists(game() + "/Ready.txt"); });
    }
    // Presses Enter until "Typed.txt" (written after the input) comes: an
    // Enter typed before the input was made is dropped with it. False when
    // it never came.
    bool Entered(test::Player& player) const {
        return PressUntil(player, "Return", [&] { return sfs::exists(game() + "/Typed.txt"); });
    }
};

// The input's box stands at (4.7, 12.5) tiles: (150, 400) on the 640 x 480
// screen. The demo types in white at 22 pixels.
constexpr int kBoxX = 150, kBoxY = 400, kFontSize = 22;

// Near-white pixels (each channel 235 or more) in the rectangle.
int WhitePixels(const BaseImage& shot, int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x) n += test::PixelNear(shot, x, y, 0xFFFFFF, 20);
    return n;
}

// The white of the input's line, a line high, over room for five letters.
struct InputLine {
    int columns = 0;        // with any white
    int cursorColumns = 0;  // white the whole line high
    int pixels = 0;
};

InputLine ReadInputLine(const BaseImage& shot) {
    InputLine line;
    for (int x = kBoxX; x < kBoxX + 5 * kFontSize; ++x) {
        const int n = WhitePixels(shot, x, kBoxY, x + 1, kBoxY + kFontSize);
        line.columns += n > 0;
        line.cursorColumns += n == kFontSize;
        line.pixels += n;
    }
    return line;
}

// On the player's default screen, the OpenGL device; the library's own
// test draws the same input on each of its three screens.
TEST_F(TextInputOnXvfb, TypedLettersShowOnTheDefaultScreen) {
    // At once: an input of up to 8 bytes, written out once Enter ends it.
    StartWith(false, "text S[2] = input 8\ntext write S[2] to \"Typed.txt\"\n");
    // Test play, for the log that names the screen it drew on; Mesa's
    // rasteriser taken as the 3D device.
    test::Player player(game(), errFile(), {{"Test_Of_Main"}, {{"VORN_SOFTWARE_GL", "1"}}});
    ASSERT_TRUE(Ready(player)) << Said();
    // The input drops what was typed before it was made, which its font
    // delays: the letters are typed once its cursor shows on the window.
    const std::string window = player.WindowTitled("");
    BaseImage image{};
    const auto windowLine = [&] {
        return test::CaptureWindowImage(*server, window, image) ? ReadInputLine(image) : InputLine{};
    };
    ASSERT_TRUE(PollUntil(player, [&] { return windowLine().cursorColumns == 2; }))
        << "no cursor at the input's box. " << Said();
    test::RunCommand("xdotool type --delay 120 WWWW");
    // The screenshot is of the frame drawn last: Print goes once the
    // window shows the letters, not in the frame that takes them in.
    EXPECT_TRUE(PollUntil(player, [&] { return windowLine().columns >= 20; }))
        << "the letters on the window";
    ASSERT_TRUE(PressUntil(player, "Print", [&] { return !FindScreenshot(game()).empty(); })) << Said();
    // Return, typed while the screenshot's notice waits for a key, closes
    // the notice and ends the input, which the frames after it hand over.
    const std::string typed = game() + "/Typed.txt";
    EXPECT_TRUE(PressUntil(player, "Return", [&] { return sfs::exists(typed); })) << Said();
    EXPECT_EQ(test::ReadFile(typed), "WWWW") << "what the game was given";
    kill(player.pid(), SIGTERM);
    EXPECT_EQ(player.Wait(), 0) << Said();
    const std::string log = test::ReadFile(game() + "/Log.txt");
    EXPECT_NE(log.find("Direct3D 関連の初期化は正常に終了しました"), std::string::npos) << log;

    ASSERT_TRUE(test::LoadPng(FindScreenshot(game()), image));
    // Four W's and the cursor after them, a line high: no other white
    // stands there on the village's grass.
    const InputLine line = ReadInputLine(image);
    EXPECT_GE(line.columns, 20) << "the letters' columns";
    EXPECT_GE(line.pixels, 80) << "the letters' pixels";
    EXPECT_EQ(line.cursorColumns, 2) << "the cursor, 2 pixels wide";
    EXPECT_EQ(WhitePixels(image, kBoxX, kBoxY + kFontSize, kBoxX + 5 * kFontSize, kBoxY + 3 * kFontSize), 0)
        << "nothing below the line";
    ReleaseBaseImageBody(&image);
}

// A font size past what a glyph cache holds (system variable 8 at 511: a
// character cell wider than 512 pixels) reaches the default font at a text
// input. The message after it looks its fonts up at every glyph of every
// frame, and each lookup refreshes the default font: a refused request is
// tried, and logged, once, not at every glyph.
TEST_F(TextInputOnXvfb, ARefusedDefaultFontIsLoggedOncePerRequest) {
    StartWith(true,
              "set SV[8] = 511\ntext S[2] = input 8\ntext write S[3] to \"Typed.txt\"\n"
              "message \"A message of some words, drawn a while.\"\nraw 175\n");
    test::Player player(game(), errFile(), {{"Test_Of_Main"}, {}});
    ASSERT_TRUE(Ready(player)) << Said();
    ASSERT_TRUE(Entered(player)) << Said();
    // The message has looked its font up once drawn; then a second of its
    // frames.
    const std::string refused = "フォントの作成に失敗しました: 文字の枠の幅 ";
    ASSERT_TRUE(PollUntil(player, [&] { return test::CountOf(test::ReadFile(game() + "/Log.txt"), refused) >= 2; }))
        << Said();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_TRUE(PressUntil(player, "Return", [&] { return !player.Running(); })) << Said();
    EXPECT_EQ(player.Wait(), 0) << Said();
    const std::string log = test::ReadFile(game() + "/Log.txt");
    const size_t lines = test::CountOf(log, refused);
    // Two requests, each tried once: the input's, in the default face, and
    // the message's, in the face of its font named.
    EXPECT_EQ(lines, 2u) << log;
    EXPECT_EQ(test::CountOf(log, "フォントハンドル値が異常です"), 0u) << "a draw in a refused font said more";
}

// A test play replay whose default font was refused before it began: its
// clock asks for the default font at every frame, and draws nothing
// without a word; only the refusal stands in the log. The game takes the
// refused size at a text input, waits 60 frames (so the recorded input
// outlasts what the replay plays), saves to slot 1 and replays it; the
// replay, told apart by "Saved.txt", runs 30 frames and ends the game.
TEST_F(TextInputOnXvfb, AReplayWithARefusedDefaultFontLogsOnlyTheRefusal) {
    StartWith(true,
              "text S[4] = file \"Saved.txt\"\n"
              "branch-text\n"
              "  when S[4] == \"<NoFile>\"\n"
              "    set SV[8] = 511\n"
              "    text S[2] = input 8\n"
              "    text write S[3] to \"Typed.txt\"\n"
              "    wait 60\n"
              "    text write S[3] to \"Saved.txt\"\n"
              "    raw 220 0 1\n"
              "    raw 220 2 1\n"
              "  otherwise\n"
              "    text write S[3] to \"Replayed.txt\"\n"
              "    wait 30\n"
              "    raw 175\n");
    test::Player player(game(), errFile(), {{"Test_Of_Main"}, {}});
    ASSERT_TRUE(Ready(player)) << Said();
    ASSERT_TRUE(Entered(player)) << Said();
    ASSERT_TRUE(PollUntil(player, [&] { return !player.Running(); }, 300)) << Said();
    EXPECT_EQ(player.Wait(), 0) << Said();
    EXPECT_TRUE(sfs::exists(game() + "/Replayed.txt")) << Said();
    const std::string log = test::ReadFile(game() + "/Log.txt");
    EXPECT_EQ(test::CountOf(log, "フォントの作成に失敗しました: 文字の枠の幅 "), 1u) << log;
    EXPECT_EQ(test::CountOf(log, "フォントハンドル値が異常です"), 0u) << log;
}

}  // namespace
}  // namespace vorn
