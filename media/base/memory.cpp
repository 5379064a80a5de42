#include "media/base/memory.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "media/base/log.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

struct MemoryHeader;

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
    HeaderFields guard;
};
static_assert(sizeof(MemoryHeader) % 16 == 0);
constexpr size_t kHeader = sizeof(MemoryHeader);
constexpr size_t kMaxSize = size_t(INT32_MAX) - kHeader;

struct MemoryState {
    std::mutex mutex;  // the movie decode thread allocates without the library lock
    MemoryHeader* head = nullptr;
    MemoryHeader sentinel{};
    bool sentinelLinked = false;
    int64_t total = 0;
    int count = 0;
    uint16_t nextId = 0;
    // Logging settings; nothing changes them in normal play.
    bool logEvery = false;
    bool logTotals = false;
    bool checkEvery = false;
    int watchSize = 0;
    std::vector<std::string> dropped;
};

MemoryState& State() {
    static MemoryState* s = new MemoryState;
    return *s;
}

void Refresh(MemoryHeader* h) {
    if (h) h->guard = h->f;
}

void SetName(MemoryHeader* h, const char* name) {
    std::memset(h->f.name, 0, sizeof h->f.name);
    if (!name) return;
    size_t n = std::strlen(name);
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
    for (MemoryHeader* h = s.head; h && h != &s.sentinel; h = h->f.older) {
        if (std::memcmp(&h->f, &h->guard, sizeof(HeaderFields)) != 0) {
            LogAdd(text::Sjis("以下のメモリ確保情報が破損しました\n"));
            LogBlock(h);
            return -1;
        }
    }
    return 0;
}

void DumpLocked(MemoryState& s) {
    LogAdd("\n");
    LogAdd("Alloc memory dump\n");
    for (MemoryHeader* h = s.head; h && h != &s.sentinel; h = h->f.older) LogBlock(h);
    LogTotals(s);
    LogAdd("\n");
}

void* AllocLocked(MemoryState& s, size_t size, const char* name, int line) {
    if (size > kMaxSize) return nullptr;
    auto* h = static_cast<MemoryHeader*>(std::malloc(size + kHeader));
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
    if (!s.sentinelLinked) {
        s.sentinelLinked = true;
        Refresh(&s.sentinel);
    }
    MemoryHeader* prev = s.head ? s.head : &s.sentinel;
    h->f.older = prev;
    h->f.newer = nullptr;
    prev->f.newer = h;
    s.head = h;
    Refresh(h);
    Refresh(prev);
    s.total += int64_t(size);
    ++s.count;
    if (Watched(s, int(size))) {
        LogAdd("mem alloc  ");
        LogBlock(h);
    }
    if (s.logTotals) LogTotals(s);
    if (s.checkEvery) CheckLocked(s);
    return UserPtr(h);
}

}  // namespace

void* AllocMemory(size_t size, const char* fileName, int line) {
    MemoryState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return AllocLocked(s, size, fileName, line);
}

void* CallocMemory(size_t size, const char* fileName, int line) {
    void* p = AllocMemory(size, fileName, line);
    if (p) std::memset(p, 0, size);
    return p;
}

int FreeMemory(void* block) {
    if (!block) return 0;
    MemoryState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    MemoryHeader* h = HeaderOf(block);
    s.total -= h->f.size;
    --s.count;
    if (s.checkEvery) CheckLocked(s);
    MemoryHeader* newer = h->f.newer;
    MemoryHeader* older = h->f.older;
    if (older) older->f.newer = newer;
    if (newer) newer->f.older = older;
    if (s.head == h) s.head = (older == &s.sentinel) ? nullptr : older;
    Refresh(older);
    Refresh(newer);
    if (Watched(s, h->f.size)) {
        LogAdd("mem free  ");
        LogBlock(h);
    }
    if (s.logTotals) LogTotals(s);
    std::free(h);
    return 0;
}

void* ReallocMemory(void* block, size_t size, const char* fileName, int line) {
    MemoryState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!block) return AllocLocked(s, size, fileName, line);
    if (size > kMaxSize) return nullptr;
    MemoryHeader* old = HeaderOf(block);
    int32_t oldSize = old->f.size;
    auto* h = static_cast<MemoryHeader*>(std::realloc(old, size + kHeader));
    if (!h) {
        DumpLocked(s);
        return nullptr;
    }
    if (size > size_t(oldSize))
        std::memset(reinterpret_cast<char*>(h) + kHeader + oldSize, 0, size - size_t(oldSize));
    SetName(h, fileName);
    h->f.line = int16_t(line);
    h->f.id = s.nextId++;
    h->f.size = int32_t(size);
    if (h->f.newer) h->f.newer->f.older = h;
    if (h->f.older) h->f.older->f.newer = h;
    if (s.head == old) s.head = h;
    s.total += int64_t(size) - oldSize;
    Refresh(h);
    Refresh(h->f.newer);
    Refresh(h->f.older);
    if (Watched(s, int(size))) {
        LogAdd("mem realloc  ");
        LogBlock(h);
    }
    if (s.logTotals) LogTotals(s);
    if (s.checkEvery) CheckLocked(s);
    return UserPtr(h);
}

void DumpMemory() {
    MemoryState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    DumpLocked(s);
}

int CheckMemory() {
    MemoryState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return CheckLocked(s);
}

int GetAllocTotalSize() {
    MemoryState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return int(s.total);
}

int GetAllocCount() {
    MemoryState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.count;
}

std::vector<std::string>& DroppedFiles() { return State().dropped; }

int FreeDroppedFiles() {
    State().dropped.clear();
    return 0;
}

}  // namespace vorn
