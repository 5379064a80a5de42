// The DirectDraw object stand-in: the cooperative level, the display mode of
// full-screen play, surface, flip-chain and palette creation, the driver's
// capabilities and the vertical-blank questions (answered by the virtual
// vertical-blank clock). The display itself is never switched: a full-screen
// mode is a picture size and depth that the presenter scales onto the desktop.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/ddraw/surface.h"

namespace vorn::ddraw {

// Cooperative-level flags, with the values the screen code passes.
inline constexpr int kNormal = 0x8;
inline constexpr int kExclusive = 0x10;
inline constexpr int kFullScreen = 0x1;
inline constexpr int kMultithreaded = 0x400;

struct DisplayMode {
    int width = 0;
    int height = 0;
    int bits = 0;
    int refresh = 0;  // 0: the driver's default
    bool operator==(const DisplayMode&) const = default;
};

// What the driver reports of itself.
struct Caps {
    int64_t videoMemoryTotal = 16'777'216;
    int64_t videoMemoryFree = 16'777'216;
    // Overlay stretch factors times 1000; 0: no overlays.
    int minOverlayStretch = 0;
    int maxOverlayStretch = 0;
};

// Faults a test can make the stand-in report.
struct TestFaults {
    bool failCreateObject = false;
    // Display modes the "driver" refuses (nullptr: it takes every 16- and 32-bit mode).
    std::function<bool(const DisplayMode&)> refuseMode;
    // Surface creations to let through before every further one fails (-1: none fails).
    int surfacesBeforeFailure = -1;
};
TestFaults& Faults();
// Restores the faults to none for the life of a scope.
class ScopedFaults {
  public:
    ScopedFaults() { Faults() = TestFaults{}; }
    ~ScopedFaults() { Faults() = TestFaults{}; }
    ScopedFaults(const ScopedFaults&) = delete;
    ScopedFaults& operator=(const ScopedFaults&) = delete;
};

class DirectDraw {
  public:
    // nullptr when the test faults say the object cannot be made.
    static std::unique_ptr<DirectDraw> Create();

    // kInvalidParams for flags with neither kNormal nor kExclusive|kFullScreen.
    Result SetCooperativeLevel(int flags);
    int CooperativeLevel() const { return level_; }

    // Needs the exclusive full-screen level. Depths 16 and 32 only; refresh
    // rates other than 0 must be the vertical-blank clock's.
    Result SetDisplayMode(const DisplayMode& mode);
    Result RestoreDisplayMode();
    // The mode set, or none while the desktop's is in force.
    std::optional<DisplayMode> CurrentMode() const { return mode_; }

    std::unique_ptr<Surface> CreateSurface(int width, int height, PixelFormat format,
                                           Memory memory, Result* result = nullptr);
    std::unique_ptr<FlipChain> CreateFlipChain(int width, int height, PixelFormat format,
                                               Result* result = nullptr);
    std::shared_ptr<Palette> CreatePalette(const uint32_t (&entries)[256]);

    const Caps& GetCaps() const { return caps_; }

    bool InVerticalBlank() const;
    int ScanLine() const;
    void WaitForVerticalBlankBegin() const;
    void WaitForVerticalBlankEnd() const;
    // The rate the display reports, 0 when it does not say.
    int ReportedRefreshRate() const;

  private:
    DirectDraw() = default;
    bool SurfaceAllowed();

    int level_ = 0;
    std::optional<DisplayMode> mode_;
    Caps caps_;
};

}  // namespace vorn::ddraw
