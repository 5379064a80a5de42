// Fills the library's start-up, end and window slots that belong to the
// screen (InstallMediaHooks runs it).
#pragma once

namespace vorn {

void InstallScreenHooks();

}  // namespace vorn
