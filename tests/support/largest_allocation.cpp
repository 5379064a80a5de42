#include "tests/support/largest_allocation.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*))
    __attribute__((weak));
extern "C" size_t __sanitizer_get_allocated_size(const volatile void*) __attribute__((weak));

namespace vorn::test {
namespace {

std::atomic<bool> recording{false};
std::atomic<size_t> largest{0};
// Bytes allocated less bytes freed since the start: a block held before it
// and freed since counts against the blocks taken since.
std::atomic<int64_t> held{0};
std::atomic<int64_t> peakHeld{0};

template <class T>
void Raise(std::atomic<T>& most, T value) {
    T seen = most.load(std::memory_order_relaxed);
    while (value > seen && !most.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {
    }
}

void OnAllocate(const volatile void*, size_t size) {
    if (!recording.load(std::memory_order_relaxed)) return;
    Raise(largest, size);
    Raise(peakHeld, held.fetch_add(int64_t(size), std::memory_order_relaxed) + int64_t(size));
}

void OnFree(const volatile void* block) {
    if (!block || !recording.load(std::memory_order_relaxed)) return;
    held.fetch_sub(int64_t(__sanitizer_get_allocated_size(block)), std::memory_order_relaxed);
}

// The runtime keeps a few hook slots and no way to remove one: installed once.
bool Installed() {
    static const bool installed =
        __sanitizer_install_malloc_and_free_hooks != nullptr && __sanitizer_get_allocated_size != nullptr &&
        __sanitizer_install_malloc_and_free_hooks(OnAllocate, OnFree) != 0;
    return installed;
}

}  // namespace

LargestAllocation::LargestAllocation() {
    if (!Installed()) return;
    if (recording.exchange(true)) std::abort();  // two recorders would mix their blocks
    Reset();
}

LargestAllocation::~LargestAllocation() {
    if (Installed()) recording = false;
}

bool LargestAllocation::Available() { return Installed(); }

size_t LargestAllocation::Largest() const { return largest.load(); }

size_t LargestAllocation::PeakHeld() const { return size_t(std::max<int64_t>(peakHeld.load(), 0)); }

size_t LargestAllocation::Held() const { return size_t(std::max<int64_t>(held.load(), 0)); }

void LargestAllocation::Reset() {
    largest = 0;
    held = 0;
    peakHeld = 0;
}

}  // namespace vorn::test
