// The save loader: round trips in every mode, the damage rules, older format
// versions and the game identity.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/core/input_log.h"
#include "game/core/main_interpreter.h"
#include "game/core/system_state.h"
#include "game/core/variable_store.h"
#include "game/data/game_basic_data.h"
#include "game/presentation/picture_list.h"
#include "game/save/save_loader.h"
#include "game/save/save_writer.h"
#include "game/save/slot_variables.h"
#include "platform/text/text.h"
#include "tests/game/save/save_fixture.h"

namespace vorn::test {
namespace {

using SaveLoaderTest = SaveTest;

// Sets two of the values that RunningGame::Take reads. Tests call it once before saving and again
// with other numbers before loading, so that saved and running values can be told apart.
void SetSomeState(int32_t seconds, int32_t value) {
    MainInterpreter().playSeconds = seconds;
    Variables().WriteVariable(2000003, value);
}

TEST_F(SaveLoaderTest, ApplyModeBringsTheSavedGameBack) {
    SetSomeState(42, 7);
    ASSERT_TRUE(SaveGame(SlotStore(), 5, true, kDefaultSaveName));
    // After this the running game holds 99 and 1, so the 42 and 7 expected below must come from
    // the file. The slot number 5 itself is expected in sv25.
    SetSomeState(99, 1);
    ASSERT_TRUE(LoadGame(SlotStore(), 5, true, false, kDefaultSaveName));
    EXPECT_EQ(MainInterpreter().playSeconds, 42);
    EXPECT_EQ(Variables().ReadVariable(2000003), 7);
    EXPECT_EQ(MainInterpreter().sv25, 5);
    EXPECT_EQ(System().restartFlag, 1);
    EXPECT_EQ(Boxes(), 0u);
    // The loaded slot is read from its file again next time.
    EXPECT_FALSE(SlotStore().Loaded(5));
}

TEST_F(SaveLoaderTest, NamedSlotZeroRoundTrips) {
    SetSomeState(12, 3);
    ASSERT_TRUE(SaveGame(SlotStore(), 0, true, "Save\\Mine"));
    // Clears both values, so that 12 and 3 can only return through the named file.
    SetSomeState(0, 0);
    ASSERT_TRUE(LoadGame(SlotStore(), 0, true, false, "Save\\Mine"));
    EXPECT_EQ(MainInterpreter().playSeconds, 12);
    EXPECT_EQ(Variables().ReadVariable(2000003), 3);
}

TEST_F(SaveLoaderTest, AMissingFileFailsQuietlyAndLeavesTheGame) {
    SetSomeState(5, 6);
    const RunningGame before = RunningGame::Take();
    EXPECT_FALSE(LoadGame(SlotStore(), 9, true, false, kDefaultSaveName));
    EXPECT_EQ(RunningGame::Take(), before);
    EXPECT_EQ(Boxes(), 0u);
    // A missing file is not remembered as a failure, unlike a damaged one. Otherwise a save made
    // later in that slot would start out marked as failed.
    EXPECT_FALSE(SlotStore().Failed(9));
}

// A name beginning with a separator loads inside the game folder, however
// it is written; DEL is a character of a name like any other.
TEST_F(SaveLoaderTest, NamedSavesLoadFromWhereTheirNamePoints) {
    // Each case gives the name saved under, the file expected on disk and the spellings that must
    // all lead back to it. For example "\Mine" is written as Mine in the game folder and is found
    // again as "\Mine", "/Mine" and "Mine".
    const struct {
        std::string saved, file;
        std::vector<std::string> loaded;
    } cases[] = {
        {"\\Mine", "Mine", {"\\Mine", "/Mine", "Mine"}},
        {"Save\\Del\x7F", "Save/Del\x7F", {"Save\\Del\x7F", "\\Save\\Del\x7F"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        SetSomeState(12, 3);
        ASSERT_TRUE(SaveGame(SlotStore(), 0, true, c.saved));
        EXPECT_TRUE(FileExists(c.file));
        for (const std::string& name : c.loaded) {
            SCOPED_TRACE(name);
            // Cleared before each spelling, or the values brought back by the one before would
            // make a load that applied nothing look right.
            SetSomeState(0, 0);
            ASSERT_TRUE(LoadGame(SlotStore(), 0, true, false, name));
            EXPECT_EQ(MainInterpreter().playSeconds, 12);
            EXPECT_EQ(Variables().ReadVariable(2000003), 3);
        }
    }
    EXPECT_EQ(Boxes(), 0u);
}

// A load refused for its name says so, in every mode, and leaves the game;
// a slot or name that gives no file at all is no save, as a missing file is.
TEST_F(SaveLoaderTest, ALoadRefusedForItsNameIsToldAndTheGameGoesOn) {
    SetSomeState(5, 6);
    const RunningGame before = RunningGame::Take();
    // Shown is the name as the box prints it, which differs from the real one only where a control
    // character is made visible.
    struct Case {
        std::string name, shown, cause;
    };
    // Two causes are told apart. "\Save\..\..\Outside" goes down one folder and up two, so it ends
    // outside the game folder; a colon or a control character cannot be part of a file name. Byte
    // 0x0E is printed as ^N, since 0x0E plus 0x40 is the code of N.
    const Case told[] = {
        {"..\\Outside", "..\\Outside", "セーブ名「..\\Outside」はゲームのフォルダの外を指しています"},
        {"\\Save\\..\\..\\Outside", "\\Save\\..\\..\\Outside",
         "セーブ名「\\Save\\..\\..\\Outside」はゲームのフォルダの外を指しています"},
        {"Save\\Kept:x", "Save\\Kept:x", "セーブ名「Save\\Kept:x」にはファイル名に使えない文字があります"},
        {"Save\\Kept\x0E", "Save\\Kept^N", "セーブ名「Save\\Kept^N」にはファイル名に使えない文字があります"},
    };
    for (const Case& c : told) {
        // The name is refused before the mode matters, so applying the save and only reading it
        // into the slot must give the same box.
        for (bool apply : {true, false}) {
            SCOPED_TRACE(c.name + (apply ? " apply" : " slot"));
            const size_t boxes = Boxes();
            EXPECT_FALSE(LoadGame(SlotStore(), 0, apply, false, c.name));
            ASSERT_EQ(Boxes(), boxes + 1);
            const ReportRecorder::ErrorBox& box = reports->errorBoxes().back();
            EXPECT_EQ(text::Cp932ToUtf8(box.line1), "セーブデータ「" + c.shown + "」を読み込めませんでした");
            EXPECT_EQ(text::Cp932ToUtf8(box.line2), c.cause);
            EXPECT_EQ(text::Cp932ToUtf8(box.line3), "ゲームはそのまま続きます");
            EXPECT_EQ(RunningGame::Take(), before);
        }
    }
    const size_t boxes = Boxes();
    // Makes the name "Save\Folder" point at an existing folder, which must count as no save, not
    // as a damaged one.
    std::filesystem::create_directories(OnDisk("Save/Folder"));
    EXPECT_FALSE(LoadGame(SlotStore(), 0, true, false, ""));
    EXPECT_FALSE(LoadGame(SlotStore(), 0, true, false, "Save\\"));
    EXPECT_FALSE(LoadGame(SlotStore(), 0, true, false, "Save\\Folder"));
    EXPECT_FALSE(LoadGame(SlotStore(), -1, true, false, kDefaultSaveName));
    // Reading a variable from slot 0 without a name gives 0 and stays as quiet as the loads above.
    EXPECT_EQ(ReadSaveIntVariable(SlotStore(), 0, 9000029, ""), 0);
    EXPECT_EQ(Boxes(), boxes);
    EXPECT_EQ(RunningGame::Take(), before);
}

// One way to spoil a save. The function gets the bytes of a good file and returns what is to be
// written in its place; some entries ignore the input and build an image of their own.
struct Damage {
    const char* what;
    std::function<std::vector<uint8_t>(const std::vector<uint8_t>& saved)> make;
};

// The cuts follow the layout of the file: 20 bytes of header, the start marker at offset 20, then
// the identity, which a cut at 25 splits. The 201 trailing bytes are one more than the loader
// accepts, and the flipped byte lies near the end of an otherwise complete file.
std::vector<Damage> DamageTable() {
    return {
        // The writer never leaves a file this short: it is a save cut short.
        {"empty", [](const auto& f) { return CutImage(f, 0); }},
        {"cut inside the header", [](const auto& f) { return CutImage(f, 9); }},
        {"cut before the start marker", [](const auto& f) { return CutImage(f, 20); }},
        {"cut inside the identity", [](const auto& f) { return CutImage(f, 25); }},
        {"cut inside the sections", [](const auto& f) { return CutImage(f, f.size() / 2); }},
        {"cut before the end marker", [](const auto& f) { return CutImage(f, f.size() - 1); }},
        {"start marker 24", [](const auto&) {
             SaveImageBuilder b = SaveTest::NewGameImageFor(107);
             std::vector<uint8_t> plain = b.Plain();
             // Offset 20 is the first byte behind the header, the same place where the cut to 20
             // bytes ends.
             plain[20] = 24;
             return plain;
         }},
        {"201 trailing bytes", [](const auto&) { return SaveTest::NewGameImageFor(107).Trailing(201).Scrambled(); }},
        {"a flipped byte", [](const auto& f) { return FlipByte(f, f.size() - 3); }},
    };
}

TEST_F(SaveLoaderTest, DamagedSavesAreReportedOnceAndTheGameKept) {
    for (bool apply : {false, true}) {
        for (const Damage& d : DamageTable()) {
            SCOPED_TRACE(std::string(d.what) + (apply ? " apply" : " slot"));
            // Begins each case with no memory of the failure that the case before recorded for
            // slot 4.
            SlotStore() = SaveSlotStore();
            SetSomeState(30, 4);
            ASSERT_TRUE(SaveGame(SlotStore(), 4, true, kDefaultSaveName));
            // Emptied again after saving, so that the load has to read the damaged file and cannot
            // answer from what the store holds for the slot.
            SlotStore() = SaveSlotStore();
            WriteBytes("Save/SaveData04.sav", d.make(ReadBytes("Save/SaveData04.sav")));
            // Differs from the 30 and 4 in the file, so any part of the damaged save that reached
            // the running game would show in the comparison with the snapshot.
            SetSomeState(77, 8);
            const RunningGame before = RunningGame::Take();
            const size_t boxes = Boxes();
            EXPECT_FALSE(LoadGame(SlotStore(), 4, apply, false, kDefaultSaveName));
            ASSERT_EQ(Boxes(), boxes + 1);
            EXPECT_EQ(reports->errorBoxes().back().line1, text::Sjis("セーブデータ04が破損しています 0秒"));
            // The failure is remembered for the slot. This is what lets the later variable reads
            // give 0 without opening another box.
            EXPECT_TRUE(SlotStore().Failed(4));
            EXPECT_EQ(RunningGame::Take(), before);
            // Later reads give 0 without another report.
            EXPECT_EQ(ReadSaveIntVariable(SlotStore(), 4, 2000003, ""), 0);
            EXPECT_EQ(ReadSaveIntVariable(SlotStore(), 4, 9000029, ""), 0);
            EXPECT_EQ(Boxes(), boxes + 1);
            // A variable read leaves it at that; a load into the running
            // game tells again why it loads nothing.
            EXPECT_TRUE(LoadGame(SlotStore(), 4, false, false, kDefaultSaveName));
            // The load above answered true although the slot is marked as failed. In slot mode,
            // true therefore does not prove that data was read; Failed has to be asked as well.
            EXPECT_EQ(Boxes(), boxes + 1);
            EXPECT_FALSE(LoadGame(SlotStore(), 4, true, false, kDefaultSaveName));
            ASSERT_EQ(Boxes(), boxes + 2);
            EXPECT_EQ(reports->errorBoxes().back().line1, text::Sjis("セーブデータ04が破損しています 0秒"));
            EXPECT_TRUE(SlotStore().Failed(4));
            EXPECT_EQ(RunningGame::Take(), before);
        }
    }
}

// Kept outside the test because CountRelease is a plain function and can reach nothing local. The
// test sets it to zero before counting.
int mediaReleases = 0;
void CountRelease() { ++mediaReleases; }

TEST_F(SaveLoaderTest, OnlyASoundSaveReleasesTheMediaOfTheRunningGame) {
    // Takes the place of the fixture's empty hook; the fixture's destructor puts the default back.
    LoadMedia().releaseGraphics = CountRelease;
    mediaReleases = 0;
    ASSERT_TRUE(SaveGame(SlotStore(), 4, true, kDefaultSaveName));
    const std::vector<uint8_t> good = ReadBytes("Save/SaveData04.sav");
    for (const Damage& d : DamageTable()) {
        SCOPED_TRACE(d.what);
        // Without a fresh store, the failure remembered from the entry before would answer the
        // load, and the new damage would never be read.
        SlotStore() = SaveSlotStore();
        WriteBytes("Save/SaveData04.sav", d.make(good));
        EXPECT_FALSE(LoadGame(SlotStore(), 4, true, false, kDefaultSaveName));
    }
    SlotStore() = SaveSlotStore();
    // This file can be read in full but is refused when applied, as it has no variable database
    // types. It must be turned down before the release too, or the running game would go on
    // without its graphics.
    WriteBytes("Save/SaveData04.sav", NewGameImageFor(107, false).Scrambled());
    EXPECT_FALSE(LoadGame(SlotStore(), 4, true, false, kDefaultSaveName));
    EXPECT_EQ(mediaReleases, 0);
    SlotStore() = SaveSlotStore();
    WriteBytes("Save/SaveData04.sav", good);
    EXPECT_TRUE(LoadGame(SlotStore(), 4, true, false, kDefaultSaveName));
    // The one good load releases exactly once. The count of 0 above shows that none of the refused
    // loads contributed to it.
    EXPECT_EQ(mediaReleases, 1);
}

TEST_F(SaveLoaderTest, TrailingBytesUpToTwoHundredAreAccepted) {
    // 150 bytes lie within the accepted 200; the damage table holds the other side with 201. The
    // load only fills the slot, so the slot store is what shows its success.
    WriteBytes("Save/SaveData03.sav", NewGameImageFor(107).Trailing(150, 25).Scrambled());
    EXPECT_TRUE(LoadGame(SlotStore(), 3, false, false, kDefaultSaveName));
    EXPECT_EQ(Boxes(), 0u);
    EXPECT_TRUE(SlotStore().Loaded(3));
}

TEST_F(SaveLoaderTest, ASaveOfAnotherGameIsRefusedWithItsBox) {
    // Only a title and a version are given, with no sections. The refusal must therefore come from
    // the identity, before any section is read; otherwise the box would speak of a damaged save.
    SaveImageBuilder other("OtherGame", 107);
    WriteBytes("Save/SaveData02.sav", other.Scrambled());
    SetSomeState(3, 3);
    const RunningGame before = RunningGame::Take();
    EXPECT_FALSE(LoadGame(SlotStore(), 2, true, false, kDefaultSaveName));
    ASSERT_EQ(Boxes(), 1u);
    EXPECT_EQ(reports->errorBoxes()[0].line1, text::Sjis("セーブエラー"));
    EXPECT_EQ(RunningGame::Take(), before);
}

TEST_F(SaveLoaderTest, ApplyingASaveWithoutVariableDatabaseTypesRestoresTheGame) {
    // The image is sound apart from the missing database types, so the load gets further than with
    // a damaged file before it is refused. The values 8 and 2 must stand again afterwards.
    SaveImageBuilder b = NewGameImageFor(107, /*withDb=*/false);
    WriteBytes("Save/SaveData06.sav", b.Scrambled());
    SetSomeState(8, 2);
    const RunningGame before = RunningGame::Take();
    EXPECT_FALSE(LoadGame(SlotStore(), 6, true, false, kDefaultSaveName));
    ASSERT_EQ(Boxes(), 1u);
    EXPECT_EQ(reports->errorBoxes()[0].line1,
              text::Sjis("可変DB情報が保存されていないセーブデータを読み込みました、ロード処理中断"));
    EXPECT_EQ(RunningGame::Take(), before);
}

TEST_F(SaveLoaderTest, OlderVersionsLoadWithTheDefaultsOfTheFieldsTheyLack) {
    // Each value checked below is chosen to differ from the default, so a field that was read can
    // be told from one that was not.
    MainInterpreterState saved;
    saved.scrollValue = 31;
    saved.textSetting = 5;
    saved.transitionFrames = 44;
    saved.keyConfig.decisionKey = 0x33;
    saved.sv37 = 9;
    saved.frameCounter = 1234;
    saved.volumes = {50, 60, 70};
    // Supplies the expected defaults, so the test follows a change of them without being edited.
    const MainInterpreterState fresh;
    struct Case {
        int16_t version;
        bool text, transition, keys, counter, volumes;
    };
    // The versions checked show text from 99, transition from 100, keys and the frame counter by
    // 104 and volumes by 107. The scroll value is expected in all five. Versions between those
    // listed are not covered, so the exact step for the last two groups is not pinned here.
    for (const Case& c : {Case{96, false, false, false, false, false}, Case{99, true, false, false, false, false},
                          Case{100, true, true, false, false, false}, Case{104, true, true, true, true, false},
                          Case{107, true, true, true, true, true}}) {
        SCOPED_TRACE(c.version);
        SlotStore() = SaveSlotStore();
        WriteBytes("Save/SaveData01.sav", NewGameImageFor(c.version, true, saved).Scrambled());
        ASSERT_TRUE(LoadGame(SlotStore(), 1, false, false, kDefaultSaveName));
        // The load was made in slot mode, so the values are looked up in the slot; the running
        // game's interpreter is not the one to ask.
        const MainInterpreterValues& got = SlotStore().Slot(1).interpreter;
        EXPECT_EQ(got.scrollValue, 31);
        EXPECT_EQ(got.textSetting, c.text ? 5 : fresh.textSetting);
        EXPECT_EQ(got.transitionFrames, c.transition ? 44 : fresh.transitionFrames);
        EXPECT_EQ(got.keyConfig.decisionKey, c.keys ? 0x33 : fresh.keyConfig.decisionKey);
        EXPECT_EQ(got.frameCounter, c.counter ? 1234 : fresh.frameCounter);
        EXPECT_EQ(got.volumes[2], c.volumes ? 70 : fresh.volumes[2]);
        EXPECT_EQ(Boxes(), 0u);
    }
}

TEST_F(SaveLoaderTest, AVersionAboveTheNewestReadsAsTheNewest) {
    // 120 lies above 107, the highest version with a layout of its own in these tests. Version
    // checks in the reader must ask for "at least", since a test for equality would drop fields
    // here.
    WriteBytes("Save/SaveData01.sav", NewGameImageFor(120).Scrambled());
    EXPECT_TRUE(LoadGame(SlotStore(), 1, false, false, kDefaultSaveName));
    EXPECT_EQ(Boxes(), 0u);
}

TEST_F(SaveLoaderTest, ReplayModeStartsFromTheTitleWithTheSlotsLog) {
    ReplayLog = InputLog(77u);
    for (uint8_t key : {0x10, 0x10, 0x01}) ReplayLog.RecordInputFrame(FrameOfKeyByte(key));
    ASSERT_TRUE(SaveGame(SlotStore(), 8, true, kDefaultSaveName));
    SlotStore() = SaveSlotStore();
    // A different seed, so the 77 expected in the first entry proves that the log came from the
    // slot.
    ReplayLog = InputLog(5u);
    // The third argument is false and the fourth true: replay takes only the slot's log and starts
    // from the title scene, without applying the saved game.
    ASSERT_TRUE(LoadGame(SlotStore(), 8, false, true, kDefaultSaveName));
    EXPECT_EQ(System().SceneNumber, 0);
    EXPECT_EQ(ReplayFlag, 1);
    EXPECT_EQ(ReplayStopRequest, 0);
    // Stops the test before the entries are indexed, as a log that is too short would be read past
    // its end. The closing seed check was not recorded by this test, so saving or loading must
    // have added it.
    ASSERT_GE(ReplayLog.kinds.size(), 3u);
    EXPECT_EQ(ReplayLog.values[0], 77);
    EXPECT_EQ(ReplayLog.kinds[ReplayLog.kinds.size() - 1], kLogSeedCheck);
}

}  // namespace
}  // namespace vorn::test

namespace vorn::test {
namespace {

// The fuzz target's whole-save seed must load, or fuzzing never reaches its
// write-back check.
TEST_F(SaveLoaderTest, TheFuzzSeedOfAWholeSaveLoads) {
    const char* source = std::getenv("VORN_SOURCE_DIR");
    // Must stop the test here, since a string cannot be built from a null pointer. The variable
    // has to name the source folder when the test runs.
    ASSERT_NE(source, nullptr);
    const std::string bytes = ReadFile(std::string(source) + "/fuzz/corpus/save_file/plain");
    ASSERT_FALSE(bytes.empty());
    // The title has to match the one stored in the seed file, as a save of another game is
    // refused. If the seed is made anew under another title, this line must change with it.
    BasicData().strings[0] = "FuzzGame";
    GameStateSnapshot snapshot;
    // Reads into a snapshot directly, without the slot store and without touching the running
    // game, so the outcome depends on the bytes and the title alone.
    EXPECT_EQ(ReadSaveImage(std::vector<uint8_t>(bytes.begin(), bytes.end()), snapshot, "seed"),
              SaveReadOutcome::Loaded);
}

}  // namespace
}  // namespace vorn::test
