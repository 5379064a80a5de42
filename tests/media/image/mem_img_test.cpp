#include "media/image/mem_img.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <tuple>
#include <vector>

#include "media/base/memory.h"
#include "tests/media/image/pixel_canvas.h"
#include "tests/media/image/image_test_util.h"

namespace vorn {
namespace {

using test::Canvas;

// A base image over its own byte buffer.
struct Image {
    BaseImage img{};

    Image(int formatId, int width, int height, int pitch = 0) {
        img.Format = test::MakeFormat(formatId);
        img.Width = width;
        img.Height = height;
        img.Pitch = pitch ? pitch : width * test::BytesOf(formatId);
        img.Pixels = test::CopyPixels(std::vector<uint8_t>(size_t(img.Pitch) * size_t(height), 0));
    }
    void Set(int x, int y, uint32_t v) {
        int b = img.Format.ColorBitDepth / 8;
        std::memcpy(img.Pixels.get() + y * img.Pitch + x * b, &v, size_t(b));
    }
    uint32_t Get(int x, int y) const {
        int b = img.Format.ColorBitDepth / 8;
        uint32_t v = 0;
        std::memcpy(&v, img.Pixels.get() + y * img.Pitch + x * b, size_t(b));
        return v;
    }
};

// A MemImg released at the end of the test.
struct Owned {
    MemImg m{};
    ~Owned() { ReleaseMemImg(&m); }
};

uint32_t PixelAt(const MemImg& m, int x, int y) {
    uint32_t v = 0;
    std::memcpy(&v, m.Pixels + y * m.Pitch + x * m.Format->PixelBytes, m.Format->PixelBytes);
    return v;
}

void SetPixel(MemImg& m, int x, int y, uint32_t v) {
    std::memcpy(m.Pixels + y * m.Pitch + x * m.Format->PixelBytes, &v, m.Format->PixelBytes);
}

std::vector<uint8_t> LineRow(const MemImg& m, int y) {
    std::vector<uint8_t> codes;
    const uint8_t* p = m.LineTable + y * (m.Width + 5);
    while (true) {
        codes.push_back(*p);
        if (*p++ == kRunEnd) break;
    }
    return codes;
}

TEST(MemImg, PitchAndFormat) {
    struct Case {
        int width, pitch, index, palette, alpha;
        int wantPitch, wantShift, bytes, usePalette, useAlpha;
    } cases[] = {
        {100, -1, kMemImgXrgb32, 0, 0, 400, -1, 4, 0, 0},
        {256, -1, kMemImgXrgb32, 0, 0, 1024, 10, 4, 0, 0},
        {10, -1, kMemImg565, 0, 0, 32, 5, 2, 0, 0},
        {10, -1, kMemImg565, 0, 1, 48, -1, 4, 0, 1},
        {16, -1, kMemImg565, 1, 0, 16, 4, 1, 1, 0},
        {16, -1, kMemImgXrgb32, 1, 1, 16, 4, 1, 1, 0},  // a palette image has no alpha
        {7, -1, kMemImgByte, 1, 1, 16, -1, 1, 0, 0},    // nor has a single-value image
        {8, -1, kMemImgWord, 0, 0, 16, 4, 2, 0, 0},
        {100, 512, kMemImgXrgb32, 0, 0, 512, 9, 4, 0, 0},
        {100, 401, kMemImgXrgb32, 0, 0, 401, -1, 4, 0, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << " index " << c.index);
        Owned o;
        ASSERT_EQ(CreateMemImg(&o.m, c.width, 3, c.pitch, 0x55, c.index, c.palette, c.alpha, 0), 0);
        const MemImg& m = o.m;
        EXPECT_EQ(m.Magic, kMemImgMagic);
        EXPECT_EQ(m.Width, c.width);
        EXPECT_EQ(m.Height, 3);
        EXPECT_EQ(m.Pitch, c.wantPitch);
        EXPECT_EQ(m.PitchShift, c.wantShift);
        EXPECT_EQ(m.Format->PixelBytes, c.bytes);
        EXPECT_EQ(m.UsePalette, c.usePalette);
        EXPECT_EQ(m.UseAlpha, c.useAlpha);
        EXPECT_EQ(m.Format, GetMemImgColorFormat(c.index, c.useAlpha, c.usePalette));
        EXPECT_EQ(m.TransColor, 0x55u);
        EXPECT_EQ(m.Palette, static_cast<void*>(o.m.PaletteStore[0]));
        EXPECT_EQ(m.PaletteCopy, static_cast<void*>(o.m.PaletteStore[1]));
        EXPECT_EQ(m.BorrowedPixels, 0);
        EXPECT_EQ(m.AlphaPlane, nullptr);
        EXPECT_EQ(m.LineTable, nullptr);
        EXPECT_EQ(IsMemImgValid(&m), 1);
        // Every byte of every row is writable (the sanitizer watches).
        std::memset(o.m.Pixels, 0xEE, size_t(m.Pitch) * 3);
    }
}

TEST(MemImg, RefusedSizesAllocateNothing) {
    struct Case {
        int width, height, pitch, index;
    } cases[] = {
        {0, 4, -1, kMemImgXrgb32},
        {4, 0, -1, kMemImgXrgb32},
        {-4, 4, -1, kMemImgXrgb32},
        {4, -4, -1, kMemImgXrgb32},
        {4, 4, -1, 4},
        {4, 4, -1, -1},
        {100, 4, 399, kMemImgXrgb32},  // pitch smaller than a row
        {100, 4, -2, kMemImgXrgb32},
        {0x40000000, 1, -1, kMemImgXrgb32},      // row bytes beyond int
        {50000, 50000, -1, kMemImgXrgb32},       // image bytes beyond int
        {INT_MAX, 1, -1, kMemImgByte},           // rounded pitch beyond int
        {INT_MAX - 4, 1, INT_MAX, kMemImgByte},  // run table beyond int
    };
    const int before = GetAllocCount();
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " pitch " << c.pitch);
        MemImg m{};
        EXPECT_EQ(CreateMemImg(&m, c.width, c.height, c.pitch, 0, c.index, 0, 0, 1), -1);
        EXPECT_EQ(m.Magic, 0u);
        EXPECT_EQ(m.Pixels, nullptr);
    }
    // Sizes that pass the checks but that the allocator cannot give.
    MemImg m{};
    EXPECT_EQ(CreateMemImg(&m, 1, 1, INT_MAX - 1, 0, kMemImgXrgb32, 0, 0, 1), -1);
    EXPECT_EQ(m.Magic, 0u);
    EXPECT_EQ(GetAllocCount(), before);
}

