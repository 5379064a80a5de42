#include "media/file/entries.h"

#include <climits>

#include "media/base/lock.h"
#include "media/base/util.h"
#include "media/file/archive.h"
#include "media/file/stream.h"

namespace vorn {
namespace {

int ReadLine(char* buffer, int size, StreamHandle stream) {
    const StreamOps& ops = *GetFileStreamOps();
    if (FileFuncEof(stream)) return -1;
    int64_t start = FileFuncTell(stream);
    if (start < 0) return -1;
    const size_t want = size_t(size) - 1;
    const size_t n = StreamReadBytes(ops, stream, buffer, want);
    if (n == 0) return -1;
    // Fewer bytes than asked: the file ends inside this chunk.
    const bool fileEnds = n < want;
    auto* b = reinterpret_cast<unsigned char*>(buffer);
    size_t i = 0;
    int64_t resume = start + int64_t(n);
    while (i < n) {
        unsigned char c = b[i];
        if (c == 0) {
            resume = start + int64_t(i) + 1;
            break;
        }
        if (CheckDoubleByteChar(buffer + i, 1)) {
            if (i + 1 < n) {
                i += 2;
                continue;
            }
            // The trail byte was not read: the character comes whole with
            // the next call, unless the file ends here or the buffer cannot
            // hold two bytes, where waiting would never end.
            if (!fileEnds && i > 0) {
                resume = start + int64_t(i);
                break;
            }
            ++i;
            continue;
        }
        if (c == '\n') {
            resume = start + int64_t(i) + 1;
            break;
        }
        if (c == '\r') {
            unsigned char next = 0;
            bool lf;
            if (i + 1 < n)
                lf = b[i + 1] == '\n';
            else  // the chunk ends on the CR: look at the byte after it
                lf = !fileEnds && StreamReadBytes(ops, stream, &next, 1) == 1 && next == '\n';
            if (lf) {
                resume = start + int64_t(i) + 2;
                break;
            }
        }
        ++i;
    }
    b[i] = 0;
    FileFuncSeek(stream, resume, 0);
    return int(i);
}

int ReadSize(const char* path) {
    StreamHandle h = FileReadOpenBody(path, 0, 1, 0);
    if (h == 0) return -1;
    FileFuncSeek(h, 0, 2);
    int64_t size = FileFuncTell(h);
    FileReadCloseBody(h);
    return (size < 0 || size > INT_MAX) ? -1 : int(size);
}

}  // namespace

StreamHandle FileReadOpen(const char* path, int asyncFlag) {
    return Locked(FileReadOpenBody, path, 0, 1, asyncFlag ? 1 : 0);
}

int FileReadSize(const char* path) { return Locked(ReadSize, path); }

int FileReadClose(StreamHandle stream) { return Locked(FileReadCloseBody, stream); }

int FileRead(void* buffer, int size, StreamHandle stream) {
    if (size <= 0) return 0;
    return int(Locked(FileReadBody, buffer, size_t(size), size_t(1), stream));
}

int FileReadEof(StreamHandle stream) { return Locked(FileReadEofBody, stream); }

int FileReadLine(char* buffer, int size, StreamHandle stream) {
    if (!buffer || size < 2) {
        // No room for a byte and its terminator: no line can ever come.
        if (buffer && size == 1) buffer[0] = 0;
        return -1;
    }
    return Locked(ReadLine, buffer, size, stream);
}

int SetUseArchiveFlag(int flag) { return Locked(SetUseArchiveFlagBody, flag); }

int SetArchiveExtension(const char* extension) {
    return Locked(SetArchiveExtensionBody, extension);
}

int SetArchiveKeyString(const char* keyString) { return Locked(SetArchiveKeyStringBody, keyString); }

}  // namespace vorn
