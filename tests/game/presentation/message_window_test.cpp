// The message window frame by frame with scripted keys.
#include <gtest/gtest.h>

#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "game/core/system_state.h"
#include "game/core/system_variables.h"
#include "game/presentation/presentation_install.h"
#include "tests/game/presentation/window_fixture.h"

namespace vorn::test {
namespace {

// Gives these tests a suite of their own; the frame steps, the waiting interpreter and the drawing
// records come from WindowTest.
class MessageWindowTest : public WindowTest {};

TEST_F(MessageWindowTest, TextIsDrawnOnlyAfterTheOpenDelayAndRevealedTheFrameAfter) {
    // With a delay of d frames the text is first drawn in frame d + 2: a delay of 3 leaves frames
    // 1 to 4 empty and draws "AB" in frame 5.
    struct Case {
        int delay;
        int firstFrameWithText;
    };
    for (const Case c : {Case{0, 2}, Case{1, 3}, Case{3, 5}}) {
        SCOPED_TRACE(c.delay);
        // The windows and the system state outlast a case, so both are renewed before the next
        // delay is set.
        DestroyDialogueWindows();
        System() = SystemState();
        SetSystemVariable(10, c.delay);
        PostMessage("AB");
        for (int frame = 1; frame <= c.firstFrameWithText; ++frame) {
            Frame();
            EXPECT_EQ(Drawn(), frame == c.firstFrameWithText ? "AB" : "") << frame;
        }
        EXPECT_EQ(System().messageWindowShown, 1);
        EXPECT_EQ(System().windowOpen, 1);
    }
}

TEST_F(MessageWindowTest, DefaultPlacementAndPlacementFromSystemVariables) {
    PostMessage("A");
    Frame();
    EXPECT_EQ(TheMessageWindow().textBox.x, 16);
    EXPECT_EQ(TheMessageWindow().textBox.y, 304);
    TheMessageWindow().CloseMessageWindow();
    // System variables 1 and 2 hold the x and y of the window; with neither set it stood at 16,
    // 304.
    SetSystemVariable(1, 40);
    SetSystemVariable(2, 100);
    PostMessage("A");
    Frames(2);
    EXPECT_EQ(TheMessageWindow().textBox.x, 40);
    EXPECT_EQ(TheMessageWindow().textBox.y, 100);
}

TEST_F(MessageWindowTest, TheDecisionKeyDoesNothingWhileTheTextIsRevealed) {
    SetSystemVariable(9, 30);  // one byte a frame
    PostMessage("ABCDEFGH");
    // At one byte a frame, frame n draws n - 2 bytes: "A" in frame 3, "AB" in frame 4 and all
    // eight in frame 10. A key that skipped ahead would break this count.
    Frames(2);
    Frame(Decision());
    EXPECT_EQ(Drawn(), "A");
    Frame(Decision());
    EXPECT_EQ(Drawn(), "AB") << "no skip";
    EXPECT_TRUE(TheMessageWindow().shown);
    EXPECT_EQ(waiter.suspended, 1);
    Frames(6);
    EXPECT_EQ(Drawn(), "ABCDEFGH");
    EXPECT_TRUE(TheMessageWindow().shown);
    // The same key closes the window once the whole text stands. Closing also resumes the waiting
    // interpreter and clears the pending text and the wait kind, which is what lets the event go
    // on.
    Frame(Decision());
    EXPECT_FALSE(TheMessageWindow().shown);
    EXPECT_EQ(waiter.suspended, 0);
    EXPECT_EQ(System().pendingMessageText, "");
    EXPECT_EQ(System().messageWaitKind, -1);
    EXPECT_EQ(System().windowOpen, 0);
}

TEST_F(MessageWindowTest, KeyWaitHoldsTheRevealUntilAConfirmInput) {
    // Each input that can confirm, with the value of system variable 73 it needs: the keys work at
    // 0, a click needs 1.
    struct Case {
        const char* name;
        Keys keys;
        int mouseInput;
    };
    Keys click;
    click.click = true;
    for (const Case& c : {Case{"decision", Decision(), 0}, Case{"cancel", Cancel(), 0}, Case{"click", click, 1}}) {
        SCOPED_TRACE(c.name);
        DestroyDialogueWindows();
        System() = SystemState();
        SetSystemVariable(73, c.mouseInput);
        PostMessage("AB\\!CD");
        Frames(6);
        // The single-byte character right after the code still shows.
        EXPECT_EQ(Drawn(), "ABC");
        EXPECT_TRUE(TheMessageWindow().waiting);
        EXPECT_EQ(canvas->Of(TheMessageWindow().cursorImage).size(), 1u) << "the key-wait cursor";
        Frame(c.keys);
        Frames(2);
        EXPECT_EQ(Drawn(), "ABCD");
        // One input has one effect: it ends the key wait but must not also close the window when
        // the rest of the text appears.
        EXPECT_TRUE(TheMessageWindow().shown) << "the key wait took the input";
    }
}

TEST_F(MessageWindowTest, AClickConfirmsOnlyWithMouseInputOn) {
    PostMessage("A");
    Frames(3);
    Keys click;
    click.click = true;
    Frame(click);
    // Variable 73 is still unset, so the click is ignored; the same click closes the window once
    // it is 1.
    EXPECT_TRUE(TheMessageWindow().shown);
    SetSystemVariable(73, 1);
    Frame(click);
    EXPECT_FALSE(TheMessageWindow().shown);
}

TEST_F(MessageWindowTest, ATextEndingInCloseCodeClosesItselfWithoutAKey) {
    PostMessage("Hi\\^");
    int frames = 0;
    // The window is not shown before the first frame, so the test on frames == 0 gets the loop
    // started. The limit of 20 turns a message that never closes into a failure instead of a hang.
    while (TheMessageWindow().shown || frames == 0) {
        Frame();
        ASSERT_LT(++frames, 20);
    }
    EXPECT_EQ(waiter.suspended, 0);
    EXPECT_EQ(System().pendingMessageText, "");
}

TEST_F(MessageWindowTest, CloseRequestClosesAMessageThatNoChoiceFollowsAtTheNextFrame) {
    PostMessage("Hello");
    Frames(2);  // past the open delay
    System().messageCloseRequest = 1;
    Frame();
    EXPECT_FALSE(TheMessageWindow().shown);
    EXPECT_EQ(waiter.suspended, 0);
    // The request is used up by the close; left at 1 it would still stand when the next message
    // opens.
    EXPECT_EQ(System().messageCloseRequest, 0);
}

TEST_F(MessageWindowTest, CloseRequestLeavesAMessageWithAFollowingChoiceOpen) {
    EventInterpreter chooser;
    PostMessage("Hello");
    // This flag marks a choice as following the message, and the close request below has no effect
    // while it is set.
    System().choiceWithMessage = 1;
    Frame();
    System().messageCloseRequest = 1;
    Frames(4);
    EXPECT_TRUE(TheMessageWindow().shown);
    EXPECT_FALSE(TheMessageWindow().waiting) << "no cursor before a choice";
    // The message reports itself fully shown instead of waiting for a key, since the choice is to
    // take the input.
    EXPECT_EQ(System().messageFullyShown, 1);
    // The choice closing closes the message too.
    System().choiceClosedWithMessage = 1;
    Frame();
    EXPECT_FALSE(TheMessageWindow().shown);
    EXPECT_EQ(waiter.suspended, 0);
    EXPECT_EQ(System().choiceWithMessage, 0);
}

TEST_F(MessageWindowTest, WindowOpenFlagFallsTheFrameAfterTheClose) {
    PostMessage("A");
    Frames(3);
    Frame(Decision());
    // Closing takes two frames: windowOpen falls in the frame of the key, while placed and
    // messageWindowShown hold until the next one.
    EXPECT_EQ(System().windowOpen, 0);
    EXPECT_TRUE(TheMessageWindow().placed);
    Frame();
    EXPECT_FALSE(TheMessageWindow().placed);
    EXPECT_EQ(System().messageWindowShown, 0);
}

TEST_F(MessageWindowTest, CursorFrameIsDrawnFromTheStackedImage) {
    SetSystemVariable(5, 300);
    PostMessage("A");
    Frames(3);
    const MessageWindow& w = TheMessageWindow();
    ASSERT_TRUE(w.waiting);
    // A cursor frame lasts five counts: a counter of 7 gives frame 1, cut from the image at height
    // 16.
    const int frame = w.cursorCounter / 5;
    // 16 x 48 in three frames: each 16 high, its left edge 300 - 8, the
    // default top int(32 x 14.2).
    EXPECT_EQ(canvas->Of(w.cursorImage),
              std::vector<std::string>{"rect 292 454 0 " + std::to_string(frame * 16) + " 16 16 " +
                                       std::to_string(w.cursorImage)});
    // A window placed by system variable 2: the offset of variable 6, held
    // inside the screen.
    SetSystemVariable(2, 400);
    // 400 + 200 would put the cursor at 600; it is held at 464, so that its 16 rows end at 480.
    SetSystemVariable(6, 200);
    Frame();
    ASSERT_EQ(canvas->Of(w.cursorImage).size(), 1u);
    // Only the position is compared, as the counter may have moved on to another cursor frame.
    EXPECT_EQ(canvas->Of(w.cursorImage)[0].substr(0, 13), "rect 292 464 ");
}

TEST_F(MessageWindowTest, CursorAtDoubleScaleIsCutOutStretchedAndDeleted) {
    // A tile of 16 at scale 2 covers 32 screen pixels, so the cursor's top comes out at 454 as in
    // the unscaled case.
    TileSize = 16;
    DisplayScale = 2;
    SetSystemVariable(5, 100);
    PostMessage("A");
    Frames(3);
    const MessageWindow& w = TheMessageWindow();
    ASSERT_TRUE(w.waiting);
    ASSERT_FALSE(fake->derivations.empty());
    // Stretching needs the current cursor frame as a graph of its own: 16 x 16 cut from the cursor
    // image.
    const FakeGraphics::Derivation d = fake->derivations.back();
    EXPECT_EQ(d.source, w.cursorImage);
    EXPECT_EQ(d.width, 16);
    EXPECT_EQ(d.height, 16);
    const int cut = fake->deleted.back();
    // From (2 x 92, int(2 x 16 x 14.2)) to (2 x 108, that + 32).
    EXPECT_EQ(canvas->Of(cut), std::vector<std::string>{"extend 184 454 216 486 " + std::to_string(cut)});
    // The cut is deleted once it is drawn; otherwise each frame with a cursor would leave one more
    // graph behind.
    EXPECT_EQ(fake->graphs.count(cut), 0u);
}

TEST_F(MessageWindowTest, MissingCursorImageIsReportedAndTheWindowWorksWithoutIt) {
    SetWindowGraphics("gone.png", 1, "skin.png", "pointer.png", 1);
    PostMessage("A");
    Frames(3);
    // One box for the load, and none from the three frames that run without the image.
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(TheMessageWindow().hasCursorImage);
    // Nothing may be drawn with -1 as its graph handle.
    EXPECT_TRUE(canvas->Of(-1).empty());
    Frame(Decision());
    EXPECT_FALSE(TheMessageWindow().shown);
}

TEST_F(MessageWindowTest, ReloadDeletesTheOldCursorAndStartsAnOpenMessageAgain) {
    PostMessage("ABCDEFGH");
    Frames(3);
    const int old = TheMessageWindow().cursorImage;
    LoadMessageWindowImage();
    EXPECT_EQ(fake->deleted.back(), old);
    EXPECT_NE(TheMessageWindow().cursorImage, old);
    // The reload closes the window but leaves the pending text in the system state, which is why
    // the next frame can open it again.
    EXPECT_FALSE(TheMessageWindow().shown);
    // The message still pending opens again from its start.
    Frame();
    EXPECT_TRUE(TheMessageWindow().shown);
    EXPECT_EQ(Drawn(), "");
}

TEST_F(MessageWindowTest, SceneChangeClosesBothWindowsAndReleasesTheirWaiters) {
    EventInterpreter chooser;
    PostMessage("A");
    Frame();
    // The choice is put together by hand, as if the chooser had asked it and were now suspended.
    // Both interpreters have to be resumed: with the windows gone, no later input could do it.
    System().pendingChoiceText = "X\n";
    System().choiceItemCount = 1;
    System().choiceWaitKind = 2;
    System().choiceWaiter = chooser.handle();
    chooser.suspended = 1;
    CloseDialogueWindows();
    EXPECT_EQ(waiter.suspended, 0);
    EXPECT_EQ(chooser.suspended, 0);
    EXPECT_EQ(chooser.BranchResult(2), 2);
    EXPECT_EQ(System().pendingMessageText, "");
    EXPECT_EQ(System().pendingChoiceText, "");
}

TEST_F(MessageWindowTest, AWaiterThatNoLongerLivesIsNeverWritten) {
    {
        // The interpreter is destroyed at the closing brace while its message is still pending.
        // The window has to open, take the key and reset the wait state without writing to it.
        EventInterpreter gone;
        gone.HandOffMessage("A");
    }
    Frames(3);
    Frame(Decision());
    EXPECT_FALSE(TheMessageWindow().shown);
    EXPECT_EQ(System().messageWaitKind, -1);
}

}  // namespace
}  // namespace vorn::test

