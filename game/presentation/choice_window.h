// The choice window: offers the items of the choices command in a
// nine-slice frame with a cursor and hands the picked item back to the
// waiting interpreter as a branch result (item + 2; 0 for a cancel item of
// -2, 100 and 101 for the left and right exits, 102 for a forced close with
// its exit flag). Like the message window it meets the event side only
// through the run-wide state.
#pragma once

#include <cstdint>
#include <vector>

#include "game/presentation/text_box.h"

namespace vorn {

struct SystemState;

struct ChoiceWindow {
    TextBox textBox{0, 0};
    int32_t frameShown = 0;
    bool shown = false;
    std::vector<int32_t> skinCells;    // the whole frame image, then its 3 x 3 cells
    std::vector<int32_t> cursorCells;  // the whole cursor image, then its cells
    int32_t skinCellWidth = 0, cursorCellWidth = 0, skinCellHeight = 0, cursorCellHeight = 0;
    int32_t cursorFrames = 1, cursorCounter = 0;
    int32_t skinAlpha = 0;
    int32_t pulseCounter = 0, cursorAlpha = 0;
    int32_t cursor = 0;
    int32_t placed = 0;
    int32_t boxX = 0, boxY = 0, boxWidth = 0, boxHeight = 0;
    int32_t inputDelay = 0;
    bool hasSkin = false, hasCursor = false;

    // The text box in choice mode, then the images.
    ChoiceWindow();
    ChoiceWindow(const ChoiceWindow&) = delete;
    ChoiceWindow& operator=(const ChoiceWindow&) = delete;

    void LoadChoiceWindowImages();
    // One frame: fade, input delay, cursor, decision, cancel and exits.
    void UpdateChoiceWindow();
    void OpenChoiceWindow();
    void PlaceChoiceWindow();
    // Stores the result (cursor + 2) for the waiter and releases it.
    void CloseChoiceWindow();
    void DrawChoiceWindow();
    void ReleaseImages();

    // An item is disabled when its line has no height; a line the text does
    // not reach counts as height 0.
    bool ItemEnabled(int32_t item) const;
    int32_t LineTop(int32_t item) const;
    int32_t LineHeight(int32_t item) const;

  private:
    // One step up (-1) or down (+1), wrapping, past disabled items.
    void MoveCursor(int32_t step);
    void UpdateInput();
};

// Writes `value` into the waiting interpreter's branch result at the
// registered indent (dropped outside the results) and releases it; nothing
// when no interpreter waits or the one registered no longer lives.
void StoreChoiceResult(SystemState& state, int32_t value);

}  // namespace vorn
