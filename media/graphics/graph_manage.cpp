// Start and end of graph management, reloading graphs from their files and
// bringing graphs back after the display lost them.
#include <string>

#include "media/base/load_report.h"
#include "media/base/log.h"
#include "media/file/file.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/graph_create.h"
#include "media/graphics/graph_data.h"
#include "media/graphics/graph_settings.h"
#include "media/graphics/graphics_platform.h"
#include "media/graphics/graphics_system.h"
#include "media/graphics/surface_data.h"
#include "media/image/base_image.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

// Switches graph management on and off through a started mark that is also copied to the platform
// record, and refills graphs from their image files. A restore has two steps: RestoreAllGraphs
// marks every live graph as pending, then calls the installed callback, whose default walks the
// table, clears the marks and transfers decoded images into the graphs. A reload passes over
// graphs without the mark. Bringing back the surfaces themselves is a separate path that leaves
// the marks alone.
struct ManageState {
    int started = 0;
    void (*restoreCallback)() = nullptr;
};

ManageState& Manage() {
    static ManageState state;
    return state;
}

void ReloadAllFileGraphsCallback() {
    ReloadAllFileGraphs();
}

// A decoded image and its alpha image, freed when replaced or dropped.
struct HeldImages {
    BaseImage image{}, alpha{};
    bool held = false, hasAlpha = false, reversed = false;
    std::string file, directory;
    // Goes by the two marks and clears them with the images, so a second call, such as the
    // destructor's, frees nothing twice.
    void Release() {
        if (held) ReleaseBaseImageBody(&image);
        if (hasAlpha) ReleaseBaseImageBody(&alpha);
        image = BaseImage{};
        alpha = BaseImage{};
        held = hasAlpha = false;
    }
    ~HeldImages() { Release(); }
};

}  // namespace

void ResetGraphManage() {
    Manage().started = 0;
}

// Writes both copies of the mark: InitGraphBody reads the platform's, while the functions here
// read their own.
void SetGraphManageStarted(int started) {
    Manage().started = started;
    GetGraphicsPlatform().started = started != 0;
}

int IsGraphManageStarted() {
    return Manage().started;
}

int InitGraphManageBody() {
    if (Manage().started) return 0;
    LogAdd(text::Sjis("グラフィック管理系の初期化を行います\n"));
    LogTabAdd();
    GraphicsPlatform& p = GetGraphicsPlatform();
    Manage().started = 1;
    // Must come before InitGraphBody, which returns at once while the platform is not marked as
    // started.
    p.started = true;
    InitGraphBody(0);
    ResetDrawState();
    ResetGraphCreateSettings();
    const GraphicsSystemLinks& links = GetGraphicsSystemLinks();
    links.resetFonts();
    LogAdd(p.direct3D ? text::Sjis("３Ｄグラフィック描画機能を使用します\n")
                      : text::Sjis("３Ｄグラフィック描画機能は使用しません\n"));
    DrawState& s = GetDrawState();
    s.maskScreen = 1;
    s.target = kDrawBackScreen;
    s.maskInUse = 0;
    SetDrawScreenBody(kDrawFrontScreen);
    int w = 0, h = 0;
    // The draw area is opened to the whole of the current target; w and h stay 0 when the target
    // has no size to give.
    GetGraphSizeBody(s.target, &w, &h);
    SetDrawAreaBody(0, 0, w, h);
    links.initFonts();
    LogTabSub();
    LogAdd(text::Sjis("グラフィック管理系の初期化は正常に終了しました\n"));
    return 0;
}

int EndGraphManageBody() {
    if (!Manage().started) return 0;
    // The graphs have to go while the platform is still marked as started, or nothing would be
    // deleted.
    InitGraphBody(0);
    // Every font goes, the default one made anew by the reset too.
    const GraphicsSystemLinks& links = GetGraphicsSystemLinks();
    links.initFonts();
    links.deleteDefaultFont();
    Manage().started = 0;
    GetGraphicsPlatform().started = false;
    LogAdd(text::Sjis("グラフィック管理系の終了処理は正常に終了しました\n"));
    return 0;
}

int SetRestoreGraphCallbackBody(void (*callback)()) {
    // NULL installs the file reload, so a callback is set after any call; before the first call
    // there is none.
    Manage().restoreCallback = callback ? callback : ReloadAllFileGraphsCallback;
    return 0;
}

