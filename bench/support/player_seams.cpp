/*
 * A function-local static runs the installers on the first call; later calls skip both them and
 * the seam check.
 */
#include "bench/support/player_seams.h"

#include <cstdio>
#include <cstdlib>

#include "app/game_modules.h"
#include "app/seam_check.h"

namespace vorn::bench {

void InstallPlayerSeams() {
    static const bool installed = [] {
        app::InstallGameModules();
        if (app::RefuseEmptySeams(stderr)) std::exit(1);
        return true;
    }();
    (void)installed;
}

}  // namespace vorn::bench
