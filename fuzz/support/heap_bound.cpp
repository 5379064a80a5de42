#include "fuzz/support/heap_bound.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                              void (*)(const volatile void*)) __attribute__((weak));
int __sanitizer_get_ownership(const volatile void*) __attribute__((weak));
size_t __sanitizer_get_allocated_size(const volatile void*) __attribute__((weak));
void __sanitizer_print_stack_trace() __attribute__((weak));
}

namespace vorn::fuzz {
namespace {

// Bytes allocated less bytes freed since the hooks were installed (blocks
// older than that make it fall below the true count, never above).
std::atomic<int64_t> live{0};
std::atomic<int64_t> atStart{0};  // `live` when the running input began
std::atomic<bool> watching{false};
std::atomic<bool> reported{false};

void OnAllocate(const volatile void*, size_t size) {
    const int64_t now = live.fetch_add(int64_t(size), std::memory_order_relaxed) + int64_t(size);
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

void OnFree(const volatile void* block) {
    // A block the allocator does not own is a bad free it reports itself.
    if (block && __sanitizer_get_ownership(block))
        live.fetch_sub(int64_t(__sanitizer_get_allocated_size(block)), std::memory_order_relaxed);
}

bool Install() {
    return __sanitizer_install_malloc_and_free_hooks && __sanitizer_get_ownership && __sanitizer_get_allocated_size &&
           __sanitizer_install_malloc_and_free_hooks(OnAllocate, OnFree) != 0;
}

}  // namespace

bool LiveHeapWatched() {
    // The runtime keeps a few hook slots and no way to remove one.
    static const bool installed = Install();
    return installed;
}

}  // namespace vorn::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vorn::fuzz;
    if (LiveHeapWatched()) {
        atStart = live.load();
        watching = true;
    }
    const int result = VornFuzzTargetInput(data, size);
    watching = false;
    return result;
}
