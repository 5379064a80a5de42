#include <gtest/gtest.h>

#include "media/graphics/slot_table.h"

namespace vorn::test {
namespace {

struct Item {
    int check = 0;
};
int CheckOf(const Item& item) {
    return item.check;
}

// A table of three slots shows the full-table rules without thousands of records.
TEST(SlotTable, FullTableHasNoFreeSlotUntilOneIsRemoved) {
    SlotTable<Item> table(kHandleSurfaceData, 3);
    int handles[3];
    for (int& h : handles) {
        auto item = std::make_unique<Item>();
        Item* raw = item.get();
        h = table.Insert(table.FreeSlot(), std::move(item), &raw->check);
    }
    EXPECT_TRUE(table.Full());
    EXPECT_EQ(table.FreeSlot(), -1);
    table.Remove(HandleSlotOf(handles[1]));
    EXPECT_EQ(table.HighWater(), 3);
    EXPECT_EQ(table.FreeSlot(), 1);
    EXPECT_EQ(table.Find(handles[1], CheckOf), nullptr);
    EXPECT_NE(table.Find(handles[2], CheckOf), nullptr);
    // A slot beyond the table is refused before it is looked at.
    EXPECT_EQ(table.Find(MakeHandle(kHandleSurfaceData, 0, 3), CheckOf), nullptr);
}

}  // namespace
}  // namespace vorn::test
