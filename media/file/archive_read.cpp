// Reading the archive file (now, in the background or from the in-memory
// image) and the contents of the files inside it.
#include <algorithm>
#include <cstring>
#include <new>

#include "media/base/log.h"
#include "media/file/archive_state.h"
#include "platform/text/text.h"

namespace vorn::arc {
namespace {

// Fast match copies may write this far past a file's contents.
constexpr size_t kContentsSlack = 16;

// The threaded handle, opened on first use; false when the file cannot be
// opened again or has changed size since it was checked.
bool EnsureAsync(ArcArchive& a) {
    if (a.asyncFile) return true;
    StreamHandle h = RawFileOpen(a.candidate.c_str(), 0, 1, 1);
    if (!h) return false;
    if (RawFileSeek(h, 0, 2) != 0 || RawFileTell(h) != int64_t(a.fileSize)) {
        RawFileClose(h);
        return false;
    }
    a.asyncFile = h;
    return true;
}

// Takes in the background load if it has landed meanwhile.
void PollImage(ArcArchive& a) {
    if (a.loading && RawFileIdleCheck(a.asyncFile)) FinishImage(a);
}

// Positions a handle and reads size bytes: for the threaded handle the read
// is only started (WaitIdle, then ArcKeyXor, finish it).
bool ReadRaw(ArcArchive& a, StreamHandle file, uint64_t position, uint8_t* destination, size_t size) {
    if (size == 0) return true;
    if (position > a.fileSize || size > a.fileSize - position) return false;
    if (RawFileTell(file) != int64_t(position) && RawFileSeek(file, int64_t(position), 0) != 0)
        return false;
    return RawFileRead(destination, 1, size, file) == size;
}

}  // namespace

void WaitIdle(StreamHandle file) {
    if (file) RawFileWaitIdle(file);
}

// Deciphers the file's image once the background read has landed.
void FinishImage(ArcArchive& a) {
    if (!a.loading) return;
    WaitIdle(a.asyncFile);
    ArcKeyXor(size_t(a.fileSize), a.image.get(), 0, a.key);
    a.loading = false;
    a.imageReady = true;
}

bool StartRead(ArcArchive& a, uint64_t position, uint8_t* destination, size_t size) {
    return EnsureAsync(a) && ReadRaw(a, a.asyncFile, position, destination, size);
}

// Reads and deciphers size bytes at a file position, now.
bool ReadDecoded(ArcArchive& a, uint64_t position, uint8_t* destination, size_t size) {
    if (a.imageReady) {
        if (position > a.fileSize || size > a.fileSize - position) return false;
        std::memcpy(destination, a.image.get() + position, size);
        return true;
    }
    if (!ReadRaw(a, a.file, position, destination, size)) return false;
    ArcKeyXor(size, destination, position, a.key);
    return true;
}

namespace {

// Decompresses a deciphered block into the contents; false (and the file
// marked broken) when it does not give exactly the entry's size.
bool Decompress(ArcFile& f, const uint8_t* block) {
    int64_t n = ArcDecode(block, f.packedSize, f.contents.get(), size_t(f.dataSize) + kContentsSlack);
    f.broken = n != int64_t(f.dataSize);
    return !f.broken;
}

void DecodePending(ArcArchive& a, ArcFile& f) {
    if (f.pending == kPendingBlock) {
        ArcKeyXor(f.packedSize, f.packed.get(), f.pendingPosition, a.key);
        Decompress(f, f.packed.get());
        f.packed.reset();
    } else if (f.pending == kPendingStored) {
        ArcKeyXor(f.pendingLength, f.pendingDestination, f.pendingPosition, a.key);
    }
    f.pending = kPendingNone;
}

}  // namespace

// 1 when nothing is pending (any finished read is deciphered), 0 while the
// archive file is still busy.
int AsyncStep(ArcState& s, ArcFile& f) {
    if (f.pending == kPendingNone) return 1;
    ArcArchive& a = *s.slots[size_t(f.slot)].archive;
    if (!RawFileIdleCheck(a.asyncFile)) return 0;
    if (a.loading) FinishImage(a);
    DecodePending(a, f);
    return 1;
}

void FinishPending(ArcState& s, ArcFile& f) {
    if (f.pending == kPendingNone) return;
    WaitIdle(s.slots[size_t(f.slot)].archive->asyncFile);
    AsyncStep(s, f);
}

// Finds the entry of the inner path and prepares its data: a compressed
// file is read and decompressed whole (asynchronously: its read is only
// started). 0, or -1 when it is missing or its data does not fit the file.
int OpenInArchive(ArcArchive& a, ArcFile& f, const std::vector<std::string>& inner, int async) {
    std::optional<uint32_t> offset = FindEntry(a, inner);
    if (!offset) return -1;
    const uint8_t* e = a.FileEntry(*offset);
    f.dataPosition = a.dataStart + ArcGet32(e + kArcFileEntryData);
    f.dataSize = ArcGet32(e + kArcFileEntrySize);
    f.packedSize = a.version >= 2 ? ArcGet32(e + kArcFileEntryCompressed) : kArcStored;
    f.asyncFlag = async;
    if (f.packedSize == kArcStored) return Fits(f.dataPosition, f.dataSize, a.fileSize) ? 0 : -1;

    if (f.packedSize < kArcBlockHeaderBytes || !Fits(f.dataPosition, f.packedSize, a.fileSize) ||
        f.dataSize > uint64_t(f.packedSize) * kArcMaxExpansion)
        return -1;
    PollImage(a);
    f.contents.reset(new (std::nothrow) uint8_t[size_t(f.dataSize) + kContentsSlack]);
    if (!a.imageReady) f.packed.reset(new (std::nothrow) uint8_t[f.packedSize]);
    if (!f.contents || (!a.imageReady && !f.packed)) {
        LogAdd(text::Sjis("ファイルの情報を格納するメモリの確保に失敗しました\n"));
        return -1;
    }
    if (a.imageReady) return Decompress(f, a.image.get() + f.dataPosition) ? 0 : -1;
    if (async && StartRead(a, f.dataPosition, f.packed.get(), f.packedSize)) {
        f.pendingPosition = f.dataPosition;
        f.pending = kPendingBlock;
        return 0;
    }
    if (!ReadDecoded(a, f.dataPosition, f.packed.get(), f.packedSize)) return -1;
    Decompress(f, f.packed.get());
    f.packed.reset();
    return f.broken ? -1 : 0;
}

size_t ReadArchived(ArcState& s, ArcFile& f, uint8_t* destination, size_t length) {
    FinishPending(s, f);
    if (f.broken || f.endFlag) {
        f.endFlag = 1;
        return 0;
    }
    const uint64_t remaining = f.position < int64_t(f.dataSize) ? f.dataSize - uint64_t(f.position) : 0;
    if (remaining == 0) {
        f.endFlag = 1;
        return 0;
    }
    length = size_t(std::min<uint64_t>(length, remaining));
    ArcArchive& a = *s.slots[size_t(f.slot)].archive;
    if (f.contents) {
        std::memcpy(destination, f.contents.get() + f.position, length);
    } else {
        const uint64_t at = f.dataPosition + uint64_t(f.position);
        PollImage(a);
        if (f.asyncFlag && !a.imageReady && StartRead(a, at, destination, length)) {
            f.pending = kPendingStored;
            f.pendingPosition = at;
            f.pendingDestination = destination;
            f.pendingLength = length;
        } else if (!ReadDecoded(a, at, destination, length)) {
            return 0;
        }
    }
    f.position += int64_t(length);
    f.endFlag = 0;
    return length;
}

}  // namespace vorn::arc
