/*
 * Keeps a first-in, first-out queue of bytes in one heap block that grows on demand. Adding data
 * first reserves room and then copies at writePos; getting data copies from readPos, and both wrap
 * from the end of the block to its start. The two positions are equal when the buffer is full as
 * well as when it is empty, so dataSize tells the cases apart. No lock is taken here.
 */
#include "media/base/ring_buffer.h"

#include <climits>
#include <cstring>

#include "media/base/log.h"
#include "media/base/memory.h"
#include "platform/text/text.h"

namespace vorn {

int RingBufferNormalize(RingBuffer* rb) {
    if (rb->readPos == rb->capacity) rb->readPos = 0;
    if (rb->writePos == rb->capacity) rb->writePos = 0;
    return 0;
}

int RingBufferReserve(int bytes, RingBuffer* rb) {
    RingBufferNormalize(rb);
    if (bytes < 0) return -1;
    // A request whose new capacity does not fit an int is refused and the
    // stored data kept.
    if (bytes > INT_MAX - 1000 - rb->dataSize) {
        LogFmtAdd(text::Sjis("リングバッファの再確保に失敗しました(確保しようとしたサイズ %d byte)"),
                  INT_MAX);
        return -1;
    }
    if (rb->capacity >= bytes + rb->dataSize) return 0;
    // The extra 1000 bytes let small later additions fit without another allocation.
    int newCapacity = bytes + rb->dataSize + 1000;
    auto* nb = static_cast<unsigned char*>(VORN_ALLOC(size_t(newCapacity)));
    if (!nb) {
        // Running out of memory also drops the stored data: the buffer is left empty and without
        // storage.
        VORN_FREE(rb->buffer);
        *rb = RingBuffer{};
        LogFmtAdd(text::Sjis("リングバッファの再確保に失敗しました(確保しようとしたサイズ %d byte)"),
                  newCapacity);
        return -1;
    }
    // Unwraps the data so that it starts at offset 0; a wrapped run is copied tail first, then
    // head.
    if (rb->dataSize > 0) {
        int first = rb->capacity - rb->readPos;
        if (first >= rb->dataSize) {
            std::memcpy(nb, rb->buffer + rb->readPos, size_t(rb->dataSize));
        } else {
            std::memcpy(nb, rb->buffer + rb->readPos, size_t(first));
            std::memcpy(nb + first, rb->buffer, size_t(rb->dataSize - first));
        }
    }
    VORN_FREE(rb->buffer);
    rb->buffer = nb;
    rb->capacity = newCapacity;
    rb->readPos = 0;
    rb->writePos = rb->dataSize;
    return 0;
}

int RingBufferDataAdd(RingBuffer* rb, const void* source, int length) {
    RingBufferNormalize(rb);
    if (length < 0 || RingBufferReserve(length, rb) != 0) {
        LogFmtAdd(text::Sjis("リングバッファへのデータの追加に失敗しました(追加する長さ %d byte)"),
                  length);
        return -1;
    }
    // The capacity may still be 0 here, and the modulo below would divide by zero.
    if (length == 0) return 0;
    auto* src = static_cast<const unsigned char*>(source);
    int first = rb->capacity - rb->writePos;
    if (first >= length) {
        std::memcpy(rb->buffer + rb->writePos, src, size_t(length));
    } else {
        std::memcpy(rb->buffer + rb->writePos, src, size_t(first));
        std::memcpy(rb->buffer, src + first, size_t(length - first));
    }
    // With capacity 1010, writePos 1005 and length 10, 5 bytes go to the end, 5 to the start, and
    // writePos becomes 1015 % 1010 = 5.
    rb->writePos = (rb->writePos + length) % rb->capacity;
    rb->dataSize += length;
    return 0;
}

int RingBufferGetData(RingBuffer* rb, int length, void* destination, int peek) {
    // All or nothing: asking for more than is stored copies nothing and changes nothing.
    if (length < 0 || rb->dataSize < length) return -1;
    RingBufferNormalize(rb);
    if (length == 0) return 0;
    auto* dst = static_cast<unsigned char*>(destination);
    int first = rb->capacity - rb->readPos;
    if (first >= length) {
        std::memcpy(dst, rb->buffer + rb->readPos, size_t(length));
    } else {
        std::memcpy(dst, rb->buffer + rb->readPos, size_t(first));
        std::memcpy(dst + first, rb->buffer, size_t(length - first));
    }
    // Peeking leaves position and size alone, so the next call returns the same bytes.
    if (!peek) {
        rb->readPos = (rb->readPos + length) % rb->capacity;
        rb->dataSize -= length;
    }
    return 0;
}

int RingBufferTerminate(RingBuffer* rb) {
    VORN_FREE(rb->buffer);
    *rb = RingBuffer{};
    return 0;
}

}  // namespace vorn
