#include "media/media.h"

#include "media/font/font_hooks.h"
#include "media/graphics/graphics_hooks.h"
#include "media/input/input_hooks.h"
#include "media/screen/screen_hooks.h"
#include "media/sound/sound_play.h"

namespace vorn {

void InstallMediaHooks() {
    InstallGraphTableHooks();
    InstallFontTableHooks();
    InstallInputHooks();
    InstallScreenHooks();
    InstallSoundHooks();
}

}  // namespace vorn
