// Frames on the 3D device (the recording double) with the library started
// as a program starts it: what the device drew is shown from its own target
// and never read back, the back surface and the device's picture are made
// one only when the other side is used, and each reader of the back screen
// costs one read-back.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "media/base/hooks.h"
#include "media/gpu/gpu_state.h"
#include "media/graphics/entries.h"
#include "media/graphics/graph_data.h"
#include "media/graphics/surface_data.h"
#include "media/gpu/surface3d.h"
#include "media/media.h"
#include "media/screen/draw_2d.h"
#include "media/screen/entries.h"
#include "media/screen/screen.h"
#include "platform/clock/clock.h"
#include "platform/d3d/recording_adapter.h"
#include "platform/ddraw/presenter.h"
#include "platform/window/fake_window.h"
#include "tests/media/screen/fresh_library.h"
#include "tests/media/screen/window_thread_clock.h"
#include "tests/support/temp_dir.h"

namespace vorn {
namespace {

class DeviceFrames : public testing::Test, protected FakeScreenHost {
  protected:
    void SetUp() override {
        StartFromFreshLibrary();
        // The window double has no native window to give the device.
        adapter.options().presentsWithoutWindow = true;
        d3d::Install(&adapter);
        ASSERT_EQ(SetScreenMode(640, 480, 32), 0);
        ASSERT_EQ(LibraryInit(), 0);
        ASSERT_NE(D3D().object, nullptr) << "the device did not start";
        ASSERT_EQ(SetDrawScreen(-2), 0);
        // A graph of 2D surfaces: drawing it writes the memory back surface.
        flat = MakeGraph(16, 16, 1);
        ASSERT_GE(flat, 0);
    }
    void TearDown() override {
        LibraryEnd();
        d3d::Install(nullptr);
        ResetScreenState();
        Hooks() = LibraryHooks{};
    }

    // A frame as the game draws it: cleared, then drawn by the device, by
    // 2D surfaces or both, in the order given.
    void DrawFrame(bool device, bool twoD, bool twoDFirst = false) {
        ASSERT_EQ(ClearDrawScreen(), 0);
        auto deviceDraw = [&] {
            if (device) {
                ASSERT_EQ(DrawBox(10, 10, 100, 60, int(GetColorCode(200, 40, 40)), 1), 0);
            }
        };
        if (!twoDFirst) deviceDraw();
        if (twoD) {
            ASSERT_EQ(DrawGraph(200, 100, flat, 0), 0);
        }
        if (twoDFirst) deviceDraw();
    }

    struct Counts {
        int64_t readBacks;
        int uploads, presents, memoryPresents, draws;
    };
    Counts Now() {
        return {adapter.ReadBacks(), adapter.uploads(), adapter.presents(), presenter.Presents(),
                adapter.Count(d3d::RecordedCall::kDraw)};
    }

