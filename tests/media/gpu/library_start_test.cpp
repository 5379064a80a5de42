// The device starts with the screen: inside each screen-mode change, before
// graph management, so that graph management and the default font made
// then know it; one that cannot start leaves the screen on memory surfaces.
// What the device holds for the library's graphs goes with them.
// The library's end leaves its quit flag set, which stops every later flush
// in this program, so these tests live in the file that links last.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "media/base/hooks.h"
#include "media/font/entries.h"
#include "media/font/font_data.h"
#include "media/gpu/gpu_state.h"
#include "media/graphics/entries.h"
#include "media/graphics/graph_data.h"
#include "media/graphics/graphics_platform.h"
#include "media/media.h"
#include "media/screen/entries.h"
#include "media/screen/screen.h"
#include "media/system/entries.h"
#include "platform/d3d/recording_adapter.h"
#include "tests/media/screen/fresh_library.h"
#include "tests/support/library_on_xvfb.h"
#include "tests/support/temp_dir.h"

namespace vorn::test {
namespace {

const char kDeviceUp[] = "Direct3D 関連の初期化は正常に終了しました";
const char kUsesDevice[] = "３Ｄグラフィック描画機能を使用します";
const char kNoDevice[] = "３Ｄグラフィック描画機能は使用しません";
const char kGraphsUp[] = "グラフィック管理系の初期化は正常に終了しました";
const char kScreenUp[] = "DirectDraw 関連の初期化は正常に終了しました";

// Each line found after the one before it.
void ExpectInOrder(const std::string& log, std::initializer_list<const char*> lines) {
    size_t at = 0;
    for (const char* line : lines) {
        const size_t found = log.find(line, at);
        EXPECT_NE(found, std::string::npos) << "\"" << line << "\" not after what came before in\n"
                                            << log;
        if (found == std::string::npos) return;
        at = found;
    }
}

// The library as the program starts it, on the window double and the
// recording device.
class LibraryStart : public testing::Test, protected FakeScreenHost {
  protected:
    void SetUp() override {
        StartFromFreshLibrary();
        // The window double has no native window to give the device.
        adapter.options().presentsWithoutWindow = true;
        d3d::Install(&adapter);
        SetOutputLogFlag(1);
        ASSERT_EQ(SetScreenMode(640, 480, 32), 0);
    }
    void TearDown() override {
        LibraryEnd();
        SetOutputLogFlag(0);
        d3d::Install(nullptr);
        ResetScreenState();
        Hooks() = LibraryHooks{};
    }
    std::string Log() const { return ReadFile(dir.path() + "/Log.txt"); }

    // The screen runs on memory surfaces: graphs are made of 2D surfaces,
    // and a frame drawn on the back screen reaches the window.
    void ExpectMemorySurfaces() {
        const GraphicsPlatform& p = GetGraphicsPlatform();
        EXPECT_EQ(D3D().object, nullptr);
        EXPECT_FALSE(p.direct3D);
        EXPECT_FALSE(p.softwareRender);
        EXPECT_FALSE(Screen().softImages);
        const int graph = MakeGraph(8, 8, 0);
        ASSERT_GE(graph, 0);
        EXPECT_EQ(GetGraphData(graph)->Flags.TextureFlag, 0);
        EXPECT_EQ(DeleteGraph(graph, 0), 0);
        ASSERT_EQ(SetDrawScreen(-2), 0);
        EXPECT_EQ(DrawBox(10, 10, 50, 40, int(GetColorCode(200, 40, 40)), 1), 0);
        const int shown = presenter.Presents();
        EXPECT_EQ(FlipScreen(), 0);
        EXPECT_EQ(presenter.Presents(), shown + 1);
    }

