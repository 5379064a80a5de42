#include "tests/support/largest_allocation.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>

#include "fuzz/support/heap_watch.h"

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

void OnTaken(size_t asked, size_t taken) {
    if (!recording.load(std::memory_order_relaxed)) return;
    Raise(largest, asked);
    Raise(peakHeld, held.fetch_add(int64_t(taken), std::memory_order_relaxed) + int64_t(taken));
}

void OnGiven(size_t taken) {
    if (recording.load(std::memory_order_relaxed)) held.fetch_sub(int64_t(taken), std::memory_order_relaxed);
}

}  // namespace

LargestAllocation::LargestAllocation() {
    heap::Watch({OnTaken, OnGiven});
    if (recording.exchange(true)) std::abort();  // two recorders would mix their blocks
    heap::StartRecording();
    Reset();
}

LargestAllocation::~LargestAllocation() {
    recording = false;
    heap::StopRecording();
}

size_t LargestAllocation::Largest() const { return largest.load(); }

size_t LargestAllocation::PeakHeld() const { return size_t(std::max<int64_t>(peakHeld.load(), 0)); }

size_t LargestAllocation::Held() const { return size_t(std::max<int64_t>(held.load(), 0)); }

void LargestAllocation::Reset() {
    largest = 0;
    held = 0;
    peakHeld = 0;
}

}  // namespace vorn::test
