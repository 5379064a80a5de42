/*
 * Connects the graphics layer to the library by filling slots in the shared hook table, which the
 * library calls later.
 */
#include "media/graphics/graphics_hooks.h"

#include "media/base/hooks.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/graph_data.h"
#include "media/graphics/graphics_system.h"

namespace vorn {

void ResetGraphicsTables() {
    ResetGraphTables();
    // Library start and end: graph management is down, the draw state fresh.
    ResetGraphManage();
    ResetDrawState();
}

void InstallGraphTableHooks() {
    Hooks().resetGraphTables = ResetGraphicsTables;
}

void InstallGraphicsSystemHooks() {
    LibraryHooks& h = Hooks();
    h.initGraphics = InitGraphicsSystem;
    // EndGraphicsSystem and RestoreGraphSystem return int; the lambdas drop it, so callers of
    // these hooks get no status.
    h.endGraphics = [] { EndGraphicsSystem(); };
    h.restoreGraphSystem = [] { RestoreGraphSystem(); };
    h.restoreAllGraphSurfaces = [] { RestoreAllGraphSurfaces(); };
    h.resetRestoreGraphCallback = [] { SetRestoreGraphCallbackBody(nullptr); };
    h.hasRestoreGraphCallback = IsRestoreGraphCallbackSet;
}

}  // namespace vorn