TEST(MemImg, ValidRecordIsNotRebuilt) {
    Owned o;
    ASSERT_EQ(CreateMemImg(&o.m, 4, 4, -1, 0, kMemImgXrgb32, 0, 0, 0), 0);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&o.m);
    const std::vector<uint8_t> before(bytes, bytes + sizeof o.m);
    EXPECT_EQ(CreateMemImg(&o.m, 8, 8, -1, 1, kMemImg565, 0, 0, 0), -1);
    EXPECT_EQ(std::memcmp(before.data(), &o.m, sizeof o.m), 0);
}

TEST(MemImg, ExtrasAndRelease) {
    const int before = GetAllocCount();
    {
        Owned a, b, c;
        ASSERT_EQ(CreateMemImg(&a.m, 5, 3, -1, 0, kMemImgXrgb32, 0, 1, 1), 0);
        EXPECT_NE(a.m.AlphaPlane, nullptr);
        EXPECT_NE(a.m.LineTable, nullptr);
        ASSERT_EQ(CreateMemImg(&b.m, 5, 3, -1, 0, kMemImgByte, 0, 0, 1), 0);
        EXPECT_EQ(b.m.LineTable, nullptr) << "single-byte images have no run table";
        ASSERT_EQ(CreateMemImg(&c.m, 5, 3, -1, 0, kMemImg565, 0, 0, 1), 0);
        EXPECT_EQ(c.m.AlphaPlane, nullptr);
        EXPECT_NE(c.m.LineTable, nullptr);
        EXPECT_EQ(GetAllocCount(), before + 6);
        // The sanitizer checks the sizes: (width + 5) x height run bytes,
        // pitch x height plane bytes.
        std::memset(a.m.LineTable, 0, 10 * 3);
        std::memset(a.m.AlphaPlane, 0, size_t(a.m.Pitch) * 3);
    }
    EXPECT_EQ(GetAllocCount(), before);

    MemImg m{};
    ReleaseMemImg(&m);  // never built: nothing happens
    ReleaseMemImg(nullptr);
    EXPECT_EQ(IsMemImgValid(&m), 0);
}

TEST(MemImg, BorrowedPixelsStayWithTheirOwner) {
    Canvas canvas(6, 4, 4);
    const int before = GetAllocCount();
    MemImg m{};
    m.Pixels = canvas.Pixels();
    ASSERT_EQ(CreateMemImg(&m, 6, 4, canvas.Pitch(), 0, kMemImgXrgb32, 0, 0, 0), 0);
    EXPECT_EQ(m.BorrowedPixels, 1);
    EXPECT_EQ(m.Pixels, canvas.Pixels());
    EXPECT_EQ(m.Pitch, canvas.Pitch());
    ReleaseMemImg(&m);
    EXPECT_EQ(m.Pixels, nullptr);
    EXPECT_EQ(m.Magic, 0u);
    EXPECT_EQ(GetAllocCount(), before);
}

