// Fills the slots a test leaves empty in a seam table (LibraryHooks,
// ScreenNeighbours, GraphicsSystemLinks, DrawStateLinks, FontHost) with
// doubles that do nothing and answer 0 (nullptr for pointers), so that a
// test can run one part of the library with its own doubles in the slots it
// cares about.
#pragma once

namespace vorn::test {

template <class R, class... A>
auto NothingDouble(R (*)(A...)) -> R (*)(A...) {
    return [](A...) -> R { return R(); };
}

template <class Table>
void FillEmptySlots(Table& table) {
    table.EachSlot([](auto& slot, const char*) {
        if (!slot) slot = NothingDouble(slot);
    });
}

}  // namespace vorn::test
