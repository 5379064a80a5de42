/*
 * Wraps malloc, realloc and free so that each block is preceded by a header, linked from the
 * newest block to the oldest and ending at a sentinel. The allocation, dump and check calls take
 * one mutex; the functions named Locked expect it to be held already. A header stores its fields
 * twice, and a change to a listed header must be followed by Refresh, or CheckLocked reports it as
 * damaged. Allocating, resizing and freeing also patch the neighbours' links and the running
 * totals.
 */
#include "media/base/memory.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "media/base/log.h"
#include "platform/text/text.h"

// Under AddressSanitizer the headers and a guard zone after each block are
// poisoned, so a write beside a block is reported where it happens instead
// of landing unseen inside the same allocation.
#if defined(__SANITIZE_ADDRESS__)
#define VORN_MEMORY_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORN_MEMORY_POISON 1
#endif
#endif
#if defined(VORN_MEMORY_POISON)
#include <sanitizer/asan_interface.h>
#endif

namespace vorn {
namespace {

struct MemoryHeader;

// The members pack without padding, so the memcmp in CheckLocked compares stored values only.
struct HeaderFields {
    char name[16];
    uint16_t id;
    int16_t line;
    int32_t size;
    MemoryHeader* newer;
    MemoryHeader* older;
};

// The header is a multiple of 16 bytes so the caller's block keeps malloc's
// alignment.
struct alignas(16) MemoryHeader {
    HeaderFields f;
    // Second copy of f. A stray write that changes just one of the two makes them differ, which is
    // how damage is noticed.
    HeaderFields guard;
};
// With 8-byte pointers HeaderFields takes 40 bytes, so the header is 80.
static_assert(sizeof(MemoryHeader) % 16 == 0);
constexpr size_t kHeader = sizeof(MemoryHeader);
#if defined(VORN_MEMORY_POISON)
constexpr size_t kGuard = 32;
#else
constexpr size_t kGuard = 0;
#endif
// Keeps block, header and guard together within INT32_MAX, so the sum passed to malloc cannot wrap
// and the size fits its int32_t field. With an 80-byte header and no guard the limit is
// 2147483567.
constexpr size_t kMaxSize = size_t(INT32_MAX) - kHeader - kGuard;

struct MemoryState {
    std::mutex mutex;  // the movie decode thread allocates without the library lock
    // The newest block, or null when no block is live; it never points at the sentinel.
    MemoryHeader* head = nullptr;
    // Stands below the oldest block, so every listed block has a non-null older link. The list
    // walks stop here without logging or checking it.
    MemoryHeader sentinel{};
    bool sentinelLinked = false;
    int64_t total = 0;
    int count = 0;
    uint16_t nextId = 0;
    // Logging settings; nothing changes them in normal play.
    bool logEvery = false;
    bool logTotals = false;
    bool checkEvery = false;
    // 0 turns the watch off, so zero-size blocks cannot be watched this way.
    int watchSize = 0;
    std::vector<std::string> dropped;
};

// Only this file touches headers, and only between Open and Close.
void Open(MemoryHeader* h) {
#if defined(VORN_MEMORY_POISON)
    if (h) ASAN_UNPOISON_MEMORY_REGION(h, kHeader);
#else
    (void)h;
#endif
}
void Close(MemoryHeader* h) {
#if defined(VORN_MEMORY_POISON)
    if (h) ASAN_POISON_MEMORY_REGION(h, kHeader);
#else
    (void)h;
#endif
}
// The guard zone after a block of `size` bytes.
void SetGuard(MemoryHeader* h, size_t size, bool poisoned) {
#if defined(VORN_MEMORY_POISON)
    char* guard = reinterpret_cast<char*>(h) + kHeader + size;
    if (poisoned)
        ASAN_POISON_MEMORY_REGION(guard, kGuard);
    else
        ASAN_UNPOISON_MEMORY_REGION(guard, kGuard);
#else
    (void)h, (void)size, (void)poisoned;
#endif
}

MemoryState& MemState() {
    static MemoryState* s = new MemoryState;
    return *s;
}

// Call after the last field change and while the header is still open.
void Refresh(MemoryHeader* h) {
    if (h) h->guard = h->f;
}

void SetName(MemoryHeader* h, const char* name) {
    std::memset(h->f.name, 0, sizeof h->f.name);
    if (!name) return;
    size_t n = std::strlen(name);
    // Keeps the end of a long path, which holds the file name: "media/base/memory.cpp" has 21
    // characters, so the copy starts at 6 and stores "base/memory.cpp". The 16th byte stays zero
    // as terminator.
    const char* tail = n > 15 ? name + (n - 15) : name;
    std::memcpy(h->f.name, tail, std::strlen(tail));
}

void* UserPtr(MemoryHeader* h) { return reinterpret_cast<char*>(h) + kHeader; }
MemoryHeader* HeaderOf(void* p) {
    return reinterpret_cast<MemoryHeader*>(static_cast<char*>(p) - kHeader);
}

void LogBlock(MemoryHeader* h) {
    char buf[512];
    int size = h->f.size;
    int len = std::snprintf(buf, sizeof buf,
                            "\tsize:%d(%.3fkb)  file:%s  line:%d  ID:%d  addr:%p  data:<", size,
                            size / 1024.0, h->f.name, h->f.line, h->f.id, UserPtr(h));
    const unsigned char* data = static_cast<const unsigned char*>(UserPtr(h));
    int shown = size < 16 ? size : 16;
    std::string line(buf, size_t(len));
    for (int i = 0; i < shown; ++i) line += data[i] < 0x20 ? '.' : char(data[i] & 0x7F);
    line += "> [";
    for (int i = 0; i < shown; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x ", data[i]);
        line += hex;
    }
    // Each byte added a trailing space, and the last one turns into the bracket: 01 02 03 gives
    // "[01 02 03]". An empty block has no space to replace and gives "[]".
    if (shown > 0)
        line.back() = ']';
    else
        line += ']';
    line += "\n";
    LogAdd(line.c_str());
}

void LogTotals(MemoryState& s) {
    LogFmtAdd("\tTotal size:%lld(%.3fkb)  Alloc num:%d", static_cast<long long>(s.total),
              s.total / 1024.0, s.count);
}

bool Watched(MemoryState& s, int size) { return s.logEvery || (s.watchSize && size == s.watchSize); }

int CheckLocked(MemoryState& s) {
    for (MemoryHeader* h = s.head; h && h != &s.sentinel;) {
        Open(h);
        const bool damaged = std::memcmp(&h->f, &h->guard, sizeof(HeaderFields)) != 0;
        if (damaged) {
            LogAdd(text::Sjis("以下のメモリ確保情報が破損しました\n"));
            LogBlock(h);
        }
        // Has to be read before Close, which may poison the header.
        MemoryHeader* older = h->f.older;
        Close(h);
        // The walk ends here because the links of a damaged header cannot be relied on.
        if (damaged) return -1;
        h = older;
    }
    return 0;
}

void DumpLocked(MemoryState& s) {
    LogAdd("\n");
    LogAdd("Alloc memory dump\n");
    for (MemoryHeader* h = s.head; h && h != &s.sentinel;) {
        Open(h);
        LogBlock(h);
        MemoryHeader* older = h->f.older;
        Close(h);
        h = older;
    }
    LogTotals(s);
    LogAdd("\n");
}

void* AllocLocked(MemoryState& s, size_t size, const char* name, int line) {
    if (size > kMaxSize) return nullptr;
    auto* h = static_cast<MemoryHeader*>(std::malloc(size + kHeader + kGuard));
    if (!h) {
        DumpLocked(s);
        CheckLocked(s);
        return nullptr;
    }
    std::memset(h, 0, kHeader);
    SetName(h, name);
    h->f.line = int16_t(line);
    h->f.id = s.nextId++;
    h->f.size = int32_t(size);
    // Gives the sentinel a matching guard copy once, before the first block links to it.
    if (!s.sentinelLinked) {
        s.sentinelLinked = true;
        Refresh(&s.sentinel);
    }
    // The new block becomes head. Its older link is the former head, or the sentinel if the list
    // was empty, and both changed headers are refreshed.
    MemoryHeader* prev = s.head ? s.head : &s.sentinel;
    Open(prev);
    h->f.older = prev;
    h->f.newer = nullptr;
    prev->f.newer = h;
    s.head = h;
    Refresh(h);
    Refresh(prev);
    s.total += int64_t(size);
    ++s.count;
    Close(prev);
    if (Watched(s, int(size))) {
        LogAdd("mem alloc  ");
        LogBlock(h);
    }
    // LogBlock above needs the header open, while CheckLocked below opens and closes every header
    // itself, so the close belongs between them.
    Close(h);
    SetGuard(h, size, true);
    if (s.logTotals) LogTotals(s);
    if (s.checkEvery) CheckLocked(s);
    return UserPtr(h);
}

}  // namespace

void* AllocMemory(size_t size, const char* fileName, int line) {
    MemoryState& s = MemState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return AllocLocked(s, size, fileName, line);
}

void* CallocMemory(size_t size, const char* fileName, int line) {
    void* p = AllocMemory(size, fileName, line);
    // Null comes back for a failed or oversized request. The clearing needs no lock, as the caller
    // does not have the block yet.
    if (p) std::memset(p, 0, size);
    return p;
}

int FreeMemory(void* block) {
    if (!block) return 0;
    MemoryState& s = MemState();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Must come before Open(h): the check closes each header it visits and would poison this one
    // again while it is in use.
    if (s.checkEvery) CheckLocked(s);
    MemoryHeader* h = HeaderOf(block);
    Open(h);
    s.total -= h->f.size;
    --s.count;
    MemoryHeader* newer = h->f.newer;
    MemoryHeader* older = h->f.older;
    Open(older);
    Open(newer);
    if (older) older->f.newer = newer;
    if (newer) newer->f.older = older;
    // Freeing the newest block moves head to the next older one, or to null if only the sentinel
    // is left.
    if (s.head == h) s.head = (older == &s.sentinel) ? nullptr : older;
    Refresh(older);
    Refresh(newer);
    Close(older);
    Close(newer);
    if (Watched(s, h->f.size)) {
        LogAdd("mem free  ");
        LogBlock(h);
    }
    if (s.logTotals) LogTotals(s);
    // The size comes from the header, so the guard is lifted before free releases both.
    SetGuard(h, size_t(h->f.size), false);
    std::free(h);
    return 0;
}

void* ReallocMemory(void* block, size_t size, const char* fileName, int line) {
    MemoryState& s = MemState();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!block) return AllocLocked(s, size, fileName, line);
    // Refused before anything is touched, so the old block stays valid. A size of 0 does not free:
    // it leaves a live block with no user bytes.
    if (size > kMaxSize) return nullptr;
    MemoryHeader* old = HeaderOf(block);
    Open(old);
    int32_t oldSize = old->f.size;
    // realloc copies and frees the old block whole: none of it poisoned.
    SetGuard(old, size_t(oldSize), false);
    auto* h = static_cast<MemoryHeader*>(std::realloc(old, size + kHeader + kGuard));
    if (!h) {
        // The old block is still listed, so its header and guard are closed again before
        // DumpLocked walks over it.
        Close(old);
        SetGuard(old, size_t(oldSize), true);
        DumpLocked(s);
        return nullptr;
    }
    Open(h);  // a new allocation comes unpoisoned; a block grown in place keeps the old state
    // Bytes gained by growing are zeroed, unlike those of a fresh AllocMemory block. Growing from
    // 10 to 16 clears bytes 10 to 15.
    if (size > size_t(oldSize))
        std::memset(reinterpret_cast<char*>(h) + kHeader + oldSize, 0, size - size_t(oldSize));
    SetName(h, fileName);
    h->f.line = int16_t(line);
    h->f.id = s.nextId++;
    h->f.size = int32_t(size);
    // realloc carried the links along with the header, but the neighbours still hold the old
    // address and must be pointed at h.
    MemoryHeader* newer = h->f.newer;
    MemoryHeader* older = h->f.older;
    Open(newer);
    Open(older);
    if (newer) newer->f.older = h;
    if (older) older->f.newer = h;
    if (s.head == old) s.head = h;
    // The difference may be negative when shrinking; the block count does not change.
    s.total += int64_t(size) - oldSize;
    Refresh(h);
    Refresh(newer);
    Refresh(older);
    Close(newer);
    Close(older);
    if (Watched(s, int(size))) {
        LogAdd("mem realloc  ");
        LogBlock(h);
    }
    Close(h);
    SetGuard(h, size, true);
    if (s.logTotals) LogTotals(s);
    if (s.checkEvery) CheckLocked(s);
    return UserPtr(h);
}

void DumpMemory() {
    MemoryState& s = MemState();
    std::lock_guard<std::mutex> lock(s.mutex);
    DumpLocked(s);
}

int CheckMemory() {
    MemoryState& s = MemState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return CheckLocked(s);
}

int GetAllocTotalSize() {
    MemoryState& s = MemState();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Sums the requested sizes; headers and guard zones are not included.
    return int(s.total);
}

int GetAllocCount() {
    MemoryState& s = MemState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.count;
}

// Hands out the live list itself, so FreeDroppedFiles empties what a caller still refers to.
std::vector<std::string>& DroppedFiles() { return MemState().dropped; }

int FreeDroppedFiles() {
    MemState().dropped.clear();
    return 0;
}

}  // namespace vorn
