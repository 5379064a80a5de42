// The choice window frame by frame with scripted keys.
#include <gtest/gtest.h>

#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "game/core/system_state.h"
#include "game/core/system_variables.h"
#include "tests/game/presentation/window_fixture.h"

namespace vorn::test {
namespace {

// Option bits as the choices command packs them.
constexpr int32_t Option(int count, int cancelBits, int exits) { return count | cancelBits << 4 | exits << 8; }

// The cases rest on one rule: a decided item gives its index plus 2. That leaves 0 for the cancel
// item -2, and the codes from 100 up for the exits.
class ChoiceWindowTest : public WindowTest {
protected:
    // Opens the choices and runs the frames until they take input.
    void Open(const std::vector<std::string>& items, int32_t option, int indent = 0) {
        PostChoices(items, option, indent);
        // The limit of ten frames ends the loop when the choices never open. A failed ASSERT_TRUE
        // in a helper leaves only the helper, so the calling test still runs on after it.
        for (int i = 0; i < 10 && !Taking(); ++i) Frame();
        ASSERT_TRUE(Taking());
    }
    // The window is shown before it reads any key and first counts inputDelay down, so a scripted
    // key sent as soon as it is shown would be lost.
    bool Taking() const {
        const ChoiceWindow& w = TheChoiceWindow();
        return w.shown && w.inputDelay <= 0;
    }
    ChoiceWindow& W() { return TheChoiceWindow(); }
};

// The choices are posted at indent 5, so the answer must land in entry 5 of the waiter's results.
// Closing must also clear the pending text and the wait kind and take the waiter's suspended count
// from 1 to 0.
TEST_F(ChoiceWindowTest, ResultTableLandsAtTheRegisteredIndentAndReleasesTheWaiter) {
    struct Case {
        const char* name;
        int cancelBits, exits;
        std::vector<Keys> keys;
        int result;  // -1: still open
    };
    Keys left, right;
    left.left = true;
    right.right = true;
    // cancelBits holds the cancel item plus 2: 0 is item -2, 1 disables cancelling and 3 is item
    // 1. Bit 0 of exits allows leaving with left (100) and bit 1 leaving with right (101). A key
    // without its flag must leave the choices open.
    const Case cases[] = {
        {"decision on the first", 1, 0, {Decision()}, 2},
        {"down, decision", 1, 0, {Down(), Decision()}, 3},
        {"up wraps to the last", 1, 0, {Up(), Decision()}, 4},
        {"cancel item -2 gives 0", 0, 0, {Cancel()}, 0},
        {"cancel item 1 gives 3", 3, 0, {Cancel()}, 3},
        {"cancel disabled", 1, 0, {Cancel()}, -1},
        {"left exit", 1, 1, {left}, 100},
        {"right exit", 1, 2, {right}, 101},
        {"left without its flag", 1, 2, {left}, -1},
        {"right without its flag", 1, 1, {right}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The window and the system state outlive a case, and some cases leave the choices open,
        // so both are renewed before the next one.
        DestroyDialogueWindows();
        System() = SystemState();
        // No case gives -7, so an entry that was never written can be told from one that was.
        waiter.branchResults.fill(-7);
        Open({"A", "B", "C"}, Option(3, c.cancelBits, c.exits), 5);
        for (const Keys& k : c.keys) Frame(k);
        if (c.result == -1) {
            EXPECT_TRUE(W().shown);
            EXPECT_EQ(waiter.suspended, 1);
            EXPECT_EQ(waiter.BranchResult(5), -7);
            continue;
        }
        EXPECT_FALSE(W().shown);
        EXPECT_EQ(waiter.BranchResult(5), c.result);
        EXPECT_EQ(waiter.suspended, 0);
        EXPECT_EQ(System().pendingChoiceText, "");
        EXPECT_EQ(System().choiceWaitKind, -1);
        // The system state holds the same answer without the added 2: 1 for a decision on the
        // second item, -2 for the cancel item -2 and 98 for the left exit.
        EXPECT_EQ(System().choiceResult, c.result - 2) << "system variable 20 in the closing frame";
    }
}

TEST_F(ChoiceWindowTest, ForcedCloseGivesTheExitCodeOnlyWithItsFlag) {
    // Bit 2 of the exits makes a forced close answer 102. Without it the close counts as a
    // decision on the cursor, which Down has moved to item 1, so the result is 1 + 2 = 3.
    for (const auto& [exits, result] : {std::pair{4, 102}, std::pair{0, 3}}) {
        SCOPED_TRACE(exits);
        DestroyDialogueWindows();
        System() = SystemState();
        Open({"A", "B"}, Option(2, 1, exits), 1);
        Frame(Down());
        // The request is used up by the frame that closes the window. It must be back at 0, or it
        // would close the next choices as well.
        System().choiceCloseRequest = 1;
        Frame();
        EXPECT_FALSE(W().shown);
        EXPECT_EQ(waiter.BranchResult(1), result);
        EXPECT_EQ(System().choiceCloseRequest, 0);
    }
}

TEST_F(ChoiceWindowTest, EmptyItemsAreSkippedAndNeverHoldTheCursor) {
    Open({"", "B", "", "D"}, Option(4, 1, 0));
    EXPECT_EQ(W().cursor, 1) << "opens on the first enabled item";
    // Moves wrap at both ends and pass over the empty items: Down from 3 skips item 0 and lands on
    // 1, and Up from 1 skips item 0 and lands on 3. The system state's choiceResult must follow
    // the cursor while the choices are still open.
    const std::pair<Keys, int> steps[] = {{Down(), 3}, {Down(), 1}, {Up(), 3}, {Up(), 1}};
    for (const auto& [keys, cursor] : steps) {
        Frame(keys);
        EXPECT_EQ(W().cursor, cursor);
        EXPECT_EQ(System().choiceResult, cursor);
    }
}

// With no enabled item to move to, the search must end and leave the cursor at 0. The decision is
// still accepted and gives 0 + 2 = 2.
TEST_F(ChoiceWindowTest, EveryItemEmptyKeepsTheCursorAndDecidesCursorPlusTwo) {
    Open({"", ""}, Option(2, 1, 0), 0);
    Frame(Down());
    EXPECT_EQ(W().cursor, 0);
    Frame(Decision());
    EXPECT_EQ(waiter.BranchResult(0), 2);
}

TEST_F(ChoiceWindowTest, CountBeyondTheLinesOrZeroNeverMovesPastThem) {
    // The count in the option and the number of posted lines are independent. With one line, a
    // count of 0 and a count of 5 both have to leave item 0 as the only place for the cursor.
    for (int count : {0, 5}) {
        SCOPED_TRACE(count);
        DestroyDialogueWindows();
        System() = SystemState();
        Open({"A"}, Option(count, 1, 0), 0);
        Frame(Down());
        Frame(Up());
        EXPECT_EQ(W().cursor, 0);
        Keys mouse;
        mouse.mouseX = W().boxX + 20;
        // 200 below the top of the box is far under its single line, where a count of 5 would
        // place further items. Pointing there must not move the cursor to one of them.
        mouse.mouseY = W().boxY + 200;
        SetSystemVariable(73, 1);
        Frame(mouse);
        // System variable 73 turns the mouse on. It goes back to 0 so that the deciding frame runs
        // on keys alone.
        SetSystemVariable(73, 0);
        Frame(Decision());
        EXPECT_EQ(waiter.BranchResult(0), 2);
    }
}

// Indent 60 has no entry in the results. The answer is dropped, but the waiter must still be
// released, or its event would stay suspended for good.
TEST_F(ChoiceWindowTest, ResultForAnIndentOutsideTheResultsIsDroppedButTheWaiterReleased) {
    waiter.branchResults.fill(-7);
    Open({"A"}, Option(1, 1, 0), 60);
    Frame(Decision());
    EXPECT_EQ(waiter.suspended, 0);
    // Every entry is checked, so a write that landed at some other indent would show as well.
    for (int32_t r : waiter.branchResults) EXPECT_EQ(r, -7);
}

TEST_F(ChoiceWindowTest, AWaiterThatNoLongerLivesIsNeverWritten) {
    {
        EventInterpreter gone;
        // The handle outlives its interpreter, which is destroyed at the end of this block. The
        // window has to find the waiter through the handle and cope when nothing is there.
        System().choiceWaiter = gone.handle();
    }
    // The request is written field by field, with the text holding one item per line, so that
    // choiceWaiter keeps the dead handle set above.
    System().pendingChoiceText = "A\n";
    System().choiceItemCount = 1;
    System().choiceWaitKind = 0;
    // Eight frames are more than the input delay of 4 that the window opens with, so the decision
    // that follows is read.
    Frames(8);
    Frame(Decision());
    EXPECT_FALSE(W().shown);
    EXPECT_EQ(System().choiceWaitKind, -1);
}

TEST_F(ChoiceWindowTest, AChoiceAfterAMessageWaitsForItAndClosesItToo) {
    SetSystemVariable(9, 30);
    PostMessage("ABCDEF");
    EventInterpreter& same = waiter;
    // This flag ties the choices to the message on screen: they open once it is fully shown, and
    // the message stays up beside them until the decision. Closing clears the flag.
    System().choiceWithMessage = 1;
    PostChoices({"Yes", "No"}, Option(2, 1, 0), 0);
    (void)same;
    Frame();
    EXPECT_FALSE(W().shown) << "the message is not fully shown";
    EXPECT_EQ(System().choiceResult, -1);
    // The count starts at 1 for the frame already run above, and the limit of 30 ends the loop if
    // the choices never open.
    int frames = 1;
    while (!Taking()) {
        Frame();
        ASSERT_LT(++frames, 30);
    }
    EXPECT_TRUE(TheMessageWindow().shown);
    Frame(Down());
    Frame(Decision());
    EXPECT_EQ(waiter.BranchResult(0), 3);
    // The message's update after the choice's closes it in the same frame.
    EXPECT_FALSE(TheMessageWindow().shown);
    EXPECT_EQ(System().choiceWithMessage, 0);
    EXPECT_EQ(System().windowOpen, 0);
}

// The message comes from another interpreter and choiceWithMessage is not set, so the choices must
// stay closed even though the message has finished showing.
TEST_F(ChoiceWindowTest, AFullyShownMessageWithoutAChoiceHoldsAChoiceBack) {
    EventInterpreter talker;
    talker.HandOffMessage("Hi");
    Frames(4);
    ASSERT_EQ(System().messageFullyShown, 1);
    PostChoices({"A"}, Option(1, 1, 0));
    Frames(3);
    EXPECT_FALSE(W().shown);
}

TEST_F(ChoiceWindowTest, InitialCursorFromSystemVariableSevenIsUsedOnce) {
    // 9 lies beyond the three items and is held to the last index, 2. The variable is reset to 0
    // on opening, so later choices start from their usual item.
    SetSystemVariable(7, 9);
    Open({"A", "B", "C"}, Option(3, 1, 0));
    EXPECT_EQ(W().cursor, 2) << "held inside the items";
    EXPECT_EQ(GetSystemVariable(7), 0);
}

TEST_F(ChoiceWindowTest, InputDelayAndFadeIn) {
    PostChoices({"A"}, Option(1, 1, 0));
    Frame();
    EXPECT_TRUE(W().shown);
    EXPECT_EQ(W().inputDelay, 4);
    EXPECT_EQ(Drawn(), "") << "no text while the input waits";
    std::vector<int> alphas;
    // The skin gains 44 a frame from 0, so four frames reach 176. The two frames after that would
    // give 220 and 264, and the last is held at 255.
    for (int i = 0; i < 4; ++i) {
        Frame();
        alphas.push_back(W().skinAlpha);
    }
    EXPECT_EQ(alphas, (std::vector<int>{44, 88, 132, 176}));
    Frames(2);
    EXPECT_EQ(W().skinAlpha, 255);
    EXPECT_EQ(Drawn(), "A");
    Frame(Decision());
    std::vector<int> fading;
    // Closing takes 60 a frame from 255. The alpha keeps falling although the closed window no
    // longer draws, which the check on the canvas calls confirms.
    for (int i = 0; i < 3; ++i) {
        Frame();
        fading.push_back(W().skinAlpha);
    }
    EXPECT_EQ(fading, (std::vector<int>{195, 135, 75}));
    // rfind with position 0 matches only at the start of the call, so this tests for the prefix
    // "extend".
    for (const std::string& call : canvas->calls) EXPECT_EQ(call.rfind("extend", 0), std::string::npos) << call;
    EXPECT_EQ(Drawn(), "") << "nothing drawn once closed";
}

TEST_F(ChoiceWindowTest, PlacementWithAndWithoutTheFrame) {
    struct Case {
        int tile, scale, frameOption;
        int boxX, boxCentreY, textX, textInset;
    };
    // Items "AB" and "C" at font 22, 11 a byte: the box is 22 + 26 wide
    // and as high as the second line's bottom + 26; centred at 170 with the
    // frame, at 7.5 tiles without.
    for (const Case& c : {Case{32, 1, 1, 320 - 24, 170, 320 - 24 + 14, 14},
                          Case{32, 1, 0, 320 - 24, 240, 320 - 24 + 14, 14}}) {
        SCOPED_TRACE(c.tile * 10 + c.frameOption);
        DestroyDialogueWindows();
        System() = SystemState();
        TileSize = c.tile;
        DisplayScale = c.scale;
        // The option is read when the choices open, so it has to be set before Open.
        MainInterpreter().choiceOption = uint8_t(c.frameOption);
        Open({"AB", "C"}, Option(2, 1, 0));
        EXPECT_EQ(W().boxWidth, 22 + 26);
        const TextBox& box = W().textBox;
        EXPECT_GT(box.lineTops[1], 22);
        EXPECT_EQ(W().boxHeight, box.lineTops[1] + box.lineHeights[1] + 26);
        EXPECT_EQ(W().boxX, c.boxX);
        EXPECT_EQ(W().boxY, c.boxCentreY - W().boxHeight / 2);
        EXPECT_EQ(box.x, c.textX);
        EXPECT_EQ(box.y, W().boxY + c.textInset);
    }
}

// The box stays in game units, centred on 160, while the text position is in doubled units. The
// inset is 16 * 4 / 10, cut to 6, plus 2, and the sum with the box position is then doubled.
TEST_F(ChoiceWindowTest, PlacementAtSixteenPixelTilesDoublesTheTextPosition) {
    TileSize = 16;
    DisplayScale = 2;
    SetSystemVariable(8, 12);
    Open({"AB", "C"}, Option(2, 1, 0));
    const ChoiceWindow& w = W();
    // Lines are measured in game units: 12 wide per byte at the doubled font.
    EXPECT_EQ(w.boxWidth, w.textBox.lineWidths[0] + 26);
    EXPECT_EQ(w.boxX, 160 - w.boxWidth / 2);
    EXPECT_EQ(w.boxY, 170 - w.boxHeight / 2);
    EXPECT_EQ(w.textBox.x, (w.boxX + 16 * 4 / 10 + 2) * 2);
    EXPECT_EQ(w.textBox.y, (w.boxY + 16 * 4 / 10 + 2) * 2);
}

// System variable 3 gives the horizontal centre of the box, but system variable 4 gives its top
// edge, so only x is shifted by half the size.
TEST_F(ChoiceWindowTest, PlacementFromSystemVariables) {
    SetSystemVariable(3, 200);
    SetSystemVariable(4, 50);
    Open({"AB"}, Option(1, 1, 0));
    EXPECT_EQ(W().boxX, 200 - W().boxWidth / 2);
    EXPECT_EQ(W().boxY, 50);
}

TEST_F(ChoiceWindowTest, FrameIsANineSliceAtBothTileSizes) {
    struct Case {
        int tile, scale;
        int x1, y1, x2, y2;  // the frame in game units
    };
    for (const Case& c : {Case{32, 1, 0, 0, 3, 2}, Case{16, 2, -1, 0, -8, -10}}) {
        SCOPED_TRACE(c.tile);
        DestroyDialogueWindows();
        System() = SystemState();
        TileSize = c.tile;
        DisplayScale = c.scale;
        Open({"AB", "C"}, Option(2, 1, 0));
        // The choices take input before the fade-in is over. Two more frames bring the skin to
        // 255, the alpha expected in the blend call below.
        Frames(2);
        const ChoiceWindow& w = W();
        ASSERT_EQ(w.skinAlpha, 255);
        ASSERT_EQ(w.skinCells.size(), 10u);
        const int s = c.scale;
        const int x1 = w.boxX + c.x1, y1 = w.boxY + c.y1;
        const int x2 = w.boxX + w.boxWidth + c.x2, y2 = w.boxY + w.boxHeight + c.y2;
        // The four cuts on each axis bound three columns and three rows. The corners keep 16 game
        // units at either tile size, and the cells between them stretch with the box.
        const int xs[4] = {x1, x1 + 16, x2 - 16, x2}, ys[4] = {y1, y1 + 16, y2 - 16, y2};
        std::vector<std::string> want;
        // In each row the two outer cells are drawn before the middle one. Cells count from 1 by
        // rows, so cell 6 is column 2 of row 1, and entry 0 of skinCells is no part of the frame.
        for (int cell : {1, 3, 2, 4, 6, 5, 7, 9, 8}) {
            const int col = (cell - 1) % 3, row = (cell - 1) / 3;
            want.push_back("extend " + std::to_string(xs[col] * s) + " " + std::to_string(ys[row] * s) + " " +
                           std::to_string(xs[col + 1] * s) + " " + std::to_string(ys[row + 1] * s) + " " +
                           std::to_string(w.skinCells[size_t(cell)]));
        }
        std::vector<std::string> got;
        for (int cell = 1; cell <= 9; ++cell)
            for (const std::string& d : canvas->Of(w.skinCells[size_t(cell)])) got.push_back(d);
        // got is sorted by cell, so the calls are walked again to bring the same entries into the
        // order in which they were drawn.
        std::vector<std::string> ordered;
        for (const std::string& call : canvas->calls)
            if (std::find(got.begin(), got.end(), call) != got.end()) ordered.push_back(call);
        EXPECT_EQ(ordered, want);
        EXPECT_EQ(canvas->calls.front(), "blend 0 255");
    }
}

TEST_F(ChoiceWindowTest, OneFrameCursorPulsesAsANineSliceOverTheItem) {
    MainInterpreter().choiceDrawing = 1;  // blend mode 2
    Open({"AB", "C"}, Option(2, 1, 0));
    Frames(2);
    Frame(Down());
    const ChoiceWindow& w = W();
    // The cursor's alpha changes from frame to frame, so the expected call is built from the value
    // the window holds after the last frame.
    const std::string blend = "blend 2 " + std::to_string(w.cursorAlpha);
    EXPECT_NE(std::find(canvas->calls.begin(), canvas->calls.end(), blend), canvas->calls.end());
    // The top-left cell at (boxX + 6 + 12 - 8, top of line 1 + 12).
    const int p = 12;
    const std::string corner = "extend " + std::to_string(w.boxX + 6 + p - 8) + " " +
                               std::to_string(w.boxY + w.textBox.lineTops[1] + p) + " " +
                               std::to_string(w.boxX + 6 + p - 8 + 8) + " " +
                               std::to_string(w.boxY + w.textBox.lineTops[1] + p + 8) + " " +
                               std::to_string(w.cursorCells[1]);
    EXPECT_EQ(canvas->Of(w.cursorCells[1]), std::vector<std::string>{corner});
}

TEST_F(ChoiceWindowTest, AnimatedCursorStretchesOneFrameCell) {
    fake->AddFile("Data\\frames.png", 30, 40);
    SetWindowGraphics("cursor.png", 3, "skin.png", "frames.png", 4);
    Open({"AB", "C"}, Option(2, 1, 0));
    Frames(2);
    const ChoiceWindow& w = W();
    ASSERT_EQ(w.cursorCells.size(), 5u);
    // Each animation frame lasts five counts and cells start at 1: counts 0 to 4 show cell 1, and
    // a count of 12 shows 12 / 5 + 1 = 3. The four frames therefore need five entries.
    const int cell = w.cursorCells[size_t(w.cursorCounter / 5 + 1)];
    const int p = 12;
    EXPECT_EQ(canvas->Of(cell),
              std::vector<std::string>{"extend " + std::to_string(w.boxX + p - 3) + " " +
                                       std::to_string(w.boxY + p - 1) + " " +
                                       std::to_string(w.boxX + w.boxWidth - p + 14) + " " +
                                       std::to_string(w.boxY + w.textBox.lineHeights[0] + p + 2) + " " +
                                       std::to_string(cell)});
}

// Choice option 0 leaves out the skin, so its alpha stays 0 and none of its cells is drawn. The
// cursor must not depend on that alpha, or it would stay invisible.
TEST_F(ChoiceWindowTest, WithoutTheFrameTheCursorShowsAtOnceAndNothingFadesIn) {
    MainInterpreter().choiceOption = 0;
    Open({"AB"}, Option(1, 1, 0));
    EXPECT_EQ(W().skinAlpha, 0);
    EXPECT_EQ(W().boxY, 240 - W().boxHeight / 2);
    Frame();
    EXPECT_EQ(canvas->Of(W().skinCells[1]).size(), 0u);
    EXPECT_EQ(canvas->Of(W().cursorCells[1]).size(), 1u);
}

TEST_F(ChoiceWindowTest, MousePointsAtEnabledItemsAndClicksDecideOrCancel) {
    SetSystemVariable(73, 1);
    Open({"A", "", "C"}, Option(3, 0, 0), 0);
    const ChoiceWindow& w = W();
    Keys over;
    over.mouseX = w.boxX + 20;
    // Text lines start 12 below the top of the box, so this points 5 into the third line. Item 1
    // is empty and still takes up its line.
    over.mouseY = w.boxY + w.textBox.lineTops[2] + 12 + 5;
    Frame(over);
    EXPECT_EQ(w.cursor, 2);
    over.click = true;
    Frame(over);
    EXPECT_EQ(waiter.BranchResult(0), 4);
    EXPECT_EQ(sound->played.back(), "2 -1 0 0");

    DestroyDialogueWindows();
    System() = SystemState();
    Open({"A", "B"}, Option(2, 0, 0), 0);
    Keys right;
    right.rightClick = true;
    Frame(right);
    EXPECT_EQ(waiter.BranchResult(0), 0) << "the cancel item -2";
}

// Sound 17 belongs to the decision, 18 to a cursor move and 19 to a cancel. The exact list of two
// sounds also shows that opening the choices plays nothing.
TEST_F(ChoiceWindowTest, SoundsComeFromTheirSystemVariables) {
    SetSystemVariable(17, 7);
    SetSystemVariable(18, 8);
    SetSystemVariable(19, 9);
    Open({"A", "B"}, Option(2, 3, 0));
    Frame(Down());
    Frame(Cancel());
    EXPECT_EQ(sound->played, (std::vector<std::string>{"2 8 0 0", "2 9 0 0"}));
    Open({"A", "B"}, Option(2, 3, 0));
    Frame(Decision());
    EXPECT_EQ(sound->played.back(), "2 7 0 0");
}

TEST_F(ChoiceWindowTest, MissingImagesAreReportedAndTheWindowStillDecides) {
    SetWindowGraphics("cursor.png", 1, "gone.png", "lost.png", 1);
    Open({"A"}, Option(1, 1, 0));
    // There is one notice for each missing image, the skin and the cursor. Without either, the
    // choices must still take a decision so that the waiting event can go on.
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_FALSE(W().hasSkin);
    EXPECT_FALSE(W().hasCursor);
    Frame(Decision());
    EXPECT_EQ(waiter.BranchResult(0), 2);
}

TEST_F(ChoiceWindowTest, ReloadDeletesEveryCellAndLoadsThemAgain) {
    Open({"A"}, Option(1, 1, 0));
    // The handles are copied first because the reload replaces the vector. Each old one must turn
    // up among the deleted graphics, or a reload would leak it.
    const std::vector<int32_t> old = W().skinCells;
    LoadChoiceWindowImages();
    for (int32_t g : old) EXPECT_NE(std::find(fake->deleted.begin(), fake->deleted.end(), g), fake->deleted.end());
    EXPECT_EQ(W().skinCells.size(), 10u);
}

}  // namespace
}  // namespace vorn::test
