#include "fuzz/support/heap_bound.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "fuzz/support/heap_watch.h"

extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));

namespace vorn::fuzz {
namespace {

// Bytes allocated less bytes freed since the watch began (blocks older
// than that make it fall below the true count, never above).
std::atomic<int64_t> live{0};
std::atomic<int64_t> atStart{0};  // `live` when the running input began
std::atomic<bool> watching{false};
std::atomic<bool> reported{false};

void OnTaken(size_t size, size_t taken) {
    const int64_t now = live.fetch_add(int64_t(taken), std::memory_order_relaxed) + int64_t(taken);
    if (!watching.load(std::memory_order_relaxed)) return;
    const int64_t held = now - atStart.load(std::memory_order_relaxed);
    if (held <= int64_t(kLiveHeapBound) || reported.exchange(true)) return;
    // Inside the allocator: no allocation here, and the input ends at once,
    // so that libFuzzer keeps it.
    char line[200];
    const int n = std::snprintf(line, sizeof line,
                                "==%d== ERROR: the input holds %lld bytes of live heap, more than the %zu MB "
                                "bound (a block of %zu bytes passed it), allocated here:\n",
                                int(::getpid()), static_cast<long long>(held), kLiveHeapBound >> 20, size);
    if (n > 0) {
        const ssize_t written = ::write(2, line, std::min(size_t(n), sizeof line - 1));
        (void)written;
    }
    if (__sanitizer_print_stack_trace) __sanitizer_print_stack_trace();
    std::abort();
}

void OnGiven(size_t taken) { live.fetch_sub(int64_t(taken), std::memory_order_relaxed); }

}  // namespace

void WatchLiveHeap() {
    static const bool installed = (heap::Watch({OnTaken, OnGiven}), true);
    (void)installed;
}

}  // namespace vorn::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vorn::fuzz;
    WatchLiveHeap();
    vorn::heap::StartRecording();
    atStart = live.load();
    watching = true;
    const int result = VornFuzzTargetInput(data, size);
    watching = false;
    vorn::heap::StopRecording();
    return result;
}
