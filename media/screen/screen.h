// The screen of the media library: the DirectDraw object, the display mode,
// the output surfaces (hardware, or the software screen of MemImg images),
// the screen's colour format and palette, the measurements taken after each
// mode change and the software renderer's lookup tables. Library-internal:
// the game reaches it through media/screen/entries.h.
#pragma once

#include <cstdint>
#include <memory>

#include "media/image/color_format.h"
#include "media/image/mem_img.h"
#include "platform/ddraw/direct_draw.h"

namespace vorn {

// Screen colour types.
enum : int { kScreenColor565 = 0, kScreenColor555 = 1, kScreenColor888 = 2, kScreenColorOther = 3 };

struct ScreenState {
    int width = 0, height = 0, bits = 0, refresh = 0;
    int requestedBits = 0;  // 0: unset, counts as 16
    int cooperativeFlags = 0;
    int displayModeChanged = 0;
    int noDirectDraw = 0;
    int softRender = 0;
    int waitVSync = 0;
    int workSurfaceMode = 0;
    int gdiVisible = 0;
    int gdiVisibleApplied = 0;
    int modeChangeOption = 0;
    int gdiBlit = 0;
    int multithread = 0;
    ColorFormat format{};
    int colorType = kScreenColorOther;
    ddraw::PixelFormat pixelFormat = ddraw::PixelFormat::kX8R8G8B8;
    uint32_t palette[256] = {};  // 0x00RRGGBB

    std::unique_ptr<ddraw::DirectDraw> object;
    std::shared_ptr<ddraw::Palette> paletteObject;
    bool clipper = false;
    // Full screen: the flip chain holds primary and back. Window mode: the two surfaces.
    std::unique_ptr<ddraw::FlipChain> chain;
    std::unique_ptr<ddraw::Surface> primary, back, work, work320, sysWork[2], zBuffer;

    // The software screen.
    MemImg frontImg{}, backImg{}, zImg{};
    bool softImages = false;
    bool backBorrowed = false;  // backImg's pixels are the locked back surface
    // The 3D device showed frames the front surface has not received.
    bool frontBehind = false;

    int overlayIndex = -1;
    ddraw::Caps caps;
    int measuredRefresh = -1;
    int frameTime = -1;
    int minVSyncInterval = -1;
    bool modeChangeTimeKnown = false;
    int64_t lastModeChangeMs = 0;
    uint64_t frameCounter = 0;
    int tablesBuilt = 0;
    int mmx = 0;
    uint32_t backgroundColor = 0;  // 0x00RRGGBB the output surfaces are cleared with
};

// The one instance; ResetScreenState puts it back to its state at load
// (releasing whatever it holds).
ScreenState& Screen();
void ResetScreenState();
// Whether there is a screen to draw on: the DirectDraw object or the
// software images.
inline bool ScreenUp() {
    const ScreenState& s = Screen();
    return s.object || s.softImages;
}

// The primary and back surfaces (from the flip chain in full screen); NULL when absent.
ddraw::Surface* PrimarySurface();
ddraw::Surface* BackSurface();
// 1 when drawing goes through DirectDraw surfaces (an object and no no-DirectDraw flag).
int DirectDrawInUse();
// Tells the graph layer what the screen now is (its platform answers) and
// gives it the memory-surface device while DirectDraw surfaces are in use.
// Tells fonts whether the memory-surface screen they wait for exists; run
// whenever the screen object comes or goes.
void PublishScreenObject();
void PublishScreenPlatform();
// Every graph deleted, as each mode change and the screen's end do.
void DeleteAllGraphs();

// ---- set-up and end ----
int InitDirectDraw();
int EndDirectDraw();
int CreateDirectDrawObject(std::unique_ptr<ddraw::DirectDraw>* out);
int InitDirectDrawObject();
int EndDirectDrawObject();

// ---- display modes ----
// 0, -2 when the mode fell back to 640 x 480 x 16, -1 on failure; -1 for an
// argument keeps its value.
int ChangeScreenMode(int width, int height, int depth, int force, int refresh);
int SetScreenModeBody(int width, int height, int depth, int refresh);
int SetUseHardwareRenderFlagBody(int flag);
// Public entry without the lock.
int SetUseDirectDrawFlag(int flag);
int SetDisplayModeForScreen(ddraw::DirectDraw* object, int desktopWidth, int desktopHeight,
                            int width, int height, int depth, int* outDepth, int* outFlags,
                            int windowMode, int* modeChanged);
void RestoreDisplayModeBody();
void RestoreDesktopModeOnDeactivate();
void RestoreDisplayModeSetup();
// How long a display change waits after the previous one (ms) given the time since it.
int ModeChangePause(bool previousKnown, int64_t sincePrevious);

// ---- output surfaces ----
int CreateOutputSurfaces();
void ReleaseMainSurfaces();
int RestoreMainSurfaces();
// Shows the front screen (the primary, or the software front image) in the
// window through the presenter; copies the back screen to the front first
// when copyBack is set. While the 3D device runs, the device shows the back
// screen itself instead (unless the front screen is the draw target). 0, or
// -1 without a screen.
int ShowFrontScreen(int copyBack);
// The front surface given the back screen's picture: always, or only when
// the device showed frames it has not received.
void BringFrontScreenUpToDate(bool always);

// ---- colour ----
void LogColorFormatInfo();
uint32_t GetColorCodeBody(int red, int green, int blue);
int GetColorRGB(uint32_t value, int* red, int* green, int* blue);
int CreateScreenPalette();
int ApplyPalette();
const uint32_t* DefaultScreenPalette();
const ColorFormat* GetScreenColorFormat();
const PixelFormatDesc* GetScreenPixelFormatBody();
// The colour type of a format: 5-6-5, 5-5-5, 32-bit 8-8-8 or other.
int ScreenColorTypeOf(const ColorFormat& format);

// ---- measurements ----
// GDI when its time is not greater.
int ChooseGdiBlit(int64_t gdiMicroseconds, int64_t bltFastMicroseconds);
// r = 10000000 / average; rate r / 10, plus 1 when r's last digit is above 5.
int RefreshFromAverage(int64_t averageMicroseconds, int* r = nullptr);
// (2 x frame time - 4) / 3, or -1 for an unknown frame time.
int MinVSyncInterval(int frameTime);
// The first timing that occurs twice among the first count; -1 when none does.
int FirstRepeatedTiming(const int* timings, int count);
void MeasureBlitChoice();
void MeasureRefreshRate();
void MeasureFrameTime();

// ---- getters and setters ----
void GetDrawScreenSize(int* width, int* height);
int GetWaitVSyncFlag();
void SetWaitVSyncFlag(int flag);
int SetVistaModeFlag(int flag);
int GetUseDirectDrawFlag();
int GetRequestedColorBitDepth();
int GetDisplayModeChangedFlag();
int GetSoftRenderFlag();
int GetGDIVisibleFlag();
int SetGDIVisibleFlag(int flag);
int GetScreenModeChangeOption();
void SetScreenModeChangeOption(int flag);
int GetDirectDrawCaps(ddraw::Caps* out);
const PixelFormatDesc* GetOverlayPixelFormat();
ddraw::Surface* GetDrawTargetSurface();
ddraw::Surface* GetWorkSurface();
uint64_t GetFrameCounter();
int GetScreenRefreshRate();
int GetScreenFrameTime();
int GetMinVSyncInterval();
int GetGdiBlitFlag();
void SetMultithreadFlag(int flag);

// ---- lookup tables ----
void BuildScreenLookupTables();

}  // namespace vorn
