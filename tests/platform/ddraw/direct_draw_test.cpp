/*
 * Checks the DirectDraw object, the vertical blank clock it takes its refresh rate from, and the
 * conversion of surface rows to 32-bit colour on the way to a presenter. Control runs in a fixed
 * order: a cooperative level first, then a display mode or a flip chain, each refused without the
 * exclusive level. Faults, the current time and the installed blank clock live outside the objects
 * under test, so a test that changes them uses a scoped holder or puts the default back. Time is a
 * fake clock moved by hand, which makes the scan line results exact to the microsecond.
 */
#include "platform/ddraw/direct_draw.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/clock/clock.h"
#include "platform/ddraw/presenter.h"
#include "platform/ddraw/vblank.h"

namespace vorn::ddraw {
namespace {

TEST(DdrawObject, DisplayModeNeedsExclusiveLevelAndAKnownDepth) {
    ScopedFaults faults;
    auto dd = DirectDraw::Create();
    ASSERT_TRUE(dd);
    EXPECT_EQ(dd->SetDisplayMode({640, 480, 32, 0}), Result::kWrongMode);
    EXPECT_EQ(dd->SetCooperativeLevel(0x2), Result::kInvalidParams);
    ASSERT_EQ(dd->SetCooperativeLevel(kExclusive | kFullScreen | kMultithreaded), Result::kOk);
    EXPECT_EQ(dd->CooperativeLevel(), kExclusive | kFullScreen | kMultithreaded);
    // A mode is width, height, bits and refresh. A refresh of 0 asks for no particular rate, and
    // 60 passes because it is the rate of the default blank clock; 75 is refused here but accepted
    // further down, once a 75 Hz clock is installed.
    struct Case {
        DisplayMode m;
        Result r;
    } cases[] = {
        {{640, 480, 32, 0}, Result::kOk},          {{640, 480, 16, 0}, Result::kOk},
        {{800, 600, 16, 60}, Result::kOk},         {{640, 480, 8, 0}, Result::kUnsupported},
        {{640, 480, 24, 0}, Result::kUnsupported}, {{0, 480, 32, 0}, Result::kUnsupported},
        {{640, 480, 32, 75}, Result::kUnsupported},
        // Surfaces take 16-bit sides; display modes stay smaller.
        {{kMaxDisplaySide, 480, 32, 0}, Result::kOk}, {{kMaxDisplaySide + 1, 480, 32, 0}, Result::kUnsupported},
        {{640, kMaxDisplaySide + 1, 32, 0}, Result::kUnsupported},
    };
    for (const Case& c : cases) {
        // Each case starts without a mode. Otherwise a mode left by the case before would make
        // CurrentMode() hold a value after a refusal.
        dd->RestoreDisplayMode();
        EXPECT_EQ(dd->SetDisplayMode(c.m), c.r) << c.m.width << "x" << c.m.bits << "@" << c.m.refresh;
        EXPECT_EQ(dd->CurrentMode().has_value(), c.r == Result::kOk);
    }
    dd->RestoreDisplayMode();
    EXPECT_FALSE(dd->CurrentMode());
}

TEST(DdrawObject, TestFaults) {
    ScopedFaults faults;
    Faults().failCreateObject = true;
    EXPECT_EQ(DirectDraw::Create(), nullptr);
    Faults().failCreateObject = false;
    auto dd = DirectDraw::Create();
    dd->SetCooperativeLevel(kExclusive | kFullScreen);
    Faults().refuseMode = [](const DisplayMode& m) { return m.width == 800; };
    EXPECT_EQ(dd->SetDisplayMode({800, 600, 32, 0}), Result::kUnsupported);
    EXPECT_EQ(dd->SetDisplayMode({640, 480, 32, 0}), Result::kOk);
    // The budget is spent by creations: the plain surface takes one and the flip chain the other,
    // although it has a front and a back. The third creation then fails for want of memory.
    Faults().surfacesBeforeFailure = 2;
    Result r;
    EXPECT_TRUE(dd->CreateSurface(4, 4, PixelFormat::kA8, Memory::kSystem, &r));
    EXPECT_TRUE(dd->CreateFlipChain(4, 4, PixelFormat::kR5G6B5, &r));
    EXPECT_FALSE(dd->CreateSurface(4, 4, PixelFormat::kA8, Memory::kSystem, &r));
    EXPECT_EQ(r, Result::kOutOfMemory);
    // A negative budget turns the fault off, so the next refusal comes from the zero width and
    // gives a different result code.
    Faults().surfacesBeforeFailure = -1;
    EXPECT_FALSE(dd->CreateSurface(0, 4, PixelFormat::kA8, Memory::kSystem, &r));
    EXPECT_EQ(r, Result::kInvalidParams);
    dd->SetCooperativeLevel(kNormal);
    EXPECT_FALSE(dd->CreateFlipChain(4, 4, PixelFormat::kR5G6B5, &r));
    EXPECT_EQ(r, Result::kWrongMode) << "a flip chain is a full-screen thing";
}

TEST(DdrawVBlank, LinesAndBlankFollowTheClock) {
    clock::FakeClock fake(0);
    clock::ScopedClock scoped(fake);
    VBlankClock vb(60, 480, 525);
    EXPECT_EQ(vb.FrameStart(1), 16667);
    EXPECT_EQ(vb.FrameStart(3), 50000);
    EXPECT_EQ(vb.FrameAt(16666), 0);
    EXPECT_EQ(vb.FrameAt(16667), 1);
    EXPECT_EQ(vb.ScanLine(), 0);
    EXPECT_FALSE(vb.InVerticalBlank());
    // Advances are relative. This one stops a microsecond short of the blank, at about 15238, and
    // the next crosses into it.
    fake.AdvanceMicroseconds(vb.BlankStart(0) - 1);
    EXPECT_EQ(vb.ScanLine(), 479);
    EXPECT_FALSE(vb.InVerticalBlank());
    fake.AdvanceMicroseconds(1);
    EXPECT_EQ(vb.ScanLine(), 480);
    EXPECT_TRUE(vb.InVerticalBlank());
    // The clock now stands at the start of the blank, so this goes to the last microsecond of
    // frame 0; one more wraps the line from 524 to 0.
    fake.AdvanceMicroseconds(vb.FrameStart(1) - vb.BlankStart(0) - 1);
    EXPECT_EQ(vb.ScanLine(), 524);
    fake.AdvanceMicroseconds(1);
    EXPECT_EQ(vb.ScanLine(), 0);
}

// Each wait ends at (or at most 1 ms after) the point it waits for, and
// never runs past the next one: the waits are bounded by a frame.
TEST(DdrawVBlank, WaitsAreBoundedByOneFrame) {
    for (int hz : {60, 75, 50}) {
        SCOPED_TRACE(hz);
        // The start lies inside a frame at each of the three rates, so the first wait has a part
        // of a frame to cover.
        clock::FakeClock fake(123457);
        clock::ScopedClock scoped(fake);
        VBlankClock vb(hz);
        for (int i = 0; i < 30; ++i) {
            int64_t before = fake.NowMicroseconds();
            if (i % 2 == 0) {
                vb.WaitForBlankBegin();
                int64_t frame = vb.FrameAt(fake.NowMicroseconds());
                EXPECT_GE(fake.NowMicroseconds(), vb.BlankStart(frame));
                EXPECT_LT(fake.NowMicroseconds(), vb.BlankStart(frame) + 1000);
                EXPECT_TRUE(vb.InVerticalBlank());
            } else {
                vb.WaitForBlankEnd();
                int64_t frame = vb.FrameAt(fake.NowMicroseconds());
                // No lower bound is checked here: FrameAt() gives the frame that holds the present
                // moment, so its start cannot lie ahead. Being close to that start shows that the
                // wait ended just after the blank.
                EXPECT_LT(fake.NowMicroseconds(), vb.FrameStart(frame) + 1000);
                EXPECT_FALSE(vb.InVerticalBlank());
            }
            EXPECT_LE(fake.NowMicroseconds() - before, vb.FrameStart(1) + 1000);
            // The step grows from 0 to 9773 microseconds, so the waits begin at many different
            // points of the frame, some inside the blank and some outside.
            fake.AdvanceMicroseconds(337 * i);
        }
    }
}

TEST(DdrawVBlank, InstalledClockAnswersTheObject) {
    VBlankClock seventyFive(75);
    // The object then answers 0 for the rate, yet the mode with 75 Hz is still accepted: hiding
    // the rate from callers does not change which modes fit.
    seventyFive.SetRateReported(false);
    InstallVBlankClock(&seventyFive);
    auto dd = DirectDraw::Create();
    EXPECT_EQ(dd->ReportedRefreshRate(), 0);
    dd->SetCooperativeLevel(kExclusive | kFullScreen);
    EXPECT_EQ(dd->SetDisplayMode({640, 480, 32, 75}), Result::kOk);
    // Null brings back the 60 Hz default. The same object gives the new answer, so the rate is
    // looked up at each call and not kept from Create(). The installed clock is a local, and must
    // be withdrawn before it goes out of scope.
    InstallVBlankClock(nullptr);
    EXPECT_EQ(dd->ReportedRefreshRate(), 60);
}

// Narrow channels repeat their high bits in the low ones, so that full stays full. In 0x8410 red
// is 16, giving 128 + 4 = 0x84, and green is 32, giving 128 + 2 = 0x82. Alpha in the result is
// 0xFF whatever the source holds, and kA8 spreads its one byte over all three colours.
TEST(DdrawPresenter, RowConversionWidensChannels) {
    struct Case {
        PixelFormat f;
        uint32_t in;
        uint32_t out;
    } cases[] = {
        {PixelFormat::kR5G6B5, 0xFFFF, 0xFFFFFFFF},   {PixelFormat::kR5G6B5, 0xF800, 0xFFFF0000},
        {PixelFormat::kR5G6B5, 0x07E0, 0xFF00FF00},   {PixelFormat::kR5G6B5, 0x001F, 0xFF0000FF},
        {PixelFormat::kR5G6B5, 0x0000, 0xFF000000},   {PixelFormat::kR5G6B5, 0x8410, 0xFF848284},
        {PixelFormat::kX1R5G5B5, 0x7FFF, 0xFFFFFFFF}, {PixelFormat::kX1R5G5B5, 0x7C00, 0xFFFF0000},
        {PixelFormat::kX1R5G5B5, 0x8000, 0xFF000000}, {PixelFormat::kX1R5G5B5, 0x03E0, 0xFF00FF00},
        {PixelFormat::kX8R8G8B8, 0x00123456, 0xFF123456},
        {PixelFormat::kA8R8G8B8, 0x80123456, 0xFF123456},
        {PixelFormat::kA8, 0x7F, 0xFF7F7F7F},
    };
    for (const Case& c : cases) {
        uint8_t bytes[4];
        std::memcpy(bytes, &c.in, 4);
        uint32_t out = 0;
        ConvertRowToArgb(c.f, bytes, &out, 1);
        EXPECT_EQ(out, c.out) << std::hex << int(c.f) << " " << c.in;
    }
}

TEST(DdrawPresenter, FakeKeepsTheLastFrame) {
    FakePresenter p;
    auto s = Surface::Create(3, 2, PixelFormat::kR5G6B5, Memory::kSystem);
    s->Fill(nullptr, 0x001F);
    Rect r{2, 1, 3, 2};
    s->Fill(&r, 0xF800);
    // An empty frame is refused and not counted, which is why Presents() is 1 after two calls.
    EXPECT_FALSE(p.Present(Frame{}));
    ASSERT_TRUE(p.Present({s->Pixels(), 3, 2, s->Pitch(), s->Format()}));
    EXPECT_EQ(p.Presents(), 1);
    EXPECT_EQ(p.Pixel(0, 0), 0xFF0000FFu);
    // This pixel is on the second row, so it comes out right only if rows are stepped by the
    // pitch; three 16-bit pixels take 6 bytes, fewer than a padded row.
    EXPECT_EQ(p.Pixel(2, 1), 0xFFFF0000u);
}

}  // namespace
}  // namespace vorn::ddraw
