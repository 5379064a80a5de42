#include "media/graphics/graphics_system.h"

#include "media/base/log.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/graphics_platform.h"
#include "media/graphics/movie_link.h"
#include "media/system/library.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

int StartScreen() {
    return GetGraphicsSystemLinks().initScreen();
}

}  // namespace

GraphicsSystemLinks& GetGraphicsSystemLinks() {
    static GraphicsSystemLinks links;
    return links;
}

int InitGraphicsSystem() {
    const GraphicsSystemLinks& l = GetGraphicsSystemLinks();
    if (StartScreen() < 0) {
        const bool software = l.softwareRender() != 0;
        bool started = false;
        if (!software) {
            LogAdd(text::Sjis("ソフトウエアレンダリングモードに変更します\n"));
            l.useSoftwareRender();
            started = StartScreen() >= 0;
        }
        if (!started) FatalErrorExit(text::Sjis("DirectDraw の初期化に失敗しました"));
    }
    SetGraphManageStarted(1);
    return 0;
}

int EndGraphicsSystem() {
    GetGraphicsSystemLinks().endScreen();
    SetGraphManageStarted(0);
    return 0;
}

int RestoreGraphSystem() {
    const GraphicsSystemLinks& l = GetGraphicsSystemLinks();
    // The steps' log lines are indented under the restore, and the indent
    // ends with it.
    LogTabAdd();
    // No mask surface is ever made: there is none to release or make again.
    l.releaseDirect3D();
    l.releaseMainSurfaces();
    l.endDirectInput();
    l.rebuildScreen();
    l.createOutputSurfaces();
    l.selectScreenTarget(GetDrawState().target);
    l.createDirect3D();
    ClearDrawScreenBody();
    l.flipScreen();
    RestoreAllGraphs();
    GetMovieLink().RestoreAllMovieSurfaces();
    RecomputeDrawMatrices();
    LogTabSub();
    return 0;
}

}  // namespace vorn
