/*
 * Checks how graphs are made from images, from memory and from parts of other graphs. Every source
 * pixel has a colour worked out from its position, so reading one back shows which source pixel it
 * came from, and an offset or mirror mistake shows up as a wrong colour. Derived graphs share
 * their source's surface, so the tests also count live surfaces and graphs as handles are deleted
 * or refused.
 */
#include <gtest/gtest.h>

#include <string>

#include "media/graphics/entries.h"
#include "media/graphics/graph_create.h"
#include "media/image/base_image.h"
#include "tests/media/graphics/graphics_fixture.h"
#include "tests/support/png_writer.h"

namespace vorn::test {
namespace {

using GraphMaking = GraphicsTest;

// Red depends on x, green on y and blue on both. It holds for x up to 8 and y up to 6, where 8 *
// 30 + 5 = 245 and 6 * 40 + 7 = 247; larger values would spill into the next channel. The images
// here stay within that.
uint32_t Colour(int x, int y) {
    return uint32_t(x * 30 + 5) << 16 | uint32_t(y * 40 + 7) << 8 | uint32_t(x * 3 + y);
}

// A 32-bit base image whose pixels are Colour(x, y).
struct Image {
    BaseImage image{};
    Image(int width, int height) {
        CreateXRGB32BaseImageBody(width, height, &image);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint32_t c = Colour(x, y);
                SetBaseImagePixel(&image, x, y, int(c >> 16), int(c >> 8 & 0xFF), int(c & 0xFF), 255);
            }
    }
    ~Image() { ReleaseBaseImageBody(&image); }
};

// The image is released on return, so the graph has to hold its own pixels by then.
int GraphOf(int width, int height) {
    Image source(width, height);
    return CreateGraphFromBaseImage(&source.image);
}

TEST_F(GraphMaking, DerivedGraphShowsItsRectangleAndOutlivesItsSource) {
    const int source = GraphOf(8, 6);
    ASSERT_GE(source, 0);
    SetGraphFileName(source, "source.png");
    const int derived = DerivationGraph(2, 1, 3, 4, source);
    ASSERT_GE(derived, 0);
    const GraphData* g = GetGraphData(derived);
    EXPECT_EQ(g->Width, 3);
    EXPECT_EQ(g->Height, 4);
    EXPECT_EQ(g->FileName, "source.png");
    const int nested = DerivationGraph(1, 1, 2, 2, derived);
    // Offsets add up to a place on the original surface: 2 + 1 = 3 across and 1 + 1 = 2 down.
    EXPECT_EQ(GetGraphData(nested)->SrcX, 3);
    EXPECT_EQ(GetGraphData(nested)->SrcY, 2);
    ASSERT_EQ(DeleteGraph(source, 0), 0);
    // The surface belongs to all three graphs together. Deleting the source leaves it alive for
    // the derived ones, and the count falls to 0 with the last of them.
    EXPECT_EQ(GetSurfaceDataNum(), 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(GraphPixel(derived, x, y) & 0xFFFFFF, Colour(x + 2, y + 1)) << x << "," << y;
    // Pixel (1, 1) of the nested graph is (3 + 1, 2 + 1) on the source.
    EXPECT_EQ(GraphPixel(nested, 1, 1) & 0xFFFFFF, Colour(4, 3));
    DeleteGraph(derived, 0);
    EXPECT_EQ(GetSurfaceDataNum(), 1);
    DeleteGraph(nested, 0);
    EXPECT_EQ(GetSurfaceDataNum(), 0);
}

// A rectangle that runs past the right or bottom edge is cut to fit: 5 columns from column 6 of 8
// leave 2. A start outside the source, also a negative one, and a size of 0 or less are refused
// instead of being cut.
TEST_F(GraphMaking, DerivedRectangles) {
    const int source = GraphOf(8, 6);
    struct Case {
        int x, y, width, height;
        int expectWidth, expectHeight;  // 0: refused
    } cases[] = {
        {0, 0, 8, 6, 8, 6},   {6, 0, 5, 2, 2, 2},  {0, 4, 1, 9, 1, 2},  {7, 5, 1, 1, 1, 1},
        {8, 0, 1, 1, 0, 0},   {0, 6, 1, 1, 0, 0},  {-1, 0, 2, 2, 0, 0}, {0, -3, 2, 2, 0, 0},
        {9, 0, 1, 1, 0, 0},   {0, 0, 0, 2, 0, 0},  {0, 0, 2, 0, 0, 0},  {0, 0, -4, 2, 0, 0},
        {0, 0, 2, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " " << c.width << "x" << c.height);
        const int live = GetGraphNum();
        const int h = DerivationGraph(c.x, c.y, c.width, c.height, source);
        if (c.expectWidth == 0) {
            EXPECT_EQ(h, -1);
            // A refusal must not leave a half-made graph behind.
            EXPECT_EQ(GetGraphNum(), live);
            continue;
        }
        ASSERT_GE(h, 0);
        int w = 0, ht = 0;
        GetGraphSize(h, &w, &ht);
        EXPECT_EQ(w, c.expectWidth);
        EXPECT_EQ(ht, c.expectHeight);
        // The last pixel is read because it is the one a wrong offset or size would miss.
        EXPECT_EQ(GraphPixel(h, w - 1, ht - 1) & 0xFFFFFF, Colour(c.x + w - 1, c.y + ht - 1));
    }
    EXPECT_EQ(DerivationGraph(0, 0, 1, 1, source + 1), -1);
}

TEST_F(GraphMaking, FillGraphColoursOnlyItsOwnPixels) {
    const int source = GraphOf(6, 4);
    const int derived = DerivationGraph(1, 1, 2, 2, source);
    ASSERT_EQ(FillGraph(derived, 200, 100, 50, 255), 0);
    EXPECT_EQ(GraphPixel(derived, 0, 0) & 0xFFFFFF, 0xC86432u);
    // Source pixel (2, 2) is the derived graph's last one and shows the fill through the shared
    // surface; (0, 0) and (3, 2) lie just outside and keep their colours.
    EXPECT_EQ(GraphPixel(source, 2, 2) & 0xFFFFFF, 0xC86432u);
    EXPECT_EQ(GraphPixel(source, 0, 0) & 0xFFFFFF, Colour(0, 0));
    EXPECT_EQ(GraphPixel(source, 3, 2) & 0xFFFFFF, Colour(3, 2));
    ASSERT_EQ(FillGraph(source, 1, 2, 3, 255), 0);
    EXPECT_EQ(GraphPixel(source, 5, 3) & 0xFFFFFF, 0x010203u);
}

TEST_F(GraphMaking, AlphaImageOfAnotherSizeMakesNoGraph) {
    // The heights differ, 4 against 3, and neither way of creating a graph may leave one behind.
    Image image(4, 4), alpha(4, 3);
    EXPECT_EQ(CreateGraphForImage(&image.image, &alpha.image, 1), -1);
    EXPECT_EQ(CreateGraphFromImages(&image.image, &alpha.image, 1, 0, 1), -1);
    EXPECT_EQ(GetGraphNum(), 0);
}

TEST_F(GraphMaking, BorrowedImagesComeBackUnchanged) {
    Image image(5, 2);
    const int plain = CreateGraphFromBaseImage(&image.image);
    // The mirrored graph is made from the same image as the plain one, so any flipping done in
    // place must be undone before the call returns.
    const int mirrored = CreateGraphFromImages(&image.image, nullptr, 1, 1, 1);
    ASSERT_GE(plain, 0);
    ASSERT_GE(mirrored, 0);
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(GetBaseImagePixelPacked(&image.image, x, 1) & 0xFFFFFF, Colour(x, 1));
        EXPECT_EQ(GraphPixel(plain, x, 1) & 0xFFFFFF, Colour(x, 1));
        EXPECT_EQ(GraphPixel(mirrored, x, 1) & 0xFFFFFF, Colour(4 - x, 1));
    }
}

TEST_F(GraphMaking, FromMemoryWithAlphaAndMirror) {
    std::vector<uint32_t> rgb, alpha;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            rgb.push_back(Colour(x, y));
            // Alpha is carried in the red channel of its own image, with a different value for
            // each pixel.
            alpha.push_back(uint32_t(60 * x + 20 * y + 1) << 16);
        }
    const std::string png = BuildPngRgb(3, 2, rgb), alphaPng = BuildPngRgb(3, 2, alpha);
    const int h = CreateGraphFromMem(png.data(), png.size(), alphaPng.data(), alphaPng.size(), 1, 1);
    ASSERT_GE(h, 0);
    // Mirrored, column 0 shows source column 2, and alpha is mirrored with the colour: 60 * 2 + 20
    // + 1 = 141. All 32 bits are compared here, not the colour alone.
    EXPECT_EQ(GraphPixel(h, 0, 1), Colour(2, 1) | uint32_t(60 * 2 + 20 + 1) << 24);
    EXPECT_EQ(GraphPixel(h, 2, 0), Colour(0, 0) | 1u << 24);
    // An alpha image that does not decode is left out.
    const int noAlpha = CreateGraphFromMem(png.data(), png.size(), "junk", 4, 1, 0);
    ASSERT_GE(noAlpha, 0);
    EXPECT_EQ(GetGraphData(noAlpha)->Flags.AlphaChFlag, 0);
    EXPECT_EQ(CreateGraphFromMem("junk", 4, nullptr, 0, 1, 0), -1);
    EXPECT_EQ(CreateGraphFromMem(nullptr, 0, nullptr, 0, 1, 0), -1);
}

