// Display-mode changes: the mode switch, the pacing between changes and the
// fall-back ladder that ends at 640 x 480 x 16.
#include "media/base/lock.h"
#include "media/base/log.h"
#include "media/graphics/graphics_platform.h"
#include "media/screen/neighbours.h"
#include "media/screen/screen.h"
#include "media/system/library.h"
#include "media/system/window.h"
#include "platform/clock/clock.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

ddraw::PixelFormat FormatForDepth(int bits) {
    return bits == 16 ? ddraw::PixelFormat::kR5G6B5 : ddraw::PixelFormat::kX8R8G8B8;
}

int CooperativeFlags(bool windowMode) {
    int flags = windowMode ? ddraw::kNormal : (ddraw::kExclusive | ddraw::kFullScreen);
    return flags | (Screen().multithread ? ddraw::kMultithreaded : 0);
}

void SetLevelOrExit(ddraw::DirectDraw* object, bool windowMode) {
    int flags = CooperativeFlags(windowMode);
    if (object->SetCooperativeLevel(flags) != ddraw::Result::kOk)
        FatalErrorExit(text::Sjis("DirectDrawの協調レベルの設定に失敗しました、ソフトを終了します"));
    Screen().cooperativeFlags = flags;
}

// One full-screen mode try, through DirectDraw or (without it) through the
// display settings of the window system; both refuse what the driver would.
bool TryMode(int width, int height, int bits, int refresh) {
    ScreenState& s = Screen();
    if (!s.object) return false;
    if (s.noDirectDraw) {
        // The display-settings path needs no cooperative level of its own.
        ddraw::DirectDraw& o = *s.object;
        int kept = o.CooperativeLevel();
        o.SetCooperativeLevel(ddraw::kExclusive | ddraw::kFullScreen);
        bool ok = o.SetDisplayMode({width, height, bits, refresh}) == ddraw::Result::kOk;
        o.SetCooperativeLevel(kept ? kept : ddraw::kNormal);
        return ok;
    }
    return s.object->SetDisplayMode({width, height, bits, refresh}) == ddraw::Result::kOk;
}

}  // namespace

int ModeChangePause(bool previousKnown, int64_t sincePrevious) {
    if (previousKnown && sincePrevious >= 0 && sincePrevious < 2000)
        return int(2060 - sincePrevious);
    return 60;
}

int SetDisplayModeForScreen(ddraw::DirectDraw* object, int desktopWidth, int desktopHeight,
                            int width, int height, int depth, int* outDepth, int* outFlags,
                            int windowMode, int* modeChanged) {
    ScreenState& s = Screen();
    LogFmtAdd(text::Sjis("画面モードの変更処理を開始します %u x %u  %u bit "), unsigned(width),
              unsigned(height), unsigned(depth));
    LogTabAdd();
    if (s.multithread) Log("協調レベルはマルチスレッド対応にします\n");
    bool withDirectDraw = object && !s.noDirectDraw;
    if (windowMode) {
        Log("ウインドウモードにします\n");
        if (desktopWidth < width || desktopHeight < height)
            FatalErrorExit(text::Sjis("デスクトップ画面のサイズが足りません、ソフトを終了します"));
        if (*modeChanged) {
            Log("フルスクリーンモードから抜けます\n");
            if (object) object->RestoreDisplayMode();
            *modeChanged = 0;
        }
        int desktopBits = 32;
        GetDesktopState(nullptr, nullptr, &desktopBits);
        if (desktopBits == 24) {
            LogTabSub();
            return -1;
        }
        *outDepth = desktopBits == 16 ? 16 : 32;
        if (withDirectDraw) {
            SetLevelOrExit(object, true);
            *outFlags = s.cooperativeFlags;
        }
    } else {
        if (depth == 24) {
            LogTabSub();
            return -1;
        }
        Log("画面解像度を変更します... ");
        if (withDirectDraw) {
            SetLevelOrExit(object, false);
            *outFlags = s.cooperativeFlags;
        }
        bool ok = TryMode(width, height, depth, s.refresh) || TryMode(width, height, depth, 0);
        if (!ok) {
            Log("画面モードの変更に失敗しました\n");
            LogTabSub();
            return -1;
        }
        *outDepth = depth;
        *modeChanged = 1;
        Log("成功しました\n");
    }
    LogTabSub();
    Log("画面モードの変更は正常に終了しました \n");
    return 0;
}