TEST(MemImg, ScreenAndDepthImages) {
    MemImg m;
    std::memset(static_cast<void*>(&m), 0x5A, sizeof m);  // not cleared: the builders clear it
    ASSERT_EQ(CreateScreenMemImg(&m, 640, 480, -1), 0);
    EXPECT_EQ(m.FormatIndex, kMemImg565) << "no depth asked yet counts as 16";
    EXPECT_EQ(m.Pitch, 1280);
    EXPECT_EQ(m.TransColor, 0u);
    ReleaseMemImg(&m);
    SetMemImgScreenColorDepth(32);
    ASSERT_EQ(CreateScreenMemImg(&m, 640, 480, -1), 0);
    EXPECT_EQ(m.FormatIndex, kMemImgXrgb32);
    EXPECT_EQ(m.Pitch, 2560);
    EXPECT_EQ(m.LineTable, nullptr);
    ReleaseMemImg(&m);
    SetMemImgScreenColorDepth(16);
    ASSERT_EQ(CreateScreenMemImg(&m, 20, 2, kMemImgXrgb32), 0);
    EXPECT_EQ(m.FormatIndex, kMemImgXrgb32);
    ReleaseMemImg(&m);
    SetMemImgScreenColorDepth(0);

    std::memset(static_cast<void*>(&m), 0x5A, sizeof m);
    ASSERT_EQ(CreateMemImg16(&m, 10, 3), 0);
    EXPECT_EQ(m.FormatIndex, kMemImgWord);
    EXPECT_EQ(m.Pitch, 32);
    EXPECT_EQ(m.Format->PixelBytes, 2);
    ReleaseMemImg(&m);
}

TEST(MemImg, FormatRecords) {
    struct Case {
        int index, alpha, palette;
        int depth, bytes;
        uint32_t r, g, b, a;
    } cases[] = {
        {0, 0, 0, 16, 2, 0xF800, 0x7E0, 0x1F, 0},
        {0, 1, 0, 32, 4, 0xF800, 0x7E0, 0x1F, 0xFF0000},
        {0, 0, 1, 8, 1, 0xF800, 0x7E0, 0x1F, 0},
        {0, 1, 1, 8, 1, 0xF800, 0x7E0, 0x1F, 0xFF0000},
        {1, 0, 0, 32, 4, 0xFF0000, 0xFF00, 0xFF, 0},
        {1, 1, 0, 32, 4, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
        {1, 0, 1, 8, 1, 0xFF0000, 0xFF00, 0xFF, 0},
        {1, 1, 1, 8, 1, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
        {2, 1, 1, 8, 1, 0xFF, 0xFF, 0xFF, 0xFF},
        {3, 0, 0, 16, 2, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " " << c.alpha << " " << c.palette);
        const ColorFormat* f = GetMemImgColorFormat(c.index, c.alpha, c.palette);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f, GetMemImgColorFormat(c.index, c.alpha, c.palette)) << "kept, not rebuilt";
        EXPECT_EQ(f->ColorBitDepth, c.depth);
        EXPECT_EQ(f->PixelBytes, c.bytes);
        EXPECT_EQ(f->RedMask, c.r);
        EXPECT_EQ(f->GreenMask, c.g);
        EXPECT_EQ(f->BlueMask, c.b);
        EXPECT_EQ(f->AlphaMask, c.a);
        const PixelFormatDesc* d = GetMemImgPixelFormat(c.index, c.alpha, c.palette);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->Size, c.index < 2 ? 32u : 0u);
        EXPECT_EQ(d->Flags, c.index < 2 ? kPixelFormatRgb : 0u);
        EXPECT_EQ(d->RGBBitCount, uint32_t(c.depth));
        EXPECT_EQ(d->RedMask, c.r);
        EXPECT_EQ(d->AlphaMask, c.a);
        // The description gives back the record's layout.
        ColorFormat back{};
        SetupColorFormatFromSurfaceDesc(d, &back);
        EXPECT_EQ(IsSameColorFormat(&back, f), 1);
    }
    EXPECT_EQ(GetMemImgColorFormat(4, 0, 0), nullptr);
    EXPECT_EQ(GetMemImgColorFormat(-1, 0, 0), nullptr);
    EXPECT_EQ(GetMemImgPixelFormat(7, 0, 0), nullptr);
    // The single-value records are wider than one byte per channel.
    EXPECT_EQ(GetMemImgColorFormat(3, 0, 0)->RedWidth, 16);
    EXPECT_EQ(GetMemImgColorFormat(2, 0, 0)->AlphaWidth, 8);
}

