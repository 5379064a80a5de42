/*
 * Lets loaders read a file or a block of memory through the same six function pointers. A caller
 * takes a table from one of the getters and passes it, with a handle, to the helpers, which reach
 * the stream only through that table. Table and handle must be of the same kind. Memory streams
 * keep their position and end flag between calls.
 */
#include "media/file/stream.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "media/file/stream_table.h"
#include "platform/thread/thread.h"

namespace vorn {
namespace {

// The image is borrowed and never freed here. Seek and read keep position within 0..size, so size
// - position cannot wrap.
struct MemStream {
    const uint8_t* image = nullptr;
    size_t size = 0;
    size_t position = 0;
    int endFlag = 0;
};

StreamTable<MemStream>& Streams() {
    static auto* table = new StreamTable<MemStream>(kStreamTagMemory);
    return *table;
}

MemStream* FindStream(StreamHandle h) { return Streams().Find(h); }

constexpr StreamOps kFileStreamOps = {FileFuncTell,      FileFuncSeek,     FileReadBody,
                                      FileFuncEof,       FileFuncIdleCheck, FileReadCloseBody};
constexpr StreamOps kMemStreamOps = {MemStreamTell, MemStreamSeek,      MemStreamRead,
                                     MemStreamEof,  MemStreamIdleCheck, MemStreamClose};

}  // namespace

const StreamOps* GetFileStreamOps() { return &kFileStreamOps; }
const StreamOps* GetMemStreamOps() { return &kMemStreamOps; }

size_t StreamReadBytes(const StreamOps& ops, StreamHandle stream, void* buffer, size_t size) {
    // Element size 1 makes every set count bytes. An asynchronous read
    // reports what it asked for; the position tells what really arrived.
    int64_t before = ops.tell(stream);
    size_t got = ops.read(buffer, 1, size, stream);
    while (!ops.idleCheck(stream)) thread::YieldThread();
    int64_t after = ops.tell(stream);
    // If 100 bytes are asked for at position 40 and 30 arrive, this gives 70 - 40 = 30. The wait
    // must come first, as an earlier tell may still count bytes that never arrive.
    if (before >= 0 && after >= before) got = std::min(got, size_t(after - before));
    return got;
}

int64_t StreamSize(const StreamOps& ops, StreamHandle stream) {
    const int64_t here = ops.tell(stream);
    ops.seek(stream, 0, 2);
    const int64_t size = ops.tell(stream);
    ops.seek(stream, here, 0);
    return size;
}

std::vector<uint8_t> ReadStreamHead(const StreamOps& ops, StreamHandle stream) {
    std::vector<uint8_t> head(16);
    // Reads into all 16 bytes, then cuts to the count, so a 5-byte stream gives 5. The position is
    // left after the bytes read.
    head.resize(ops.seek(stream, 0, 0) == 0 ? StreamReadBytes(ops, stream, head.data(), head.size()) : 0);
    return head;
}

StreamHandle MemStreamOpen(const void* image, size_t size) {
    if (!image && size > 0) return 0;
    auto s = std::make_unique<MemStream>();
    s->image = static_cast<const uint8_t*>(image);
    s->size = size;
    return Streams().Add(std::move(s));
}

int64_t MemStreamTell(StreamHandle stream) {
    MemStream* s = FindStream(stream);
    return s ? int64_t(s->position) : -1;
}

int MemStreamSeek(StreamHandle stream, int64_t offset, int origin) {
    MemStream* s = FindStream(stream);
    if (!s) return -1;
    int64_t base;
    switch (origin) {
    case 0: base = 0; break;
    case 1: base = int64_t(s->position); break;
    case 2: base = int64_t(s->size); break;
    default: return -1;
    }
    int64_t target;
    // A sum too large for 64 bits goes to the end, where RawFileSeek would refuse it.
    if (__builtin_add_overflow(base, offset, &target)) target = offset < 0 ? 0 : int64_t(s->size);
    s->position = size_t(std::clamp<int64_t>(target, 0, int64_t(s->size)));
    s->endFlag = 0;
    return 0;
}

size_t MemStreamRead(void* buffer, size_t elementSize, size_t count, StreamHandle stream) {
    MemStream* s = FindStream(stream);
    if (!s || !buffer || elementSize == 0 || count == 0) return 0;
    if (s->position >= s->size) {
        s->endFlag = 1;
        return 0;
    }
    size_t remaining = s->size - s->position;
    size_t bytes;
    // With 4-byte elements and 10 bytes left, a request for 10 returns 2 (8 bytes), and the next
    // read returns 1 for the last 2 bytes. An overflowing product counts as too large.
    if (__builtin_mul_overflow(elementSize, count, &bytes) || bytes > remaining)
        count = remaining / elementSize;
    if (count > 0) {
        bytes = count * elementSize;
    } else {
        // Not one whole element left: the rest still counts as one.
        bytes = remaining;
        count = 1;
    }
    std::memcpy(buffer, s->image + s->position, bytes);
    s->position += bytes;
    // Reading exactly up to the end leaves the flag clear; the next read sets it.
    s->endFlag = 0;
    return count;
}

int MemStreamEof(StreamHandle stream) {
    MemStream* s = FindStream(stream);
    return s ? s->endFlag : -1;
}

int MemStreamIdleCheck(StreamHandle) { return 1; }

int MemStreamClose(StreamHandle stream) { return Streams().Remove(stream) ? 0 : -1; }

}  // namespace vorn
