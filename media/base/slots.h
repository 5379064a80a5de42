// The seam tables (LibraryHooks, ScreenNeighbours, GraphicsSystemLinks,
// DrawStateLinks, FontHost) name each of their slots once, in EachSlot, so
// that one start-up check can walk them and refuse to start on an empty one.
#pragma once

namespace vorn {

// The name of the first empty slot of the table, or nullptr.
template <class Table>
const char* FirstEmptySlot(Table& table) {
    const char* empty = nullptr;
    table.EachSlot([&](auto& slot, const char* name) {
        if (!slot && !empty) empty = name;
    });
    return empty;
}

template <class Table>
bool AllSlotsEmpty(Table& table) {
    bool none = true;
    table.EachSlot([&](auto& slot, const char*) {
        if (slot) none = false;
    });
    return none;
}

}  // namespace vorn