    d3d::RecordingAdapter adapter;
    int flat = -1;
};

TEST_F(DeviceFrames, DeviceFramesAreShownWithoutAReadBack) {
    const Counts before = Now();
    for (int i = 0; i < 60; ++i) {
        DrawFrame(true, false);
        ASSERT_EQ(FlipScreen(), 0);
    }
    const Counts after = Now();
    EXPECT_GE(after.draws - before.draws, 60) << "the device drew every frame";
    EXPECT_EQ(after.readBacks, before.readBacks);
    EXPECT_EQ(after.uploads, before.uploads) << "the clear is the device's own";
    EXPECT_EQ(after.presents - before.presents, 60);
    EXPECT_EQ(after.memoryPresents, before.memoryPresents) << "no frame went through memory";
    const window::Rect r = window::Current().PresentRect();
    EXPECT_EQ(adapter.lastPresentRect(), (d3d::Rect{r.left, r.top, r.right, r.bottom}));
}

// 2D drawing is sent up once, at the next presentation; it reads the
// device's picture back only when it lands on the device's drawing.
TEST_F(DeviceFrames, TwoDDrawingIsSentUpAndReadsBackOnlyOverDeviceDrawing) {
    const struct {
        const char* name;
        bool device, twoD, twoDFirst;
        int readBacks, uploads;
    } frames[] = {
        {"2D alone", false, true, false, 0, 1},
        {"2D over the device", true, true, false, 1, 1},
        {"device over 2D", true, true, true, 0, 1},
        {"device alone", true, false, false, 0, 0},
    };
    for (const auto& f : frames) {
        SCOPED_TRACE(f.name);
        const Counts before = Now();
        DrawFrame(f.device, f.twoD, f.twoDFirst);
        ASSERT_EQ(FlipScreen(), 0);
        const Counts after = Now();
        EXPECT_EQ(after.readBacks - before.readBacks, f.readBacks);
        EXPECT_EQ(after.uploads - before.uploads, f.uploads);
        EXPECT_EQ(after.presents - before.presents, 1);
    }
}

// Whatever reads the back screen after the device drew costs one
// read-back, and a second reader with nothing drawn in between none.
TEST_F(DeviceFrames, EachReaderOfTheDevicesPictureReadsItBackOnce) {
    const int capture = MakeGraph(32, 32, 1);
    ASSERT_GE(capture, 0);
    const struct {
        const char* name;
        std::function<int()> read;
    } readers[] = {
        {"screenshot", [] { return SaveDrawScreenToFile(0, 0, 640, 480, "shot.png", 0); }},
        {"capture into a graph", [&] { return GetDrawScreenGraph(0, 0, 32, 32, capture); }},
        {"front screen drawn on", [] { return SetDrawScreen(-4); }},
    };
    for (const auto& r : readers) {
        SCOPED_TRACE(r.name);
        ASSERT_EQ(SetDrawScreen(-2), 0);
        DrawFrame(true, false);
        ASSERT_EQ(FlipScreen(), 0);
        const int64_t before = adapter.ReadBacks();
        ASSERT_EQ(r.read(), 0);
        EXPECT_EQ(adapter.ReadBacks() - before, 1);
        ASSERT_EQ(r.read(), 0);
        EXPECT_EQ(adapter.ReadBacks() - before, 1);
    }
    // Shown while the front screen is drawn on: the memory front surface,
    // holding the last frame.
    const int shown = presenter.Presents();
    ASSERT_EQ(FlipScreen(), 0);
    EXPECT_EQ(presenter.Presents(), shown + 1);
}

// The device's target is the picture the window shows: after a change of
// screen mode it has the new mode's size, not the one before.
TEST_F(DeviceFrames, ATargetMadeAfterAModeChangeHasTheNewSize) {
    for (const auto& [w, h] : {std::pair{800, 600}, std::pair{640, 480}}) {
        SCOPED_TRACE(w);
        ASSERT_EQ(SetScreenMode(w, h, 32), 0);
        ASSERT_NE(D3D().object, nullptr);
        const d3d::SurfaceDesc* target = adapter.Describe(D3D().drawTarget);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->width, w);
        EXPECT_EQ(target->height, h);
    }
}

// A graph the device draws into is cleared to the screen's background
// colour, as the screens are.
TEST_F(DeviceFrames, ClearedGraphTargetTakesTheBackgroundColour) {
    SetBackgroundColor2D(0x203040);
    ASSERT_EQ(SetDrawValidGraphCreateFlag(1), 0);
    const int target = MakeGraph(16, 8, 0);
    ASSERT_EQ(SetDrawValidGraphCreateFlag(0), 0);
    ASSERT_GE(target, 0);
    const GraphData* g = GetGraphData(target);
    ASSERT_EQ(g->Flags.TextureFlag, 1);
    ASSERT_EQ(SetDrawScreen(target), 0);
    ASSERT_EQ(DrawBox(0, 0, 16, 8, int(GetColorCode(255, 255, 255)), 1), 0);
    ASSERT_EQ(ClearDrawScreen(), 0);
    ASSERT_EQ(SetDrawScreen(-2), 0);
    const Surface3D* part = GetSurface3D(g->Parts.front().handle);
    ASSERT_NE(part, nullptr);
    const SurfaceData* data = GetSurfaceData(part->surfaceData);
    ASSERT_NE(data, nullptr);
    std::vector<uint32_t> texels(16 * 8);
    ASSERT_EQ(adapter.ReadBack(data->SurfaceId, {0, 0, 16, 8}, texels.data()), 0);
    for (uint32_t t : texels) EXPECT_EQ(t & 0xFFFFFF, 0x203040u);
}

}  // namespace
}  // namespace vorn