namespace {

// The first set-up of the display: the mode asked for, then the old one,
// then 640 x 480 x 16. -2 when the last one was taken.
int FirstModeSetup(int oldW, int oldH, int oldBits, int oldRefresh) {
    ScreenState& s = Screen();
    bool window = GetWindowModeFlag() != 0;
    if (!window) SetWindowStyle();
    int dw = 0, dh = 0;
    GetDesktopState(&dw, &dh, nullptr);
    if (s.width == 0) s.width = 640;
    if (s.height == 0) s.height = 480;
    if (s.bits == 0) s.bits = 16;
    auto attempt = [&] {
        int depth = s.bits;
        int r = SetDisplayModeForScreen(s.object.get(), dw, dh, s.width, s.height, s.bits, &depth,
                                        &s.cooperativeFlags, window, &s.displayModeChanged);
        if (r == 0) s.bits = depth;
        return r;
    };
    if (attempt() == 0) return 0;
    bool tryOld = oldW > 0 && oldH > 0 && oldBits > 0 &&
                  (oldW != s.width || oldH != s.height || oldBits != s.bits || oldRefresh != 0);
    if (tryOld) {
        s.width = oldW;
        s.height = oldH;
        s.bits = oldBits;
        s.refresh = oldRefresh;
        if (!window) SetWindowStyle();
        if (attempt() == 0) return 0;
    }
    s.width = 640;
    s.height = 480;
    s.bits = 16;
    s.refresh = 0;
    SetWindowStyle();
    if (attempt() == 0) return -2;
    FatalErrorExit(text::Sjis("予期せぬ画面モード変更不能現象が起きました\n"));
}

// Later changes: a new object, then the ladder in full screen.
int LaterModeSetup(int oldW, int oldH, int oldBits) {
    ScreenState& s = Screen();
    bool window = GetWindowModeFlag() != 0;
    Neighbours().release2DSurfaces();
    if (!s.noDirectDraw) {
        Log("ＤｉｒｅｃｔＤｒａｗオブジェクトを解放します\n");
        if (s.object) s.object->SetCooperativeLevel(ddraw::kNormal);
        s.object.reset();
        Log("ＤｉｒｅｃｔＤｒａｗオブジェクトを解放しました\n");
        if (CreateDirectDrawObject(&s.object) != 0)
            FatalErrorExit(text::Sjis("DirectDrawオブジェクトの作成に失敗しました"));
        SetLevelOrExit(s.object.get(), window);
    }
    if (window) {
        if (s.displayModeChanged && s.object) s.object->RestoreDisplayMode();
        s.displayModeChanged = 0;
        int desktopBits = 32;
        GetDesktopState(nullptr, nullptr, &desktopBits);
        s.bits = desktopBits == 16 ? 16 : 32;
        return 0;
    }
    Log("画面解像度を変更します... ");
    struct Step {
        int w, h, bits, refresh, result;
    } ladder[] = {
        {s.width, s.height, s.bits, s.refresh, 0},
        {s.width, s.height, s.bits, 0, 0},
        {oldW, oldH, oldBits, 0, 0},
        {640, 480, 16, 0, -2},
    };
    for (const Step& step : ladder) {
        if (step.w <= 0 || step.h <= 0 || step.bits <= 0) continue;
        if (TryMode(step.w, step.h, step.bits, step.refresh)) {
            s.width = step.w;
            s.height = step.h;
            s.bits = step.bits;
            s.refresh = step.refresh;
            s.displayModeChanged = 1;
            Log("成功しました\n");
            return step.result;
        }
    }
    FatalErrorExit(text::Sjis("予期せぬ画面モード変更不能現象が起きました2\n"));
}

}  // namespace

