/*
 * Reloads graphs from their files and checks what each one shows afterwards. The usual course is
 * to load a picture, write another under the same name, mark the graph pending or restore
 * everything, and read pixels to see which version is held. The later tests cover the start and
 * end of graph management, which drop the live graphs, and the restoring of lost device surfaces.
 * Management state and the restore callback are global, so the fixture ends the one and clears the
 * other after each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "media/base/load_report.h"
#include "media/file/file.h"
#include "media/graphics/entries.h"
#include "tests/media/graphics/draw_fixture.h"
#include "tests/media/graphics/recording_device.h"

namespace vorn::test {
namespace {

// Makes pixels that reveal both their position and their file: the base tells versions apart, the
// offsets give column and row.
std::vector<uint32_t> Picture(int width, int height, uint32_t base) {
    std::vector<uint32_t> rgb;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) rgb.push_back(base + uint32_t(x * 0x10 + y * 0x1000));
    return rgb;
}
// The value Picture puts at (x, y); the two formulas must change together. At(0x100000, 5, 3) is
// 0x103050.
uint32_t At(uint32_t base, int x, int y) {
    return base + uint32_t(x * 0x10 + y * 0x1000);
}

class GraphReload : public DrawTest {
  protected:
    void SetUp() override {
        DrawTest::SetUp();
        cwd_ = std::make_unique<ScopedCwd>(dir_.path());
        FileFuncChangeDir(dir_.path().c_str());
    }
    void TearDown() override {
        // Ended while the working directory and the base fixture are still in place. A test that
        // has already ended management itself is unharmed, as a second end does nothing.
        EndGraphManageBody();
        SetRestoreGraphCallbackBody(nullptr);
        cwd_.reset();
        DrawTest::TearDown();
    }
    // The size is fixed at 6 x 4, so rewriting a file changes its pixels but never its dimensions.
    void Write(const char* name, uint32_t base) const {
        dir_.Write(name, BuildPngRgb(6, 4, Picture(6, 4, base)));
    }
    TempDir dir_;
    std::unique_ptr<ScopedCwd> cwd_;
};

TEST_F(GraphReload, ReloadAfterTheFilesChangedShowsTheNewPixels) {
    Write("a.png", 0x100000);
    Write("b.png", 0x200000);
    const int a = LoadGraphBody("a.png", 1, 0, 0);
    const int b = LoadGraphBody("b.png", 1, 0, 0);
    // Part of a, starting at (2, 1). After the reload its first pixel must be 0x501020, the new
    // picture's pixel at that offset.
    const int part = DerivationGraphBody(2, 1, 3, 2, a);
    ASSERT_GE(part, 0);
    Write("a.png", 0x500000);
    Write("b.png", 0x600000);
    // Passing null still counts as setting the callback, and the restore then reloads from the
    // files.
    EXPECT_EQ(SetRestoreGraphCallbackBody(nullptr), 0);
    EXPECT_EQ(IsRestoreGraphCallbackSet(), 1);
    EXPECT_EQ(RestoreAllGraphs(), 0);
    EXPECT_EQ(GraphPixel(a, 5, 3) & 0xFFFFFF, At(0x500000, 5, 3));
    EXPECT_EQ(GraphPixel(b, 1, 2) & 0xFFFFFF, At(0x600000, 1, 2));
    // The derived graph comes from its own offset of the same image.
    EXPECT_EQ(GraphPixel(part, 0, 0) & 0xFFFFFF, At(0x500000, 2, 1));
    EXPECT_EQ(GetGraphData(a)->ReloadPending, 0);
    EXPECT_TRUE(Logged("グラフィックを復帰します"));
}

// With a width of 6, column x shows the file's column 5 - x. The reload has to repeat the
// mirroring, as the file on disk is not mirrored.
TEST_F(GraphReload, MirroredGraphComesBackMirrored) {
    Write("m.png", 0x100000);
    const int m = LoadGraphBody("m.png", 1, 1, 0);
    ASSERT_GE(m, 0);
    EXPECT_EQ(GraphPixel(m, 0, 0) & 0xFFFFFF, At(0x100000, 5, 0));
    Write("m.png", 0x300000);
    // Marked by hand, since this entry reloads only graphs that are pending; RestoreAllGraphs does
    // the marking itself.
    GetGraphData(m)->ReloadPending = 1;
    ReloadFileGraphAllBody();
    EXPECT_EQ(GraphPixel(m, 0, 0) & 0xFFFFFF, At(0x300000, 5, 0));
    EXPECT_EQ(GraphPixel(m, 5, 2) & 0xFFFFFF, At(0x300000, 0, 2));
}

// A mirrored graph stands on either side of the plain one, so an image read once and reused for
// the file must not carry one graph's direction over to the next.
TEST_F(GraphReload, PlainAndMirroredGraphsOfOneFileEachComeBackTheirWay) {
    Write("m.png", 0x100000);
    const int mirrored = LoadGraphBody("m.png", 1, 1, 0);
    const int plain = LoadGraphBody("m.png", 1, 0, 0);
    const int mirroredAgain = LoadGraphBody("m.png", 1, 1, 0);
    ASSERT_GE(mirroredAgain, 0);
    Write("m.png", 0x300000);
    for (const int g : {mirrored, plain, mirroredAgain}) GetGraphData(g)->ReloadPending = 1;
    ReloadFileGraphAllBody();
    EXPECT_EQ(GraphPixel(mirrored, 0, 0) & 0xFFFFFF, At(0x300000, 5, 0));
    EXPECT_EQ(GraphPixel(plain, 0, 0) & 0xFFFFFF, At(0x300000, 0, 0));
    EXPECT_EQ(GraphPixel(mirroredAgain, 0, 0) & 0xFFFFFF, At(0x300000, 5, 0));
}

TEST_F(GraphReload, OnlyPendingGraphsAreReloadedAndLongDirectoriesAreSkipped) {
    Write("a.png", 0x100000);
    Write("b.png", 0x200000);
    const int a = LoadGraphBody("a.png", 1, 0, 0);
    const int b = LoadGraphBody("b.png", 1, 0, 0);
    Write("a.png", 0x500000);
    Write("b.png", 0x600000);
    GetGraphData(a)->ReloadPending = 1;
    GetGraphData(b)->ReloadPending = 1;
    // A directory of 129 characters is over the length the reload accepts. The graph keeps its old
    // pixels, yet its pending flag is cleared, so it is not tried again.
    GetGraphData(b)->Directory = std::string(129, 'd');
    ReloadAllFileGraphs();
    EXPECT_EQ(GraphPixel(a, 0, 0) & 0xFFFFFF, At(0x500000, 0, 0));
    EXPECT_EQ(GraphPixel(b, 0, 0) & 0xFFFFFF, At(0x200000, 0, 0));
    EXPECT_EQ(GetGraphData(b)->ReloadPending, 0);
    // Nothing pending: nothing read.
    Write("a.png", 0x700000);
    ReloadAllFileGraphs();
    EXPECT_EQ(GraphPixel(a, 0, 0) & 0xFFFFFF, At(0x500000, 0, 0));
}

TEST_F(GraphReload, GraphWhoseFileIsGoneKeepsItsPixelsAndTheRestGoOn) {
    Write("a.png", 0x100000);
    Write("b.png", 0x200000);
    const int a = LoadGraphBody("a.png", 1, 0, 0);
    const int b = LoadGraphBody("b.png", 1, 0, 0);
    // The file still exists but no longer decodes. The old pixels must stay, the flag must clear,
    // and b must still be reached.
    dir_.Write("a.png", "not an image");
    Write("b.png", 0x600000);
    // Forgets earlier reports so that the line below is not held back by one from another test.
    ForgetReportedLines();
    testing::internal::CaptureStderr();
    RestoreAllGraphs();
    EXPECT_EQ(GraphPixel(a, 0, 0) & 0xFFFFFF, At(0x100000, 0, 0));
    EXPECT_EQ(GraphPixel(b, 0, 0) & 0xFFFFFF, At(0x600000, 0, 0));
    EXPECT_EQ(GetGraphData(a)->ReloadPending, 0);
    // Said once, not at every restore.
    RestoreAllGraphs();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vorn: picture \"a.png\": not a picture the player reads (no BMP, JPEG, PNG, TGA, DDS or BGRA data)\n");
}

TEST_F(GraphReload, GameCallbackRunsInsteadOfTheReload) {
    // Static because the callback is a lambda without captures; set to 0 again below for repeated
    // runs in one process.
    static int calls = 0;
    calls = 0;
    Write("a.png", 0x100000);
    const int a = LoadGraphBody("a.png", 1, 0, 0);
    Write("a.png", 0x500000);
    SetRestoreGraphCallbackBody([] { ++calls; });
    RestoreAllGraphs();
    EXPECT_EQ(calls, 1);
    // Restoring marks the graph but leaves the reading to the callback. This one only counts, so
    // the flag stays up until the entry below is called.
    EXPECT_EQ(GetGraphData(a)->ReloadPending, 1);
    EXPECT_EQ(GraphPixel(a, 0, 0) & 0xFFFFFF, At(0x100000, 0, 0));
    // The game's callback reloads through the entry.
    ReloadFileGraphAllBody();
    EXPECT_EQ(GraphPixel(a, 0, 0) & 0xFFFFFF, At(0x500000, 0, 0));
}

TEST_F(GraphReload, GraphManageStartsOnceAndEndsOnce) {
    // The fixture has management marked as started, and a start would then do nothing.
    GetGraphicsPlatform().started = false;
    const int before = PictureGraph(2, 2);
    EXPECT_EQ(InitGraphManageBody(), 0);
    EXPECT_EQ(IsGraphManageStarted(), 1);
    // Starting management drops the graphs made before it and resets the drawing state.
    EXPECT_EQ(GetGraphData(before), nullptr);
    EXPECT_EQ(GetDrawScreenBody(), kDrawFrontScreen);
    EXPECT_EQ(GetDrawState().area, (Rect{0, 0, 640, 480}));
    EXPECT_EQ(GetDrawState().maskScreen, 1);
    // Changed after the first start so that a second one, if it reset anything, would show in the
    // blend mode or in the lost graph g.
    SetDrawBlendModeBody(2, 40);
    const int g = PictureGraph(2, 2);
    Lines().clear();
    EXPECT_EQ(InitGraphManageBody(), 0);  // a second start changes nothing
    EXPECT_TRUE(Lines().empty());
    EXPECT_NE(GetGraphData(g), nullptr);
    EXPECT_EQ(GetDrawState().blendMode, 2);
    EXPECT_EQ(EndGraphManageBody(), 0);
    EXPECT_EQ(GetGraphData(g), nullptr);
    EXPECT_EQ(IsGraphManageStarted(), 0);
    EXPECT_TRUE(Logged("グラフィック管理系の終了処理は正常に終了しました"));
    // A second end must return 0 without logging the closing line again.
    Lines().clear();
    EXPECT_EQ(EndGraphManageBody(), 0);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(GraphReload, RestoringSurfacesVisitsEveryLiveGraph) {
    static std::vector<int> restored;
    restored.clear();
    // Replaces the restoring step with one that notes the handle, so the order and extent of the
    // sweep can be seen.
    GetDrawStateLinks().restoreGraphSurfaces = [](int g) { restored.push_back(g); };
    const int a = PictureGraph(2, 2), b = PictureGraph(2, 2), c = PictureGraph(2, 2);
    DeleteGraphBody(b, 0);
    // A deleted handle is refused before the link is called, which the empty list below also
    // shows.
    EXPECT_EQ(RestoreGraphSurfaces(b), -1);
    RestoreAllGraphSurfaces();
    EXPECT_TRUE(restored.empty());  // graph management has not started
    GetGraphicsPlatform().started = false;
    InitGraphManageBody();
    const int d = PictureGraph(2, 2), e = PictureGraph(2, 2);
    RestoreAllGraphSurfaces();
    // Only the graphs made after the start are visited, in the order they were made; a and c went
    // when management started.
    EXPECT_EQ(restored, (std::vector<int>{d, e}));
    (void)a;
    (void)c;
    EndGraphManageBody();
}

TEST_F(GraphReload, LostSurfacesOfEveryGraphAreRestoredInPlace) {
    auto device = std::make_shared<RecordingDevice>();
    UseMemoryScreen(device);
    const int a = MakeGraphBody(4, 4, 1), b = MakeGraphBody(2, 2, 1);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    for (auto& [id, surface] : device->surfaces) surface.lost = true;
    // Restoring one graph must leave the others alone: a's surface comes back while b's stays
    // lost.
    EXPECT_EQ(RestoreGraphSurfaces(a), 0);
    const int idA = GetSurfaceData(GetGraphData(a)->Parts[0].handle)->SurfaceId;
    const int idB = GetSurfaceData(GetGraphData(b)->Parts[0].handle)->SurfaceId;
    EXPECT_FALSE(device->surfaces.at(idA).lost);
    EXPECT_TRUE(device->surfaces.at(idB).lost);
    GetGraphicsPlatform().started = false;
    InitGraphManageBody();  // graph management owns the sweep; it starts empty
    const int c = MakeGraphBody(2, 2, 1);
    // Marked lost again because c was made after the first marking.
    for (auto& [id, surface] : device->surfaces) surface.lost = true;
    EXPECT_EQ(RestoreAllGraphSurfaces(), 0);
    EXPECT_FALSE(
        device->surfaces.at(GetSurfaceData(GetGraphData(c)->Parts[0].handle)->SurfaceId).lost);
}

}  // namespace
}  // namespace vorn::test
