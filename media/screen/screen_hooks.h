// Fills the library's start-up, end and window slots that belong to the
// screen. Call once before LibraryInit (tests call it after clearing the slots).
#pragma once

namespace vorn {

void InstallScreenHooks();

}  // namespace vorn
