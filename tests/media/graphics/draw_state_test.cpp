/*
 * Checks the drawing state that the entries share: area, blend mode, brightness, filter mode,
 * blend graph, transparent colour and target. The setters sort, clamp or refuse their input, store
 * it in one state and pass it on to the software renderer and to a set of hooks. The tests replace
 * those hooks with counters, which shows when a change is reported and that a repeat is not.
 * Several cases depend on order, since the area is worked out against whichever target is selected
 * at that moment.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "media/graphics/entries.h"
#include "media/softrender/soft_render.h"
#include "media/system/window.h"
#include "tests/media/graphics/draw_fixture.h"

namespace vorn::test {
namespace {

// Kept outside the fixture because the hook is a lambda without captures; SetUp puts it back to 0
// for each test.
int g_inputChanges = 0;

class DrawState_ : public DrawTest {
  protected:
    void SetUp() override {
        DrawTest::SetUp();
        g_inputChanges = 0;
        GetDrawStateLinks().drawInputsChanged = [](const DrawState&) { ++g_inputChanges; };
    }
};

// Edges are first put in order, then limited to the 640 by 480 target. For {500, 400, -20, 900}
// the columns become -20 to 500 and then 0 to 500, and the rows 400 to 900 become 400 to 480. An
// area with no width or height left is still stored, with emptyArea set.
TEST_F(DrawState_, DrawAreaIsSortedAndClampedToTheTarget) {
    struct Case {
        Rect in, want;
        int empty;
    } cases[] = {
        {{0, 0, 640, 480}, {0, 0, 640, 480}, 0},     {{500, 400, -20, 900}, {0, 400, 500, 480}, 0},
        {{10, 10, 10, 50}, {10, 10, 10, 50}, 1},     {{-50, -50, -10, -10}, {0, 0, 0, 0}, 1},
        {{700, 10, 900, 20}, {640, 10, 640, 20}, 1}, {{30, 20, 10, 5}, {10, 5, 30, 20}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SetDrawAreaBody(c.in.left, c.in.top, c.in.right, c.in.bottom), 0);
        Rect got;
        GetDrawAreaBody(&got);
        EXPECT_EQ(got, c.want) << c.in.left << "," << c.in.top << "," << c.in.right;
        EXPECT_EQ(GetDrawState().emptyArea, c.empty) << c.in.left;
        // The software renderer holds its own copy of the area, and areaF holds it as floats with
        // the right edge at index 2; both must follow each change.
        EXPECT_EQ(SoftRenderDrawState().DrawArea, c.want);
        EXPECT_EQ(GetDrawState().areaF[2], float(c.want.right));
    }
}

// A viewport the device refuses is logged with the target's kind; the area
// is set all the same. An empty area asks for no viewport.
TEST_F(DrawState_, ViewportFailureIsLoggedAndTheAreaStays) {
    // Static so that the hook, which captures nothing, can read and count through them.
    static int answer = 0, asked = 0;
    GetDrawStateLinks().setViewport = [](const Rect&) {
        ++asked;
        return answer;
    };
    GetGraphicsPlatform().direct3D = true;
    const int graph = PictureGraph(40, 30);
    const struct {
        int target;
        const char* name;
    } targets[] = {{kDrawBackScreen, "Back Buffer"},
                   {kDrawFrontScreen, "Front Buffer"},
                   {graph, "Image Buffer"}};
    for (const auto& t : targets) {
        SCOPED_TRACE(t.name);
        ASSERT_EQ(SetDrawScreenBody(t.target), 0);
        answer = -1;
        Lines().clear();
        EXPECT_EQ(SetDrawAreaBody(2, 3, 20, 10), 0);
        EXPECT_EQ(GetDrawState().area, (Rect{2, 3, 20, 10}));
        EXPECT_TRUE(Logged((std::string("ビューポートの設定に失敗しました ") + t.name).c_str()))
            << Lines();
        answer = 0;
        Lines().clear();
        // The right edge moves from 20 to 22 so that this is a new area rather than a repeat of
        // the one just stored.
        EXPECT_EQ(SetDrawAreaBody(2, 3, 22, 10), 0);
        EXPECT_FALSE(Logged("ビューポートの設定に失敗しました")) << Lines();
    }
    // The hook would refuse again, yet it is not reached: columns 5 to 5 are empty.
    answer = -1;
    asked = 0;
    EXPECT_EQ(SetDrawAreaBody(5, 5, 5, 9), 0);
    EXPECT_EQ(asked, 0);
}

// The result is in window pixels. What lies left of or above the desktop is cut off, and the far
// edge is limited only on an axis where that happens: with the window at -100 and a desktop 300
// wide, columns 100 to 300 + 100 = 400 remain. A window that merely runs past the right or bottom
// edge keeps its full size. A desktop size of 0 sets no far limit, and a fully hidden window gives
// an empty rectangle at the far corner. INT32_MIN is there because its negation does not fit an
// int.
TEST_F(DrawState_, FrontScreenOfAWindowPartlyOffTheDesktopKeepsToWhatLiesOnIt) {
    struct Case {
        const char* name;
        Rect client;
        int desktopWidth, desktopHeight;
        Rect want;
    } cases[] = {
        {"on the desktop", {10, 20, 650, 500}, 1920, 1080, {0, 0, 640, 480}},
        {"past the right edge only", {1600, 900, 2240, 1380}, 1920, 1080, {0, 0, 640, 480}},
        {"left of it", {-100, 20, 540, 500}, 1920, 1080, {100, 0, 640, 480}},
        {"above it", {10, -30, 650, 450}, 1920, 1080, {0, 30, 640, 480}},
        {"left of a narrow desktop", {-100, 0, 540, 480}, 300, 1080, {100, 0, 400, 480}},
        {"above a low desktop", {0, -50, 640, 430}, 1920, 200, {0, 50, 640, 250}},
        {"desktop unknown", {-100, -50, 540, 430}, 0, 0, {100, 50, 640, 480}},
        {"wholly hidden", {-700, -600, -60, -120}, 1920, 1080, {640, 480, 640, 480}},
        {"far off", {INT32_MIN, INT32_MIN, 0, 0}, 1920, 1080, {640, 480, 640, 480}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FrontScreenOnDesktop(c.client, c.desktopWidth, c.desktopHeight, 640, 480), c.want)
            << c.name;
    }
}

TEST_F(DrawState_, FrontScreenAreaKeepsOutOfTheHiddenPartOfTheWindow) {
    // Without a window the client rectangle only moves.
    UpdateClientRect(-100, -50);
    SetDrawScreenBody(kDrawFrontScreen);
    EXPECT_EQ(GetDrawState().area, (Rect{100, 50, 640, 480}));
    // Sorted, the request is columns 10 to 300 and rows 20 to 200; the 100 hidden columns and 50
    // hidden rows are then taken off its near edges.
    SetDrawAreaBody(10, 200, 300, 20);
    EXPECT_EQ(GetDrawState().area, (Rect{100, 50, 300, 200}));
    // The back screen is not shown in the window: all of it is drawn.
    SetDrawScreenBody(kDrawBackScreen);
    SetDrawAreaBody(0, 0, 640, 480);
    EXPECT_EQ(GetDrawState().area, (Rect{0, 0, 640, 480}));
    UpdateClientRect(0, 0);
    // With the window back at the origin nothing is hidden, so the front screen gets its whole
    // area again.
    SetDrawScreenBody(kDrawFrontScreen);
    SetDrawAreaBody(0, 0, 640, 480);
    EXPECT_EQ(GetDrawState().area, (Rect{0, 0, 640, 480}));
}

TEST_F(DrawState_, EmptyAreaMakesEveryDrawingEntryReturnZeroWithoutDrawing) {
    const int g = PictureGraph(4, 4);
    ASSERT_GE(g, 0);
    GetGraphData(g)->Flags.TextureFlag = 1;  // would reach the texture path
    SetDrawAreaBody(10, 10, 10, 50);
    // Cleared after the setup so that the lists checked below hold nothing but what the drawing
    // entries did.
    ClearCalls();
    EXPECT_EQ(DrawGraphBody(0, 0, g, 0), 0);
    EXPECT_EQ(DrawExtendGraphBody(0, 0, 9, 9, g, 0), 0);
    EXPECT_EQ(DrawRotaGraphBody(5, 5, 1, 0.5, g, 0, 0), 0);
    EXPECT_EQ(DrawModiGraphBody(0, 0, 5, 0, 5, 5, 0, 5, g, 0), 0);
    EXPECT_EQ(DrawTurnGraphBody(0, 0, g, 0), 0);
    EXPECT_EQ(DrawRectGraphBody(0, 0, 0, 0, 2, 2, g, 0, 0), 0);
    EXPECT_EQ(DrawRectExtendGraphBody(0, 0, 8, 8, 0, 0, 2, 2, g, 0), 0);
    EXPECT_EQ(DrawBlendGraphBody(0, 0, g, 0, -1, 0, 0), 0);
    EXPECT_EQ(DrawBoxBody(0, 0, 9, 9, 0xFFFFFF, 1), 0);
    EXPECT_TRUE(texture->Ops().empty());
    EXPECT_TRUE(twoD->Ops().empty());
    EXPECT_TRUE(soft->Ops().empty());
    // A non-empty area draws again.
    SetDrawAreaBody(0, 0, 100, 100);
    EXPECT_EQ(DrawGraphBody(0, 0, g, 0), 0);
    EXPECT_EQ(texture->Ops(), std::vector<std::string>{"graph"});
}

TEST_F(DrawState_, BlendParameterIsClampedAndARepeatChangesNothing) {
    EXPECT_EQ(SetDrawBlendModeBody(1, 300), 0);
    int mode = 0, param = 0;
    GetDrawBlendModeBody(&mode, &param);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(param, 255);
    // The comparison is made on the clamped value, so 300 and 255 count as the same parameter and
    // the first call is the one reported change.
    EXPECT_EQ(g_inputChanges, 1);
    SetDrawBlendModeBody(1, 300);
    SetDrawBlendModeBody(1, 255);
    EXPECT_EQ(g_inputChanges, 1);
    // Any mode is stored as given; the paths read it.
    SetDrawBlendModeBody(11, -7);
    GetDrawBlendModeBody(&mode, &param);
    EXPECT_EQ(mode, 11);
    EXPECT_EQ(param, 0);
    EXPECT_EQ(SoftRenderDrawState().BlendMode, 11);
}

TEST_F(DrawState_, BrightIsClampedPackedAndHandedOn) {
    SetDrawBrightBody(300, -5, 128);
    // 300 becomes 255 (FF), -5 becomes 0 and 128 is 80 in hex, packed with red highest: FF0080.
    EXPECT_EQ(GetDrawState().bright, 0xFF0080u);
    EXPECT_EQ(SoftRenderDrawState().Bright, 0xFF0080u);
    const int changes = g_inputChanges;
    // Without its top byte this is the colour already set, so no change is reported.
    SetDrawBrightPacked(0xAAFF0080);  // the top byte is dropped
    EXPECT_EQ(g_inputChanges, changes);
    int r, g, b;
    GetDrawBrightBody(&r, &g, &b);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 128);
}

TEST_F(DrawState_, DrawModeIsStoredAndGivesTheFilterOnlyWhileOpenGlRuns) {
    static int filters = 0;
    filters = 0;
    // The comma expression counts the call and then returns 0 as the hook's answer.
    GetDrawStateLinks().setTextureFilter = [](int) { return ++filters, 0; };
    SetDrawModeBody(1);
    EXPECT_EQ(GetDrawModeBody(), 1);
    EXPECT_EQ(filters, 0);
    GetGraphicsPlatform().direct3D = true;
    // Going from 1 to 0 with the flag on sets the filter once; the second 0 changes nothing and
    // sets none. The earlier change to 1 was stored but reached no filter.
    SetDrawModeBody(0);
    SetDrawModeBody(0);
    EXPECT_EQ(filters, 1);
}

TEST_F(DrawState_, BlendGraphMustBeALiveGraphAndClampsItsBorder) {
    // Each report adds three numbers, so the final comparison checks the values, the order and the
    // number of reports together.
    static std::vector<int> told;
    told.clear();
    GetDrawStateLinks().blendGraphChanged = [](int graph, int param, int range) {
        told.insert(told.end(), {graph, param, range});
    };
    const int g = PictureGraph(4, 4);
    // The handle after g belongs to no graph. The refusal leaves the stored blend graph at -1 and
    // adds nothing to the reports.
    EXPECT_EQ(SetBlendGraphBody(g + 1, 10, 10), -1);
    EXPECT_EQ(GetDrawState().blendGraph, -1);
    EXPECT_EQ(SetBlendGraphBody(g, 400, -3), 0);
    EXPECT_EQ(GetDrawState().blendGraph, g);
    EXPECT_EQ(GetDrawState().borderParam, 255);
    EXPECT_EQ(GetDrawState().borderRange, 0);
    // -1 is accepted and means no blend graph, unlike a handle that is not in use.
    EXPECT_EQ(SetBlendGraphBody(-1, 0, 0), 0);
    EXPECT_EQ(GetDrawState().blendGraph, -1);
    SetBlendGraphBody(-1, 0, 0);  // unchanged: not told again
    EXPECT_EQ(told, (std::vector<int>{g, 255, 0, -1, 0, 0}));
}

TEST_F(DrawState_, TransparentColourIsKeptUnlessTheScreenHasEightBits) {
    // Each channel keeps its low byte instead of being clamped as brightness is: 0x100 becomes 0,
    // not 255, and 254 is FE, which gives FE00FE.
    SetTransColorBody(254, 0x100, 254);
    EXPECT_EQ(GetGraphCreateSettings().transColor, 0xFE00FEu);
    int r, g, b;
    GetTransColorBody(&r, &g, &b);
    EXPECT_EQ(r, 254);
    EXPECT_EQ(g, 0);
    GetGraphicsPlatform().requestedScreenBits = 8;
    SetTransColorBody(1, 2, 3);
    EXPECT_EQ(GetGraphCreateSettings().transColor, 0xFE00FEu);
}

TEST_F(DrawState_, Use3DFlagAndScreenState) {
    SetUse3DFlagBody(0);
    EXPECT_EQ(GetUse3DFlagBody(), 0);
    // The option runs opposite to the flag: 3D off stores 1, 3D on stores 0.
    EXPECT_EQ(GetGraphicsPlatform().screenModeOption, 1);
    SetUse3DFlagBody(1);
    EXPECT_EQ(GetGraphicsPlatform().screenModeOption, 0);
    int w = 0, h = 0, depth = 0;
    // The height pointer may be null, but a null depth pointer makes the call fail.
    EXPECT_EQ(GetScreenStateBody(&w, nullptr, &depth), 0);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(depth, 32);
    EXPECT_EQ(GetScreenStateBody(&w, &h, nullptr), -1);
    EXPECT_EQ(IsDirect3DDrawActive(), 0);
    GetGraphicsPlatform().direct3D = true;
    EXPECT_EQ(IsDirect3DDrawActive(), 0);  // still software rendering
    GetGraphicsPlatform().softwareRender = false;
    EXPECT_EQ(IsDirect3DDrawActive(), 1);
}

TEST_F(DrawState_, DrawScreenTakesOnlyScreensAndLiveGraphs) {
    const int a = TargetGraph(32, 16);
    const int gone = TargetGraph(8, 8);
    DeleteGraphBody(gone, 0);
    // A valid target is selected first, so a refused one can be seen to leave it in place instead
    // of falling back to a screen.
    ASSERT_EQ(SetDrawScreenBody(a), 0);
    for (const int bad : {-1, -3, 0, 12345, gone, a + 1}) {
        EXPECT_EQ(SetDrawScreenBody(bad), -1) << bad;
        EXPECT_EQ(GetDrawScreenBody(), a) << bad;
    }
    EXPECT_EQ(SetDrawScreenBody(kDrawFrontScreen), 0);
    EXPECT_EQ(SetDrawScreenBody(kDrawBackScreen), 0);
    EXPECT_EQ(GetDrawScreenBody(), kDrawBackScreen);
}

TEST_F(DrawState_, FailedSwitchKeepsThePreviousTargetAndArea) {
    const int a = TargetGraph(32, 16), b = TargetGraph(20, 20);
    SetDrawScreenBody(a);
    SetDrawAreaBody(2, 3, 10, 12);
    // The recording path turns down this one target, which makes the switch fail after the handle
    // itself has passed as live.
    twoD->refuseTarget = b;
    EXPECT_EQ(SetDrawScreenBody(b), -1);
    EXPECT_EQ(GetDrawScreenBody(), a);
    EXPECT_EQ(GetDrawState().area, (Rect{2, 3, 10, 12}));
    // The path is pointed back at the previous target.
    EXPECT_EQ(twoD->calls.back().op, "select");
    EXPECT_EQ(twoD->calls.back().args[0], double(a));
}

TEST_F(DrawState_, SameSizeTargetKeepsTheAreaOtherSizeResetsIt) {
    const int a = TargetGraph(32, 16), same = TargetGraph(32, 16), other = TargetGraph(8, 4);
    SetDrawScreenBody(a);
    SetDrawAreaBody(2, 3, 10, 12);
    SetDrawScreenBody(same);
    // Both targets are 32 by 16, so the area still fits and is kept. The 8 by 4 target below
    // replaces it with its full size, although the old area began inside it.
    EXPECT_EQ(GetDrawState().area, (Rect{2, 3, 10, 12}));
    SetDrawScreenBody(other);
    EXPECT_EQ(GetDrawState().area, (Rect{0, 0, 8, 4}));
    EXPECT_EQ(GetDrawState().targetWidth, 8);
}

TEST_F(DrawState_, DrawScreenBeforeGraphicsStartIsRefused) {
    // Even a screen that is normally accepted is refused before the start, and the target stays
    // the back screen.
    GetGraphicsPlatform().started = false;
    EXPECT_EQ(SetDrawScreenBody(kDrawFrontScreen), -1);
    EXPECT_EQ(GetDrawScreenBody(), kDrawBackScreen);
}

TEST_F(DrawState_, MatricesMapThePlaneOntoTargetPixels) {
    const int a = TargetGraph(64, 32);
    SetDrawScreenBody(a);
    const DrawState& s = GetDrawState();
    // A point (x, y, 0) through view and projection lands on the pixel it
    // names after the viewport matrix.
    auto project = [&](float x, float y) {
        float v[4] = {x, y, 0, 1}, t[4] = {}, p[4] = {};
        // Points are row vectors and the matrices are stored row by row, so element r * 4 + c
        // takes input r to output c. The viewport's offsets therefore sit at 12 and 13.
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) t[c] += v[r] * s.view[r * 4 + c];
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) p[c] += t[r] * s.projection[r * 4 + c];
        const float nx = p[0] / p[3], ny = p[1] / p[3];
        return std::pair<float, float>{nx * s.viewport[0] + s.viewport[12],
                                       ny * s.viewport[5] + s.viewport[13]};
    };
    for (const auto& [x, y] : {std::pair<float, float>{0, 0}, {64, 32}, {10, 25}}) {
        const auto [px, py] = project(x, y);
        EXPECT_NEAR(px, x, 0.01) << x;
        // The plane's y runs upward while pixel rows run downward. On the target 32 high, the
        // point (10, 25) lands in column 10, row 32 - 25 = 7.
        EXPECT_NEAR(py, 32 - y, 0.01) << y;
    }
}

}  // namespace
}  // namespace vorn::test
