// The generated demo's village girl run through the interpreter, the
// commands and both windows on the library's window on a private X server,
// frame by frame with scripted keys, drawn by the software renderer. The
// ended library keeps its quit flag until a new window: this file's name
// keeps it last in the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>

#include "game/commands/event_start_commands.h"
#include "game/commands/message_commands.h"
#include "game/core/event_interpreter.h"
#include "game/core/game_services.h"
#include "game/core/input_devices.h"
#include "game/core/input_state.h"
#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "game/core/system_state.h"
#include "game/core/variable_store.h"
#include "game/data/database.h"
#include "game/data/database_files.h"
#include "game/data/game_basic_data.h"
#include "game/data/map_file.h"
#include "game/presentation/font_set.h"
#include "game/presentation/message_window_screen.h"
#include "game/presentation/presentation_install.h"
#include "game/presentation/text_box.h"
#include "media/base/hooks.h"
#include "media/file/archive.h"
#include "media/image/color_format.h"
#include "media/media.h"
#include "media/screen/screen.h"
#include "media/system/window.h"
#include "platform/ddraw/presenter.h"
#include "platform/text/text.h"
#include "platform/window/window.h"
#include "tests/game/core/input_fixture.h"
#include "tests/support/interpreter_doubles.h"
#include "tests/support/library_on_xvfb.h"
#include "tests/support/report_recorder.h"
#include "tests/support/demo_game.h"
#include "tests/support/temp_dir.h"
#include "tests/support/xvfb.h"
#include "tools/mkgame/mkgame.h"

namespace vorn {
namespace {

constexpr int kPadDown = 1;

class DemoDialogueOnXvfb : public test::LibraryOnXvfb {
protected:

    void SetUp() override {
        ASSERT_TRUE(server->ok()) << server->error();
        demo = std::make_unique<test::DemoGameFolder>();
        ASSERT_TRUE(demo->Written());
        ASSERT_TRUE(LoadGameDat("Game.dat"));
        ASSERT_TRUE(LoadGameDatabases());
        ASSERT_TRUE(LoadMapFile(village, "Data\\", "MapData\\Village.map"));
        DataFolderPath = "Data\\";
        TileSize = 32;
        DisplayScale = 1;
        System().SceneNumber = 1;
        InstallEventStartCommands();
        InstallMessageCommands();
        InstallPresentationServices();
        devices = std::make_unique<test::ScopedScriptedDevices>();
        dev = devices->get();
        ASSERT_EQ(UseRealWindow(), 0);
        ASSERT_EQ(SetUseDirectDrawFlag(0), 0);
        ASSERT_EQ(SetScreenMode(640, 480, 32), 0);
        ASSERT_EQ(LibraryInit(), 0);
        started = true;
        MessageFonts() = FontSet();
        MessageFonts().SetupMessageFonts();
        DestroyDialogueWindows();
    }

    void TearDown() override {
        DestroyDialogueWindows();
        MessageFonts() = FontSet();
        ResetMessageColorTable();
        if (started) LibraryEnd();
        RestoreLibraryFlags();
        devices.reset();
        BasicData() = GameBasicData();
        SystemDatabase() = Database();
        DataFolderPath.clear();
        demo.reset();
        EXPECT_TRUE(reports.errorBoxes().empty());
        EXPECT_TRUE(reports.messageBoxes().empty());
    }

    const std::vector<EventCommand>& Page(int32_t id) { return test::FirstPageOf(village, id); }

