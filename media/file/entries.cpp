#include "media/file/entries.h"

#include "media/base/lock.h"
#include "media/base/util.h"
#include "media/file/archive.h"
#include "media/file/stream.h"

namespace vorn {
namespace {

// Only CR LF ends a line; a lone CR or LF stays in it. A NUL ends the line
// too, and the rest of the bytes read with it are passed over.
int ReadLine(char* buffer, int size, StreamHandle stream) {
    const StreamOps& ops = *GetFileStreamOps();
    if (FileFuncEof(stream)) return -1;
    int64_t start = FileFuncTell(stream);
    if (start < 0) return -1;
    const size_t n = StreamReadBytes(ops, stream, buffer, size_t(size) - 1);
    if (n == 0) return -1;
    auto* b = reinterpret_cast<unsigned char*>(buffer);
    size_t i = 0;
    // Where the stream goes on: after the bytes read unless the scan says.
    int64_t resume = start + int64_t(n);
    while (i < n) {
        const unsigned char c = b[i];
        if (c == 0) break;
        if (CheckDoubleByteChar(buffer + i, 1)) {
            if (i + 1 < n) {
                i += 2;
                continue;
            }
            // The trail byte was not read: the character comes whole with
            // the next call. A lead byte first in the bytes read would come
            // back alone for ever (a buffer of one byte, or the file's last
            // byte), so it is taken on its own.
            if (i > 0) {
                resume = start + int64_t(i);
                break;
            }
            ++i;
            continue;
        }
        if (c == '\r' && i + 1 < n && b[i + 1] == '\n') {
            resume = start + int64_t(i) + 2;
            break;
        }
        ++i;
    }
    b[i] = 0;
    FileFuncSeek(stream, resume, 0);
    return int(i);
}

int64_t ReadSize(const char* path) {
    StreamHandle h = FileReadOpenBody(path, 0, 1, 0);
    if (h == 0) return -1;
    FileFuncSeek(h, 0, 2);
    const int64_t size = FileFuncTell(h);
    FileReadCloseBody(h);
    return size < 0 ? -1 : size;
}

}  // namespace

StreamHandle FileReadOpen(const char* path, int asyncFlag) {
    return Locked(FileReadOpenBody, path, 0, 1, asyncFlag ? 1 : 0);
}

int64_t FileReadSize(const char* path) { return Locked(ReadSize, path); }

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
