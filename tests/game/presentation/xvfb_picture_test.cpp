// Pictures drawn through the library with its window on a private X server,
// once by the software renderer and once by the OpenGL path: the two back
// screens agree. The ended library keeps its quit flag until a new window:
// this file's name keeps it last in the program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include "game/core/game_services.h"
#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "game/presentation/font_set.h"
#include "game/presentation/picture_canvas.h"
#include "game/presentation/picture_image.h"
#include "game/presentation/picture_list.h"
#include "game/presentation/picture_services.h"
#include "game/presentation/text_box.h"
#include "media/base/hooks.h"
#include "media/gpu/gpu.h"
#include "media/gpu/gpu_state.h"
#include "media/graphics/graphics_platform.h"
#include "media/image/color_format.h"
#include "media/media.h"
#include "media/screen/screen.h"
#include "media/system/window.h"
#include "platform/ddraw/presenter.h"
#include "platform/text/text.h"
#include "platform/window/window.h"
#include "tests/game/presentation/picture_fixture.h"
#include "tests/support/frame_match.h"
#include "tests/support/gl_display.h"
#include "tests/support/library_on_xvfb.h"
#include "tests/support/png_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_limit.h"
#include "tools/mkgame/mkgame.h"

namespace vorn::test {
namespace {

// The temporary stream closes at the end of the statement, so the file is complete on return; a
// failed open or write goes unreported.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A picture with gradients in both directions, never the key colour; steps
// between neighbours stay small, so a scaled draw that picks a neighbouring
// texel stays close.
std::vector<uint32_t> Photo(int w, int h) {
    // Each channel must stay within its byte or it spills into the next one. At 64 x 48 the
    // highest values are red 40 + 126 = 166, green 60 + 141 = 201 and blue 30 + 63 + 47 = 140;
    // more than 66 rows would overflow green.
    std::vector<uint32_t> p(size_t(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p[size_t(y * w + x)] = uint32_t(40 + x * 2) << 16 | uint32_t(60 + y * 3) << 8 | uint32_t(30 + x + y);
    return p;
}

// A 3 x 3 frame: light borders, a darker middle.
std::vector<uint32_t> FrameImage() {
    std::vector<uint32_t> p(48 * 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            const bool border = x < 16 || x >= 32 || y < 16 || y >= 32;
            // The shading takes at most 15 * 3 = 45 from each channel. The smallest, 0xA0 = 160,
            // ends at 115, so no channel borrows from its neighbour.
            p[size_t(y * 48 + x)] = border ? 0xD0C8A0u - uint32_t(((x + y) % 16) * 0x030303) : 0x303860u;
        }
    return p;
}

// A soft cloud with an alpha channel.
std::vector<uint32_t> Cloud(int w, int h) {
    std::vector<uint32_t> p(size_t(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Doubling dy makes the cloud an ellipse twice as wide as it is high, with both
            // distances measured against half the width.
            const int dx = x - w / 2, dy = (y - h / 2) * 2;
            const int d = dx * dx + dy * dy, r = (w / 2) * (w / 2);
            // Alpha falls with the squared distance, from 255 in the centre to 0 at the rim. In a
            // 96 x 40 image the top middle pixel has d = 1600 and r = 2304, so it keeps 255 - 177
            // = 78: the image cuts the ellipse off before its rim.
            const uint32_t a = d >= r ? 0 : uint32_t(255 - 255 * d / r);
            p[size_t(y * w + x)] = a << 24 | 0xF0F0FF;
        }
    return p;
}

int Channel(uint32_t p, int shift) { return int(p >> shift & 0xFF); }

// Holds what both renderers draw from: the images on disk, a looping map with its camera set, and
// the picture services. Draw then runs the library from start to end once per renderer, so a scene
// meets the same state each time.
class PicturesOnXvfb : public LibraryOnXvfb {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server->ok()) << server->error();
        // The relative paths land in the temporary folder because the `cwd` member is built before
        // SetUp runs.
        ASSERT_EQ(RunCommand("mkdir -p Data").status, 0);
        WriteFile("Data/photo.png", BuildPngRgb(64, 48, Photo(64, 48)));
        WriteFile("Data/frame.png", BuildPngRgb(48, 48, FrameImage()));
        WriteFile("Data/cloud.png", BuildPngRgba(96, 40, Cloud(96, 40)));
        savedFolder_ = DataFolderPath;
        DataFolderPath = "Data\\";
        TileSize = 32;
        DisplayScale = 1;
        FramesPerTick = 1;
        MainInterpreter() = MainInterpreterState();
        auto map = std::make_unique<FakePictureMap>();
        map->loopH = true;
        map->width = 40;
        map->cameraX = 4 * 700;  // 700 pixels into the map
        // Moved out before the slot is filled, since assigning over it would destroy the map
        // services that TearDown has to give back.
        savedMap_ = std::move(Services().map);
        Services().map = std::move(map);
        savedPictures_ = std::move(Services().pictures);
        InstallPictureServices();
        ASSERT_EQ(UseRealWindow(), 0);
    }
    void TearDown() override {
        // The list is cleared while the test's map and picture services are still in place; they
        // are swapped back further down.
        ClearPictureList(Pictures(), true);
        MessageFonts() = FontSet();
        ResetMessageColorTable();
        SetPictureImageSource(nullptr);
        Services().pictures = std::move(savedPictures_);
        Services().map = std::move(savedMap_);
        DataFolderPath = savedFolder_;
        RestoreLibraryFlags();
    }

    // A frame drawn: the background, then the band.
    static Frame Snap() {
        EXPECT_EQ(SetDrawScreen(-2), 0);
        // The box covers the whole screen, so nothing of an earlier frame shows through, and its
        // colour is what the tests later read from the bottom right corner as the background.
        EXPECT_EQ(DrawBox(0, 0, 640, 480, int(GetColorCode(60, 70, 90)), 1), 0);
        DrawPictureBand(Pictures(), 0);
        return BackScreenShot();
    }

    // The demo's kinds of pictures, stepped as the frame loop steps them.
    static std::vector<Frame> Scene() {
        PictureList& list = Pictures();
        ShowPictures(list, 1, 1, "photo.png", 1, 1, 160, 140, 1, 255, 0, 0, 150, 0, 300, 1, kPictureNoChangeColour, 0,
                     false, false);
        ShowStringPictures(list, 2, 2, "Vorn 12", 260, 30, 1, 255, 0, 0, 100, 0, 0, 0, kPictureNoChangeColour, 0,
                           false);
        ShowPictures(list, 3, 3, "frame.png", 200, 100, 380, 300, 1, 255, 0, 0, 100, 0, 0, 0, kPictureNoChangeColour, 0,
                     false, true);
        // Scroll-linked clouds, one wrapped around the looping map.
        ShowPictures(list, 4, 5, "cloud.png", 1, 1, 760, 200, 1, 200, 256 + 1, 0, 100, 0, 0, 0, kPictureNoChangeColour,
                     0, false, false);
        // Numbers 4 and 5 were shown by one call at the same place; this moves only 5, so the two
        // clouds part.
        MovePictures(list, 5, 5, 1900, 380, kPictureUnchanged, kPictureUnchanged, kPictureBlendUnchanged, 0,
                     kPictureUnchanged, 0, kPictureUnchanged, kPictureNoChangeColour, 0, false);
        // A delayed move, and a tinted fade-out caught halfway.
        ShowPictures(list, 6, 6, "photo.png", 1, 1, 40, 300, 1, 255, 0, 0, 100, 0, 0, 0, kPictureNoChangeColour, 0,
                     false, false);
        MovePictures(list, 6, 6, 60, 380, kPictureUnchanged, kPictureUnchanged, kPictureBlendUnchanged, 0, 80, 0,
                     kPictureUnchanged, kPictureNoChangeColour, 2, false);
        ShowPictures(list, 7, 7, "photo.png", 1, 1, 520, 60, 1, 255, 0, 0, 120, 0, 0, 0, kPictureNoChangeColour, 0,
                     false, false);
        for (int i = 0; i < 3; ++i) UpdatePictures(list);
        // The fade takes 10 updates and 5 follow, which leaves it halfway. The tint packs 150, 100
        // and 60 into one number, each 8 bits above the next.
        FadeOutPictures(list, 7, 7, 10, 0, 150 * 65536 + 100 * 256 + 60);
        for (int i = 0; i < 5; ++i) UpdatePictures(list);
        return {Snap()};
    }

    // What the demo's signpost shows, with its own images: two moments, one
    // in the delayed move and one in the tinted fade.
    static std::vector<Frame> DemoScene() {
        PictureList& list = Pictures();
        const int32_t neutral = kPictureNoChangeColour;
        ShowPictures(list, 10, 10, "Picture/Clouds.png", 1, 1, 0, 40, 1, 160, 256 + 1, 0, 100, 0, 0, 0, neutral, 0,
                     false, false);
        ShowPictures(list, 11, 11, "Picture/Clouds.png", 1, 1, 400, 120, 1, 120, 256 + 1, 0, 150, 0, 0, 0, neutral, 0,
                     false, false);
        ShowPictures(list, 20, 20, "Picture/Title.png", 1, 1, 320, 200, 1, 255, 0, 30, 60, 0, 150, 1, neutral, 0, false,
                     false);
        ShowPictures(list, 21, 21, "SystemFile/ChoiceFrame.png", 240, 80, 200, 320, 1, 220, 0, 20, 100, 0, 0, 0, neutral,
                     0, false, true);
        ShowStringPictures(list, 22, 22, text::Sjis("ピクチャの見本です"), 216, 348, 1, 255, 0, 20, 100, 0, 0, 0, neutral,
                           0, false);
        MovePictures(list, 20, 20, 320, 150, kPictureUnchanged, kPictureUnchanged, kPictureBlendUnchanged, 40, 100, 0, 0,
                     neutral, 60, false);
        std::vector<Frame> frames;
        // The title's move waits 60 updates and then takes 40, so update 80 falls in the middle of
        // it.
        for (int i = 0; i < 80; ++i) UpdatePictures(list);
        frames.push_back(Snap());
        // By update 150 the move has been over since update 100. The fade of 40 updates that
        // starts here is caught after 20.
        for (int i = 80; i < 150; ++i) UpdatePictures(list);
        FadeOutPictures(list, 20, 20, 40, 0, 160 * 65536 + 100 * 256 + 60);
        for (int i = 0; i < 20; ++i) UpdatePictures(list);
        frames.push_back(Snap());
        return frames;
    }

    // The scene's frames drawn by one renderer; none when it did not start.
    std::vector<Frame> Draw(bool software, std::vector<Frame> (*scene)()) {
        // The renderer and the screen mode are chosen before LibraryInit, because the library
        // starts up with them.
        EXPECT_EQ(SetUseDirectDrawFlag(software ? 0 : 1), 0);
        EXPECT_EQ(SetScreenMode(640, 480, 32), 0);
        if (LibraryInit() != 0) {
            ADD_FAILURE() << "the library did not start";
            return {};
        }
        // The library can start without the OpenGL path. Then the scene is skipped, the library is
        // still ended, and the empty result tells the caller. A software run does not look at this
        // value.
        const bool gl = GetGraphicsPlatform().direct3D;
        if (!software) KeepGlDriversLoaded();
        std::vector<Frame> shots;
        if (software || gl) {
            // Fonts are set up anew after each start, and pictures and fonts are dropped before
            // LibraryEnd, so that nothing made in one run of the library is used in the next.
            MessageFonts() = FontSet();
            MessageFonts().SetupMessageFonts();
            shots = scene();
            ClearPictureList(Pictures(), true);
            MessageFonts().ClearFontCache();
        }
        LibraryEnd();
        return shots;
    }

    // `dir` has to stand before `cwd`, which reads its path when built and is destroyed before it.
    TempDir dir;
    ScopedCwd cwd{dir.path()};

  private:
    std::string savedFolder_;
    std::unique_ptr<MapServices> savedMap_;
    std::unique_ptr<PictureServices> savedPictures_;
};

TEST_F(PicturesOnXvfb, SoftwareAndOpenGlDrawTheSamePictures) {
    // OpenGL goes first, as its result decides whether there is anything to compare.
    const std::vector<Frame> gls = Draw(false, Scene);
    VORN_REQUIRE_GL(gls.size() == 1 && !gls[0].empty(), "the OpenGL path did not start");
    const std::vector<Frame> softs = Draw(true, Scene);
    ASSERT_EQ(softs.size(), 1u);
    const Frame& gl = gls[0];
    const Frame& soft = softs[0];
    ASSERT_EQ(soft.size(), 640u * 480u);
    ASSERT_EQ(gl.size(), soft.size());

    // Pictures were drawn at all: the picture areas differ from the background.
    const uint32_t background = soft[size_t(479 * 640 + 639)];
    auto at = [&](const Frame& f, int x, int y) { return f[size_t(y * 640 + x)]; };
    // Each point lies in a picture. (480, 350) is the middle of the 200 x 100 frame at (380, 300).
    // (62, 382) also proves the delayed move: the photo first stood at y 300 and ended at 348, so
    // only the moved one covers this point.
    for (auto [x, y] : {std::pair{160, 140}, {390, 310}, {480, 350}, {62, 382}, {560, 90}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        EXPECT_NE(at(soft, x, y), background);
        EXPECT_NE(at(gl, x, y), background);
    }

    // The string picture reached both renderers.
    auto inked = [&](const Frame& f) {
        // Counts the pixels that differ from the background in a 100 x 30 area whose corner is
        // where the string was placed.
        int n = 0;
        for (int y = 30; y < 60; ++y)
            for (int x = 260; x < 360; ++x) n += at(f, x, y) != background;
        return n;
    };
    EXPECT_GT(inked(soft), 50);
    EXPECT_GT(inked(gl), 50);

    // Inside the shapes the renderers agree closely.
    auto off = [&](int x, int y) {
        // The largest difference among the three colour channels, so one channel that is off is
        // not averaged away.
        int d = 0;
        for (int s : {0, 8, 16}) d = std::max(d, std::abs(Channel(at(soft, x, y), s) - Channel(at(gl, x, y), s)));
        return d;
    };
    for (auto [x, y] : {std::pair{160, 140}, {480, 350}, {385, 305}, {85, 399}}) EXPECT_LE(off(x, y), 3) << x << "," << y;
    int worst = 0;
    const int far = UnmatchedPixels(soft, gl, &worst);
    std::printf("pixels unmatched: %d, worst %d\n", far, worst);
    // With the variable set to an existing folder, both frames are written as binary PPM, three
    // bytes a pixel with red first. The stream makes no folder, so a missing one yields no files
    // and no failure.
    if (const char* dump = std::getenv("VORN_DUMP_FRAMES")) {
        for (auto [name, f] : {std::pair{"soft", &soft}, {"gl", &gl}}) {
            std::ofstream out(std::string(dump) + "/" + name + ".ppm", std::ios::binary);
            out << "P6 640 480 255\n";
            for (uint32_t p : *f) out << char(p >> 16) << char(p >> 8) << char(p);
        }
    }
    // One pixel in 200 may differ: 307200 / 200 = 1536.
    EXPECT_LE(far, int(soft.size() / 200));
}

}  // namespace
}  // namespace vorn::test

namespace vorn::test {
namespace {

// The game is built in memory, and only the three images that DemoScene shows are written to disk,
// under the paths it asks for.
TEST_F(PicturesOnXvfb, TheDemosPicturesAgreeBetweenTheRenderers) {
    // The demo's own images, as mkgame draws them.
    std::map<std::string, std::vector<uint8_t>> files;
    std::string error;
    ASSERT_TRUE(mkgame::BuildGame(VORN_DEMO_SOURCE, files, &error)) << error;
    ASSERT_EQ(RunCommand("mkdir -p Data/Picture Data/SystemFile").status, 0);
    for (const char* name : {"Data/Picture/Clouds.png", "Data/Picture/Title.png", "Data/SystemFile/ChoiceFrame.png"}) {
        // Checked first, because files[name] would add an empty entry for a missing name.
        ASSERT_EQ(files.count(name), 1u) << name;
        const std::vector<uint8_t>& bytes = files[name];
        WriteFile(name, std::string(bytes.begin(), bytes.end()));
    }
    const std::vector<Frame> gl = Draw(false, DemoScene);
    VORN_REQUIRE_GL(gl.size() == 2 && !gl[0].empty(), "the OpenGL path did not start");
    const std::vector<Frame> soft = Draw(true, DemoScene);
    ASSERT_EQ(soft.size(), 2u);
    for (size_t f = 0; f < 2; ++f) {
        SCOPED_TRACE(f);
        ASSERT_EQ(soft[f].size(), 640u * 480u);
        // Taken anew for each frame, from the software picture.
        const uint32_t background = soft[f][size_t(479 * 640 + 639)];
        int drawn = 0;
        for (uint32_t p : soft[f]) drawn += p != background;
        // The choice window alone covers 240 x 80 = 19200 pixels, so it cannot reach this number
        // without other pictures.
        EXPECT_GT(drawn, 20000);  // the clouds, the banner and the window at least
        int worst = 0;
        const int far = UnmatchedPixels(soft[f], gl[f], &worst);
        std::printf("demo frame %zu: pixels unmatched: %d, worst %d\n", f, far, worst);
        if (const char* dump = std::getenv("VORN_DUMP_FRAMES")) {
            for (auto [name, fr] : {std::pair{"soft", &soft[f]}, {"gl", &gl[f]}}) {
                // The frame's number is part of the name (demo0soft.ppm, demo1gl.ppm), so the
                // second moment does not overwrite the first.
                std::ofstream out(std::string(dump) + "/demo" + std::to_string(f) + name + ".ppm", std::ios::binary);
                out << "P6 640 480 255\n";
                for (uint32_t p : *fr) out << char(p >> 16) << char(p >> 8) << char(p);
            }
        }
        // The limit of 1536 pixels holds for each moment by itself; a good first frame cannot make
        // up for a bad second one.
        EXPECT_LE(far, int(soft[f].size() / 200));
    }
}

}  // namespace
}  // namespace vorn::test