    d3d::RecordingAdapter adapter;
};

TEST_F(LibraryStart, DeviceStartsBeforeGraphManagementAndEndsAfterIt) {
    ASSERT_EQ(LibraryInit(), 0);
    ASSERT_NE(D3D().object, nullptr);
    EXPECT_TRUE(adapter.IsOpen());
    // The default font, made by graph management, caches its glyphs in a
    // texture from the start.
    const FontData* font = GetFontData(GetDefaultFontHandle());
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->TextureCacheFlag, 1);
    ASSERT_EQ(LibraryEnd(), 0);
    EXPECT_EQ(D3D().object, nullptr);
    EXPECT_FALSE(adapter.IsOpen());
    const std::string log = Log();
    ExpectInOrder(log, {kDeviceUp, kUsesDevice, kGraphsUp, kScreenUp});
    EXPECT_EQ(log.find(kNoDevice), std::string::npos) << log;
    ExpectInOrder(log, {"グラフィック管理系の終了処理は正常に終了しました",
                        "Direct3D 関連の終了処理は正常に終了しました",
                        "DirectDraw 関連の終了処理は正常に終了しました"});
}

// A device that cannot start is no device: the library starts on memory
// surfaces, and a later mode change stays there.
TEST_F(LibraryStart, DeviceThatCannotStartLeavesMemorySurfaces) {
    const struct {
        const char* name;
        void (*refuse)(d3d::RecordingAdapter::Options&);
        const char* reason;
    } cases[] = {
        {"no OpenGL", [](d3d::RecordingAdapter::Options& o) { o.openFails = true; },
         "Direct3Dオブジェクトの作成に失敗しました"},
        {"no usable device", [](d3d::RecordingAdapter::Options& o) { o.devices.clear(); },
         "現在の画面モードで使用できる描画デバイスが見つかりませんでした"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        adapter.options() = d3d::RecordingAdapter::DefaultOptions();
        adapter.options().presentsWithoutWindow = true;
        c.refuse(adapter.options());
        ASSERT_EQ(LibraryInit(), 0);
        ExpectMemorySurfaces();
        ASSERT_EQ(SetScreenMode(800, 600, 32), 0);
        ExpectMemorySurfaces();
        ASSERT_EQ(LibraryEnd(), 0);
        const std::string log = Log();
        ExpectInOrder(log, {c.reason, kNoDevice, kGraphsUp, kScreenUp});
        EXPECT_EQ(log.find(kUsesDevice), std::string::npos) << log;
        ASSERT_EQ(SetScreenMode(640, 480, 32), 0);
    }
}

// The device started with the library but refused at a later mode change:
// that change still gives a screen, on memory surfaces.
TEST_F(LibraryStart, DeviceRefusedAtALaterModeChangeLeavesMemorySurfaces) {
    ASSERT_EQ(LibraryInit(), 0);
    ASSERT_NE(D3D().object, nullptr);
    adapter.options().openFails = true;
    ASSERT_EQ(SetScreenMode(800, 600, 32), 0);
    int w = 0, h = 0, bits = 0;
    ASSERT_EQ(GetScreenState(&w, &h, &bits), 0);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    ExpectMemorySurfaces();
    // The device comes back at the next change it can start in.
    adapter.options().openFails = false;
    ASSERT_EQ(SetScreenMode(640, 480, 32), 0);
    EXPECT_NE(D3D().object, nullptr);
}

// A graph of 2D surfaces as the blend graph of device draws lends its blend
// values to a texture of the device: one at a time, reused while its graph
// lives, given up once the graph is gone and with the device.
TEST_F(LibraryStart, BlendValuesTextureGoesWithItsGraph) {
    ASSERT_EQ(LibraryInit(), 0);
    ASSERT_NE(D3D().object, nullptr);
    const int drawn = MakeGraph(32, 32, 0);
    ASSERT_GE(drawn, 0);
    const size_t before = D3D().surfaces.size();
    const auto bound = [] { return D3D().devices[size_t(D3D().currentDevice)].blendTexture; };
    for (int side : {32, 48, 32}) {
        SCOPED_TRACE(side);
        const int flat = MakeGraph(side, side, 1);
        ASSERT_GE(flat, 0);
        ASSERT_EQ(GetGraphData(flat)->Flags.TextureFlag, 0);
        EXPECT_EQ(SetBlendGraph(flat, 128, 255), 0);
        EXPECT_NE(bound(), 0);
        EXPECT_EQ(D3D().surfaces.size(), before + 1);
        EXPECT_EQ(DrawGraph(0, 0, drawn, 0), 0);
        EXPECT_EQ(DrawBlendGraph(0, 0, drawn, 0, flat, 64, 255), 0);
        EXPECT_EQ(SetBlendGraph(-1, 0, 0), 0);
        EXPECT_EQ(bound(), 0);
        EXPECT_EQ(DeleteGraph(flat, 0), 0);
    }
    // The last graph went: the next blend graph lets its texture go.
    EXPECT_EQ(SetBlendGraph(drawn, 0, 255), 0);
    EXPECT_EQ(D3D().surfaces.size(), before);
    const int flat = MakeGraph(16, 16, 1);
    EXPECT_EQ(SetBlendGraph(flat, 0, 255), 0);
    EXPECT_EQ(D3D().surfaces.size(), before + 1);
    ASSERT_EQ(LibraryEnd(), 0);
    EXPECT_EQ(D3D().blendValues.texture, 0);
    EXPECT_TRUE(D3D().blendValues.held.empty());
}

// The same on OpenGL, on a private X server: the default font draws in
// every blend mode from the start, subtraction included, which only its
// texture cache does on the device.
class LibraryStartOnXvfb : public LibraryOnXvfb {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server->ok()) << server->error();
        ASSERT_EQ(UseRealWindow(), 0);
        SetOutputLogFlag(1);
    }
    void TearDown() override {
        LibraryEnd();
        SetOutputLogFlag(0);
        RestoreLibraryFlags();
    }
    TempDir dir;
    ScopedCwd cwd{dir.path()};
};

