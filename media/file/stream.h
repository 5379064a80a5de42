// Streams for the image, sound and movie loaders: six operations over an
// opaque stream, either a file of the installed file function table or a
// memory image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/file/file.h"

namespace vorn {

// Slot order tell, seek, read, eof, idle check, close; results as in
// FileFunctionTable.
struct StreamOps {
    int64_t (*tell)(StreamHandle stream);
    int (*seek)(StreamHandle stream, int64_t offset, int origin);
    size_t (*read)(void* buffer, size_t elementSize, size_t count, StreamHandle stream);
    int (*eof)(StreamHandle stream);
    int (*idleCheck)(StreamHandle stream);
    int (*close)(StreamHandle stream);
};

// Over whatever file function table is installed at the time of each call.
const StreamOps* GetFileStreamOps();
// Over MemStreamOpen's streams.
const StreamOps* GetMemStreamOps();

// The one way library code reads: up to size bytes from any stream, the
// number of bytes read (also for a plain file, whose table read counts whole
// elements). Waits for an asynchronous read to land.
size_t StreamReadBytes(const StreamOps& ops, StreamHandle stream, void* buffer, size_t size);
// The size the stream states (its end's position), keeping its position;
// below 0 when it states none.
int64_t StreamSize(const StreamOps& ops, StreamHandle stream);
// Up to 16 bytes from the start of the stream, enough to tell what it holds;
// none when it cannot go back to its start.
std::vector<uint8_t> ReadStreamHead(const StreamOps& ops, StreamHandle stream);

// A stream over size bytes at image, which must outlive it; 0 on failure.
StreamHandle MemStreamOpen(const void* image, size_t size);
int64_t MemStreamTell(StreamHandle stream);
// Positions outside 0..size are limited to it.
int MemStreamSeek(StreamHandle stream, int64_t offset, int origin);
// Whole elements; when not one whole element remains, the bytes left are
// copied and 1 is returned; 0 (end flag set) at the end.
size_t MemStreamRead(void* buffer, size_t elementSize, size_t count, StreamHandle stream);
int MemStreamEof(StreamHandle stream);  // the end flag
int MemStreamIdleCheck(StreamHandle stream);  // always 1
int MemStreamClose(StreamHandle stream);

}  // namespace vorn