TEST(MemImg, ViewsShareThePixelsOfTheirPart) {
    Owned parent;
    ASSERT_EQ(CreateMemImg(&parent.m, 8, 6, -1, 0x77, kMemImgXrgb32, 1, 0, 1), 0);
    parent.m.PaletteColorCount = 12;
    MemImg view;
    std::memset(static_cast<void*>(&view), 0x5A, sizeof view);
    ASSERT_EQ(CreateSubMemImg(&view, &parent.m, 2, 1, 3, 2), &view);
    EXPECT_EQ(view.Magic, kMemImgMagic);
    EXPECT_EQ(view.Width, 3);
    EXPECT_EQ(view.Height, 2);
    EXPECT_EQ(view.Pixels, parent.m.Pixels + 1 * parent.m.Pitch + 2 * 1);
    EXPECT_EQ(view.Pitch, parent.m.Pitch);
    EXPECT_EQ(view.PitchShift, parent.m.PitchShift);
    EXPECT_EQ(view.Format, parent.m.Format);
    EXPECT_EQ(view.TransColor, 0x77u);
    EXPECT_EQ(view.FormatIndex, kMemImgXrgb32);
    EXPECT_EQ(view.UsePalette, 1);
    EXPECT_EQ(view.PaletteColorCount, 12);
    EXPECT_EQ(view.Palette, parent.m.Palette);
    EXPECT_EQ(view.PaletteCopy, parent.m.PaletteCopy);
    EXPECT_EQ(view.AlphaPlane, nullptr);
    EXPECT_EQ(view.LineTable, nullptr);
    EXPECT_EQ(view.LineTableValid, 0);
    // A view owns nothing: releasing it by mistake frees nothing.
    const int before = GetAllocCount();
    ReleaseMemImg(&view);
    EXPECT_EQ(GetAllocCount(), before);
    EXPECT_EQ(IsMemImgValid(&parent.m), 1);
}

TEST(MemImg, ViewsOutsideTheirParentAreRefused) {
    Owned parent;
    ASSERT_EQ(CreateMemImg(&parent.m, 8, 6, -1, 0, kMemImg565, 0, 0, 0), 0);
    struct Case {
        int x, y, w, h;
    } cases[] = {
        {-1, 0, 2, 2}, {0, -1, 2, 2}, {7, 0, 2, 2},       {0, 5, 2, 2},       {0, 0, 0, 2},
        {0, 0, 2, 0},  {0, 0, -3, 2}, {INT_MAX, 0, 2, 2}, {2, 2, INT_MAX, 1},
    };
    for (auto& c : cases) {
        MemImg view;
        std::memset(static_cast<void*>(&view), 0x5A, sizeof view);
        EXPECT_EQ(CreateSubMemImg(&view, &parent.m, c.x, c.y, c.w, c.h), nullptr)
            << c.x << "," << c.y << " " << c.w << "x" << c.h;
        EXPECT_EQ(view.Magic, 0u);
        EXPECT_EQ(view.Pixels, nullptr);
    }
    MemImg whole{};
    EXPECT_EQ(CreateSubMemImg(&whole, &parent.m, 0, 0, 8, 6), &whole);
    MemImg invalid{}, view{};
    EXPECT_EQ(CreateSubMemImg(&view, &invalid, 0, 0, 1, 1), nullptr);
    EXPECT_EQ(CreateSubMemImg(&parent.m, &parent.m, 0, 0, 1, 1), nullptr);
    EXPECT_EQ(parent.m.Width, 8) << "a view over its own record is refused untouched";
}

// A MemImg over a guarded canvas.
struct GuardedMemImg {
    Canvas canvas;
    MemImg m{};
    GuardedMemImg(int width, int height, int index, int bytes, int palette = 0, int alpha = 0)
        : canvas(width, height, bytes) {
        m.Pixels = canvas.Pixels();
        CreateMemImg(&m, width, height, canvas.Pitch(), 0, index, palette, alpha, 1);
    }
    ~GuardedMemImg() { ReleaseMemImg(&m); }
};

