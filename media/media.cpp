#include "media/media.h"

#include "media/graphics/graphics_hooks.h"

namespace vorn {

void InstallMediaHooks() {
    InstallGraphTableHooks();
}

}  // namespace vorn
