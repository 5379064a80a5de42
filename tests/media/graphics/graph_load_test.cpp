/*
 * Loads pictures and movies from a temporary directory and from memory, then checks the pixels,
 * flags, log lines and settings that remain. Pictures are generated from simple formulas, written
 * as PNG or BMP bytes, loaded, and read back pixel by pixel against the same formulas. A file that
 * does not decode as a picture falls through to the movie link, which a fake stands in for.
 * Loading changes the global creation settings for a while, so many tests copy them first and
 * compare afterwards, above all on the failing paths. Devices that record their locks and surfaces
 * cover graphs held outside plain memory.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "media/base/load_report.h"
#include "media/file/file.h"
#include "media/graphics/entries.h"
#include "media/graphics/graph_create.h"
#include "media/image/base_image.h"
#include "media/softrender/soft_render.h"
#include "tests/media/graphics/graphics_fixture.h"
#include "tests/media/graphics/recording_device.h"
#include "tests/support/image_writers.h"
#include "tests/support/png_writer.h"

namespace vorn::test {
namespace {

// A movie link that opens the files it is told to and records the rest.
class FakeMovies final : public MovieLink {
public:
    // Reports the configured size whether or not the movie opens, and answers 42 for one that
    // does, a number the tests look for in MovieHandle and closedMovies.
    int OpenMovieToGraph(const char* name, int* width, int* height, int option) override {
        opened.push_back(name);
        lastOption = option;
        // What graph creation saw while the movie was being opened.
        *width = movieWidth;
        *height = movieHeight;
        return playable ? 42 : -1;
    }
    // Takes a graph handle, unlike CloseMovieHandle below, which takes the movie's own handle. The
    // two lists are kept apart so that a test can tell a movie closed with its graph from one
    // closed because it never got a graph.
    int CloseMovie(int graphHandle) override {
        closed.push_back(graphHandle);
        return 0;
    }
    int CloseMovieHandle(int movieHandle) override {
        closedMovies.push_back(movieHandle);
        return 0;
    }
    bool IsOverlay(int) override { return overlay; }
    int AlphaValue(int) override { return alpha; }

    std::vector<std::string> opened;
    std::vector<int> closed;
    std::vector<int> closedMovies;
    // The default size of 16 x 8 makes a valid graph; a test sets the width to 0 or less to make
    // graph creation fail after the movie has opened.
    int lastOption = 0, movieWidth = 16, movieHeight = 8, alpha = 0;
    bool playable = true, overlay = false;
    int UpdateMovie(int) override { return 0; }
    int DrawOverlayFrame(int, int, int, int) override { return 0; }
    int RestoreAllMovieSurfaces() override { return 0; }
};

// 0xAARRGGBB of a 4 x 3 picture: every pixel different.
uint32_t Shade(int x, int y) {
    // Shade(3, 2) is 0xFFB4A00F: red 180, green 160, blue 15. The products stay within a byte for
    // x up to 4 and y up to 3; beyond that they would spill into the next channel.
    return 0xFF000000u | uint32_t(x * 60) << 16 | uint32_t(y * 80) << 8 | uint32_t(10 + x + y);
}

// Rows run top to bottom, and the alpha byte is masked off because BuildPngRgb is given colour
// only.
std::vector<uint32_t> Picture(int width, int height) {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels.push_back(Shade(x, y) & 0xFFFFFF);
    return pixels;
}

// Alpha image: the red channel carries the alpha.
std::vector<uint32_t> AlphaPicture(int width, int height) {
    // In a 4 x 3 picture the alpha runs from 5 at the first pixel to 40 * 3 + 50 * 2 + 5 = 225 at
    // the last, so it fits the red byte and no two pixels share a value.
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels.push_back(uint32_t(40 * x + 50 * y + 5) << 16);
    return pixels;
}

// Fixture whose tests name their files relative to a fresh temporary directory. The fake movie
// link is created for each test but takes part only where the test passes it to SetMovieLink.
class GraphLoad : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        movies_ = std::make_shared<FakeMovies>();
        cwd_ = std::make_unique<ScopedCwd>(dir_.path());
        // The file layer is told of the directory as well as the process, since names are looked
        // up through it and its directory is what a graph records.
        FileFuncChangeDir(dir_.path().c_str());
    }
    void TearDown() override {
        // Let go of the working directory before the base fixture tears down, and well before dir_
        // itself is destroyed.
        cwd_.reset();
        GraphicsTest::TearDown();
    }
    // Compares the five settings listed here and no others; a load that changes a further setting
    // would pass unnoticed until that field is added.
    void ExpectSettingsAsBefore(const GraphCreateSettings& before) {
        const GraphCreateSettings& now = GetGraphCreateSettings();
        EXPECT_EQ(now.bitDepth, before.bitDepth);
        EXPECT_EQ(now.use3D, before.use3D);
        EXPECT_EQ(now.systemMem, before.systemMem);
        EXPECT_EQ(now.unmanagedTexture, before.unmanagedTexture);
        EXPECT_EQ(now.blendImage, before.blendImage);
    }

    // Declared ahead of cwd_ so that it is destroyed after it: members go in reverse order, and
    // the directory has to outlive the object that made it current.
    TempDir dir_;
    std::unique_ptr<ScopedCwd> cwd_;
    std::shared_ptr<FakeMovies> movies_;
};

// The alpha image is never named in the call; it is found beside the picture by the _a added to
// the stem. Pixel (3, 2) must read back as 0xE1B4A00F, its colour 0xB4A00F under the alpha 225.
TEST_F(GraphLoad, PngWithItsAlphaImageReadsBackThroughALock) {
    dir_.Write("pic.png", BuildPngRgb(4, 3, Picture(4, 3)));
    dir_.Write("pic_a.png", BuildPngRgb(4, 3, AlphaPicture(4, 3)));
    const int h = LoadGraph("pic.png");
    ASSERT_GE(h, 0);
    const GraphData* g = GetGraphData(h);
    EXPECT_EQ(g->Flags.AlphaChFlag, 1);
    EXPECT_EQ(g->FileName, "pic.png");
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(GraphPixel(h, x, y), (Shade(x, y) & 0xFFFFFF) | uint32_t(40 * x + 50 * y + 5) << 24)
                << x << "," << y;
}

TEST_F(GraphLoad, PngWithoutAlphaImageIsOpaque) {
    dir_.Write("plain.png", BuildPngRgb(4, 3, Picture(4, 3)));
    const int h = LoadGraph("plain.png");
    ASSERT_GE(h, 0);
    EXPECT_EQ(GetGraphData(h)->Flags.AlphaChFlag, 0);
    // Only the colour bytes are compared, as a graph without an alpha channel promises nothing
    // here about the top byte.
    EXPECT_EQ(GraphPixel(h, 3, 2) & 0xFFFFFF, Shade(3, 2) & 0xFFFFFF);
}

// A name cut to 100 bytes would make both graphs record the same file. The pictures also differ in
// size, 2 x 2 and 3 x 3.
TEST_F(GraphLoad, LongFileNamesAreKeptWhole) {
    // Two names that agree in their first 100 bytes.
    const std::string stem(100, 'n');
    dir_.Write(stem + "_first.png", BuildPngRgb(2, 2, Picture(2, 2)));
    dir_.Write(stem + "_second.png", BuildPngRgb(3, 3, Picture(3, 3)));
    const int a = LoadGraph((stem + "_first.png").c_str());
    const int b = LoadGraph((stem + "_second.png").c_str());
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_EQ(GetGraphData(a)->FileName, stem + "_first.png");
    EXPECT_EQ(GetGraphData(b)->FileName, stem + "_second.png");
    // The directory is stored apart from the name, so the name stays relative while the graph
    // still knows where it was loaded from.
    char dir[kMaxPathBytes] = {};
    FileFuncGetDir(dir);
    EXPECT_EQ(GetGraphData(a)->Directory, dir);
}

TEST_F(GraphLoad, MissingFileIsLoggedAndSettingsStay) {
    const GraphCreateSettings before = GetGraphCreateSettings();
    EXPECT_EQ(LoadGraph("nothing.png"), -1);
    EXPECT_TRUE(Logged("グラフィックファイル nothing.png がありません"));
    ExpectSettingsAsBefore(before);
    // A failed load must not leave an empty graph behind in the count.
    EXPECT_EQ(GetGraphNum(), 0);
}

TEST_F(GraphLoad, NotStartedLoadsNothing) {
    // The file is a valid picture, so the refusal can only come from the started flag.
    dir_.Write("plain.png", BuildPngRgb(2, 2, Picture(2, 2)));
    GetGraphicsPlatform().started = false;
    EXPECT_EQ(LoadGraph("plain.png"), -1);
    EXPECT_EQ(GetGraphNum(), 0);
}

// Bytes that decode as no picture end in the same log text as a movie that will not play, because
// the movie path is tried last.
TEST_F(GraphLoad, NeitherImageNorMovieFailsAsNotAMovie) {
    dir_.Write("junk.png", "this is no picture");
    const GraphCreateSettings before = GetGraphCreateSettings();
    EXPECT_EQ(LoadGraph("junk.png"), -1);
    EXPECT_TRUE(Logged("右記のグラフィックファイルのロードに失敗しました：junk.png"));
    ExpectSettingsAsBefore(before);
}

TEST_F(GraphLoad, MovieFallbackMakesAGraphAndPutsSettingsBack) {
    SetMovieLink(movies_);
    dir_.Write("clip.ogv", "not an image");
    GetGraphCreateSettings().bitDepth = 0;
    const GraphCreateSettings before = GetGraphCreateSettings();
    // The last argument, 7, is passed through to the movie link as its option.
    const int h = LoadGraphBody("clip.ogv", 1, 0, 7);
    ASSERT_GE(h, 0);
    EXPECT_EQ(movies_->lastOption, 7);
    const GraphData* g = GetGraphData(h);
    EXPECT_EQ(g->MovieHandle, 42);
    EXPECT_EQ(g->Width, 16);
    EXPECT_EQ(g->Height, 8);
    // Made at the screen depth, in system memory, while those settings held.
    EXPECT_EQ(g->Flags.ColorBitDepth, 32);
    ExpectSettingsAsBefore(before);
    // Deleting the graph closes its movie through CloseMovie, by graph handle.
    ASSERT_EQ(DeleteGraph(h, 0), 0);
    ASSERT_EQ(movies_->closed.size(), 1u);
    EXPECT_EQ(movies_->closed[0], h);
}

// Walks the three ways out of the movie path: the movie does not open, a width of 0 gets no graph,
// and an overlay movie of width -3 gets none either. Each must restore the settings, leave no
// graph, and log its own reason.
TEST_F(GraphLoad, EveryFailedMoviePathPutsSettingsBack) {
    SetMovieLink(movies_);
    dir_.Write("clip.ogv", "not an image");
    struct Case {
        const char* name;
        bool playable, overlay;
        int width;
        const char* log;
    } cases[] = {
        {"not playable", false, false, 16, "右記のグラフィックファイルのロードに失敗しました：clip.ogv"},
        {"no graph for it", true, false, 0,
         "右記のグラフィックファイルの格納用グラフィック領域の作成に失敗しました：clip.ogv"},
        {"overlay without a graph", true, true, -3,
         "右記のグラフィックファイルの格納用グラフィック領域の作成に失敗しました：clip.ogv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last two cases log the same text, so without clearing, the third would pass on the
        // line left by the second.
        Lines().clear();
        movies_->closedMovies.clear();
        movies_->playable = c.playable;
        movies_->overlay = c.overlay;
        movies_->movieWidth = c.width;
        // Both values are set afresh so that settings left changed by one case cannot become the
        // starting point of the next.
        GetGraphCreateSettings().systemMem = 0;
        GetGraphCreateSettings().use3D = 1;
        const GraphCreateSettings before = GetGraphCreateSettings();
        EXPECT_EQ(LoadGraph("clip.ogv"), -1);
        EXPECT_TRUE(Logged(c.log));
        ExpectSettingsAsBefore(before);
        EXPECT_EQ(GetGraphNum(), 0);
        // A movie that opened but got no graph is closed again.
        EXPECT_EQ(movies_->closedMovies, c.playable ? std::vector<int>{42} : std::vector<int>{}) << c.name;
    }
}

// The blend setting is raised only for the length of the load, so it must read 0 after a missing
// file as well as after a success, while the graph keeps the request it was made with.
TEST_F(GraphLoad, FailedAlphaTextureLoadPutsTheBlendSettingBack) {
    EXPECT_EQ(LoadAlphaTextureGraph("missing.png"), -1);
    EXPECT_EQ(GetGraphCreateSettings().blendImage, 0);
    dir_.Write("blend.png", BuildPngRgb(2, 2, Picture(2, 2)));
    const int h = LoadAlphaTextureGraph("blend.png");
    ASSERT_GE(h, 0);
    EXPECT_EQ(GetGraphData(h)->BlendImageRequest, 1);
    EXPECT_EQ(GetGraphData(h)->Flags.BlendImageFlag, 1);
    EXPECT_EQ(GetGraphCreateSettings().blendImage, 0);
}

// Loads the same picture into a texture and into a memory surface, switching between them by
// direct3D alone. Both devices are installed up front, and each case looks only at its own.
TEST_F(GraphLoad, DeviceHoldersTakeTheImageThroughTheirLock) {
    dir_.Write("pic.png", BuildPngRgb(4, 3, Picture(4, 3)));
    auto textures = std::make_shared<RecordingDevice>();
    auto surfaces = std::make_shared<RecordingDevice>();
    SetTextureDevice(textures);
    UseMemoryScreen(surfaces);
    struct Case {
        const char* name;
        bool direct3D;
        RecordingDevice* device;
        int texture;
    } cases[] = {
        {"texture", true, textures.get(), 1},
        {"memory surface", false, surfaces.get(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GetGraphicsPlatform().direct3D = c.direct3D;
        const int h = LoadGraph("pic.png");
        ASSERT_GE(h, 0);
        const GraphData* g = GetGraphData(h);
        EXPECT_EQ(g->Flags.TextureFlag, c.texture);
        const SurfaceData* d = GetSurfaceData(g->Parts[0].handle);
        // An id of 0 would mean no device surface was made, and the lookups below would then
        // insert an empty entry in the map.
        ASSERT_NE(d->SurfaceId, 0);
        // No lock may still be held after loading, while the unlock count shows that at least one
        // was taken and given back.
        EXPECT_EQ(c.device->surfaces[d->SurfaceId].locks, 0);
        EXPECT_GE(c.device->unlocks, 1);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(GraphPixel(h, x, y) & 0xFFFFFF, Shade(x, y) & 0xFFFFFF);
        // Copied before the delete, because the surface data it is read from belongs to the graph.
        const int id = d->SurfaceId;
        DeleteGraph(h, 0);
        EXPECT_EQ(c.device->surfaces.count(id), 0u);
    }
}

// A picture that decodes but gets no graph is named for what met it: on
// standard error when a file is loaded by name (once a run where the caller
// asks for that), and in the reason a load from memory leaves its caller.
TEST_F(GraphLoad, APictureThatGetsNoGraphIsNamedWithTheReason) {
    // A line already reported once in this run would be held back, and the exact comparison of
    // standard error below would fail.
    ForgetReportedLines();
    BmpLayout tall;
    tall.width = 2;
    // A negative BMP height stores the rows top first. The expected message gives the size as 2 x
    // 70000, without the sign.
    tall.height = -70000;
    tall.pixels.assign(2 * 70000, 0x102030);
    const std::string sides = ", wider or taller than the 65535 pixels a picture may be without OpenGL";
    // An alpha image beside the picture that is not of its size.
    const std::string oddAlpha = BuildPngRgb(5, 3, AlphaPicture(5, 3));
    // The load by name picks this file up as the companion of odd.png; the load from memory is
    // handed the same bytes through the row's alpha pointer, so both meet the same mismatch.
    dir_.Write("odd_a.png", oddAlpha);
    // The limit is tried from both sides: 70000 is refused as a width and as a height, while
    // edge.png at exactly 65535 loads.
    const struct Case {
        std::string file, bytes;
        bool failingDevice;
        std::string reason;  // empty: it loads
        const std::string* alpha = nullptr;  // given to the load from memory
    } cases[] = {
        {"wide.png", BuildPngRgb(70000, 2, std::vector<uint32_t>(2 * 70000, 0x405060)), false,
         "a 70000 x 2 PNG picture" + sides},
        {"tall.bmp", BuildBmp(tall), false, "a 2 x 70000 BMP picture" + sides},
        {"edge.png", BuildPngRgb(65535, 1, std::vector<uint32_t>(65535, 0x405060)), false, ""},
        {"odd.png", BuildPngRgb(4, 3, Picture(4, 3)), false, "a 4 x 3 PNG picture, whose alpha image is 5 x 3",
         &oddAlpha},
        {"small.png", BuildPngRgb(4, 3, Picture(4, 3)), true, "a 4 x 3 PNG picture, for which no graph could be made"},
    };
    auto failing = std::make_shared<RecordingDevice>();
    failing->failAll = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The failing screen stays installed for the rest of the loop, so a row that uses it has
        // to come last.
        if (c.failingDevice) UseMemoryScreen(failing);
        dir_.Write(c.file, c.bytes);
        testing::internal::CaptureStderr();
        int loaded[2];
        {
            // While this object lives, a repeated complaint is reported once. Both loads of the
            // file must fall within its scope for the single expected line.
            LoadReportOnce once;
            for (int& handle : loaded) handle = LoadGraph(c.file.c_str());
        }
        const std::string err = testing::internal::GetCapturedStderr();
        // Thrown away, so that the reason read after the load from memory belongs to that load and
        // not to the two by name.
        TakeLoadRefusal();
        const int fromMemory = CreateGraphFromMem(c.bytes.data(), c.bytes.size(), c.alpha ? c.alpha->data() : nullptr,
                                                  c.alpha ? c.alpha->size() : 0, 1, 0);
        EXPECT_EQ(TakeLoadRefusal(), c.reason);
        if (c.reason.empty()) {
            EXPECT_EQ(err, "");
            for (int handle : {loaded[0], loaded[1], fromMemory}) {
                ASSERT_GE(handle, 0);
                EXPECT_EQ(GetGraphData(handle)->Width, 65535);
                // Column 65534 is the last one, where a width cut short would show first.
                EXPECT_EQ(GraphPixel(handle, 65534, 0) & 0xFFFFFF, 0x405060u);
                DeleteGraph(handle, 0);
            }
            continue;
        }
        // Compared whole: two failed loads by name leave one line, and the load from memory adds
        // nothing to standard error.
        EXPECT_EQ(err, "vorn: picture \"" + c.file + "\": " + c.reason + "\n");
        EXPECT_EQ(loaded[0], -1);
        EXPECT_EQ(loaded[1], -1);
        EXPECT_EQ(fromMemory, -1);
        EXPECT_EQ(GetGraphNum(), 0);
    }
}

// An 8-bit image on a software image keeps its palette; its key is the
// lowest index whose entry, in the image's own format, is the transparent
// colour in force (32-bit entries by their colour bytes, 565 entries whole),
// or 0 when no entry is. Index 255 is an ordinary colour.
TEST_F(GraphLoad, PaletteImageKeyIsLookedUpInItsPalette) {
    const struct Case {
        const char* name;
        int bits;
        uint32_t transColor;
        uint32_t key;
    } cases[] = {
        {"32-bit: the exact entry", 32, 0xFE00FE, 9},
        {"565: the first entry alike at 5-6-5", 16, 0xFE00FE, 2},
        {"another transparent colour", 32, 0x102030, 4},
        {"absent", 32, 0x123456, 0},
    };
    BmpLayout bmp;
    bmp.width = 4;
    bmp.height = -2;
    bmp.bitCount = 8;
    // Entry i has red i, green 0x80 and blue 255 - i, so entry 7 is 0x0780F8. The constant green
    // keeps the untouched entries from matching a transparent colour in the cases, at 32 bits or
    // at 5-6-5.
    for (uint32_t i = 0; i < 256; ++i) bmp.palette.push_back(i << 16 | 0x8000 | (255 - i));
    // Both 0xFA03FA and 0xFE00FE shorten to 31, 0, 31 at 5-6-5, that is 0xF81F. At 16 bits index 2
    // therefore wins over 9, while at 32 bits only the exact entries count.
    bmp.palette[2] = 0xFA03FA;  // (254, 0, 254) only at 5-6-5
    bmp.palette[4] = 0x102030;
    // Two equal entries show that the lowest index becomes the key.
    bmp.palette[9] = bmp.palette[12] = 0xFE00FE;
    bmp.colorsUsed = 256;
    // Holds each key the cases expect, the twin entry 12, and 255, so every case has pixels to
    // leave and pixels to draw.
    bmp.pixels = {9, 255, 2, 4, 255, 12, 9, 0};
    const std::string file = BuildBmp(bmp);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GetGraphicsPlatform().requestedScreenBits = c.bits;
        GetGraphCreateSettings().transColor = c.transColor;
        const int h = CreateGraphFromMem(file.data(), file.size(), nullptr, 0, 1, 0);
        ASSERT_GE(h, 0);
        const GraphData* g = GetGraphData(h);
        ASSERT_EQ(g->Flags.PaletteImageFlag, 1);
        const MemImg& image = GetSurfaceData(g->Parts[0].handle)->SoftImage;
        ASSERT_EQ(image.UsePalette, 1);
        EXPECT_EQ(image.TransColor, c.key);
        // Drawn with transparency: the key's pixels are left, index 255's drawn.
        MemImg screen{};
        ASSERT_EQ(CreateMemImg(&screen, 4, 2, -1, 0, image.FormatIndex, 0, 0, 0), 0);
        // Fills the screen with the raw value 1, which none of the colours drawn here equals, so a
        // pixel still at 1 was left alone.
        FillMemImg(&screen, nullptr, 1);
        SoftDrawState state;
        ASSERT_EQ(DrawMemImg(state, &screen, &image, 0, 0, 1, nullptr), kDrawDone);
        for (int i = 0; i < 8; ++i) {
            // Zeroed first because a 16-bit format copies only two of the four bytes.
            uint32_t v = 0;
            std::memcpy(
                &v, screen.Pixels + (i / 4) * screen.Pitch + (i % 4) * screen.Format->PixelBytes,
                size_t(screen.Format->PixelBytes));
            // Transparency goes by index, not colour: with key 9, the pixel of index 12 is drawn
            // although its colour is the same.
            EXPECT_EQ(v == 1, bmp.pixels[size_t(i)] == c.key) << "pixel " << i;
        }
        ReleaseMemImg(&screen);
        DeleteGraph(h, 0);
    }
}

}  // namespace
}  // namespace vorn::test
