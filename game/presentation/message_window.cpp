/*
 * Runs the message window one frame at a time: UpdateMessageWindow opens it when
 * pendingMessageText fills, counts down the open delay, advances the typewriter and closes the
 * window on a key, a request or the end of a choice. The run-wide SystemState carries the text in
 * and the window flags out. Closing empties that text, without which the next update would open
 * the same message again. DrawMessageWindow reads what the update left: the box appears once
 * openDelay is used up, the cursor while waiting is set.
 */
#include "game/presentation/message_window.h"

#include <algorithm>

#include "game/core/event_interpreter.h"
#include "game/core/input_state.h"
#include "game/core/run_values.h"
#include "game/core/system_state.h"
#include "game/core/system_variables.h"
#include "game/data/database.h"
#include "game/map/graphic_cache.h"
#include "game/map/graphic_media.h"
#include "game/presentation/message_window_canvas.h"

namespace vorn {
namespace {

constexpr int32_t kWindowGraphicType = 10;
// Keeps the animation counters (five frames a cell) in range.
constexpr int32_t kMaxCursorFrames = 100000;

}  // namespace

WindowGraphicEntry ReadWindowGraphicEntry(int32_t row) {
    WindowGraphicEntry entry;
    const Database& db = SystemDatabase();
    // A game without the entry has no image rather than a report per load.
    if (row >= db.GetDbDataCount(kWindowGraphicType)) return entry;
    const int32_t contents = db.GetDbContentCount(kWindowGraphicType);
    if (contents >= 1 && db.GetDbColumnKind(kWindowGraphicType, 0) == kDbKindString)
        entry.file = db.GetDbStringValue(kWindowGraphicType, row, 0);
    // At least 1, since UpdateMessageWindow takes a remainder by frames * 5; the upper bound keeps
    // that product at 500000 or less.
    if (contents >= 2) entry.frames = std::clamp(db.GetDbIntValue(kWindowGraphicType, row, 1), 1, kMaxCursorFrames);
    return entry;
}

bool ConfirmPressed() {
    const InputState& input = CurrentInputState();
    return input.actionPressed[kInDecision] || input.actionPressed[kInCancel] ||
           (GetSystemVariable(73) == 1 && input.mousePressed[kMouseLeft]);
}

void ReleaseMessageWait(SystemState& state) {
    if (state.messageWaitKind != 1) return;
    if (EventInterpreter* it = FindInterpreter(state.messageWaiter)) it->suspended = 0;
}

MessageWindow::MessageWindow() { LoadMessageWindowImage(); }

void MessageWindow::ReleaseImages() {
    if (cursorImage != -1) Graphics().DeleteGraph(cursorImage);
    cursorImage = -1;
    hasCursorImage = false;
}

void MessageWindow::LoadMessageWindowImage() {
    ReleaseImages();
    // pendingMessageText is left alone, so a message that was open is opened again by the next
    // update.
    shown = waiting = placed = false;
    openDelay = windowY = 0;
    const WindowGraphicEntry entry = ReadWindowGraphicEntry(0);
    cursorFrames = entry.frames;
    cursorImage = LoadGraphicSP(entry.file, 1, 1);
    hasCursorImage = cursorImage != -1;
    cursorWidth = cursorHeight = 0;
    if (hasCursorImage && !Graphics().GetGraphSize(cursorImage, cursorWidth, cursorHeight))
        cursorWidth = cursorHeight = 0;
    cursorCounter = 0;
}

void MessageWindow::UpdateMessageWindow() {
    SystemState& sys = System();
    sys.messageWindowShown = shown ? 1 : 0;
    sys.messageFullyShown = 0;
    // A cell lasts five updates: with 3 frames the counter runs from 0 to 14, and counter / 5
    // gives cells 0, 1 and 2.
    cursorCounter = (cursorCounter + 1) % (cursorFrames * 5);
    // An open delay of 3 returns here for three updates. The third brings it to 0 and lets the box
    // be drawn; the typewriter first moves on the fourth.
    if (openDelay > 0) {
        openDelay -= 1;
        // The position variables are read again here, so a change made during the delay counts.
        if (openDelay <= 0) PlaceMessageWindow();
        return;
    }
    textBox.AdvanceTypewriter();
    if (shown) {
        if (!sys.choiceWithMessage && sys.messageCloseRequest) {
            CloseMessageWindow();
            return;
        }
        if (textBox.keyWait) {
            waiting = true;
            if (ConfirmPressed()) textBox.keyWait = false;
            return;
        }
        if (textBox.IsTextFullyShown()) {
            sys.messageFullyShown = 1;
            waiting = true;
            if (!sys.choiceWithMessage) {
                if (ConfirmPressed() || textBox.closeWithoutKey) CloseMessageWindow();
            } else {
                // With a choice attached, the confirm key does not close the message and no cursor
                // shows; the text stays until choiceClosedWithMessage is set.
                waiting = false;
                if (sys.choiceClosedWithMessage) CloseMessageWindow();
            }
        }
        return;
    }
    if (!sys.pendingMessageText.empty()) {
        shown = true;
        sys.windowOpen = 1;
        OpenMessageWindow();
        PlaceMessageWindow();
        placed = true;
    } else if (placed) {
        placed = false;
        sys.windowOpen = 0;
    }
}

void MessageWindow::OpenMessageWindow() {
    const SystemState& sys = System();
    textBox.speed = GetSystemVariable(9);
    if (!sys.pendingMessageText.empty()) {
        textBox.pendingText = sys.pendingMessageText;
        textBox.takenText.clear();
    }
    openDelay = GetSystemVariable(10);
    textBox.RenderTextBox(false, 1.0, 1.0);
}

void MessageWindow::PlaceMessageWindow() {
    const int32_t x = GetSystemVariable(1);
    const int32_t y = GetSystemVariable(2);
    textBox.x = x == -1 ? TileSize * DisplayScale / 2 : x * DisplayScale;
    // With 16-pixel tiles the default is 152, doubled to 304 at scale 2.
    windowY = y == -1 ? int32_t(TileSize * 9.5) * DisplayScale : y * DisplayScale;
    textBox.y = windowY;
    placed = true;
}

void MessageWindow::CloseMessageWindow() {
    SystemState& sys = System();
    waiting = false;
    textBox.pendingText.clear();
    shown = false;
    // Comes before SetMessageWaiter, as the release finds the interpreter through the stored
    // waiter.
    if (sys.messageWaitKind != -1) ReleaseMessageWait(sys);
    sys.messageCloseRequest = 0;
    sys.pendingMessageText.clear();
    sys.SetMessageWaiter(-1, nullptr);
    sys.windowOpen = 0;
    sys.choiceWithMessage = 0;
    sys.choiceClosedWithMessage = 0;
}

void MessageWindow::DrawMessageWindow() {
    WindowCanvas& canvas = CurrentWindowCanvas();
    int width = 0, height = 0;
    if (hasCursorImage && waiting && Graphics().GetGraphSize(cursorImage, width, height)) {
        canvas.SetDrawBlendMode(kBlendNone, 255);
        const int32_t h = cursorHeight / std::max(cursorFrames, 1);
        // For a 48-pixel image of 3 frames h is 16, and counter 7 picks the cell that starts at
        // row 16.
        const int32_t srcY = cursorCounter / 5 * h;
        const int32_t left = GetSystemVariable(5) - cursorWidth / 2;
        const int32_t y = GetSystemVariable(2);
        const bool defaultTop = y == -1;
        const int32_t top =
            defaultTop ? int32_t(TileSize * 14.2) : std::clamp(GetSystemVariable(6) + y, 0, int32_t(TileSize * 14.5));
        if (DisplayScale == 2) {
            const int32_t cut = Graphics().DerivationGraph(0, srcY, cursorWidth, h, cursorImage);
            // Truncates after doubling: 24-pixel tiles give 681, where twice the truncated 340
            // would be 680.
            const int32_t top2 = defaultTop ? int32_t(2 * TileSize * 14.2) : 2 * top;
            // A frame with no rows cuts out nothing.
            if (cut != -1) {
                canvas.DrawExtendGraph(2 * left, top2, 2 * (left + cursorWidth), top2 + 2 * h, cut);
                Graphics().DeleteGraph(cut);
            }
        } else {
            canvas.DrawRectGraph(left, top, 0, srcY, cursorWidth, h, cursorImage);
        }
    }
    if (openDelay <= 0) {
        canvas.SetDrawBlendMode(kBlendNone, 255);
        textBox.RenderTextBox(true, 1.0, 1.0);
    }
}

}  // namespace vorn
