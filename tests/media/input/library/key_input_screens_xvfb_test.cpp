// The key-input string, its cursor and the input method's composition drawn
// by the started library on a private X server, in each of its three screen
// modes: by the OpenGL device, on memory surfaces and by the software
// renderer. Typed text and composition come through SDL's events, as a
// user's do. Every mode shows the same picture.
#include <gtest/gtest.h>
// After gtest: the X11 headers behind it define macros that gtest's names clash with.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "media/font/entries.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/entries.h"
#include "media/input/entries.h"
#include "media/screen/entries.h"
#include "media/system/entries.h"
#include "media/system/window.h"
#include "tests/support/frame_match.h"
#include "tests/support/library_on_xvfb.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_limit.h"

namespace vorn::test {
namespace {

constexpr int kFontSize = 16;
constexpr int kLine = kFontSize + (kFontSize / 10) * 3;  // 19
constexpr int kGraphWidth = 120;
constexpr uint32_t kBackground = 0x3C465A, kText = 0xFFFFFF, kCursor = 0x00FF00,
                   kCompositionBack = 0xFFFF00, kCompositionCursor = 0x00FFFF,
                   kUnderline = 0xFF00FF, kConverting = 0xFF0000;

// Pixels of the rectangle other than the background.
int Inked(const Frame& f, int x1, int y1, int x2, int y2) {
    return PixelsOtherThanIn(f, kBackground, x1, y1, x2, y2);
}

// A cursor of the colour, 2 pixels wide and a font size high, at (x, y),
// and none of its colour elsewhere on its line. The text drawn after it
// may cover a few of its pixels.
void ExpectCursorAt(const Frame& f, uint32_t colour, int x, int y, const char* what) {
    const int on = CountIn(f, colour, x, y, x + 2, y + kFontSize);
    EXPECT_GE(on, 2 * kFontSize - 4) << what;
    EXPECT_EQ(CountIn(f, colour, std::max(x - 40, 0), y - 2, x + 40, y + kFontSize + 2), on) << what;
}

uint64_t Code(uint32_t rgb) {
    return GetColorCode(int(rgb >> 16), int(rgb >> 8 & 0xFF), int(rgb & 0xFF));
}

// Runs message steps until the condition holds; the real-time bound only
// turns a fault into a failure instead of a hang.
bool StepUntil(const std::function<bool()>& done) {
    const test::Deadline deadline;
    while (!deadline.passed()) {
        if (ProcessMessage() == -1) return done();
        if (done()) return true;
        std::this_thread::yield();
    }
    return false;
}

Uint32 WindowId() {
    return SDL_GetWindowID(static_cast<SDL_Window*>(GetMainWindowHandle()));
}

// Widths in the library's default font, measured by the scene.
struct Widths {
    int typed = 0;  // "Vorn"
    int a = 0, ab = 0, abc = 0;
};
Widths g_widths;

class KeyInputOnScreens : public LibraryOnXvfb {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server->ok()) << server->error();
        ASSERT_EQ(UseRealWindow(), 0);
    }
    void TearDown() override { RestoreLibraryFlags(); }

    // "Vorn" typed into the active input and drawn with its cursor at
    // (100, 100); again at (100, 200) in a draw area that ends halfway
    // through the text, so that the rest goes on a line lower from the
    // area's left; on a graph, whose right edge wraps it the same way,
    // shown at (400, 400); then the input method composes "abc", the
    // cursor after "a" and "b" being converted, drawn at (100, 300).
    static Frame Scene() {
        EXPECT_EQ(SetFontSize(kFontSize), 0);
        EXPECT_EQ(SetDrawScreen(-2), 0);
        EXPECT_EQ(DrawBox(0, 0, 640, 480, int(Code(kBackground)), 1), 0);
        const uint64_t keep = ~uint64_t(0);
        EXPECT_EQ(SetKeyInputStringColor(Code(kText), Code(kCursor), Code(kCompositionBack),
                                         Code(kCompositionCursor), Code(kUnderline), Code(kConverting),
                                         keep, keep, keep, keep, keep, keep),
                  0);
        const int handle = MakeKeyInput(20, 0, 0, 0);
        EXPECT_GE(handle, 0);
        EXPECT_EQ(SetActiveKeyInput(handle), 0);
        SDL_Event typed{};
        typed.type = SDL_TEXTINPUT;
        typed.text.windowID = WindowId();
        std::strcpy(typed.text.text, "Vorn");
        EXPECT_EQ(SDL_PushEvent(&typed), 1);
        char buffer[21] = {};
        EXPECT_TRUE(StepUntil([&] {
            GetKeyInputString(buffer, handle);
            return std::string(buffer) == "Vorn";
        })) << buffer;
        Widths& w = g_widths;
        w = {GetDrawStringWidth("Vorn", 4, 0), GetDrawStringWidth("a", 1, 0),
             GetDrawStringWidth("ab", 2, 0), GetDrawStringWidth("abc", 3, 0)};

        const int use3D = GetUse3DFlagBody();
        EXPECT_EQ(DrawKeyInputString(100, 100, handle), 0);
        EXPECT_EQ(GetUse3DFlagBody(), use3D) << "3D use is put back after the drawing";
        EXPECT_EQ(SetDrawArea(0, 200, 100 + w.typed / 2, 480), 0);
        EXPECT_EQ(DrawKeyInputString(100, 200, handle), 0);
        EXPECT_EQ(SetDrawArea(0, 0, 640, 480), 0);

        const int graph = MakeGraph(kGraphWidth, 40, 1);
        EXPECT_GE(graph, 0);
        EXPECT_EQ(SetDrawScreen(graph), 0);
        EXPECT_EQ(DrawBox(0, 0, kGraphWidth, 40, int(Code(kBackground)), 1), 0);
        EXPECT_EQ(DrawKeyInputString(kGraphWidth - w.typed / 2, 4, handle), 0);
        EXPECT_EQ(SetDrawScreen(-2), 0);
        EXPECT_EQ(DrawGraph(400, 400, graph, 0), 0);

        SDL_Event editing{};
        editing.type = SDL_TEXTEDITING;
        editing.edit.windowID = WindowId();
        std::strcpy(editing.edit.text, "abc");
        editing.edit.start = 1;
        editing.edit.length = 1;
        EXPECT_EQ(SDL_PushEvent(&editing), 1);
        EXPECT_EQ(ProcessMessage(), 0);
        EXPECT_EQ(DrawKeyInputString(100, 300, handle), 0);
        Frame shot = BackScreenShot();
        EXPECT_EQ(DeleteKeyInput(handle), 0);
        return shot;
    }

