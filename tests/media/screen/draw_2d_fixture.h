// The fixture of the 2D drawing tests: the library started from fresh over
// the doubles in one of the screen modes, with a scene drawn both on the
// draw screen and, by the software renderer, on plain images.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "media/base/hooks.h"
#include "media/graphics/entries.h"
#include "media/graphics/graph_create.h"
#include "media/graphics/graph_data.h"
#include "media/graphics/graph_surfaces.h"
#include "media/graphics/surface_data.h"
#include "media/image/base_image.h"
#include "media/media.h"
#include "media/screen/draw_2d.h"
#include "media/screen/screen.h"
#include "media/softrender/box_line.h"
#include "media/softrender/soft_render.h"
#include "media/system/library.h"
#include "media/system/window.h"
#include "platform/ddraw/presenter.h"
#include "tests/media/screen/fresh_library.h"
#include "tests/media/screen/pattern.h"

namespace vorn::test {

struct Mode {
    const char* name;
    bool software;
    bool window;
    int desktopBits;
    int bits;
};

inline constexpr Mode kModes[] = {
    {"software 16", true, true, 32, 16},
    {"software 32", true, true, 32, 32},
    {"surfaces 16", false, true, 16, 16},
    {"surfaces 32", false, true, 32, 32},
    {"full screen 32", false, false, 32, 32},
};

// A pixel of the draw screen or of a graph as 0x00RRGGBB of its channels.
inline uint32_t RgbOf(const ColorFormat* f, const uint8_t* p) {
    uint32_t v = 0;
    std::memcpy(&v, p, f->PixelBytes);
    int r, g, b;
    GetColorComponents(f, v, &r, &g, &b, nullptr);
    return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

inline uint32_t ScreenRgb(int x, int y) {
    ScreenState& s = Screen();
    if (s.softImages)
        return RgbOf(s.backImg.Format, s.backImg.Pixels + ptrdiff_t(y) * s.backImg.Pitch +
                                           ptrdiff_t(x) * s.backImg.Format->PixelBytes);
    ddraw::Surface* back = BackSurface();
    const ColorFormat* f = GetScreenColorFormat();
    return RgbOf(f, back->Pixels() + ptrdiff_t(y) * back->Pitch() + ptrdiff_t(x) * f->PixelBytes);
}

inline uint32_t GraphRgb(int graph, int x, int y) {
    GraphData* g = GetGraphData(graph);
    int pitch = 0;
    uint8_t* pixels = nullptr;
    const ColorFormat* f = nullptr;
    const int handle = g->Parts[0].handle;
    if (LockSurfaceData(handle, &pitch, &pixels, 0, nullptr, &f) != 0) return 0xDEADBEEF;
    uint32_t rgb = RgbOf(f, pixels + ptrdiff_t(y) * pitch + ptrdiff_t(x) * f->PixelBytes);
    UnlockSurfaceData(handle, nullptr);
    return rgb;
}

class DrawOn2D : public testing::Test, protected FakeScreenHost {
  protected:
    void SetUp() override {
        StartFromFreshLibrary();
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
        // Graph management starts on the front screen; draw on the back as the game does.
        ASSERT_EQ(SetDrawScreen(kDrawScreenBack), 0);
        const ScreenState& s = Screen();
        index = s.softImages ? s.backImg.FormatIndex : s.bits == 16 ? kMemImg565 : kMemImgXrgb32;
    }

    // A graph holding the pattern, and the same pixels as a plain image.
    int MakePatternGraph(int w, int h, int seed, MemImg* plain) {
        int g = MakeGraphBody(w, h, 1);
        EXPECT_GE(g, 0);
        std::vector<uint32_t> p = test::Pattern(w, h, seed);
        GraphData* record = GetGraphData(g);
        EXPECT_NE(record, nullptr);
        if (!record) return -1;
        EXPECT_EQ(GetGraphSurfaceMaker(*record).TransferPixels(*record, p.data(), w * 4, *GetMemImgColorFormat(kMemImgXrgb32, 0, 0),
                                                                Rect{0, 0, w, h}),
                  0);
        EXPECT_EQ(test::PlainImage(plain, p, w, h, index), 0);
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
};

inline constexpr Mode kSoftware32 = kModes[1];
inline constexpr Mode kSurfaces32 = kModes[3];

}  // namespace vorn::test
