// The player's own log lines: each is one line of "Log.txt", with no empty
// line after it, and a save's name or path stands in it as the boxes show
// it (a control byte or DEL by its letter).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/core/event_interpreter.h"
#include "game/core/input_log.h"
#include "game/core/message_box.h"
#include "game/core/variable_store.h"
#include "game/save/save_loader.h"
#include "game/save/save_writer.h"
#include "game/save/slot_variables.h"
#include "game/sound/midi_library.h"
#include "media/base/log.h"
#include "platform/text/text.h"
#include "tests/game/save/save_fixture.h"
#include "tests/support/interpreter_doubles.h"
#include "tests/support/log_lines.h"

namespace vorn::test {
namespace {

class LogLines : public SaveTest {
protected:
    LogLines() {
        SetStartupDirectory(logDir.path());
        SetOutputLogFlagBody(1);
    }
    ~LogLines() override {
        SetStartupDirectory("");
        UnloadMidiDll();
        MidiLibrary().entries = {};
    }
    std::string Log() const { return ReadFile(logDir.path() + "/Log.txt"); }

    TempDir logDir;
};

// Command 201 here assigns over the interpreter that runs it.
EventInterpreter* running = nullptr;
bool AssignOverTheRunningOne(EventInterpreter&) {
    *running = EventInterpreter();
    return true;
}

TEST_F(LogLines, EachOfOurLinesIsOneLineOfTheLog) {
    const std::string game = dir.path();
    const std::string named = "Save\\Del\x7F";
    struct Case {
        const char* name;
        std::function<void()> log;
        std::string line;
        bool ends = false;  // the program ends after the line
    };
    const Case cases[] = {
        {"a save refused for its name",
         [] { SaveGame(SlotStore(), 0, true, "Save\x0EHero\x7F:"); },
         "save refused for its slot or name: 0 Save^NHero^?:"},
        {"a load refused for its name",
         [] { LoadGame(SlotStore(), 0, true, false, "Save\x0EHero\x7F:"); },
         "load refused for its name: Save^NHero^?:"},
        {"a save with a value its field cannot hold",
         [&] {
             Variables().WriteStringVariable(3000001, std::string(32767, 's'));
             SaveGame(SlotStore(), 0, true, named);
         },
         "save refused, a value of the game does not fit its field in the file: " + game + "/Save\\Del^?"},
        {"a save whose file cannot be written",
         [&] {
             Variables() = VariableStore();
             SaveFiles().writeFile = [](const std::string&, const std::vector<uint8_t>&) { return false; };
             SaveGame(SlotStore(), 0, true, named);
         },
         "save could not be written: " + game + "/Save\\Del^?"},
        {"a save of a newer format",
         [this] {
             WriteBytes("Save/SaveData01.sav", NewGameImageFor(120).Scrambled());
             LoadGame(SlotStore(), 1, true, false, kDefaultSaveName);
         },
         "save of format version 120 read as version 107: " + game + "/Save\\SaveData01.sav"},
        // A named save is read again at each access of its variables.
        {"a named save of a newer format, its variables read again and again",
         [this] {
             WriteBytes("Save/Named", NewGameImageFor(120).Scrambled());
             for (int i = 0; i < 3; ++i) ReadSaveIntVariable(SlotStore(), 0, 2000000, "Save\\Named");
         },
         "save of format version 120 read as version 107: " + game + "/Save\\Named"},
        {"no MIDI player",
         [] {
             ScopedEnv font("VORN_SOUNDFONT", "/nonexistent/gm.sf2");
             LoadMidiDll();
         },
         "MIDI player: no General MIDI SoundFont found (install timgm6mb-soundfont or set VORN_SOUNDFONT)"},
        {"an input log entry of no known kind",
         [] {
             InputLog log(0);
             log.kinds = {245, 2};
             log.values = {0, 8};
             log.ReplayInputFrame();
         },
         "input log: entry 0 has the unknown kind 245; passed over"},
        {"an interpreter assigned over in its step",
         [] {
             RegisterCommandHandler(201, AssignOverTheRunningOne);
             EventInterpreter it;
             running = &it;
             it.StartInterpreterCopy(CommandListBuilder().Add({201}).Build(), -1, -1);
             it.RunInterpreter();
         },
         "internal error: assignment of an interpreter in its step (event -1, common event -1, line 0)", true},
    };
    // The child of a death test writes the log where the test reads it.
    GTEST_FLAG_SET(death_test_style, "fast");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartLog();
        if (c.ends)
            EXPECT_DEATH(c.log(), "");
        else
            c.log();
        EXPECT_TRUE(StandsOnceAsALogLine(Log(), c.line));
    }
}

// Without a box of its own the game writes a box's lines to the log and to
// standard error; a text that ends in a line feed (as the game's file boxes
// do) gets no second one in either, and a byte that would steer a terminal
// (a file's name may hold one) reaches neither.
TEST_F(LogLines, ABoxWithoutASinkWritesEachOfItsLinesOnce) {
    const struct {
        const char* caption;
        const char* text;
        std::vector<const char*> logged;
        const char* err;
    } cases[] = {
        {"エラー", "ファイルがありません\n", {"エラー", "ファイルがありません"}, "message box: エラー ファイルがありません\n"},
        {"エラー\x07", "ファイル x\x1B[2J.png\r\nがありません\n",
         {"エラー?", "ファイル x?[2J.png", "がありません"},
         "message box: エラー? ファイル x?[2J.png\nがありません\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const MessageBoxSink recorder = SetMessageBoxSink(nullptr);
        StartLog();
        testing::internal::CaptureStderr();
        ShowMessageBox(text::Sjis(c.text), text::Sjis(c.caption), MessageBoxButtons::Ok);
        const std::string err = testing::internal::GetCapturedStderr();
        SetMessageBoxSink(recorder);
        for (const char* line : c.logged) EXPECT_TRUE(StandsOnceAsALogLine(Log(), line));
        EXPECT_EQ(err, c.err);
    }
}

}  // namespace
}  // namespace vorn::test
