#include "media/graphics/graphics_hooks.h"

#include "media/base/hooks.h"
#include "media/graphics/graph_data.h"
#include "media/graphics/graph_settings.h"

namespace vorn {

void ResetGraphicsTables() {
    ResetGraphTables();
    ResetGraphCreateSettings();
}

void InstallGraphTableHooks() {
    Hooks().resetGraphTables = ResetGraphicsTables;
}

}  // namespace vorn
