// The media library's whole public surface: the only way the game reaches
// the library, besides the log writer LogAdd.
#pragma once

#include "media/base/entries.h"
#include "media/base/load_report.h"
#include "media/base/log.h"
#include "media/file/entries.h"
#include "media/font/entries.h"
#include "media/graphics/entries.h"
#include "media/image/entries.h"
#include "media/input/entries.h"
#include "media/movie/entries.h"
#include "media/screen/entries.h"
#include "media/sound/entries.h"
#include "media/system/entries.h"

namespace vorn {

// Lets the library's start-up, end and message step reach every subsystem
// built on top of its core. LibraryInit (declared in media/system/entries.h,
// defined with this function) runs it when no hook is installed, so a
// program needs it only to put its own hooks over some of them afterwards;
// calling it again changes nothing.
void InstallMediaHooks();

}  // namespace vorn
