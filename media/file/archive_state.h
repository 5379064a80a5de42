// The archive-aware file set's shared state and the pieces its entries
// (archive.cpp) are built from: finding the archive of a path with the cache
// of archives known to be missing (archive_lookup.cpp), opening an archive
// and walking its checked tables (archive_tables.cpp), and reading archived
// files (archive_read.cpp). Every function here runs under ArcState::mutex.
#pragma once

#include <sys/stat.h>
#include <time.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "media/file/archive.h"
#include "media/file/archive_format.h"
#include "media/file/archive_key.h"
#include "media/file/stream_table.h"

namespace vorn::arc {

struct ArcArchive {
    // Synchronous reads go straight to the file; a second handle with a
    // file-access thread serves asynchronous reads and the in-memory load,
    // opened when first needed.
    StreamHandle file = 0;
    StreamHandle asyncFile = 0;
    std::string candidate;  // the path it was opened by
    uint64_t fileSize = 0;
    int version = 0;
    uint64_t dataStart = 0;
    std::vector<uint8_t> block;  // the deciphered header block
    size_t fileTable = 0, dirTable = 0;
    size_t entryBytes = 40;
    ArcKey key{};
    // The whole-in-memory variant.
    std::unique_ptr<uint8_t[]> image;
    bool loading = false;    // the file is being read into image
    bool imageReady = false;  // image holds the deciphered file

    const uint8_t* FileEntry(uint32_t offset) const { return block.data() + fileTable + offset; }
    const uint8_t* DirEntry(uint32_t offset) const { return block.data() + dirTable + offset; }
};

struct ArcSlot {
    int refCount = 0;
    std::unique_ptr<ArcArchive> archive;
    std::string diskPath;  // identity of the cached archive
};

enum Pending { kPendingNone, kPendingBlock, kPendingStored };

struct ArcFile {
    bool inArchive = false;
    StreamHandle plain = 0;
    int slot = -1;
    uint64_t dataPosition = 0;  // file position of the stored data or the block
    uint32_t dataSize = 0;
    uint32_t packedSize = kArcStored;
    std::unique_ptr<uint8_t[]> contents;  // a compressed file's contents
    std::unique_ptr<uint8_t[]> packed;    // the block while its read is pending
    bool broken = false;                  // the block did not decompress
    int endFlag = 0;
    int64_t position = 0;
    int asyncFlag = 0;
    int pending = kPendingNone;
    uint64_t pendingPosition = 0;
    uint8_t* pendingDestination = nullptr;
    size_t pendingLength = 0;
};

struct ArcFind {
    int slot = -1;
    uint32_t dir = 0;
    size_t next = 0;  // 0 ".", 1 "..", 2 + i entry i
    std::string pattern;  // upper case
};

struct FolderStamp {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
};

struct ArcState {
    std::mutex mutex;
    std::vector<ArcSlot> slots = std::vector<ArcSlot>(kArcMaxArchives);
    int usedSlots = 0;
    StreamTable<ArcFile> files{kStreamTagArchiveFile};
    int openFiles = 0;
    StreamTable<ArcFind> finds{kStreamTagArchiveFind};
    std::string extension;  // empty: "ARC"
    bool keyFlag = false;
    std::string keyString;
    // The archive last found, with the folder prefix it stands for.
    bool lookupValid = false;
    std::string lookupPrefix;  // upper case, '\' before each component
    size_t lookupLevels = 0;
    std::string lookupExtension;
    std::string lookupCandidate;  // the archive's path as it was opened
    std::string lookupDiskPath;
    int lookupSlot = -1;
    // Archive names known to be missing, each with the state of the folder
    // that would hold it: a folder whose entries change gets a new time.
    std::unordered_map<std::string, FolderStamp> missing;
};

// The one archive state of the process.
ArcState& State();

using Lock = std::lock_guard<std::mutex>;

inline bool Fits(uint64_t offset, uint64_t length, uint64_t size) {
    return offset <= size && length <= size - offset;
}

// ---- lookup and the archive cache (archive_lookup.cpp) ----

// Closes the cached archive in slot, if any.
void CloseSlot(ArcState& s, int slot);
// Closes every cached archive no open file or find uses.
void ReleaseUnusedArchives(ArcState& s);
// Lowers the reference count of slot.
void Release(ArcState& s, int slot);

struct Found {
    int slot = -1;
    std::vector<std::string> inner;  // the components inside the archive
};

// The archive standing for one of the path's folders, outermost first, with
// its reference count raised.
std::optional<Found> FindArchiveForPath(ArcState& s, const char* path);
// The cached slot of an archive file named directly, reference raised; -1
// when it is no archive (why in *fault when given).
int ArchiveAt(ArcState& s, const char* archivePath, ArcFault* fault = nullptr);

// ---- opening and walking the tables (archive_tables.cpp) ----

// Opens the archive file at candidate (CP932) with the key of the current
// setting, falling back to the retry key. 0, or -1 when it is no archive
// (why in *fault when given).
int OpenArchive(ArcArchive& a, const std::string& candidate, const ArcState& s, ArcFault* fault = nullptr);
// Walks folders from `dir`: "." stays, ".." goes up (not above the root),
// a name enters the sub-folder of that name. The folder reached, or nullopt.
std::optional<uint32_t> EnterFolders(const ArcArchive& a, uint32_t dir,
                                     const std::vector<std::string>& parts, size_t count);
// The file entry of an inner path. Every component but the last must be a
// folder: a walk that stops at a middle folder finds nothing, even when a
// file bears that folder's name.
std::optional<uint32_t> FindEntry(const ArcArchive& a, const std::vector<std::string>& inner);
// Moves to the next entry that fits the pattern and fills info (when not
// NULL); false after the last.
bool NextMatch(const ArcArchive& a, ArcFind& f, FileInfo* info);

// ---- reading (archive_read.cpp) ----

void WaitIdle(StreamHandle file);
// Deciphers the file's image once the background read has landed.
void FinishImage(ArcArchive& a);
// Starts a read of size bytes at a file position on the threaded handle;
// WaitIdle, then ArcKeyXor, finish it. False when it cannot be started.
bool StartRead(ArcArchive& a, uint64_t position, uint8_t* destination, size_t size);
// Reads and deciphers size bytes at a file position, now.
bool ReadDecoded(ArcArchive& a, uint64_t position, uint8_t* destination, size_t size);
// 1 when nothing is pending (any finished read is deciphered), 0 while the
// archive file is still busy.
int AsyncStep(ArcState& s, ArcFile& f);
// Waits for the file's pending read, if any, and deciphers it.
void FinishPending(ArcState& s, ArcFile& f);
// Finds the entry of the inner path and prepares its data: a compressed
// file is read and decompressed whole (asynchronously: its read is only
// started). 0, or -1 when it is missing or its data does not fit the file.
int OpenInArchive(ArcArchive& a, ArcFile& f, const std::vector<std::string>& inner, int async);
// Copies up to length bytes from the file's position on; the count copied.
size_t ReadArchived(ArcState& s, ArcFile& f, uint8_t* destination, size_t length);

}  // namespace vorn::arc
