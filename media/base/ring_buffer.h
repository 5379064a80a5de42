// Byte ring buffer of the network layer.
#pragma once

namespace vorn {

// The data starts at readPos and runs for dataSize bytes, wrapping at capacity. The record owns
// buffer, which a growing reserve replaces and RingBufferTerminate frees.
struct RingBuffer {
    unsigned char* buffer = nullptr;
    int readPos = 0;
    int writePos = 0;
    int dataSize = 0;
    int capacity = 0;
};

int RingBufferNormalize(RingBuffer* rb);
int RingBufferReserve(int bytes, RingBuffer* rb);
int RingBufferDataAdd(RingBuffer* rb, const void* source, int length);
int RingBufferGetData(RingBuffer* rb, int length, void* destination, int peek);
int RingBufferTerminate(RingBuffer* rb);

}  // namespace vorn
