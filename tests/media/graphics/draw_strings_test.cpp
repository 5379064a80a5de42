/*
 * Checks where a string draw is sent and what is done around it. DrawStringFront takes a
 * description of the text and a font size and passes the text to the texture path or the 2D path,
 * both replaced by recorders here. Subtract blending on the texture path adds a fill before and
 * after the text. On the front screen the 2D path reads the screen first and then copies back the
 * rectangle the text may have touched. The tests therefore compare the order of operations as well
 * as their arguments.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/media/graphics/draw_fixture.h"

namespace vorn::test {
namespace {

using Ops = std::vector<std::string>;
using Args = std::vector<double>;

class DrawStrings : public DrawTest {
  protected:
    void SetUp() override {
        DrawTest::SetUp();
        ClearCalls();
    }
    // The base case for the other strings: fixed text and font, with a software drawing that
    // reports success. Tests change the single fields they need.
    static StringDraw Plain(int x, int y) {
        StringDraw s;
        s.x = x, s.y = y, s.text = "AB", s.font = 7;
        s.software = [](const StringDraw&) { return 0; };
        return s;
    }
    static StringDraw Extend(int x, int y, double xs, double ys, int vertical) {
        StringDraw s = Plain(x, y);
        s.extend = true, s.xScale = xs, s.yScale = ys, s.vertical = vertical;
        return s;
    }
    // The texture path needs the first two true and the last false; any other mix in the table
    // below sends the string to the 2D path.
    static void UseOpenGl(bool use3D, bool running, bool suspended = false) {
        GetGraphCreateSettings().use3D = use3D;
        GetGraphicsPlatform().direct3D = running;
        GetGraphicsPlatform().direct3DSuspended = suspended;
    }
};

// ... and to the 2D path while OpenGL cannot draw on the target.
TEST_F(DrawStrings, StringsGoToOpenGlWhileItRunsAndTheUse3DFlagIsSetElseToThe2DPath) {
    struct Case {
        bool use3D, running, suspended, toTexture;
    } cases[] = {{true, true, false, true},
                 {false, true, false, false},
                 {true, false, false, false},
                 {true, true, true, false}};
    for (const Case& c : cases) {
        UseOpenGl(c.use3D, c.running, c.suspended);
        for (const StringDraw& s : {Plain(3, 4), Extend(3, 4, 2.0, 0.5, 1)}) {
            ClearCalls();
            EXPECT_EQ(DrawStringFront(s, 16), 0);
            RecordingPath& used = c.toTexture ? *texture : *twoD;
            ASSERT_EQ(used.Ops(), Ops{"string"}) << c.use3D << c.running;
            // The recorded order is x, y, extend, the two scales, font and vertical.
            EXPECT_EQ(used.calls[0].args,
                      (Args{3, 4, double(s.extend), s.xScale, s.yScale, 7, double(s.vertical)}));
            EXPECT_TRUE((c.toTexture ? *twoD : *texture).Ops().empty());
            EXPECT_TRUE(soft->Ops().empty());
        }
    }
}

TEST_F(DrawStrings, BuiltInPathsRunTheSoftwareDrawingOrRefuse) {
    // Taking out the recorders leaves the built-in paths in charge, which are what is checked
    // here.
    for (int kind = 0; kind < kPathCount; ++kind) SetDrawPath(kind, nullptr);
    static int runs = 0;
    runs = 0;
    StringDraw s = Plain(0, 0);
    s.software = [](const StringDraw& d) {
        ++runs;
        // Succeeds at x 0 and fails elsewhere, to show that the drawing's own answer is returned
        // to the caller.
        return d.x == 0 ? 0 : -1;
    };
    EXPECT_EQ(DrawStringFront(s, 16), 0);
    EXPECT_EQ(runs, 1);
    s.x = 5;
    EXPECT_EQ(DrawStringFront(s, 16), -1);
    s.software = nullptr;
    EXPECT_EQ(DrawStringFront(s, 16), -1);
    // The texture path refuses until the OpenGL drawing is installed.
    UseOpenGl(true, true);
    s.software = [](const StringDraw&) { return ++runs, 0; };
    EXPECT_EQ(DrawStringFront(s, 16), -1);
    // Still 2, from the draws at x 0 and x 5: neither the missing drawing nor the refusing texture
    // path ran anything.
    EXPECT_EQ(runs, 2);
}

TEST_F(DrawStrings, SubtractOnOpenGlInvertsAroundTheTextAndPutsBrightAndModeBack) {
    UseOpenGl(true, true);
    SetDrawBlendModeBody(3, 100);
    SetDrawBrightBody(10, 20, 30);
    ClearCalls();
    EXPECT_EQ(DrawStringFront(Plain(5, 6), 16), 0);
    ASSERT_EQ(texture->Ops(), (Ops{"box", "string", "box"}));
    // The fills run from the text to the area's right edge, a font size and
    // three pixels down; both in subtract with the caller's parameter.
    ExpectSubtractAroundTheDraw(Args{5, 6, 640, 25, double(0xFFFFFF), 1}, 100);
    // Text right of the area draws nothing at all.
    ClearCalls();
    EXPECT_EQ(DrawStringFront(Plain(640, 6), 16), 0);
    EXPECT_TRUE(texture->Ops().empty());
    // Without OpenGL subtract is the 2D path's own business.
    UseOpenGl(false, true);
    ClearCalls();
    EXPECT_EQ(DrawStringFront(Plain(5, 6), 16), 0);
    EXPECT_TRUE(texture->Ops().empty());
    EXPECT_EQ(twoD->Ops(), Ops{"string"});
    EXPECT_EQ(twoD->calls[0].blendMode, 3);
}

TEST_F(DrawStrings, SoftwareFrontScreenCopiesTheTextsRectangle) {
    SetDrawScreenBody(kDrawFrontScreen);
    SetDrawAreaBody(0, 0, 600, 400);
    // Makes the recorder ask for the front screen to be read before the text is drawn.
    twoD->readFlag = 1;
    struct Case {
        const char* name;
        StringDraw s;
        Args rect;
    } cases[] = {
        {"plain", Plain(10, 20), {10, 20, 600, 39}},
        {"scaled", Extend(10, 20, 3.0, 1.5, 0), {10, 20, 600, 47}},
        {"vertical", Extend(10, 20, 1.0, 1.5, 1), {10, 20, 37, 400}},
        {"vertical shrunk", Extend(10, 20, 1.0, 0.0, 1), {10, 20, 13, 400}},
    };
    for (const Case& c : cases) {
        ClearCalls();
        EXPECT_EQ(DrawStringFront(c.s, 16), 0) << c.name;
        EXPECT_EQ(twoD->Ops(), (Ops{"read-front", "string", "update-front"})) << c.name;
        EXPECT_EQ(twoD->calls.back().args, c.rect) << c.name;
    }
    // At or right of the area's right edge nothing is drawn or copied.
    ClearCalls();
    EXPECT_EQ(DrawStringFront(Plain(600, 20), 16), 0);
    EXPECT_TRUE(twoD->Ops().empty());
    // The back screen has no copy to make, so text there still goes on.
    SetDrawScreenBody(kDrawBackScreen);
    ClearCalls();
    // 700 lies beyond the 640 wide target, yet the path still receives the string.
    EXPECT_EQ(DrawStringFront(Plain(700, 20), 16), 0);
    EXPECT_EQ(twoD->Ops(), Ops{"string"});
}

TEST_F(DrawStrings, EmptyAreaDrawsNoString) {
    SetDrawAreaBody(10, 10, 10, 50);
    UseOpenGl(true, true);
    EXPECT_EQ(DrawStringFront(Plain(10, 10), 16), 0);
    EXPECT_EQ(DrawStringFront(Extend(10, 10, 2, 2, 0), 16), 0);
    EXPECT_TRUE(texture->Ops().empty());
    EXPECT_TRUE(twoD->Ops().empty());
}

TEST_F(DrawStrings, HugeScalesAndPositionsGiveARectangleWithoutOverflow) {
    SetDrawScreenBody(kDrawFrontScreen);
    ClearCalls();
    EXPECT_EQ(DrawStringFront(Extend(5, INT32_MAX - 2, 1.0, 1e300, 0), 16), 0);
    // The scaled height is far beyond an int, so the bottom edge stops at INT32_MAX.
    EXPECT_EQ(twoD->calls.back().args, (Args{5, double(INT32_MAX - 2), 640, double(INT32_MAX)}));
    ClearCalls();
    EXPECT_EQ(DrawStringFront(Extend(5, 5, 1.0, std::nan(""), 1), 16), 0);
    // A scale that is not a number counts as 0, which leaves the three extra pixels: 5 + 0 + 3 =
    // 8.
    EXPECT_EQ(twoD->calls.back().args, (Args{5, 5, 8, 480}));
}

}  // namespace
}  // namespace vorn::test