TEST(MemImg, FillClipsToTheImage) {
    struct Case {
        int index, bytes;
        bool whole;
        Rect rect;
        uint32_t value;
        Rect filled;
    } cases[] = {
        {kMemImgXrgb32, 4, false, {-2, -2, 3, 2}, 0x11223344, {0, 0, 3, 2}},
        {kMemImg565, 2, false, {3, 1, 99, 99}, 0xABCD1234, {3, 1, 7, 5}},
        {kMemImgByte, 1, false, {1, 1, 2, 4}, 0x1FE, {1, 1, 2, 4}},
        {kMemImgWord, 2, true, {}, 0xFFFF, {0, 0, 7, 5}},
        {kMemImgXrgb32, 4, false, {5, 1, 2, 3}, 0x1, {0, 0, 0, 0}},   // reversed: empty
        {kMemImgXrgb32, 4, false, {8, 0, 20, 5}, 0x1, {0, 0, 0, 0}},  // beside the image
        {kMemImgXrgb32, 4, false, {-9, -9, -1, -1}, 0x1, {0, 0, 0, 0}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "index " << c.index << " rect " << c.rect.left << "," << c.rect.top << ","
                     << c.rect.right << "," << c.rect.bottom);
        GuardedMemImg g(7, 5, c.index, c.bytes);
        ASSERT_EQ(g.m.Magic, kMemImgMagic);
        EXPECT_EQ(FillMemImg(&g.m, c.whole ? nullptr : &c.rect, c.value), 0);
        const uint32_t stored = c.bytes == 4 ? c.value : c.value & ((1u << (8 * c.bytes)) - 1);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) {
                bool in = x >= c.filled.left && x < c.filled.right && y >= c.filled.top &&
                          y < c.filled.bottom;
                ASSERT_EQ(g.canvas.Get(x, y), in ? stored : 0u) << x << "," << y;
            }
        EXPECT_TRUE(g.canvas.GuardIntact());
    }
    MemImg invalid{};
    EXPECT_EQ(FillMemImg(&invalid, nullptr, 0), -1);
}

TEST(MemImg, FillThroughAViewStaysInTheView) {
    GuardedMemImg g(8, 6, kMemImgXrgb32, 4);
    MemImg view{};
    ASSERT_NE(CreateSubMemImg(&view, &g.m, 2, 1, 3, 2), nullptr);
    Rect r{-5, -5, 50, 50};
    FillMemImg(&view, &r, 0xCAFEBABE);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            bool in = x >= 2 && x < 5 && y >= 1 && y < 3;
            EXPECT_EQ(g.canvas.Get(x, y), in ? 0xCAFEBABEu : 0u) << x << "," << y;
        }
    EXPECT_TRUE(g.canvas.GuardIntact());
}

TEST(MemImg, ConvertWholeImageBuildsTheRunTable) {
    Image image(test::k24, 70, 3);
    for (int x = 0; x < 70; ++x) {
        image.Set(x, 0, 0xFF00FF);
        image.Set(x, 1, x >= 3 && x < 5 ? 0x123456 : 0xFF00FF);
        image.Set(x, 2, x == 69 ? 0xFF00FF : uint32_t(x));
    }
    Owned o;
    // The key is a pixel of the image's own format: the spare byte set.
    ASSERT_EQ(CreateMemImg(&o.m, 70, 3, -1, 0xFFFF00FF, kMemImgXrgb32, 0, 0, 1), 0);
    ASSERT_GE(ConvertImageToMemImg(&image.img, nullptr, &o.m, 0, 0, 70, 3, 0, 0, 0), 0);
    EXPECT_EQ(PixelAt(o.m, 4, 1), 0xFF123456u);
    EXPECT_EQ(o.m.LineTableValid, 1);
    EXPECT_EQ(o.m.AlphaPlaneValid, 0);
    EXPECT_EQ(LineRow(o.m, 0), (std::vector<uint8_t>{0x3F, 0x05, 0xC0}));
    EXPECT_EQ(LineRow(o.m, 1), (std::vector<uint8_t>{0x02, 0x41, 0x3F, 0x00, 0xC0}));
    EXPECT_EQ(LineRow(o.m, 2), (std::vector<uint8_t>{0x7F, 0x44, 0x00, 0xC0}));

    // A part of the image leaves both tables marked out of date.
    ASSERT_GE(ConvertImageToMemImg(&image.img, nullptr, &o.m, 0, 0, 69, 3, 0, 0, 0), 0);
    EXPECT_EQ(o.m.LineTableValid, 0);
    EXPECT_EQ(o.m.AlphaPlaneValid, 0);
}

TEST(MemImg, ConvertAlphaImageBuildsThePlane) {
    Image image(test::kA32, 4, 1);
    image.Set(0, 0, 0x00FFFFFF);
    image.Set(1, 0, 0x00000000);
    image.Set(2, 0, 0x80FF8040);
    image.Set(3, 0, 0xFF102030);
    Owned a, b;
    ASSERT_EQ(CreateMemImg(&a.m, 4, 1, -1, 0, kMemImgXrgb32, 0, 1, 1), 0);
    ASSERT_GE(ConvertImageToMemImg(&image.img, nullptr, &a.m, 0, 0, 4, 1, 0, 0, 0), 0);
    EXPECT_EQ(a.m.AlphaPlaneValid, 1);
    EXPECT_EQ(LineRow(a.m, 0), (std::vector<uint8_t>{0x01, 0x80, 0x40, 0xC0}));
    const uint32_t* plane = reinterpret_cast<const uint32_t*>(a.m.AlphaPlane);
    EXPECT_EQ(plane[0], 0u);
    EXPECT_EQ(plane[2], 0x807F4020u);
    EXPECT_EQ(plane[3], 0xFF0F1F2Fu);

    // 5-6-5 with alpha: alpha in byte 2, the plane multiplies each channel.
    image.Set(2, 0, 0x80FFFFFF);
    ASSERT_EQ(CreateMemImg(&b.m, 4, 1, -1, 0, kMemImg565, 0, 1, 1), 0);
    ASSERT_GE(ConvertImageToMemImg(&image.img, nullptr, &b.m, 0, 0, 4, 1, 0, 0, 0), 0);
    EXPECT_EQ(PixelAt(b.m, 2, 0) & 0xFFFFFF, 0x80FFFFu);
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(b.m.AlphaPlane)[2], 0x807BEFu);
    EXPECT_EQ(LineRow(b.m, 0), (std::vector<uint8_t>{0x01, 0x80, 0x40, 0xC0}));
}

