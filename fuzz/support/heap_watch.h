// Sees every block the process allocates and frees, on any thread, in every
// build: through the sanitizer runtime's allocation hooks where a sanitizer
// owns the heap, else through a wrapper of the C library's allocator. The
// fuzz targets' live-heap bound and the tests' memory recorder both rest on
// it, so that what they weigh does not hang on the build type.
#pragma once

#include <cstddef>

namespace vorn::heap {

// Called inside the allocator: a listener must neither allocate nor free.
// `asked` is the size asked for, `taken` what the block is counted for; a
// freed block gives back what it was counted for.
struct Listener {
    void (*taken)(size_t asked, size_t taken);
    void (*given)(size_t taken);
};

// Adds a listener for the rest of the process (a handful at most; the same
// listener twice counts once). Aborts when no more can be added.
void Watch(const Listener& listener);

// Between these, blocks are told by the size asked for, as a sanitizer
// tells them (without one, what the C library tells is what a block holds:
// up to a page more), as far as a table of the blocks' sizes has room.
void StartRecording();
void StopRecording();

}  // namespace vorn::heap