namespace vorn::test {
namespace {

TEST_F(MessageWindowTest, ThePresentationSeamReloadsBothWindowsAndDestroyDeletesTheirGraphs) {
    // The services in place are set aside and put back at the end, since Services() is shared.
    std::unique_ptr<PresentationServices> saved = std::move(Services().presentation);
    InstallPresentationServices();
    // The handles are copied before the reload, which replaces them in both windows.
    const int cursor = TheMessageWindow().cursorImage;
    const std::vector<int32_t> skin = TheChoiceWindow().skinCells;
    ASSERT_EQ(skin.size(), 10u);
    Services().presentation->LoadMessageWindowImage();
    Services().presentation->LoadChoiceWindowImages();
    // The message window is reloaded first, so its cursor heads the list of deleted graphs.
    EXPECT_EQ(fake->deleted.front(), cursor);
    for (int32_t g : skin) EXPECT_EQ(fake->graphs.count(g), 0u);
    EXPECT_TRUE(TheMessageWindow().hasCursorImage);
    EXPECT_TRUE(TheChoiceWindow().hasSkin);
    const int reloaded = TheMessageWindow().cursorImage;
    // Collected in the order the choice window deletes them: skin cells first, then cursor cells.
    std::vector<int> choiceGraphs = TheChoiceWindow().skinCells;
    for (int32_t g : TheChoiceWindow().cursorCells) choiceGraphs.push_back(g);
    // Drops the deletions of the reload, so that the exact comparison below sees only those of
    // DestroyDialogueWindows.
    fake->deleted.clear();
    DestroyDialogueWindows();
    EXPECT_EQ(fake->graphs.count(reloaded), 0u);
    EXPECT_TRUE(fake->graphs.empty()) << "every window graph deleted";
    // The choice window goes first, the message window after it.
    std::vector<int> expected = choiceGraphs;
    expected.push_back(reloaded);
    EXPECT_EQ(fake->deleted, expected);
    Services().presentation = std::move(saved);
}

}  // namespace
}  // namespace vorn::test