TEST(MemImg, ConvertPaletteImage) {
    Image image(test::kP8, 8, 2);
    for (int i = 0; i < 16; ++i) image.Set(i % 8, i / 8, uint32_t(i));
    image.img.Format.Palette[3] = 0x99123456;  // the fourth byte is not carried
    for (int index : {kMemImgXrgb32, kMemImg565}) {
        SCOPED_TRACE(index);
        Owned o;
        ASSERT_EQ(CreateMemImg(&o.m, 8, 2, -1, 3, index, 1, 0, 1), 0);
        ASSERT_GE(ConvertImageToMemImg(&image.img, nullptr, &o.m, 0, 0, 8, 2, 0, 0, 0), 0);
        EXPECT_EQ(o.m.PaletteColorCount, 16);
        EXPECT_EQ(PixelAt(o.m, 7, 1), 15u);
        if (index == kMemImgXrgb32) {
            EXPECT_EQ(MemImgPalette32(&o.m)[3], 0x123456u);
            EXPECT_EQ(std::memcmp(o.m.Palette, o.m.PaletteCopy, 1024), 0);
        } else {
            EXPECT_EQ(MemImgPalette16(&o.m)[3], 0x11AAu);
            EXPECT_EQ(std::memcmp(o.m.Palette, o.m.PaletteCopy, 512), 0);
        }
        // Index 3 is the key.
        EXPECT_EQ(LineRow(o.m, 0), (std::vector<uint8_t>{0x42, 0x00, 0x43, 0xC0}));
    }
}

TEST(MemImg, ConvertIntoSingleValueImagesTakesRed) {
    Image image(test::k24, 3, 1);
    image.Set(0, 0, 0xC01020);
    image.Set(1, 0, 0x00FFFF);
    image.Set(2, 0, 0xFF0000);
    Owned byteImg, wordImg;
    ASSERT_EQ(CreateMemImg(&byteImg.m, 3, 1, -1, 0, kMemImgByte, 0, 0, 1), 0);
    ASSERT_EQ(CreateMemImg(&wordImg.m, 3, 1, -1, 0, kMemImgWord, 0, 0, 1), 0);
    ASSERT_GE(ConvertImageToMemImg(&image.img, nullptr, &byteImg.m, 0, 0, 3, 1, 0, 0, 0), 0);
    ASSERT_GE(ConvertImageToMemImg(&image.img, nullptr, &wordImg.m, 0, 0, 3, 1, 0, 0, 0), 0);
    EXPECT_EQ(PixelAt(byteImg.m, 0, 0), 0xC0u);
    EXPECT_EQ(PixelAt(byteImg.m, 1, 0), 0u);
    EXPECT_EQ(PixelAt(byteImg.m, 2, 0), 0xFFu);
    EXPECT_EQ(PixelAt(wordImg.m, 0, 0), 0xC0C0u);
    EXPECT_EQ(PixelAt(wordImg.m, 2, 0), 0xFFFFu);
    EXPECT_EQ(wordImg.m.LineTableValid, 0);
}

