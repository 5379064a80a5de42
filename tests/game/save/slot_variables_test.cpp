// One variable of a save slot, read and written without loading the game.
#include <gtest/gtest.h>

#include <cstdio>

#include "game/core/main_interpreter.h"
#include "game/core/variable_store.h"
#include "game/save/save_loader.h"
#include "game/save/save_writer.h"
#include "game/save/slot_variables.h"
#include "platform/text/text.h"
#include "tests/game/save/save_fixture.h"

namespace vorn::test {
namespace {

using SlotVariablesTest = SaveTest;

TEST_F(SlotVariablesTest, ASlotIsReadFromItsFileOnce) {
    Variables().WriteVariable(2000010, 321);
    MainInterpreter().playSeconds = 95;
    ASSERT_TRUE(SaveGame(SlotStore(), 3, true, kDefaultSaveName));
    SlotStore() = SaveSlotStore();
    Variables().WriteVariable(2000010, 1);
    MainInterpreter().playSeconds = 1;
    EXPECT_EQ(ReadSaveIntVariable(SlotStore(), 3, 2000010, ""), 321);
    // Gone from disk: the second read is served by the kept slot.
    std::remove(OnDisk("Save/SaveData03.sav").c_str());
    EXPECT_EQ(ReadSaveIntVariable(SlotStore(), 3, 2000010, ""), 321);
    // System variable 29 answers from the slot's own state, the running one stays.
    EXPECT_EQ(ReadSaveIntVariable(SlotStore(), 3, 9000029, ""), 95);
    EXPECT_EQ(MainInterpreter().playSeconds, 1);
}

TEST_F(SlotVariablesTest, RefusedIdsAndSlots) {
    Variables().WriteVariable(2000001, 4);
    ASSERT_TRUE(SaveGame(SlotStore(), 2, true, kDefaultSaveName));
    EXPECT_EQ(ReadSaveIntVariable(SlotStore(), 2, 1100001, ""), 0);
    EXPECT_EQ(ReadSaveIntVariable(SlotStore(), 2, 1600001, ""), 0);
    EXPECT_EQ(ReadSaveIntVariable(SlotStore(), -1, 2000001, ""), 0);
    EXPECT_EQ(ReadSaveStringVariable(SlotStore(), -1, 3000000, ""),
              text::Sjis("ERROR -1番目以下のデータを読みに行っています"));
    EXPECT_EQ(ReadSaveIntVariable(SlotStore(), 2, 2000001, ""), 4);
    EXPECT_EQ(ReadSaveIntVariable(SlotStore(), 12, 2000001, ""), 0);  // no file
}

TEST_F(SlotVariablesTest, WritingIntoASlotWithoutAFileMakesANewGameSave) {
    Variables().WriteVariable(2000005, 50);
    WriteSaveIntVariable(SlotStore(), 6, 2000005, 9, "");
    ASSERT_TRUE(FileExists("Save/SaveData06.sav"));
    SlotStore() = SaveSlotStore();
    EXPECT_EQ(ReadSaveIntVariable(SlotStore(), 6, 2000005, ""), 9);
    EXPECT_EQ(ReadSaveIntVariable(SlotStore(), 6, 9000029, ""), 0);
    EXPECT_EQ(Variables().ReadVariable(2000005), 50);
}

TEST_F(SlotVariablesTest, StringsOfNamedSaves) {
    Variables().WriteStringVariable(3000002, "old");
    ASSERT_TRUE(SaveGame(SlotStore(), 0, true, "Save\\Named"));
    WriteSaveStringVariable(SlotStore(), 0, 3000002, std::string(900, 'x'), "Save\\Named");
    // Strings are read whole, with no cut at a buffer's size.
    EXPECT_EQ(ReadSaveStringVariable(SlotStore(), 0, 3000002, "Save\\Named"), std::string(900, 'x'));
    EXPECT_EQ(Variables().ReadStringVariable(3000002), "old");
    EXPECT_FALSE(SlotStore().Loaded(0));
}

}  // namespace
}  // namespace vorn::test
