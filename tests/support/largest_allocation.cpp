#include "tests/support/largest_allocation.h"

#include <atomic>
#include <cstdlib>

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*))
    __attribute__((weak));

namespace vorn::test {
namespace {

std::atomic<bool> recording{false};
std::atomic<size_t> largest{0};

void OnAllocate(const volatile void*, size_t size) {
    if (!recording.load(std::memory_order_relaxed)) return;
    size_t seen = largest.load(std::memory_order_relaxed);
    while (size > seen && !largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
}

void OnFree(const volatile void*) {}

// The runtime keeps a few hook slots and no way to remove one: installed once.
bool Installed() {
    static const bool installed =
        __sanitizer_install_malloc_and_free_hooks != nullptr &&
        __sanitizer_install_malloc_and_free_hooks(OnAllocate, OnFree) != 0;
    return installed;
}

}  // namespace

LargestAllocation::LargestAllocation() {
    if (!Installed()) return;
    if (recording.exchange(true)) std::abort();  // two recorders would mix their blocks
    largest = 0;
}

LargestAllocation::~LargestAllocation() {
    if (Installed()) recording = false;
}

bool LargestAllocation::Available() { return Installed(); }

size_t LargestAllocation::Largest() const { return largest.load(); }

void LargestAllocation::Reset() { largest = 0; }

}  // namespace vorn::test