TEST(MemImg, ConvertWithKeyToAlpha) {
    Image image(test::k24, 3, 1);
    image.Set(0, 0, 0xF800F8);
    image.Set(1, 0, 0xFF00FF);
    image.Set(2, 0, 0xF000F8);
    // 5-6-5 with alpha holds its key as a 5-6-5 word: colours that reduce to
    // it become transparent.
    Owned a;
    ASSERT_EQ(CreateMemImg(&a.m, 3, 1, -1, 0xF81F, kMemImg565, 0, 1, 1), 0);
    ASSERT_GE(ConvertImageToMemImg(&image.img, nullptr, &a.m, 0, 0, 3, 1, 0, 0, 1), 0);
    EXPECT_EQ(PixelAt(a.m, 0, 0), 0xFF00F81Fu);
    EXPECT_EQ(PixelAt(a.m, 1, 0), 0xFF00F81Fu);
    EXPECT_EQ(PixelAt(a.m, 2, 0), 0xFFFFF01Fu);
    EXPECT_EQ(LineRow(a.m, 0), (std::vector<uint8_t>{0x01, 0x40, 0xC0}));
    // 32-bit: the key's colour bytes decide, exactly.
    Owned b;
    ASSERT_EQ(CreateMemImg(&b.m, 3, 1, -1, 0xFFFF00FF, kMemImgXrgb32, 0, 1, 1), 0);
    ASSERT_GE(ConvertImageToMemImg(&image.img, nullptr, &b.m, 0, 0, 3, 1, 0, 0, 1), 0);
    EXPECT_EQ(PixelAt(b.m, 0, 0), 0xFFF800F8u);
    EXPECT_EQ(PixelAt(b.m, 1, 0), 0x00FF00FFu);
    EXPECT_EQ(LineRow(b.m, 0), (std::vector<uint8_t>{0x40, 0x00, 0x40, 0xC0}));
    // With a separate alpha image the alpha comes from it instead.
    ColorFormat gray{};
    SetupGrayPaletteFormat(&gray);
    Image alpha(test::kP8, 3, 1);
    alpha.img.Format = gray;
    alpha.Set(1, 0, 0x40);
    ASSERT_GE(ConvertImageToMemImg(&image.img, &alpha.img, &b.m, 0, 0, 3, 1, 0, 0, 1), 0);
    EXPECT_EQ(PixelAt(b.m, 0, 0), 0x00F800F8u);
    EXPECT_EQ(PixelAt(b.m, 1, 0), 0x40FF00FFu);
}

TEST(MemImg, ConvertOutsideEitherImageIsRefused) {
    Image image(test::k24, 6, 4);
    Image small(test::kP8, 3, 3);
    Image shortRows(test::k24, 6, 4, 12);  // 12-byte rows for 18 bytes of pixels
    GuardedMemImg g(5, 5, kMemImgXrgb32, 4);
    struct Case {
        const BaseImage* image;
        const BaseImage* alpha;
        int sx, sy, w, h, dx, dy;
    } cases[] = {
        {&image.img, nullptr, 4, 0, 3, 1, 0, 0},    {&image.img, nullptr, -1, 0, 2, 1, 0, 0},
        {&image.img, nullptr, 0, 3, 1, 2, 0, 0},    {&image.img, nullptr, 0, 0, 2, 2, 4, 0},
        {&image.img, nullptr, 0, 0, 2, 2, 0, -1},   {&image.img, nullptr, 0, 0, 0, 2, 0, 0},
        {&image.img, nullptr, 0, 0, 2, -2, 0, 0},   {&image.img, nullptr, INT_MAX, 0, 2, 2, 0, 0},
        {&image.img, &small.img, 2, 2, 2, 2, 0, 0}, {&shortRows.img, nullptr, 0, 0, 1, 1, 0, 0},
        {nullptr, nullptr, 0, 0, 1, 1, 0, 0},
    };
    for (auto& c : cases) {
        EXPECT_LT(ConvertImageToMemImg(c.image, c.alpha, &g.m, c.sx, c.sy, c.w, c.h, c.dx, c.dy, 0),
                  0)
            << c.sx << "," << c.sy << " " << c.w << "x" << c.h << " at " << c.dx << "," << c.dy;
    }
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) ASSERT_EQ(g.canvas.Get(x, y), 0u);
    EXPECT_TRUE(g.canvas.GuardIntact());
    MemImg invalid{};
    EXPECT_LT(ConvertImageToMemImg(&image.img, nullptr, &invalid, 0, 0, 1, 1, 0, 0, 0), 0);
}

TEST(MemImg, ConvertPartWritesOnlyItsRectangle) {
    Image image(test::k565, 6, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) image.Set(x, y, 0xFFFF);
    for (int index : {kMemImgXrgb32, kMemImg565}) {
        GuardedMemImg g(5, 5, index, index == kMemImgXrgb32 ? 4 : 2);
        ASSERT_GE(ConvertImageToMemImg(&image.img, nullptr, &g.m, 1, 1, 3, 2, 2, 3, 0), 0);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x) {
                bool in = x >= 2 && y >= 3;
                uint32_t want = index == kMemImgXrgb32 ? 0x00F8FCF8 : 0xFFFF;
                ASSERT_EQ(g.canvas.Get(x, y), in ? want : 0u) << x << "," << y;
            }
        EXPECT_TRUE(g.canvas.GuardIntact());
    }
}