    TempDir dir;
    ScopedCwd cwd{dir.path()};
};

TEST_F(KeyInputOnScreens, EveryModeDrawsTheTextTheCursorAndTheComposition) {
    const Frame soft = DrawInMode(DrawMode::kSoftware, Scene);
    const Frame memory = DrawInMode(DrawMode::kMemorySurfaces, Scene);
    const Frame gl = DrawInMode(DrawMode::kOpenGl, Scene);
    ASSERT_EQ(soft.size(), 640u * 480u) << "software rendering did not come up";
    ASSERT_EQ(memory.size(), 640u * 480u) << "memory surfaces did not come up";
    std::vector<std::pair<const char*, const Frame*>> frames = {{"software", &soft},
                                                                {"memory surfaces", &memory}};
    if (!gl.empty()) frames.push_back({"OpenGL", &gl});
    const Widths& w = g_widths;
    ASSERT_GE(w.typed, 20);
    const int cx = 100 + w.typed;
    for (const auto& [name, frame] : frames) {
        SCOPED_TRACE(name);
        const Frame& f = *frame;
        EXPECT_GT(CountIn(f, kText, 100, 100, cx, 100 + kFontSize), 30) << "the text";
        ExpectCursorAt(f, kCursor, cx, 100, "the cursor after it");
        EXPECT_EQ(Inked(f, cx + 2, 90, 640, 130), 0) << "nothing after the cursor";

        // Past the area's right edge the text goes on from its left, a
        // line lower, and nothing is drawn beyond the edge.
        const int edge = 100 + w.typed / 2;
        EXPECT_GT(CountIn(f, kText, 100, 200, edge, 200 + kFontSize), 10) << "the first line";
        EXPECT_GT(CountIn(f, kText, 0, 200 + kLine, cx - edge, 200 + kLine + kFontSize), 10)
            << "the rest on the next line";
        ExpectCursorAt(f, kCursor, cx - edge, 200 + kLine, "the cursor after the rest");
        EXPECT_EQ(Inked(f, edge, 190, 640, 260), 0) << "nothing right of the area";

        // The graph's right edge wraps the same way.
        const int start = kGraphWidth - w.typed / 2;
        EXPECT_GT(CountIn(f, kText, 400 + start, 404, 400 + kGraphWidth, 404 + kFontSize), 10)
            << "on the graph";
        const int rest = start + w.typed - kGraphWidth;
        EXPECT_GT(CountIn(f, kText, 400, 404 + kLine, 400 + rest, 404 + kLine + kFontSize), 10)
            << "on the graph, the next line";
        ExpectCursorAt(f, kCursor, 400 + rest, 404 + kLine, "on the graph, the cursor");

        // The composition at the cursor: its background, the clause being
        // converted ("b") behind it, its cursor after "a", and an underline
        // below each clause.
        EXPECT_GT(CountIn(f, kText, 100, 300, cx, 300 + kFontSize), 30) << "the text before it";
        EXPECT_GT(CountIn(f, kCompositionBack, cx, 300, cx + w.a, 300 + kFontSize), 20)
            << "the background behind \"a\"";
        EXPECT_GT(CountIn(f, kConverting, cx + w.a + 2, 300, cx + w.ab, 300 + kFontSize), 20)
            << "\"b\" being converted";
        EXPECT_GT(CountIn(f, kCompositionBack, cx + w.ab, 300, cx + w.abc, 300 + kFontSize), 20)
            << "the background behind \"c\"";
        ExpectCursorAt(f, kCompositionCursor, cx + w.a, 300, "the composition's cursor");
        EXPECT_GT(CountIn(f, kUnderline, cx, 300 + kFontSize, cx + w.abc, 300 + kLine), 10)
            << "the clauses' underlines";
        EXPECT_EQ(CountIn(f, kCursor, 0, 290, 640, 330), 0) << "the composition covers the cursor";
    }
    // One renderer draws the key input in every mode: the same picture.
    int worst = 0;
    EXPECT_EQ(UnmatchedPixels(memory, soft, &worst), 0) << "worst " << worst;
    EXPECT_EQ(worst, 0);
    VORN_REQUIRE_GL(!gl.empty(), "the OpenGL device did not start");
    EXPECT_EQ(UnmatchedPixels(gl, soft, &worst), 0) << "worst " << worst;
    EXPECT_EQ(worst, 0);
}

}  // namespace
}  // namespace vorn::test