int ChangeScreenMode(int width, int height, int depth, int force, int refresh) {
    ScreenState& s = Screen();
    if (s.tablesBuilt) Neighbours().saveTransColor();
    if (width == -1) width = s.width;
    if (height == -1) height = s.height;
    if (depth == -1) depth = s.bits;
    if (refresh == -1) refresh = s.refresh;
    if (!force && width == s.width && height == s.height && depth == s.bits &&
        refresh == s.refresh)
        return 0;

    Log("画面モード変更処理を開始します\n");
    LogTabAdd();
    const int oldW = s.width, oldH = s.height, oldBits = s.bits, oldRefresh = s.refresh;
    s.width = width;
    s.height = height;
    s.bits = depth;
    s.refresh = refresh;
    // Before the library has started (or while it starts) only the values are kept.
    if ((!GetLibraryStartedFlag() && !GetLibraryInitializingFlag()) ||
        (!s.object && !s.noDirectDraw)) {
        LogTabSub();
        return 0;
    }
    // Only a started library has a default font to remember.
    Neighbours().saveDefaultFont();

    int64_t now = clock::NowMilliseconds();
    clock::SleepMilliseconds(ModeChangePause(s.modeChangeTimeKnown, now - s.lastModeChangeMs));
    s.lastModeChangeMs = clock::NowMilliseconds();
    s.modeChangeTimeKnown = true;

    DeleteAllGraphs();
    Neighbours().endGraphManagement();
    Neighbours().endDirect3D();
    s.paletteObject.reset();
    ReleaseMainSurfaces();

    int result = s.tablesBuilt ? LaterModeSetup(oldW, oldH, oldBits)
                               : FirstModeSetup(oldW, oldH, oldBits, oldRefresh);
    s.pixelFormat = FormatForDepth(s.bits);
    SetMemImgScreenColorDepth(GetRequestedColorBitDepth());
    // The 3D device's target and the graph tables below are made at the
    // size the ladder settled on, not the one of the mode before.
    GraphicsPlatform& platform = GetGraphicsPlatform();
    GetDrawScreenSize(&platform.screenWidth, &platform.screenHeight);

    LogColorFormatInfo();
    if (GetWindowModeFlag() || s.noDirectDraw) SetWindowStyle();
    if (CreateOutputSurfaces() < 0) {
        Log("DirectDrawSurface の初期化に失敗しました\n");
        LogTabSub();
        return -1;
    }
    // A device that cannot start is no device (the log says why): graphs
    // then go on 2D surfaces, as on a screen without one.
    if (DirectDrawInUse() && !GetScreenModeChangeOption() && !s.softRender)
        Neighbours().startDirect3D();
    Neighbours().startGraphManagement();
    Neighbours().restoreDefaultFont();
    Neighbours().setupScreenLog();
    CreateScreenPalette();

    if (!s.softRender || s.bits == 8) MeasureBlitChoice();
    MeasureRefreshRate();
    MeasureFrameTime();

    Neighbours().restoreTransColor();
    LogTabSub();
    Log("画面モード変更処理は正常に終了しました\n");
    PublishScreenPlatform();
    // What the window asked for while the screen was rebuilt (a repaint,
    // its new place and size) is answered before the caller draws again.
    ProcessMessageBody();
    s.frameCounter = 0;
    return result;
}

int SetScreenModeBody(int width, int height, int depth, int refresh) {
    ScreenState& s = Screen();
    if (width == 0 || height == 0) return -1;
    // No 8-bit screen: a Linux desktop has no palettised mode to show it in.
    if (depth != -1 && depth != 16 && depth != 32) return -1;
    DeleteAllGraphs();
    if (depth != -1) s.requestedBits = depth;
    SetMemImgScreenColorDepth(GetRequestedColorBitDepth());
    PublishScreenPlatform();
    int r = ChangeScreenMode(width, height, depth, 0, refresh);
    if (r == -2) {
        // Only a fall-back from a different mode counts as one.
        bool asked = (width == -1 || width == 640) && (height == -1 || height == 480) &&
                     (depth == -1 || depth == 16);
        return asked ? 0 : -2;
    }
    if (r < 0) return -1;
    // The ladder may have kept the old mode instead of the one asked for.
    // In window mode the depth is the desktop's, whatever was asked.
    bool inForce = (width == -1 || width == s.width) && (height == -1 || height == s.height) &&
                   (depth == -1 || GetWindowModeFlag() || depth == s.bits);
    return inForce ? 0 : -1;
}

int SetUseHardwareRenderFlagBody(int flag) {
    ScreenState& s = Screen();
    if (flag == 0 || s.noDirectDraw) {
        // Before the screen exists InitDirectDraw turns both off itself.
        if (s.object) {
            Neighbours().setUse3D(0);
            Neighbours().setSystemMemGraphs(0);
        }
        s.noDirectDraw = 1;
        s.softRender = 1;
    } else {
        s.softRender = 0;
    }
    PublishScreenPlatform();
    if (s.object) {
        DeleteAllGraphs();
        int r = ChangeScreenMode(-1, -1, -1, 1, -1);
        Neighbours().reselectDrawTarget();
        return r < 0 ? -1 : 0;
    }
    return 0;
}

void RestoreDisplayModeBody() {
    ScreenState& s = Screen();
    if (s.displayModeChanged && s.object) s.object->RestoreDisplayMode();
    s.displayModeChanged = 0;
    Log("画面モードを元に戻す処理は正常に終了しました\n");
}

void RestoreDesktopModeOnDeactivate() {
    ScreenState& s = Screen();
    if (GetWindowModeFlag() || !s.displayModeChanged) return;
    if (s.object) {
        if (!s.noDirectDraw) s.object->SetCooperativeLevel(ddraw::kNormal);
        s.object->RestoreDisplayMode();
    }
    s.displayModeChanged = 0;
}

void RestoreDisplayModeSetup() {
    ScreenState& s = Screen();
    int dw = 0, dh = 0;
    GetDesktopState(&dw, &dh, nullptr);
    int depth = s.bits;
    SetDisplayModeForScreen(s.object.get(), dw, dh, s.width, s.height, s.bits, &depth,
                            &s.cooperativeFlags, GetWindowModeFlag(), &s.displayModeChanged);
    s.bits = depth;
}

}  // namespace vorn
