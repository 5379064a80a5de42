// Ends the library on every way out of a test that started it.
#pragma once

#include <functional>
#include <utility>

namespace vorn::test {

// Ends the library when the scope ends, however the test leaves it (a
// failed assertion returns early): a library left running keeps its
// message thread on the test's clock and window double after they are
// gone, and the next test finds it started. `release` first lets go of
// what the message thread may be asleep on (a stepped clock), so that the
// end need not wait for it; an end that still waits stops the program
// after the wait limit, naming it.
class LibraryEndGuard {
  public:
    explicit LibraryEndGuard(std::function<void()> release = {}) : release_(std::move(release)) {}
    ~LibraryEndGuard();
    LibraryEndGuard(const LibraryEndGuard&) = delete;
    LibraryEndGuard& operator=(const LibraryEndGuard&) = delete;

  private:
    const std::function<void()> release_;
};

}  // namespace vorn::test