TEST_F(GraphMaking, MemoryImageGoesIntoItsRectangle) {
    const int h = GraphOf(6, 4);
    SetGraphFileName(h, "kept.png");
    ColorFormat format{};
    SetupXRGB32ColorFormat(&format);
    const uint32_t block[4] = {0x112233, 0x445566, 0x778899, 0xAABBCC};
    // The pitch is in bytes: 8 is one row of two 4-byte pixels, which matches the 2 by 2 rectangle
    // at the graph's lower right corner.
    ASSERT_EQ(TransferMemoryImageToGraph(block, 8, format, Rect{4, 2, 6, 4}, h), 0);
    // The name is dropped because the graph no longer shows what that file holds.
    EXPECT_EQ(GetGraphData(h)->FileName, "");
    EXPECT_EQ(GraphPixel(h, 4, 2) & 0xFFFFFF, 0x112233u);
    EXPECT_EQ(GraphPixel(h, 5, 3) & 0xFFFFFF, 0xAABBCCu);
    EXPECT_EQ(GraphPixel(h, 3, 2) & 0xFFFFFF, Colour(3, 2));
    // Past the right edge, negative and empty: unlike a derived rectangle, none of these is cut to
    // fit.
    for (const Rect& bad : {Rect{5, 2, 7, 4}, Rect{-1, 0, 1, 2}, Rect{2, 2, 2, 4}})
        EXPECT_EQ(TransferMemoryImageToGraph(block, 8, format, bad, h), -1);
    EXPECT_EQ(TransferMemoryImageToGraph(block, 8, format, Rect{0, 0, 1, 1}, -1), -1);
}

TEST_F(GraphMaking, TransferStartsAtTheSourcePoint) {
    Image image(6, 5);
    const int h = MakeGraph(4, 4, 0);
    // From (3, 2) the 6 by 5 image has 3 by 3 pixels left, fewer than the 4 by 4 graph holds, and
    // the transfer still succeeds. Pixel (2, 2) is the last one covered and comes from (5, 4).
    ASSERT_EQ(TransferImageToGraph(&image.image, nullptr, 3, 2, "big.png", h), 0);
    const GraphData* g = GetGraphData(h);
    EXPECT_EQ(g->SrcX, 3);
    EXPECT_EQ(g->SrcY, 2);
    EXPECT_EQ(g->FileName, "big.png");
    EXPECT_EQ(GraphPixel(h, 2, 2) & 0xFFFFFF, Colour(5, 4));
    // Column 6 is just past the image's last column, so there is nothing to copy.
    EXPECT_EQ(TransferImageToGraph(&image.image, nullptr, 6, 0, nullptr, h), -1);
    EXPECT_EQ(TransferImageToGraph(&image.image, nullptr, 0, 0, nullptr, -1), -1);
}

}  // namespace
}  // namespace vorn::test
