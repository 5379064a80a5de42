// Where the started library tells the input method the typing goes on:
// drawing the active key input hands the window its cursor, in the
// window's pixels however the screen is shown. On the window double.
#include <gtest/gtest.h>

#include "media/font/entries.h"
#include "media/graphics/entries.h"
#include "media/input/entries.h"
#include "media/screen/entries.h"
#include "media/system/entries.h"
#include "tests/media/screen/fresh_library.h"

namespace vorn {
namespace {

constexpr int kFontSize = 16;
constexpr int kLine = kFontSize + (kFontSize / 10) * 3;  // 19
constexpr int kBackScreen = -2;

// On the software screen and on DirectDraw surfaces alike.
class InputMethodPlace : public testing::TestWithParam<int>, protected FakeScreenHost {
  protected:
    void SetUp() override {
        StartFromFreshLibrary();
        SetWindowSizeExtendRate(1.0);
        ASSERT_EQ(SetUseHardwareRenderFlag(GetParam()), 0);
        ASSERT_EQ(SetScreenMode(640, 480, 32), 0);
        ASSERT_EQ(LibraryInit(), 0);
        ASSERT_EQ(SetFontSize(kFontSize), 0);
        handle = MakeKeyInput(20, 0, 0, 0);
        ASSERT_GE(handle, 0);
        ASSERT_EQ(SetActiveKeyInput(handle), 0);
    }
    void TearDown() override {
        LibraryEnd();
        ResetScreenState();
        Hooks() = LibraryHooks{};
    }

    // What the window is told by one draw at (x, y).
    window::Rect Drawn(int x, int y) {
        const int before = fake.Snapshot().textInputRects;
        EXPECT_EQ(DrawKeyInputString(x, y, handle), 0);
        const window::FakeWindowSystem::State s = fake.Snapshot();
        EXPECT_EQ(s.textInputRects, before + 1) << "each draw tells the window";
        return s.textInputRect;
    }
    static int Width(const char* text) { return GetDrawStringWidth(text, -1, 0); }

    int handle = -1;
};

// The screen shown at its size, at twice it, at the size F4 fits to the
// desktop, and letterboxed in full screen: the cursor's rectangle goes
// through the same scale and offset as the picture, and a change of the
// window's size reaches the next draw.
TEST_P(InputMethodPlace, TheCursorGoesThroughTheScreensScaleAndPlace) {
    const struct {
        const char* name;
        int windowed;
        double rate;
        window::Rect expected;  // of the cursor at (100, 50), 2 x 19
    } shows[] = {
        {"1x", 1, 1.0, {100, 50, 102, 69}},
        {"2x", 1, 2.0, {200, 100, 204, 138}},
        // F4 on the 1280 x 1024 desktop: 2 - 0.04, a 1254 x 940 window.
        {"fitted by F4", 1, 1.96, {195, 97, 199, 135}},
        {"back to 1x", 1, 1.0, {100, 50, 102, 69}},
        // Twice the size on the desktop, 32 pixels down.
        {"full screen, letterboxed", 0, 1.0, {200, 132, 204, 170}},
    };
    for (const auto& show : shows) {
        SCOPED_TRACE(show.name);
        ASSERT_EQ(ChangeWindowMode(show.windowed), 0);
        ASSERT_EQ(SetWindowSizeExtendRate(show.rate), 0);
        ASSERT_EQ(ProcessMessage(), 0);
        EXPECT_EQ(Drawn(100, 50), show.expected);
    }
}

// The rectangle follows the cursor as it moves, into the composition while
// the input method composes, and onto the next line where the text wraps.
TEST_P(InputMethodPlace, TheRectangleFollowsTheCursorAndTheComposition) {
    ASSERT_EQ(SetWindowSizeExtendRate(2.0), 0);
    fake.UserType("AB");
    ASSERT_EQ(ProcessMessage(), 0);
    EXPECT_EQ(Drawn(10, 20).left, 2 * (10 + Width("AB")));
    fake.UserKey(window::kKeyLeft);
    ASSERT_EQ(ProcessMessage(), 0);
    EXPECT_EQ(Drawn(10, 20).left, 2 * (10 + Width("A"))) << "one character back";

    fake.Post(window::MakeMessage(window::MessageType::kImeStartComposition));
    window::Message m = window::MakeMessage(window::MessageType::kImeComposition);
    m.text = "xyz";
    m.a = 2;
    m.clauses = {0, 3};
    fake.Post(m);
    ASSERT_EQ(ProcessMessage(), 0);
    EXPECT_EQ(Drawn(10, 20).left, 2 * (10 + Width("A") + Width("xy"))) << "the composition's cursor";

    // Past the draw area's right edge the cursor is drawn a line lower,
    // from the area's left.
    ASSERT_EQ(SetDrawArea(0, 0, 40, 480), 0);
    const int x = 30 + Width("A") + Width("xy") - 40;
    ASSERT_GE(x, 0);
    ASSERT_LT(x, 40);
    EXPECT_EQ(Drawn(30, 20), (window::Rect{2 * x, 2 * (20 + kLine), 2 * (x + 2), 2 * (20 + 2 * kLine)}));
}

// Text drawn on a graph is not on the screen, and a key input that is not
// the active one has no cursor: neither tells the window anything.
TEST_P(InputMethodPlace, OnlyTheActiveInputDrawnOnTheScreenTells) {
    const int graph = MakeGraph(100, 100, 0);
    ASSERT_GE(graph, 0);
    ASSERT_EQ(SetDrawScreen(graph), 0);
    ASSERT_EQ(DrawKeyInputString(10, 10, handle), 0);
    ASSERT_EQ(SetDrawScreen(kBackScreen), 0);
    const int other = MakeKeyInput(5, 0, 0, 0);
    ASSERT_EQ(DrawKeyInputString(10, 10, other), 0);
    EXPECT_EQ(fake.Snapshot().textInputRects, 0);
    EXPECT_EQ(Drawn(10, 10).top, 10);
}

INSTANTIATE_TEST_SUITE_P(RenderModes, InputMethodPlace, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& i) { return i.param ? "Surfaces" : "Software"; });

}  // namespace
}  // namespace vorn
