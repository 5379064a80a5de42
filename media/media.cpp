#include "media/media.h"

#include "media/font/font_hooks.h"
#include "media/gpu/gpu.h"
#include "media/graphics/graphics_hooks.h"
#include "media/input/input_hooks.h"
#include "media/movie/entries.h"
#include "media/screen/screen_hooks.h"
#include "media/sound/sound_play.h"

namespace vorn {

void InstallMediaHooks() {
    InstallGraphTableHooks();
    InstallFontTableHooks();
    InstallInputHooks();
    InstallScreenHooks();
    InstallSoundHooks();
    // After the screen: the device starts once graphics run, and a device
    // that cannot start leaves the library running without it.
    InstallGpuHooks();
    // Last: it wraps the graph-table reset so that movies go with their graphs.
    InstallMovieHooks();
}

}  // namespace vorn