TEST(MemImg, CopyBackIntoAnImage) {
    Owned o;
    ASSERT_EQ(CreateMemImg(&o.m, 4, 2, -1, 0, kMemImgXrgb32, 0, 0, 0), 0);
    for (int x = 0; x < 4; ++x) {
        SetPixel(o.m, x, 0, 0xFFFF00FF);
        SetPixel(o.m, x, 1, 0xFF000000u | uint32_t(x * 0x400));  // green x in 6 bits
    }
    Image target(test::k565, 6, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) target.Set(x, y, 0x1111);
    // The key is compared as a raw pixel of the MemImg.
    EXPECT_EQ(CopyMemImgToImage(&target.img, &o.m, 0, 0, 4, 2, 1, 1, 0xFFFF00FF, 1), 0);
    for (int x = 1; x < 5; ++x) EXPECT_EQ(target.Get(x, 1), 0x1111u) << x;
    EXPECT_EQ(target.Get(3, 2), 0x0040u);
    EXPECT_EQ(target.Get(0, 2), 0x1111u);
    EXPECT_EQ(target.Get(5, 2), 0x1111u);
    EXPECT_EQ(CopyMemImgToImage(&target.img, &o.m, 0, 0, 4, 2, 0, 0, 0, 0), 0);
    EXPECT_EQ(target.Get(0, 0), 0xF81Fu);

    // Rectangles outside either image: refused, nothing written.
    EXPECT_EQ(CopyMemImgToImage(&target.img, &o.m, 1, 0, 4, 2, 0, 0, 0, 0), -1);
    EXPECT_EQ(CopyMemImgToImage(&target.img, &o.m, 0, 0, 4, 2, 3, 0, 0, 0), -1);
    EXPECT_EQ(CopyMemImgToImage(&target.img, &o.m, 0, 0, 4, 2, 0, 2, 0, 0), -1);

    // Palette, alpha and single-value images are not copied back.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) target.Set(x, y, 0x1111);
    for (auto [index, palette, alpha] :
         {std::tuple{kMemImgXrgb32, 1, 0}, std::tuple{kMemImgXrgb32, 0, 1},
          std::tuple{kMemImgByte, 0, 0}}) {
        Owned other;
        ASSERT_EQ(CreateMemImg(&other.m, 2, 2, -1, 0, index, palette, alpha, 0), 0);
        FillMemImg(&other.m, nullptr, 0xFFFFFFFF);
        EXPECT_EQ(CopyMemImgToImage(&target.img, &other.m, 0, 0, 2, 2, 0, 0, 0, 0), 0);
        EXPECT_EQ(target.Get(1, 1), 0x1111u);
    }
}

TEST(MemImg, BltBetweenImages) {
    Owned src;
    ASSERT_EQ(CreateMemImg(&src.m, 4, 3, -1, 0, kMemImgXrgb32, 0, 0, 0), 0);
    // Red y and blue x in five bits each.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            SetPixel(src.m, x, y, 0xFF000000u | uint32_t(y * 8) << 16 | uint32_t(x * 8));
    GuardedMemImg dst(6, 5, kMemImg565, 2);
    Rect part{1, 1, 3, 3};
    EXPECT_EQ(BltMemImg(&dst.m, &src.m, &part, 4, 3), 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            bool in = x >= 4 && y >= 3;
            uint32_t want = in ? uint32_t((y - 2) << 11 | (x - 3)) : 0u;
            EXPECT_EQ(dst.canvas.Get(x, y), want) << x << "," << y;
        }
    EXPECT_EQ(BltMemImg(&dst.m, &src.m, nullptr, 2, 2), 0);
    EXPECT_EQ(dst.canvas.Get(5, 4), uint32_t(2 << 11 | 3));
    EXPECT_TRUE(dst.canvas.GuardIntact());

    // Outside either image, or empty: refused, nothing written.
    GuardedMemImg quiet(6, 5, kMemImg565, 2);
    Rect outside{2, 0, 5, 2}, empty{1, 1, 1, 2}, reversed{3, 2, 1, 0};
    EXPECT_EQ(BltMemImg(&quiet.m, &src.m, nullptr, 3, 0), -1);
    EXPECT_EQ(BltMemImg(&quiet.m, &src.m, nullptr, 0, 3), -1);
    EXPECT_EQ(BltMemImg(&quiet.m, &src.m, nullptr, -1, 0), -1);
    EXPECT_EQ(BltMemImg(&quiet.m, &src.m, &outside, 0, 0), -1);
    EXPECT_EQ(BltMemImg(&quiet.m, &src.m, &empty, 0, 0), -1);
    EXPECT_EQ(BltMemImg(&quiet.m, &src.m, &reversed, 0, 0), -1);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) ASSERT_EQ(quiet.canvas.Get(x, y), 0u);
    MemImg invalid{};
    EXPECT_EQ(BltMemImg(&invalid, &src.m, nullptr, 0, 0), -1);
}

}  // namespace
}  // namespace vorn
