/*
 * Runs the choice window from opening to result, one UpdateChoiceWindow call per frame. While idle
 * it watches the run-wide pending text; once there is some, it lays the text out, measures and
 * places the frame, and waits out a short input delay. After that UpdateInput moves the cursor
 * from keys and mouse until something closes the window. CloseChoiceWindow then passes cursor + 2
 * to the waiting interpreter and clears the shared state, so that the same text does not open
 * again.
 */
#include "game/presentation/choice_window.h"

#include <algorithm>
#include <cstdlib>

#include "game/core/event_interpreter.h"
#include "game/core/game_services.h"
#include "game/core/input_state.h"
#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "game/core/system_state.h"
#include "game/core/system_variables.h"

namespace vorn {
namespace {

constexpr int32_t kExitLeft = 1, kExitRight = 2, kExitOnForcedClose = 4;
// The values are system variable numbers; the sound played is whatever number that variable holds.
enum ChoiceSound : int32_t { kDecisionSound = 17, kMoveSound = 18, kCancelSound = 19 };

void PlayChoiceSound(ChoiceSound which) {
    Services().sound->PlayGameSound(2, GetSystemVariable(which), 0, 0);
}

template <typename T>
int32_t Entry(const std::vector<T>& values, int32_t index) {
    return index >= 0 && size_t(index) < values.size() ? int32_t(values[size_t(index)]) : 0;
}

}  // namespace

void StoreChoiceResult(SystemState& state, int32_t value) {
    // choiceWaitKind does two jobs: -1 says that nobody waits, any other value is passed on as the
    // indent of the result.
    if (state.choiceWaitKind == -1) return;
    EventInterpreter* it = FindInterpreter(state.choiceWaiter);
    if (!it) return;
    it->SetBranchResult(state.choiceWaitKind, value);
    it->suspended = 0;
}

ChoiceWindow::ChoiceWindow() {
    textBox.choiceMode = true;
    LoadChoiceWindowImages();
}

int32_t ChoiceWindow::LineTop(int32_t item) const { return Entry(textBox.lineTops, item); }
int32_t ChoiceWindow::LineHeight(int32_t item) const { return Entry(textBox.lineHeights, item); }
bool ChoiceWindow::ItemEnabled(int32_t item) const { return LineHeight(item) != 0; }

void ChoiceWindow::MoveCursor(int32_t step) {
    const int32_t count = System().choiceItemCount;
    if (count <= 0) return;
    // The second modulo keeps a step up from item 0 in range: with 3 items, (-1 % 3 + 3) % 3 = 2.
    auto next = [&](int32_t c) { return ((c + step) % count + count) % count; };
    const int32_t from = cursor;
    cursor = next(cursor);
    // The limit on tries ends the search when every item is disabled.
    for (int32_t tries = 0; tries < count && !ItemEnabled(cursor); ++tries) cursor = next(cursor);
    // With no enabled item the cursor stays where it was.
    if (!ItemEnabled(cursor)) cursor = from;
}

void ChoiceWindow::UpdateChoiceWindow() {
    SystemState& sys = System();
    pulseCounter = (pulseCounter + 3) % 140;
    // Swings between 185 and 255: the counter gives 255 at 0, 185 at 70 and 254 at 139.
    cursorAlpha = std::abs(pulseCounter - 70) + 185;
    // Each cursor image stays for five frames. cursorFrames must be at least 1, or the modulus
    // would be 0.
    cursorCounter = (cursorCounter + 1) % (cursorFrames * 5);
    // A message before the choice must be fully shown first; a message that
    // no choice follows holds the choice back.
    if (bool(sys.choiceWithMessage) != bool(sys.messageFullyShown)) {
        // -1 tells readers of the run-wide state that no item is on offer.
        sys.choiceResult = -1;
        return;
    }
    // The frame fades in over six frames and out over five; without a frame it never fades in.
    skinAlpha = placed && frameShown != 0 ? std::min(255, skinAlpha + 44) : std::max(0, skinAlpha - 60);
    if (inputDelay > 0) {
        inputDelay -= 1;
        // A fully opaque frame shortens the wait: a delay of 4 then runs 4, 1, -2 and ends after
        // two frames instead of four.
        if (skinAlpha == 255) inputDelay -= 2;
        return;
    }
    textBox.AdvanceTypewriter();
    if (shown && textBox.IsTextFullyShown()) {
        UpdateInput();
        return;
    }
    if (shown) return;
    if (!sys.pendingChoiceText.empty()) {
        shown = true;
        sys.windowOpen = 1;
        placed = 1;
        inputDelay = 4;
        // Must come before placing, which centres the window by the width and height measured
        // here.
        OpenChoiceWindow();
        PlaceChoiceWindow();
    } else {
        sys.choiceResult = -1;
        if (placed) {
            placed = 0;
            sys.windowOpen = 0;
        }
    }
}

// Each step acts on its own input; a later one may act after an earlier one
// closed the window in the same frame.
void ChoiceWindow::UpdateInput() {
    SystemState& sys = System();
    const InputState& input = CurrentInputState();
    if (sys.choiceCloseRequest) {
        // Without this flag a forced close returns the item under the cursor. No sound is played
        // either way.
        if (sys.choiceOptionBits & kExitOnForcedClose) cursor = 100;
        CloseChoiceWindow();
        return;
    }
    if (input.direction4Repeat == 8 || input.direction4Repeat == 2) {
        MoveCursor(input.direction4Repeat == 8 ? -1 : 1);
        PlayChoiceSound(kMoveSound);
    }
    if (input.actionPressed[kInDecision]) {
        CloseChoiceWindow();
        PlayChoiceSound(kDecisionSound);
    }
    // A cancel value of -1 switches cancelling off, for the key here and for the right mouse
    // button below.
    if (sys.choiceCancelValue != -1 && input.actionPressed[kInCancel]) {
        cursor = sys.choiceCancelValue;
        CloseChoiceWindow();
        PlayChoiceSound(kCancelSound);
    }
    if ((sys.choiceOptionBits & kExitLeft) && input.pressed[kDirLeft]) {
        cursor = 98;
        CloseChoiceWindow();
        PlayChoiceSound(kCancelSound);
    }
    if ((sys.choiceOptionBits & kExitRight) && input.pressed[kDirRight]) {
        cursor = 99;
        CloseChoiceWindow();
        PlayChoiceSound(kCancelSound);
    }
    // The mouse counts only while system variable 73 is 1.
    if (GetSystemVariable(73) == 1) {
        const int32_t p = TileSize * 4 / 10;
        // The left and right limits of the hit area are those of the animated cursor in
        // DrawChoiceWindow; change them together.
        const int32_t right = boxX + boxWidth - p + (TileSize == 16 ? -9 : 14);
        for (int32_t i = 0; i < sys.choiceItemCount; ++i) {
            if (!ItemEnabled(i)) continue;
            const int32_t top = boxY + LineTop(i);
            if (input.mouseX > boxX + p - 3 && input.mouseX < right && input.mouseY > top + p + 1 &&
                input.mouseY < top + LineHeight(i) + p + 1) {
                // This runs after the keys, so a pointer resting on an enabled item overrides a
                // key move made in the same frame.
                cursor = i;
                break;
            }
        }
        // A click decides for the current cursor item, even when the pointer is on no item.
        if (input.mousePressed[kMouseLeft]) {
            CloseChoiceWindow();
            PlayChoiceSound(kDecisionSound);
        }
        if (input.mousePressed[kMouseRight] && sys.choiceCancelValue != -1) {
            cursor = sys.choiceCancelValue;
            CloseChoiceWindow();
            PlayChoiceSound(kCancelSound);
        }
    }
    // Publishes the plain cursor, without the 2 that the branch result adds.
    sys.choiceResult = cursor;
}

void ChoiceWindow::OpenChoiceWindow() {
    SystemState& sys = System();
    const int32_t count = sys.choiceItemCount;
    // System variable 7 names the starting item and is reset below, so it serves one choice. The
    // count is tested first because std::clamp needs its upper bound not to be below the lower
    // one.
    cursor = count > 0 ? std::clamp(GetSystemVariable(7), 0, count - 1) : 0;
    SetSystemVariable(7, 0);
    textBox.pendingText = sys.pendingChoiceText;
    textBox.takenText.clear();
    // The whole text is laid out at once, so that the line sizes used below cover each item and
    // not just what the typewriter has reached.
    textBox.showAll = true;
    textBox.RenderTextBox(false, 1.0, 1.0);
    textBox.showAll = false;
    // Moves a disabled starting item on to the next enabled one, wrapping: start 2 of 4 with items
    // 2 and 3 disabled ends at 0.
    if (!ItemEnabled(cursor)) {
        for (int32_t i = 1; i < count; ++i) {
            const int32_t c = (cursor + i) % count;
            if (ItemEnabled(c)) {
                cursor = c;
                break;
            }
        }
    }
    int32_t width = 0, bottom = 0;
    for (int w : textBox.lineWidths) width = std::max(width, w);
    // The lowest line's bottom: an empty last item or missing lines never
    // cut the frame short.
    const size_t lines = std::max(textBox.lineTops.size(), textBox.lineHeights.size());
    for (size_t i = 0; i < lines; ++i) bottom = std::max(bottom, LineTop(int32_t(i)) + LineHeight(int32_t(i)));
    boxWidth = width + 26;
    boxHeight = bottom + 26;
}

void ChoiceWindow::PlaceChoiceWindow() {
    const uint8_t option = MainInterpreter().choiceOption;
    // Any option other than 0 or 1 keeps the frame setting of the previous choice.
    if (option == 0) frameShown = 0;
    if (option == 1) frameShown = 1;
    const int32_t x = GetSystemVariable(3);
    const int32_t y = GetSystemVariable(4);
    // x names the window's centre while y names its top; -1 selects the default. With 32-pixel
    // tiles and a width of 126 the default left edge is 320 - 63 = 257.
    boxX = x == -1 ? TileSize * 10 - boxWidth / 2 : x - boxWidth / 2;
    if (y != -1) {
        boxY = y;
    } else {
        boxY = frameShown == 0 ? int32_t(TileSize * 7.5) - boxHeight / 2 : 170 - boxHeight / 2;
    }
    const int32_t inset = TileSize * 4 / 10 + 2;
    // The box is kept in unscaled pixels but the text box in display pixels, hence the factor.
    textBox.x = (boxX + inset) * DisplayScale;
    textBox.y = (boxY + inset) * DisplayScale;
    placed = 1;
}

void ChoiceWindow::CloseChoiceWindow() {
    SystemState& sys = System();
    textBox.pendingText.clear();
    shown = false;
    placed = 0;
    // The result has to be stored before SetChoiceWaiter below drops the waiter. Adding 2 turns a
    // cancel value of -2 into 0 and item 0 into 2.
    if (sys.choiceWaitKind != -1) StoreChoiceResult(sys, cursor + 2);
    sys.pendingChoiceText.clear();
    sys.SetChoiceWaiter(-1, nullptr);
    sys.windowOpen = 0;
    sys.choiceCloseRequest = 0;
    sys.messageCloseRequest = 0;
    sys.choiceClosedWithMessage = sys.choiceWithMessage;
}

}  // namespace vorn
