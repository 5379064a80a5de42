// Graphs drawn on the 2D path and presented: the pictures equal what the
// software renderer draws on plain images of the same scene, in software
// rendering and through the memory surfaces alike.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "media/base/hooks.h"
#include "media/graphics/entries.h"
#include "media/graphics/graph_create.h"
#include "media/graphics/graph_data.h"
#include "media/graphics/graph_surfaces.h"
#include "media/image/base_image.h"
#include "media/media.h"
#include "media/screen/draw_2d.h"
#include "media/screen/draw_2d_state.h"
#include "media/screen/screen.h"
#include "media/softrender/box_line.h"
#include "media/softrender/soft_render.h"
#include "media/system/library.h"
#include "media/system/window.h"
#include "platform/ddraw/presenter.h"
#include "platform/window/fake_window.h"
#include "tests/media/screen/window_thread_clock.h"
#include "tests/support/temp_dir.h"

namespace vorn {
namespace {

struct Mode {
    const char* name;
    bool software;
    bool window;
    int desktopBits;
    int bits;
};

const Mode kModes[] = {
    {"software 16", true, true, 32, 16},
    {"software 32", true, true, 32, 32},
    {"surfaces 16", false, true, 16, 16},
    {"surfaces 32", false, true, 32, 32},
    {"full screen 32", false, false, 32, 32},
};

// 0x00RRGGBB test pattern; every seventh pixel is black, the key colour.
std::vector<uint32_t> Pattern(int w, int h, int seed) {
    std::vector<uint32_t> p(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t v = uint32_t((x * 37 + seed) & 0xFF) << 16 |
                         uint32_t((y * 53 + seed * 3) & 0xFF) << 8 | uint32_t((x + y) * 11 & 0xFF);
            p[size_t(y) * w + x] = (x + y * w) % 7 == 0 ? 0 : (v | 0x010101);
        }
    return p;
}

const ColorFormat* Rgb32() {
    return GetMemImgColorFormat(kMemImgXrgb32, 0, 0);
}

class DrawOn2D : public testing::Test {
  protected:
    void SetUp() override {
        Hooks() = LibraryHooks{};
        InstallMediaHooks();
        ResetScreenState();
        ChangeWindowMode(1);
        SetWindowSizeExtendRate(1.0);
        SoftRenderDrawState() = SoftDrawState{};
    }
    void TearDown() override {
        for (MemImg* m : {&ref, &refSrcA, &refSrcB}) ReleaseMemImg(m);
        LibraryEnd();
        ResetScreenState();
        SetUseDirectDrawFlag(1);
        SetUseHardwareRenderFlag(1);
        Hooks() = LibraryHooks{};
        SoftRenderDrawState() = SoftDrawState{};
    }

    void Start(const Mode& m) {
        fake.SetDesktop({1280, 1024, m.desktopBits});
        ChangeWindowMode(m.window);
        if (m.software) {
            ASSERT_EQ(SetUseDirectDrawFlag(0), 0);
        }
        ASSERT_EQ(SetScreenMode(640, 480, m.bits), 0);
        ASSERT_EQ(LibraryInit(), 0);
        const ScreenState& s = Screen();
        index = s.softImages ? s.backImg.FormatIndex : s.bits == 16 ? kMemImg565 : kMemImgXrgb32;
    }

    // A graph holding the pattern, and the same pixels as a plain image.
    int MakePatternGraph(int w, int h, int seed, MemImg* plain) {
        int g = MakeGraphBody(w, h, 1);
        EXPECT_GE(g, 0);
        std::vector<uint32_t> p = Pattern(w, h, seed);
        GraphData* record = GetGraphData(g);
        EXPECT_NE(record, nullptr);
        if (!record) return -1;
        EXPECT_EQ(GetGraphSurfaceMaker(*record).TransferPixels(*record, p.data(), w * 4, *Rgb32(),
                                                                Rect{0, 0, w, h}),
                  0);
        const ColorFormat* f = GetMemImgColorFormat(index, 0, 0);
        EXPECT_EQ(CreateMemImg(plain, w, h, -1, GetColorFormatCode(f, 0, 0, 0, 255), index, 0, 0, 1),
                  0);
        Rect all{0, 0, w, h};
        ConvertColorBlt(plain->Pixels, plain->Pitch, plain->Format, p.data(), w * 4, Rgb32(),
                        nullptr, 0, nullptr, 0, 0, &all, 0, 0, 0, 0, 0, 0, 0, 0);
        BuildMemImgLineTable(plain);
        return g;
    }