int IsRestoreGraphCallbackSet() {
    return Manage().restoreCallback ? 1 : 0;
}

int ReloadFileGraphAllBody() {
    ReloadAllFileGraphs();
    return 0;
}

// Keeps the last decoded picture, so graphs of one file that follow each other in the table share
// one decode: files a, a, b are read twice, but a, b, a three times.
int ReloadAllFileGraphs() {
    LogAdd(text::Sjis("グラフィックを復帰します\n"));
    char keptDir[kMaxPathBytes] = {};
    const bool dirKept = FileFuncGetDir(keptDir) > 0;
    HeldImages held;
    const int highWater = GetGraphHighWater();
    for (int slot = 0; slot < highWater; ++slot) {
        GraphData* g = GetGraphDataAtSlot(slot);
        if (!g || !g->ReloadPending || g->FileName.empty()) continue;
        // Cleared before loading, so a failed graph is not tried again until it is marked anew.
        g->ReloadPending = 0;
        // Exactly 128 and 64 bytes still pass; longer ones are skipped with the mark already gone.
        if (g->Directory.size() > 128 || g->FileName.size() > 64) continue;
        // A mirrored and a plain graph of one file need different images.
        const bool same = held.held && held.file == g->FileName &&
                          held.directory == g->Directory && held.reversed == (g->Reverse != 0);
        if (!same) {
            held.Release();
            // The stored name may be relative to the directory that was current when it was
            // stored.
            FileFuncChangeDir(g->Directory.c_str());
            // Drops a reason left by an earlier load, so that a report speaks of this file.
            TakeLoadRefusal();
            const int loaded = LoadGraphImageWithAlphaFile(g->FileName.c_str(), nullptr, 0, 0,
                                                           nullptr, 0, 0, &held.image, &held.alpha);
            if (loaded < 0) {
                // The graph keeps what it holds; which file did not come back
                // is said once.
                LoadReportOnce once;
                ReportLoadFailure(LoadedKind::kPicture, g->FileName, TakePictureFileRefusal());
                // Nothing is held at this point, so the next graph of the same file tries the load
                // again.
                continue;
            }
            held.held = true;
            // A result of 0 means an alpha image came too; a positive one means the picture alone.
            held.hasAlpha = loaded == 0;
            held.file = g->FileName;
            held.directory = g->Directory;
            held.reversed = g->Reverse != 0;
            // A graph loaded mirrored comes back mirrored.
            if (g->Reverse) {
                ReverseBaseImageH(&held.image);
                if (held.hasAlpha) ReverseBaseImageH(&held.alpha);
            }
        }
        // The transfer gets a copy, so a change to the record's own FileName during the call
        // cannot pull the text away.
        const std::string name = g->FileName;
        const int handle = g->Handle;
        TransferImageToGraph(&held.image, held.hasAlpha ? &held.alpha : nullptr, g->SrcX, g->SrcY,
                             name.c_str(), handle);
    }
    held.Release();
    if (dirKept) FileFuncChangeDir(keptDir);
    return 0;
}

int RestoreAllGraphs() {
    const int highWater = GetGraphHighWater();
    for (int slot = 0; slot < highWater; ++slot) {
        if (GraphData* g = GetGraphDataAtSlot(slot)) g->ReloadPending = 1;
    }
    // Without a callback the marks stay set and a later reload finds them; the fonts are made
    // again either way.
    if (Manage().restoreCallback) Manage().restoreCallback();
    GetDrawStateLinks().recreateFonts();
    return 0;
}

int RestoreGraphSurfaces(int graph) {
    const GraphData* g = GetGraphData(graph);
    if (!g) return -1;
    GetDrawStateLinks().restoreGraphSurfaces(graph);
    return 0;
}

void RestoreGraphSurfacesInPlace(int graph) {
    const GraphData* g = GetGraphData(graph);
    if (!g) return;
    // Surfaces that cannot be brought back are not reported.
    for (const GraphPart& part : g->Parts) RestoreLostSurface(part.handle);
}

int RestoreAllGraphSurfaces() {
    // Does nothing before start-up, and the result is 0 whatever the single graphs returned.
    if (!Manage().started) return 0;
    const int highWater = GetGraphHighWater();
    for (int slot = 0; slot < highWater; ++slot) {
        if (const GraphData* g = GetGraphDataAtSlot(slot)) RestoreGraphSurfaces(g->Handle);
    }
    return 0;
}

}  // namespace vorn
