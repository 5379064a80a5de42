#include "fuzz/support/heap_watch.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define VORN_SANITIZER_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VORN_SANITIZER_HEAP 1
#endif

namespace vorn::heap {
namespace {

constexpr int kMostListeners = 4;
// Filled once each, before `count` shows them: the allocator reads them on
// every thread without a lock.
Listener listeners[kMostListeners];
std::atomic<int> count{0};

void Taken(size_t asked, size_t taken) {
    const int n = count.load(std::memory_order_acquire);
    for (int i = 0; i < n; ++i) listeners[i].taken(asked, taken);
}

void Given(size_t taken) {
    const int n = count.load(std::memory_order_acquire);
    for (int i = 0; i < n; ++i) listeners[i].given(taken);
}

}  // namespace
}  // namespace vorn::heap

#ifdef VORN_SANITIZER_HEAP
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
extern "C" int __sanitizer_get_ownership(const volatile void*);
extern "C" size_t __sanitizer_get_allocated_size(const volatile void*);

namespace vorn::heap {
namespace {

void OnAllocate(const volatile void*, size_t size) { Taken(size, size); }

void OnFree(const volatile void* block) {
    // A block the allocator does not own is a bad free it reports itself.
    if (block && count.load(std::memory_order_relaxed) > 0 && __sanitizer_get_ownership(block))
        Given(__sanitizer_get_allocated_size(block));
}

// The runtime keeps a few hook slots and no way to remove one: one for all.
void Install() {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnAllocate, OnFree) != 0;
    if (!installed) std::abort();
}

}  // namespace
}  // namespace vorn::heap

#else
// A program's own malloc is the one every library and the C library itself
// call; the C library keeps its allocator under these names for wrappers.
extern "C" {
void* __libc_malloc(size_t);
void __libc_free(void*);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void* __libc_valloc(size_t);
void* __libc_pvalloc(size_t);
}

namespace vorn::heap {
namespace {

void* Note(void* block, size_t asked) {
    if (block && count.load(std::memory_order_relaxed) > 0) Taken(asked, malloc_usable_size(block));
    return block;
}

void Forget(void* block) {
    if (block && count.load(std::memory_order_relaxed) > 0) Given(malloc_usable_size(block));
}

void Install() {}

}  // namespace
}  // namespace vorn::heap

extern "C" {

void* malloc(size_t size) { return vorn::heap::Note(__libc_malloc(size), size); }

void free(void* block) {
    vorn::heap::Forget(block);
    __libc_free(block);
}

void* calloc(size_t n, size_t size) {
    size_t bytes = 0;
    if (__builtin_mul_overflow(n, size, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    return vorn::heap::Note(__libc_calloc(n, size), bytes);
}

void* realloc(void* block, size_t size) {
    const size_t before = block ? malloc_usable_size(block) : 0;
    void* moved = __libc_realloc(block, size);
    // A failed growth leaves the block as it was; a size of 0 frees it.
    if (!moved && size != 0) return nullptr;
    if (block && vorn::heap::count.load(std::memory_order_relaxed) > 0) vorn::heap::Given(before);
    return vorn::heap::Note(moved, size);
}

void* reallocarray(void* block, size_t n, size_t size) {
    size_t bytes = 0;
    if (__builtin_mul_overflow(n, size, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(block, bytes);
}

void* memalign(size_t alignment, size_t size) { return vorn::heap::Note(__libc_memalign(alignment, size), size); }

void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }

int posix_memalign(void** out, size_t alignment, size_t size) {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* block = memalign(alignment, size);
    if (!block) return ENOMEM;
    *out = block;
    return 0;
}

void* valloc(size_t size) { return vorn::heap::Note(__libc_valloc(size), size); }

void* pvalloc(size_t size) { return vorn::heap::Note(__libc_pvalloc(size), size); }

}  // extern "C"
#endif

namespace vorn::heap {

void Watch(const Listener& listener) {
    static std::atomic_flag busy = ATOMIC_FLAG_INIT;
    while (busy.test_and_set(std::memory_order_acquire)) {
    }
    Install();
    const int n = count.load(std::memory_order_relaxed);
    bool known = false;
    for (int i = 0; i < n; ++i)
        known = known || (listeners[i].taken == listener.taken && listeners[i].given == listener.given);
    if (!known) {
        if (n == kMostListeners) std::abort();
        listeners[n] = listener;
        count.store(n + 1, std::memory_order_release);
    }
    busy.clear(std::memory_order_release);
}

}  // namespace vorn::heap
