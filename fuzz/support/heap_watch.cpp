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

// The runtime tells each block's size as it was asked for.
void Recorders(int) {}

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

// The size each block was asked for, kept while something records: the C
// library knows only what a block holds, more than was asked (a page more
// for a large one), and what a reader asks for is what its bounds weigh. A
// block the table has no room for counts by what it holds, taken and given.
constexpr int kSizeBits = 18;
constexpr size_t kSizeSlots = size_t{1} << kSizeBits;
constexpr size_t kMostSizes = kSizeSlots / 2;
struct SizeSlot {
    uintptr_t block;  // 0: empty
    size_t asked;
};
SizeSlot sizes[kSizeSlots];
std::atomic<size_t> sizesUsed{0};
std::atomic_flag sizesBusy = ATOMIC_FLAG_INIT;
std::atomic<int> recorders{0};

size_t Home(uintptr_t block) { return size_t((block >> 4) * 0x9E3779B97F4A7C15ull >> (64 - kSizeBits)); }

class SizesLock {
  public:
    SizesLock() {
        while (sizesBusy.test_and_set(std::memory_order_acquire)) {
        }
    }
    ~SizesLock() { sizesBusy.clear(std::memory_order_release); }
};

bool PutSize(const void* block, size_t asked) {
    const SizesLock lock;
    const size_t used = sizesUsed.load(std::memory_order_relaxed);
    if (used >= kMostSizes) return false;
    size_t i = Home(uintptr_t(block));
    while (sizes[i].block != 0 && sizes[i].block != uintptr_t(block)) i = (i + 1) & (kSizeSlots - 1);
    if (sizes[i].block == 0) sizesUsed.store(used + 1, std::memory_order_relaxed);
    sizes[i] = {uintptr_t(block), asked};
    return true;
}

// The size `block` was put with, forgotten; false when it was not put.
bool TakeSize(const void* block, size_t* asked) {
    if (sizesUsed.load(std::memory_order_relaxed) == 0) return false;
    const SizesLock lock;
    size_t i = Home(uintptr_t(block));
    while (sizes[i].block != uintptr_t(block)) {
        if (sizes[i].block == 0) return false;
        i = (i + 1) & (kSizeSlots - 1);
    }
    *asked = sizes[i].asked;
    // Later blocks of the run move up, so that none stands past a gap
    // between it and its home.
    for (size_t j = (i + 1) & (kSizeSlots - 1); sizes[j].block != 0; j = (j + 1) & (kSizeSlots - 1)) {
        const size_t home = Home(sizes[j].block);
        const bool stays = i < j ? (home > i && home <= j) : (home > i || home <= j);
        if (stays) continue;
        sizes[i] = sizes[j];
        i = j;
    }
    sizes[i].block = 0;
    sizesUsed.fetch_sub(1, std::memory_order_relaxed);
    return true;
}

void* Note(void* block, size_t asked) {
    if (!block || count.load(std::memory_order_relaxed) == 0) return block;
    if (recorders.load(std::memory_order_relaxed) > 0 && PutSize(block, asked))
        Taken(asked, asked);
    else
        Taken(asked, malloc_usable_size(block));
    return block;
}

// A block going back: by the size it was put with when `known`, else by
// what it `holds`.
void GiveBack(bool known, size_t asked, size_t holds) {
    if (known)
        Given(asked);
    else if (count.load(std::memory_order_relaxed) > 0)
        Given(holds);
}

void Install() {}

void Recorders(int change) { recorders.fetch_add(change, std::memory_order_relaxed); }

}  // namespace
}  // namespace vorn::heap

extern "C" {

void* malloc(size_t size) { return vorn::heap::Note(__libc_malloc(size), size); }

void free(void* block) {
    if (block) {
        size_t asked = 0;
        const size_t holds = malloc_usable_size(block);
        const bool known = vorn::heap::TakeSize(block, &asked);
        vorn::heap::GiveBack(known, asked, holds);
    }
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
    if (!block) return malloc(size);
    const size_t holds = malloc_usable_size(block);
    // Forgotten before the block goes back: another thread may get its
    // address at once.
    size_t asked = 0;
    const bool known = vorn::heap::TakeSize(block, &asked);
    void* moved = __libc_realloc(block, size);
    // A failed growth leaves the block as it was; a size of 0 frees it.
    if (!moved && size != 0) {
        if (known) vorn::heap::PutSize(block, asked);
        return nullptr;
    }
    vorn::heap::GiveBack(known, asked, holds);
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

void StartRecording() { Recorders(1); }

void StopRecording() { Recorders(-1); }

}  // namespace vorn::heap
