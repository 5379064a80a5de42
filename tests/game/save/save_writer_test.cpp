// The save writer: file names, the identity section, the image against the
// format tables, the atomic write and the seed-check entries.
#include <gtest/gtest.h>

#include "game/core/game_random.h"
#include "game/core/input_log.h"
#include "game/core/main_interpreter.h"
#include "game/core/variable_store.h"
#include "game/save/save_loader.h"
#include "game/save/save_sections.h"
#include "game/save/save_writer.h"
#include "tests/game/save/save_fixture.h"

namespace vorn::test {
namespace {

using SaveWriterTest = SaveTest;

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
