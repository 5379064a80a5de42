/*
 * Calls the release callback first, then ends the library under a wait limit.
 */
#include "tests/support/library_end.h"

#include "media/system/entries.h"
#include "tests/support/wait_limit.h"

namespace vorn::test {

LibraryEndGuard::~LibraryEndGuard() {
    if (release_) release_();
    const WaitGuard limit("the library to end");
    LibraryEnd();
}

}  // namespace vorn::test
