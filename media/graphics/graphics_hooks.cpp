#include "media/graphics/graphics_hooks.h"

#include "media/base/hooks.h"
#include "media/graphics/graph_data.h"

namespace vorn {

void ResetGraphicsTables() {
    ResetGraphTables();
}

void InstallGraphTableHooks() {
    Hooks().resetGraphTables = ResetGraphicsTables;
}

}  // namespace vorn