    // The scene on the draw screen and on the reference image.
    void DrawScene() {
        SetBackgroundColor2D(0x203040);
        ASSERT_EQ(ClearDrawTarget2D(), 0);
        ASSERT_EQ(CreateScreenMemImg(&ref, 640, 480, index), 0);
        FillMemImg(&ref, nullptr, GetColorFormatCode(ref.Format, 0x20, 0x30, 0x40, 255));
        int a = MakePatternGraph(37, 23, 1, &refSrcA);
        int b = MakePatternGraph(16, 9, 5, &refSrcB);
        int derived = DerivationGraphBody(4, 3, 20, 10, a);
        ASSERT_GE(derived, 0);
        MemImg refDerived;
        ASSERT_NE(CreateSubMemImg(&refDerived, &refSrcA, 4, 3, 20, 10), nullptr);
        struct Draw {
            int x, y, graph, trans, blend, param;
            const MemImg* plain;
        } draws[] = {
            {-5, -7, a, 0, kBlendNone, 0, &refSrcA},      // over the top-left corner
            {620, 470, a, 0, kBlendNone, 0, &refSrcA},    // over the bottom-right corner
            {100, 100, a, 1, kBlendNone, 0, &refSrcA},    // with the key colour left out
            {200, 50, b, 0, kBlendAlpha, 128, &refSrcB},  // blended half and half
            {300, 60, b, 1, kBlendAdd, 200, &refSrcB},
            {400, 10, derived, 0, kBlendNone, 0, &refDerived},
            {700, 10, b, 0, kBlendNone, 0, &refSrcB},     // wholly outside: nothing
        };
        for (const Draw& d : draws) {
            SoftRenderDrawState().BlendMode = d.blend;
            SoftRenderDrawState().BlendParam = d.param;
            EXPECT_EQ(DrawGraphSurface2D(d.x, d.y, d.graph, d.trans), 0);
            DrawMemImg(&ref, d.plain, d.x, d.y, d.trans, nullptr);
        }
        SoftRenderDrawState().BlendMode = kBlendNone;
        // A filled box through the box layer's view of the draw target.
        uint32_t green = GetColorCodeBody(0, 255, 0);
        EXPECT_EQ(DrawFillBoxSoftware(630, 5, 650, 15, int(green)), 0);
        Rect box{630, 5, 640, 15};
        FillBoxMemImg(&ref, &box, green);
    }

    // The presented frame equals the reference, pixel for pixel.
    void ExpectReferenceShown() {
        ASSERT_EQ(presenter.Width(), 640);
        ASSERT_EQ(presenter.Height(), 480);
        ddraw::PixelFormat f = index == kMemImg565 ? ddraw::PixelFormat::kR5G6B5
                                                   : ddraw::PixelFormat::kX8R8G8B8;
        std::vector<uint32_t> row(640);
        int wrong = 0;
        for (int y = 0; y < 480; ++y) {
            ddraw::ConvertRowToArgb(f, ref.Pixels + ptrdiff_t(y) * ref.Pitch, row.data(), 640);
            for (int x = 0; x < 640; ++x)
                if (presenter.Pixel(x, y) != row[x] && wrong++ < 5)
                    ADD_FAILURE() << "(" << x << "," << y << ") " << std::hex
                                  << presenter.Pixel(x, y) << " != " << row[x];
        }
        EXPECT_EQ(wrong, 0);
    }

    int index = kMemImgXrgb32;
    MemImg ref{}, refSrcA{}, refSrcB{};
    test::TempDir dir;
    test::ScopedCwd cwd{dir.path()};
    WindowThreadClock clock;
    clock::ScopedClock scopedClock{clock};
    window::FakeWindowSystem fake;
    window::ScopedWindowSystem scopedWindow{fake};
    ddraw::FakePresenter presenter;
    ddraw::ScopedPresenter scopedPresenter{presenter};
};

// The scene drawn, flipped twice: both frames show it, since the back
// screen keeps its picture across a flip, and each flip counts a frame.
TEST_F(DrawOn2D, SceneEqualsTheRendererAndSurvivesFlips) {
    for (const Mode& m : kModes) {
        SCOPED_TRACE(m.name);
        Start(m);
        DrawScene();
        const uint64_t frames = GetFrameCounter();
        ASSERT_EQ(FlipScreen(), 0);
        ExpectReferenceShown();
        ASSERT_EQ(FlipScreen(), 0);
        ExpectReferenceShown();
        EXPECT_EQ(GetFrameCounter(), frames + 2);
        for (MemImg* img : {&ref, &refSrcA, &refSrcB}) ReleaseMemImg(img);
        ASSERT_EQ(LibraryEnd(), 0);
        SetUseDirectDrawFlag(1);
        SetUseHardwareRenderFlag(1);
    }
}

}  // namespace
}  // namespace vorn