    // One frame as the frame step runs it: input, the interpreter, the
    // choice window, the message window, then the drawing.
    void Frame(int pad = 0, bool decision = false) {
        dev->padAndKeys = pad;
        dev->keys[kScanReturn] = decision;
        PollInput();
        girl.RunInterpreter();
        UpdateChoiceWindow();
        UpdateMessageWindow();
        ASSERT_EQ(SetDrawScreen(-2), 0);
        ASSERT_EQ(DrawBox(0, 0, 640, 480, int(GetColorCode(20, 30, 40)), 1), 0);
        DrawMessageWindow();
        DrawChoiceWindow();
    }
    // Frames with nothing pressed until `done`, at most `limit`.
    template <typename Done>
    bool Until(Done done, int limit = 300) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    // A back-screen pixel as 0xRRGGBB.
    static uint32_t Pixel(const MemImg& img, int x, int y) {
        uint32_t v = 0;
        std::memcpy(&v, img.Pixels + ptrdiff_t(y) * img.Pitch + ptrdiff_t(x) * img.Format->PixelBytes,
                    size_t(img.Format->PixelBytes));
        int r = 0, g = 0, b = 0;
        GetColorComponents(img.Format, v, &r, &g, &b, nullptr);
        return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
    }
    // The pixels of a rectangle of the back screen that differ from the
    // cleared background.
    static int Inked(int x1, int y1, int x2, int y2) {
        const MemImg& img = Screen().backImg;
        if (!img.Pixels) return -1;
        int n = 0;
        for (int y = std::max(y1, 0); y < std::min(y2, 480); ++y)
            for (int x = std::max(x1, 0); x < std::min(x2, 640); ++x) n += Pixel(img, x, y) != 0x141E28u;
        return n;
    }
    // With VORN_DUMP_FRAMES set, the back screen goes to NAME.ppm there.
    static void Dump(const char* name) {
        const char* dump = std::getenv("VORN_DUMP_FRAMES");
        const MemImg& img = Screen().backImg;
        if (!dump || !img.Pixels) return;
        std::ofstream out(std::string(dump) + "/" + name + ".ppm", std::ios::binary);
        out << "P6 640 480 255\n";
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const uint32_t p = Pixel(img, x, y);
                out << char(p >> 16) << char(p >> 8) << char(p);
            }
    }

    test::InterpreterWorld world;
    test::ReportRecorder reports;
    std::unique_ptr<test::DemoGameFolder> demo;
    test::ScriptedDevices* dev = nullptr;
    std::unique_ptr<test::ScopedScriptedDevices> devices;
    MapData village;
    EventInterpreter girl;
    bool started = false;
};

TEST_F(DemoDialogueOnXvfb, MessageAndChoiceOpenTogetherAndTheSecondItemTakesHerSecondBranch) {
    girl.StartInterpreterCopy(Page(1), 1, -1);
    MessageWindow& message = TheMessageWindow();
    ChoiceWindow& choice = TheChoiceWindow();
    EXPECT_TRUE(message.hasCursorImage);
    EXPECT_TRUE(choice.hasSkin);
    EXPECT_TRUE(choice.hasCursor);

    // Her greeting, confirmed once it is fully shown.
    ASSERT_TRUE(Until([&] { return message.shown && message.waiting; }));
    Dump("greeting");
    EXPECT_GT(Inked(0, 290, 640, 380), 100) << "the greeting is drawn";
    EXPECT_EQ(System().pendingChoiceText, "");
    Frame(0, true);
    Frame();
    ASSERT_TRUE(Until([&] { return !System().pendingChoiceText.empty(); }, 5));

    // The question and its choice: the choice waits for the message, then
    // both are open together.
    ASSERT_TRUE(Until([&] { return choice.shown && choice.inputDelay <= 0 && choice.skinAlpha == 255; }));
    EXPECT_TRUE(message.shown);
    EXPECT_FALSE(message.waiting) << "no key-wait cursor before a choice";
    Frame();
    Dump("question");
    EXPECT_GT(Inked(0, 290, 640, 380), 100) << "the question is drawn";
    EXPECT_GT(Inked(choice.boxX, choice.boxY, choice.boxX + choice.boxWidth, choice.boxY + choice.boxHeight), 500)
        << "the choice frame and items are drawn";
    EXPECT_EQ(System().choiceResult, 0);

    // Down to the second item and decide: both windows close, her second
    // branch speaks.
    Frame(kPadDown);
    Frame();
    EXPECT_EQ(choice.cursor, 1);
    Frame(0, true);
    EXPECT_FALSE(choice.shown);
    EXPECT_FALSE(message.shown);
    Frame(0, false);
    EXPECT_EQ(System().lastMessageText, text::Sjis("そう。気が向いたらいつでもどうぞ。"));
    EXPECT_EQ(girl.suspended, 1);
}

}  // namespace
}  // namespace vorn
