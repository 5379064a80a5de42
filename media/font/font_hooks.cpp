/*
 * Lets shared code reach ResetFontTables through a slot in Hooks().
 */
#include "media/font/font_hooks.h"

#include "media/base/hooks.h"
#include "media/font/font_data.h"

namespace vorn {

void InstallFontTableHooks() {
    Hooks().resetFontTables = ResetFontTables;
}

}  // namespace vorn
