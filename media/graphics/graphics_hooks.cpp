#include "media/graphics/graphics_hooks.h"

#include "media/base/hooks.h"
#include "media/graphics/draw_state.h"
#include "media/graphics/graph_data.h"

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

}  // namespace vorn
