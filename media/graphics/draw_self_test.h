// The start-up self-test of the drawing path. Library-internal: the caller
// holds the library lock and graphics management is up.
#pragma once

namespace vorn {

// Leaves the front screen selected and the blend mode as it found it.
void RunDrawSelfTest();

}  // namespace vorn
