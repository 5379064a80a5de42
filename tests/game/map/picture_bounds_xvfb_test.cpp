// Pictures at the edge of the bounds the game's own load path meets, through
// the library with its window on a private X server: what a graph may be
// divided into on the OpenGL path, and files of pictures at the pixel edge,
// larger than other files the game reads whole.
#include <gtest/gtest.h>

#include <string>

#include "game/core/run_values.h"
#include "game/map/graphic_cache.h"
#include "game/map/graphic_media.h"
#include "media/graphics/graphics_platform.h"
#include "media/media.h"
#include "tests/support/gl_display.h"
#include "tests/support/image_writers.h"
#include "tests/support/library_on_xvfb.h"
#include "tests/support/png_writer.h"
#include "tests/support/temp_dir.h"

namespace vorn::test {
namespace {

class PictureBoundsOnXvfb : public LibraryOnXvfb {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server->ok()) << server->error();
        savedFolder_ = DataFolderPath;
        DataFolderPath = "Data\\";
        ASSERT_EQ(UseRealWindow(), 0);
    }
    void TearDown() override {
        DataFolderPath = savedFolder_;
        RestoreLibraryFlags();
    }

    // The library started on the renderer; false when it did not come up.
    static bool Start(bool software) {
        EXPECT_EQ(SetUseDirectDrawFlag(software ? 0 : 1), 0);
        EXPECT_EQ(SetScreenMode(640, 480, 32), 0);
        if (LibraryInit() != 0) return false;
        if (!software) KeepGlDriversLoaded();
        return software || GetGraphicsPlatform().direct3D;
    }

    struct Loaded {
        int width = 0, height = 0;  // 0 when it made no graph
        std::string err;            // standard error meanwhile
    };
    // The picture through the game's load path, its graph let go again.
    static Loaded Load(const std::string& name) {
        Loaded out;
        testing::internal::CaptureStderr();
        const int32_t graph = LoadPictureGraph(name).graph;
        out.err = testing::internal::GetCapturedStderr();
        if (graph >= 0) {
            EXPECT_TRUE(Graphics().GetGraphSize(graph, out.width, out.height)) << name;
            Graphics().DeleteGraph(graph);
        }
        return out;
    }

    TempDir dir;
    ScopedCwd cwd{dir.path()};

  private:
    std::string savedFolder_;
};

// With a 640-pixel screen the OpenGL path divides a picture into textures
// of at most 1024: 6000 pixels take 9 of them, one pixel more 8. A graph
// holds 64 at most.
TEST_F(PictureBoundsOnXvfb, TheOpenGlPathNamesTheTexturesAPictureWouldTake) {
    const std::string palette = PngChunk("PLTE", std::string("\x20\x40\x60", 3));
    const struct {
        int side;
        const char* reason;  // nullptr: it loads
    } cases[] = {
        {6000, "a 6000 x 6000 picture, 81 textures on the OpenGL path, more than the 64 a graph may have"},
        {7000, "a 7000 x 7000 picture, 100 textures on the OpenGL path, more than the 64 a graph may have"},
        {6001, nullptr},
    };
    for (const auto& c : cases)
        dir.Write("Data/" + std::to_string(c.side) + ".png", BuildBlankPng(uint32_t(c.side), uint32_t(c.side), 1, 3, palette));
    const bool up = Start(false);
    if (up) {
        for (const auto& c : cases) {
            const std::string name = std::to_string(c.side) + ".png";
            SCOPED_TRACE(name);
            const Loaded loaded = Load(name);
            if (c.reason) {
                EXPECT_EQ(loaded.width, 0);
                EXPECT_EQ(loaded.err, "vorn: picture \"Data/" + name + "\": " + c.reason + "\n");
            } else {
                EXPECT_EQ(loaded.width, c.side);
                EXPECT_EQ(loaded.err, "");
            }
        }
    }
    LibraryEnd();
    VORN_REQUIRE_GL(up, "the OpenGL path did not start");
}

// Without OpenGL a picture may be 65535 pixels a side, whatever its data:
// the game's load path takes a 40000-pixel-wide one in memory surfaces and
// software rendering alike, and names the bound a wider one meets, not its
// data.
TEST_F(PictureBoundsOnXvfb, WithoutOpenGlTheSidesAreNamedNotTheData) {
    const std::string palette = PngChunk("PLTE", std::string("\x20\x40\x60", 3));
    dir.Write("Data/wide.png", BuildBlankPng(40000, 16, 1, 3, palette));
    dir.Write("Data/over.png", BuildBlankPng(70000, 16, 1, 3, palette));
    for (DrawMode mode : {DrawMode::kMemorySurfaces, DrawMode::kSoftware}) {
        SCOPED_TRACE(NameOf(mode));
        Loaded wide, over;
        const auto shot = DrawInMode(mode, [&] {
            wide = Load("wide.png");
            over = Load("over.png");
            return std::vector<uint32_t>(1);
        });
        ASSERT_EQ(shot.size(), 1u) << "the mode did not come up";
        EXPECT_EQ(wide.err, "");
        EXPECT_EQ(wide.width, 40000);
        EXPECT_EQ(over.width, 0);
        EXPECT_EQ(over.err,
                  "vorn: picture \"Data/over.png\": a 70000 x 16 PNG picture, wider or taller than the 65535 "
                  "pixels a picture may be without OpenGL\n");
    }
}

// A 32-bit BMP of 8192 x 8192 is a picture at the pixel edge in a file of
// 268,435,510 bytes, more than other files the game reads whole: it loads,
// and one a pixel wider is refused for what the picture would take, not for
// its file.
TEST_F(PictureBoundsOnXvfb, APictureAtThePixelEdgeLoadsFromItsLargerFile) {
    auto write = [&](const std::string& name, int width) {
        BmpLayout bmp;
        bmp.width = width;
        bmp.height = 8192;
        bmp.bitCount = 32;
        const uint64_t data = uint64_t(width) * 8192 * 4;
        return dir.WriteSized("Data/" + name, BuildBmpHeaders(bmp, uint32_t(data)), 54 + data);
    };
    write("edge.bmp", 8192);
    write("over.bmp", 8193);
    ASSERT_GT(54 + uint64_t(8192) * 8192 * 4, kMaxDataFileSize);
    const bool up = Start(true);
    EXPECT_TRUE(up) << "the software renderer did not start";
    if (up) {
        const Loaded edge = Load("edge.bmp");
        EXPECT_EQ(edge.err, "");
        EXPECT_EQ(edge.width, 8192);
        EXPECT_EQ(edge.height, 8192);
        const Loaded over = Load("over.bmp");
        EXPECT_EQ(over.width, 0);
        EXPECT_EQ(over.err,
                  "vorn: picture \"Data/over.bmp\": an 8193 x 8192 BMP picture, more than the 256 MB a picture may "
                  "take at 4 bytes a pixel\n");
    }
    LibraryEnd();
}

}  // namespace
}  // namespace vorn::test