TEST_F(LibraryStartOnXvfb, DefaultFontSubtractsOnTheDeviceFromTheStart) {
    ASSERT_EQ(SetScreenMode(640, 480, 32), 0);
    ASSERT_EQ(LibraryInit(), 0);
    const bool started = GetGraphicsPlatform().direct3D;
    if (!started) LibraryEnd();
    VORN_REQUIRE_GL(started, "the device did not start");
    KeepGlDriversLoaded();
    ASSERT_EQ(SetDrawScreen(-2), 0);
    ASSERT_EQ(DrawBox(0, 0, 640, 480, int(GetColorCode(200, 200, 200)), 1), 0);
    ASSERT_EQ(SetDrawBlendMode(3, 255), 0);
    EXPECT_EQ(DrawString(20, 20, "Vorn", int(GetColorCode(255, 255, 255)), 0), 0);
    ASSERT_EQ(SetDrawBlendMode(0, 0), 0);
    const std::vector<uint32_t> shot = BackScreenShot();
    ASSERT_EQ(shot.size(), 640u * 480u);
    int dark = 0, elsewhere = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            if (shot[size_t(y * 640 + x)] == 0xC8C8C8) continue;
            const bool inText = x >= 20 && x < 20 + 4 * 16 && y >= 20 && y < 20 + 16;
            (inText ? dark : elsewhere) += 1;
        }
    EXPECT_GT(dark, 30) << "the text was not subtracted";
    EXPECT_EQ(elsewhere, 0);
    ASSERT_EQ(LibraryEnd(), 0);
    const std::string log = ReadFile(dir.path() + "/Log.txt");
    ExpectInOrder(log, {kDeviceUp, kUsesDevice, kGraphsUp, kScreenUp});
    EXPECT_EQ(log.find(kNoDevice), std::string::npos) << log;
}

}  // namespace
}  // namespace vorn::test
