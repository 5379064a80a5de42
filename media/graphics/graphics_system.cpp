#include "media/graphics/graphics_system.h"

#include "media/base/log.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/graphics_platform.h"
#include "media/graphics/movie_link.h"
#include "media/system/library.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

template <class F, class... A>
void Call(F* f, A... args) {
    if (f) f(args...);
}

int StartScreen() {
    const GraphicsSystemLinks& l = GetGraphicsSystemLinks();
    return l.initScreen ? l.initScreen() : 0;
}

}  // namespace

GraphicsSystemLinks& GetGraphicsSystemLinks() {
    static GraphicsSystemLinks links;
    return links;
}

int InitGraphicsSystem() {
    const GraphicsSystemLinks& l = GetGraphicsSystemLinks();
    if (StartScreen() < 0) {
        const bool software = l.softwareRender && l.softwareRender();
        bool started = false;
        if (!software) {
            LogAdd(text::Sjis("ソフトウエアレンダリングモードに変更します\n"));
            Call(l.useSoftwareRender);
            started = StartScreen() >= 0;
        }
        if (!started) FatalErrorExit(text::Sjis("DirectDraw の初期化に失敗しました"));
    }
    SetGraphManageStarted(1);
    return 0;
}

int EndGraphicsSystem() {
    Call(GetGraphicsSystemLinks().endScreen);
    SetGraphManageStarted(0);
    return 0;
}

int RestoreGraphSystem() {
    const GraphicsSystemLinks& l = GetGraphicsSystemLinks();
    // The steps' log lines are indented under the restore, and the indent
    // ends with it.
    LogTabAdd();
    // No mask surface is ever made: there is none to release or make again.
    Call(l.releaseDirect3D);
    Call(l.releaseMainSurfaces);
    Call(l.endDirectInput);
    Call(l.rebuildScreen);
    Call(l.createOutputSurfaces);
    Call(l.selectScreenTarget, GetDrawState().target);
    Call(l.createDirect3D);
    ClearDrawScreenBody();
    Call(l.flipScreen);
    RestoreAllGraphs();
    GetMovieLink().RestoreAllMovieSurfaces();
    RecomputeDrawMatrices();
    LogTabSub();
    return 0;
}

}  // namespace vorn
