#include "media/media.h"

#include "media/font/font_hooks.h"
#include "media/graphics/graphics_hooks.h"
#include "media/input/input_hooks.h"

namespace vorn {

void InstallMediaHooks() {
    InstallGraphTableHooks();
    InstallFontTableHooks();
    InstallInputHooks();
}

}  // namespace vorn
