// Records the largest single block the process allocates while a recorder
// lives, and the most it holds at once beyond what it held before, through
// the sanitizer runtime's allocation hooks or, in a build without one, a
// wrapper of the C library's allocator, so that a test can tell a reader
// that reserves what its data could never fill, in one block or in many, in
// every build. Every thread's allocations count; one recorder at a time.
#pragma once

#include <cstddef>

namespace vorn::test {

class LargestAllocation {
  public:
    LargestAllocation();
    ~LargestAllocation();
    LargestAllocation(const LargestAllocation&) = delete;
    LargestAllocation& operator=(const LargestAllocation&) = delete;

    // The largest block allocated since the recorder was made or reset.
    size_t Largest() const;
    // The most the heap held at once since the recorder was made or reset,
    // beyond what it held then.
    size_t PeakHeld() const;
    void Reset();
};

}  // namespace vorn::test
