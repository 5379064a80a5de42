// The save writer: file names, the identity section, the image against the
// format tables, the atomic write and the seed-check entries.
#include <gtest/gtest.h>

#include <functional>

#include "game/commands/save_commands.h"
#include "game/core/event_interpreter.h"
#include "game/core/game_random.h"
#include "game/core/input_log.h"
#include "game/core/main_interpreter.h"
#include "game/core/variable_store.h"
#include "game/map/hero.h"
#include "game/presentation/picture_list.h"
#include "game/save/save_loader.h"
#include "game/save/save_sections.h"
#include "game/save/save_writer.h"
#include "game/save/slot_variables.h"
#include "tests/game/save/save_fixture.h"
#include "tests/support/interpreter_doubles.h"

namespace vorn::test {
namespace {

class SaveWriterTest : public SaveTest {
protected:
    // A game to save: five play seconds, no pictures, an empty map.
    static void ResetRunningGameForSave() {
        MainInterpreter().values() = MainInterpreterValues();
        MainInterpreter().playSeconds = 5;
        Variables() = VariableStore();
        CurrentHero() = Hero();
        Pictures() = PictureList();
        SlotStore() = SaveSlotStore();
    }
};

TEST_F(SaveWriterTest, FileNamesOfNumberedAndNamedSlots) {
    struct Case {
        int32_t slot;
        std::string name, file, absent;
    };
    const Case cases[] = {
        {7, "Save\\SaveData", "Save/SaveData07.sav", ""},
        {123, "Save\\SaveData", "Save/SaveData123.sav", ""},
        {0, "Save\\SaveData", "Save/SaveData", "Save/SaveData00.sav"},
        {0, "Save\\Sub\\Named", "Save/Sub/Named", "Save/Sub/Named00.sav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_TRUE(SaveGame(SlotStore(), c.slot, true, c.name));
        EXPECT_TRUE(FileExists(c.file));
        if (!c.absent.empty()) {
            EXPECT_FALSE(FileExists(c.absent));
        }
    }
    EXPECT_TRUE(SlotStore().Loaded(7));
    EXPECT_EQ(SlotStore().SlotCount(), 124);
    EXPECT_EQ(SlotStore().names.size(), 2u);
}

TEST_F(SaveWriterTest, NamesThatLeaveTheGameFolderAreRefused) {
    for (const char* name : {"..\\Outside", "Save\\..\\..\\Outside", "\\abs", "C:\\x"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(SaveGame(SlotStore(), 0, true, name));
    }
    EXPECT_FALSE(SaveGame(SlotStore(), -1, true, kDefaultSaveName));
    EXPECT_FALSE(FileExists("../Outside"));
}

TEST_F(SaveWriterTest, AReplayWritesNothingAndSucceeds) {
    ReplayFlag = 1;
    const size_t entries = ReplayLog.kinds.size();
    EXPECT_TRUE(SaveGame(SlotStore(), 3, true, kDefaultSaveName));
    EXPECT_FALSE(FileExists("Save/SaveData03.sav"));
    EXPECT_EQ(ReplayLog.kinds.size(), entries);
}

TEST_F(SaveWriterTest, IdentityOfATenByteTitle) {
    RecordWriter w;
    WriteGameIdentity(w);
    ASSERT_EQ(w.bytes().size(), 2u + 11u + 2u);
    EXPECT_EQ(w.bytes()[0], 11);
    EXPECT_EQ(w.bytes()[12], 0);
    EXPECT_EQ(w.bytes()[13] | (w.bytes()[14] << 8), 107);
}

TEST_F(SaveWriterTest, AnUnscrambledSaveMatchesTheImageFromTheFormatTables) {
    FixedSeedSource zeros{{{0, 0, 0}}};
    ScopedSeedSource plain(zeros);
    Variables().WriteVariable(2000002, 5);
    ReplayLog = InputLog(1234u);
    ReplayLog.RecordInputFrame(FrameOfKeyByte(0x10));
    ReplayLog.RecordInputFrame(FrameOfKeyByte(0x10));
    ReplayLog.RecordInputFrame(FrameOfKeyByte(0x10));
    DbTypeData type;
    type.columns = {DbColumnDescriptor(kDbKindInt, 0)};
    type.rows.assign(1, DbDataRow{{9}, {}});
    VariableDatabase().types = {type};
    GameRandom(kGameRandomSet, 0);
    ASSERT_TRUE(SaveGame(SlotStore(), 1, true, kDefaultSaveName));

    // The save added its seed-check entry after closing the pending run.
    SaveImageBuilder expected =
        NewGameImageFor(107, true, MainInterpreterState(), {{250, 1234}, {3, 0x10}, {251, 0}});
    std::vector<uint8_t> file = ReadBytes("Save/SaveData01.sav");
    std::vector<uint8_t> want = expected.Plain();
    // Header filler bytes are not part of the format.
    std::fill(file.begin(), file.begin() + 20, 0);
    ASSERT_EQ(file.size(), want.size());
    EXPECT_EQ(file, want);
}

TEST_F(SaveWriterTest, EverySaveAddsASeedCheckEntry) {
    const size_t before = ReplayLog.kinds.size();
    ASSERT_TRUE(SaveGame(SlotStore(), 1, true, kDefaultSaveName));
    ASSERT_TRUE(SaveGame(SlotStore(), 2, true, kDefaultSaveName));
    ASSERT_EQ(ReplayLog.kinds.size(), before + 2);
    EXPECT_EQ(ReplayLog.kinds[before], kLogSeedCheck);
    EXPECT_EQ(ReplayLog.kinds[before + 1], kLogSeedCheck);
}

TEST_F(SaveWriterTest, AFailingWriteKeepsThePreviousSave) {
    MainInterpreter().playSeconds = 11;
    ASSERT_TRUE(SaveGame(SlotStore(), 4, true, kDefaultSaveName));
    const std::vector<uint8_t> before = ReadBytes("Save/SaveData04.sav");
    SaveFiles().writeFile = [](const std::string&, const std::vector<uint8_t>&) { return false; };
    MainInterpreter().playSeconds = 99;
    EXPECT_FALSE(SaveGame(SlotStore(), 4, true, kDefaultSaveName));
    EXPECT_EQ(ReadBytes("Save/SaveData04.sav"), before);
    // The previous save still loads.
    ResetSaveFileLayer();
    SlotStore() = SaveSlotStore();
    ASSERT_TRUE(LoadGame(SlotStore(), 4, true, false, kDefaultSaveName));
    EXPECT_EQ(MainInterpreter().playSeconds, 11);
}

TEST_F(SaveWriterTest, AValueItsFieldCannotHoldRefusesTheSaveBeforeTheFileIsTouched) {
    InstallSaveCommands();
    MoveCommand longText;
    longText.code = 1;
    longText.text = std::string(255, 'm');  // a string8 holds 254 bytes and the NUL
    struct Case {
        const char* name;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"hero route text", [&] { CurrentHero().route.commands = {longText}; }},
        {"follower saved route text", [&] { CurrentHero().followers[2].savedRoute.commands = {longText}; }},
        {"string variable", [] { Variables().WriteStringVariable(3000004, std::string(32767, 's')); }},
        {"common event string", [] { Variables().WriteStringVariable(15000005, std::string(32767, 'c')); }},
        {"system string", [] { MainInterpreter().systemString2 = std::string(32767, 'x'); }},
        {"hero graphic name", [] { CurrentHero().graphicFile = std::string(260, 'g'); }},
        {"too many pictures", [] { Pictures().pictures.resize(32768); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetRunningGameForSave();
        ASSERT_TRUE(SaveGame(SlotStore(), 3, true, kDefaultSaveName));
        const std::vector<uint8_t> before = ReadBytes("Save/SaveData03.sav");
        const InputLog log = ReplayLog;
        c.spoil();
        EXPECT_FALSE(SaveGame(SlotStore(), 3, true, kDefaultSaveName));
        // The save command refuses the same way: the event goes on.
        MainInterpreter().StartInterpreterCopy(CommandListBuilder().Add({220, 0, 3}).Build(), -1, -1);
        MainInterpreter().RunInterpreter();
        EXPECT_FALSE(MainInterpreter().IsInterpreterRunning());
        EXPECT_EQ(ReadBytes("Save/SaveData03.sav"), before);
        EXPECT_EQ(ReplayLog.kinds, log.kinds);
        // What is on disk still loads.
        SlotStore() = SaveSlotStore();
        EXPECT_EQ(ReadSaveIntVariable(SlotStore(), 3, 9000029, ""), 5);
    }
    EXPECT_EQ(Boxes(), 0u);
}

TEST_F(SaveWriterTest, LowDiskSpaceIsReportedAndTheFileStillWritten) {
    SaveFiles().freeBytes = [](const std::string&) { return std::optional<uint64_t>(0); };
    EXPECT_TRUE(SaveGame(SlotStore(), 2, true, kDefaultSaveName));
    ASSERT_EQ(Boxes(), 1u);
    EXPECT_TRUE(FileExists("Save/SaveData02.sav"));
}

TEST_F(SaveWriterTest, AnEmptyPictureListIsOneInt16) {
    RecordWriter w;
    WritePictureList(w, PictureList());
    EXPECT_EQ(w.bytes(), (std::vector<uint8_t>{0, 0}));
}

}  // namespace
}  // namespace vorn::test
