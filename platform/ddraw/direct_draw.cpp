/*
 * Answers the DirectDraw calls from plain state. The cooperative level comes first: setting a mode
 * and creating a flip chain both need exclusive full-screen, while ordinary surfaces do not.
 * Surface and flip-chain creation consult the shared test faults before building anything, and the
 * vertical-blank questions go straight to the current clock.
 */
#include "platform/ddraw/direct_draw.h"

#include "platform/ddraw/vblank.h"

namespace vorn::ddraw {

TestFaults& Faults() {
    static TestFaults faults;
    return faults;
}

std::unique_ptr<DirectDraw> DirectDraw::Create() {
    if (Faults().failCreateObject) return nullptr;
    return std::unique_ptr<DirectDraw>(new DirectDraw);
}

Result DirectDraw::SetCooperativeLevel(int flags) {
    // kMultithreaded is set aside for the check only: 0x411 is tested as 0x11 and stored whole. A
    // refused call keeps the earlier level.
    int mode = flags & ~kMultithreaded;
    if (mode != kNormal && mode != (kExclusive | kFullScreen)) return Result::kInvalidParams;
    level_ = flags;
    return Result::kOk;
}

Result DirectDraw::SetDisplayMode(const DisplayMode& mode) {
    if ((level_ & (kExclusive | kFullScreen)) != (kExclusive | kFullScreen))
        return Result::kWrongMode;
    if (mode.width < 1 || mode.height < 1 || mode.width > kMaxDisplaySide ||
        mode.height > kMaxDisplaySide || (mode.bits != 16 && mode.bits != 32))
        return Result::kUnsupported;
    if (mode.refresh != 0 && mode.refresh != CurrentVBlankClock().RefreshRate())
        return Result::kUnsupported;
    // Asked last, so the test hook sees only modes that passed the checks above. On any refusal
    // mode_ keeps its old value.
    if (Faults().refuseMode && Faults().refuseMode(mode)) return Result::kUnsupported;
    mode_ = mode;
    return Result::kOk;
}

Result DirectDraw::RestoreDisplayMode() {
    mode_.reset();
    return Result::kOk;
}

// Uses up one allowed creation per call. With the counter at 2, two calls pass and leave 0, and
// later ones fail until it is set again; a negative counter is left alone.
bool DirectDraw::SurfaceAllowed() {
    int& left = Faults().surfacesBeforeFailure;
    if (left < 0) return true;
    if (left == 0) return false;
    --left;
    return true;
}

std::unique_ptr<Surface> DirectDraw::CreateSurface(int width, int height, PixelFormat format,
                                                   Memory memory, Result* result) {
    Result r = Result::kOk;
    std::unique_ptr<Surface> s;
    if (!SurfaceAllowed()) {
        r = Result::kOutOfMemory;
    } else {
        s = Surface::Create(width, height, format, memory);
        if (!s) r = Result::kInvalidParams;
    }
    if (result) *result = r;
    return s;
}

std::unique_ptr<FlipChain> DirectDraw::CreateFlipChain(int width, int height,
                                                       PixelFormat format, Result* result) {
    Result r = Result::kOk;
    std::unique_ptr<FlipChain> chain;
    // The level is tested before the counter, so a wrong-mode call does not use up a creation. A
    // chain costs one, though it makes two surfaces.
    if ((level_ & (kExclusive | kFullScreen)) != (kExclusive | kFullScreen)) {
        r = Result::kWrongMode;
    } else if (!SurfaceAllowed()) {
        r = Result::kOutOfMemory;
    } else {
        chain = FlipChain::Create(width, height, format);
        if (!chain) r = Result::kInvalidParams;
    }
    if (result) *result = r;
    return chain;
}

std::shared_ptr<Palette> DirectDraw::CreatePalette(const uint32_t (&entries)[256]) {
    return std::make_shared<Palette>(entries);
}

bool DirectDraw::InVerticalBlank() const {
    return CurrentVBlankClock().InVerticalBlank();
}
int DirectDraw::ScanLine() const {
    return CurrentVBlankClock().ScanLine();
}
void DirectDraw::WaitForVerticalBlankBegin() const {
    CurrentVBlankClock().WaitForBlankBegin();
}
void DirectDraw::WaitForVerticalBlankEnd() const {
    CurrentVBlankClock().WaitForBlankEnd();
}
int DirectDraw::ReportedRefreshRate() const {
    return CurrentVBlankClock().ReportedRefreshRate();
}

}  // namespace vorn::ddraw
