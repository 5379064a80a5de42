// Start and end of the screen: the DirectDraw object, its first mode set-up,
// the overlay choice and the lookup tables.
#include "media/base/log.h"
#include "media/screen/neighbours.h"
#include "media/screen/screen.h"
#include "media/system/library.h"
#include "media/system/window.h"
#include "platform/ddraw/presenter.h"
#include "platform/text/text.h"

namespace vorn {

int CreateDirectDrawObject(std::unique_ptr<ddraw::DirectDraw>* out) {
    Log("DirectDraw オブジェクトの取得を行います....  ");
    auto object = ddraw::DirectDraw::Create();
    if (!object) {
        Log("オブジェクトの取得に失敗しました\n");
        return -1;
    }
    Log("成功\n");
    Log("引き続き初期化処理... ");
    Log("初期化に成功しました\n");
    Log("ビデオカードの情報\n");
    // The driver details are read only on request (Shift held on the
    // original); nothing here holds the key, so the defaults stay.
    Screen().caps = object->GetCaps();
    *out = std::move(object);
    PublishScreenObject();
    return 0;
}

int InitDirectDraw() {
    ScreenState& s = Screen();
    if (s.object) return -1;
    Log("DirectDraw 関連の初期化を行います\n");
    LogTabAdd();
    if (s.noDirectDraw) {
        Neighbours().setUse3D(0);
        Neighbours().setSystemMemGraphs(0);
        SetUseHardwareRenderFlagBody(0);
    }
    if (CreateDirectDrawObject(&s.object) == -1)
        FatalErrorExit(text::Sjis("DirectDrawオブジェクトの作成に失敗しました"));
    // The window's clipper: presentation draws only into the client area.
    if (!s.noDirectDraw) s.clipper = true;
    if (s.width == 0) s.width = 640;
    if (s.height == 0) s.height = 480;
    if (s.bits == 0) s.bits = 16;
    if (s.requestedBits == 0) s.requestedBits = s.bits;
    if (ChangeScreenMode(-1, -1, -1, 1, -1) < 0) {
        LogTabSub();
        EndDirectDraw();
        return -1;
    }
    Neighbours().clearBackThenFront();
    s.mmx = GetMMXFlag();
    // No driver here offers overlays: the stretch factors say none.
    s.overlayIndex = -1;
    Log("オーバーレイサーフェスは使用しません\n");
    LogTabSub();
    Log("DirectDraw 関連の初期化は正常に終了しました\n");
    BuildScreenLookupTables();
    PublishScreenPlatform();
    return 0;
}

int EndDirectDraw() {
    ScreenState& s = Screen();
    if (!s.object && !s.noDirectDraw) return 0;
    Log("DirectDraw 関連の終了処理をおこないます\n");
    LogTabAdd();
    s.paletteObject.reset();
    DeleteAllGraphs();
    Neighbours().endGraphManagement();
    Neighbours().release2DSurfaces();
    if (DirectDrawInUse()) Neighbours().endDirect3D();
    ReleaseMainSurfaces();
    // What was made for the window goes before the window does.
    ddraw::CurrentPresenter().Release();
    s.clipper = false;
    Log("ＤｉｒｅｃｔＤｒａｗオブジェクトを解放します\n");
    s.object.reset();
    PublishScreenObject();
    Log("ＤｉｒｅｃｔＤｒａｗオブジェクトを解放しました\n");
    RestoreDisplayModeBody();
    LogTabSub();
    Log("DirectDraw 関連の終了処理は正常に終了しました\n");
    s.tablesBuilt = 0;
    s.modeChangeTimeKnown = false;
    PublishScreenPlatform();
    return 0;
}

int InitDirectDrawObject() {
    ScreenState& s = Screen();
    if (s.object) return 0;
    if (CreateDirectDrawObject(&s.object) != 0)
        FatalErrorExit(text::Sjis("DirectDraw オブジェクトの作成処理時にエラーが発生しました"));
    RestoreDisplayModeSetup();
    Neighbours().recreate2DSurfaces();
    s.clipper = !s.noDirectDraw;
    return 0;
}

int EndDirectDrawObject() {
    ScreenState& s = Screen();
    Log("ＤｉｒｅｃｔＤｒａｗオブジェクトを解放します\n");
    if (!s.object && !s.noDirectDraw) {
        Log("既に解放されています\n");
        return 0;
    }
    Neighbours().release2DSurfaces();
    RestoreDesktopModeOnDeactivate();
    s.paletteObject.reset();
    s.clipper = false;
    s.object.reset();
    PublishScreenObject();
    Log("ＤｉｒｅｃｔＤｒａｗオブジェクトを解放しました\n");
    return 0;
}

int SetGDIVisibleFlag(int flag) {
    ScreenState& s = Screen();
    // No window here carries a menu: the flag alone decides.
    int effective = flag == 1 ? 1 : 0;
    s.gdiVisible = flag;
    if (effective == s.gdiVisibleApplied) return 0;
    if (DirectDrawInUse()) Neighbours().reselectDrawTarget();
    s.gdiVisibleApplied = effective;
    return 0;
}

}  // namespace vorn
