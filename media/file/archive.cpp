#include "media/file/archive.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "media/file/archive_format.h"
#include "media/file/archive_key.h"
#include "media/base/log.h"
#include "media/file/stream_table.h"
#include "platform/fs/fs.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

// Fast match copies may write this far past a file's contents.
constexpr size_t kContentsSlack = 16;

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

ArcState& State() {
    static auto* state = new ArcState;
    return *state;
}

using Lock = std::lock_guard<std::mutex>;

// ---- reading the archive file ----

void WaitIdle(StreamHandle file) {
    if (file) RawFileWaitIdle(file);
}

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

// Deciphers the file's image once the background read has landed.
void FinishImage(ArcArchive& a) {
    if (!a.loading) return;
    WaitIdle(a.asyncFile);
    ArcKeyXor(size_t(a.fileSize), a.image.get(), 0, a.key);
    a.loading = false;
    a.imageReady = true;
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

// ---- opening an archive ----

struct Header {
    uint16_t magic = 0, version = 0;
    uint32_t blockSize = 0, dataStart = 0, blockStart = 0, fileTable = 0, dirTable = 0;
};

Header ParseHeader(const uint8_t* h) {
    Header r;
    r.magic = ArcGet16(h + kArcHeaderMagic);
    r.version = ArcGet16(h + kArcHeaderVersion);
    r.blockSize = ArcGet32(h + kArcHeaderBlockSize);
    r.dataStart = ArcGet32(h + kArcHeaderDataStart);
    r.blockStart = ArcGet32(h + kArcHeaderBlockStart);
    r.fileTable = ArcGet32(h + kArcHeaderFileTable);
    r.dirTable = ArcGet32(h + kArcHeaderDirTable);
    return r;
}

bool Fits(uint64_t offset, uint64_t length, uint64_t size) {
    return offset <= size && length <= size - offset;
}

// Checks that the tables form one tree from the root with every record
// inside the header block: each folder is entered from exactly one folder
// entry and names its parent, so no walk can loop, and the entries of all
// folders together fit the file table.
bool ValidateTables(const ArcArchive& a) {
    const uint64_t size = a.block.size();
    if (!Fits(a.dirTable, kArcDirEntryBytes, size) || a.fileTable > size) return false;
    const uint64_t fileTableBytes = size - a.fileTable;
    uint64_t budget = fileTableBytes / a.entryBytes;
    std::unordered_set<uint32_t> visited = {0};
    std::vector<uint32_t> queue = {0};
    if (ArcGet32(a.DirEntry(0) + kArcDirEntryParent) != kArcNoParent) return false;
    while (!queue.empty()) {
        const uint32_t dir = queue.back();
        queue.pop_back();
        const uint8_t* d = a.DirEntry(dir);
        const uint32_t self = ArcGet32(d + kArcDirEntrySelf);
        const uint32_t count = ArcGet32(d + kArcDirEntryCount);
        const uint32_t first = ArcGet32(d + kArcDirEntryFirst);
        if (!Fits(self, a.entryBytes, fileTableBytes)) return false;
        if (count > budget) return false;
        budget -= count;
        if (!Fits(first, uint64_t(count) * a.entryBytes, fileTableBytes)) return false;
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* e = a.FileEntry(uint32_t(first + i * a.entryBytes));
            const uint32_t name = ArcGet32(e + kArcFileEntryName);
            if (!Fits(name, 4, size)) return false;
            const uint16_t words = ArcGet16(a.block.data() + name);
            if (words == 0 || !Fits(uint64_t(name) + 4, uint64_t(words) * 8, size)) return false;
            if (!(ArcGet32(e + kArcFileEntryAttributes) & kArcAttributeFolder)) continue;
            const uint32_t sub = ArcGet32(e + kArcFileEntryData);
            if (!Fits(uint64_t(a.dirTable) + sub, kArcDirEntryBytes, size)) return false;
            if (!visited.insert(sub).second) return false;
            if (ArcGet32(a.DirEntry(sub) + kArcDirEntryParent) != dir) return false;
            queue.push_back(sub);
        }
    }
    return true;
}

// Opens the archive file at candidate (CP932) with the key of the current
// setting, falling back to the retry key. 0, or -1 when it is no archive.
int OpenArchive(ArcArchive& a, const std::string& candidate, const ArcState& s) {
    a.file = RawFileOpen(candidate.c_str(), 0, 1, 0);
    if (!a.file) return -1;
    a.candidate = candidate;
    auto fail = [&] {
        RawFileClose(a.file);
        a.file = 0;
        return -1;
    };
    if (RawFileSeek(a.file, 0, 2) != 0) return fail();
    a.fileSize = uint64_t(RawFileTell(a.file));
    if (a.fileSize < kArcHeaderBytes) return fail();
    a.key = ArcMakeKey(s.keyFlag ? s.keyString.c_str() : nullptr);
    uint8_t raw[kArcHeaderBytes];
    if (!ReadDecoded(a, 0, raw, sizeof raw)) return fail();
    Header h = ParseHeader(raw);
    if (h.magic != kArcMagic) {
        a.key = ArcRetryKey();
        if (!ReadDecoded(a, 0, raw, sizeof raw)) return fail();
        h = ParseHeader(raw);
    }
    if (h.magic != kArcMagic || h.version > kArcMaxVersion) return fail();
    if (!Fits(h.blockStart, h.blockSize, a.fileSize) || h.dataStart > a.fileSize) return fail();
    a.version = h.version;
    a.dataStart = h.dataStart;
    a.fileTable = h.fileTable;
    a.dirTable = h.dirTable;
    a.entryBytes = ArcFileEntryBytes(h.version);
    try {
        a.block.resize(h.blockSize);
    } catch (const std::bad_alloc&) {
        return fail();
    }
    if (!ReadDecoded(a, h.blockStart, a.block.data(), a.block.size())) return fail();
    if (!ValidateTables(a)) return fail();
    return 0;
}

void CloseArchive(ArcArchive& a) {
    if (a.asyncFile) {
        WaitIdle(a.asyncFile);
        RawFileClose(a.asyncFile);
        a.asyncFile = 0;
    }
    if (a.file) RawFileClose(a.file);
    a.file = 0;
}

void CloseSlot(ArcState& s, int slot) {
    ArcSlot& c = s.slots[size_t(slot)];
    if (!c.archive) return;
    CloseArchive(*c.archive);
    c.archive.reset();
    c.diskPath.clear();
    c.refCount = 0;
    --s.usedSlots;
}

void ReleaseUnusedArchives(ArcState& s) {
    for (int i = 0; i < kArcMaxArchives; ++i)
        if (s.slots[size_t(i)].archive && s.slots[size_t(i)].refCount <= 0) CloseSlot(s, i);
}

void Release(ArcState& s, int slot) {
    if (slot < 0 || slot >= kArcMaxArchives) return;
    ArcSlot& c = s.slots[size_t(slot)];
    if (c.refCount > 0) --c.refCount;
}

// The cached archive of diskPath with its reference count raised, opening
// it from candidate when it is not cached; -1 when it is no archive or the
// cache is full of archives in use.
int GetArchive(ArcState& s, int hint, const std::string& diskPath, const std::string& candidate) {
    auto take = [&](int i) {
        ++s.slots[size_t(i)].refCount;
        return i;
    };
    if (hint >= 0 && hint < kArcMaxArchives && s.slots[size_t(hint)].archive &&
        s.slots[size_t(hint)].diskPath == diskPath)
        return take(hint);
    for (int i = 0; i < kArcMaxArchives; ++i)
        if (s.slots[size_t(i)].archive && s.slots[size_t(i)].diskPath == diskPath) return take(i);
    if (s.usedSlots >= kArcMaxArchives) ReleaseUnusedArchives(s);
    if (s.usedSlots >= kArcMaxArchives) return -1;
    int free = 0;
    while (s.slots[size_t(free)].archive) ++free;
    auto archive = std::make_unique<ArcArchive>();
    if (OpenArchive(*archive, candidate, s) != 0) return -1;
    ArcSlot& c = s.slots[size_t(free)];
    c.archive = std::move(archive);
    c.diskPath = diskPath;
    c.refCount = 1;
    ++s.usedSlots;
    return free;
}

// ---- paths ----

// The absolute path's components (CP932): "." dropped, ".." folded, empty
// components skipped, a drive prefix taken as the root.
std::vector<std::string> FullPathParts(const char* path) {
    std::string_view p = path;
    fs::ParsedPath parsed = fs::ParseWindowsPath(p);
    if (!parsed.absolute) parsed = fs::ParseWindowsPath(fs::CurrentDirectory() + "\\" + std::string(p));
    return std::move(parsed.parts);
}

std::string ExtensionOf(const ArcState& s) { return s.extension.empty() ? "ARC" : s.extension; }

// The upper-case text of the first `levels` components, '\' before each.
std::string UpperPrefix(const std::vector<std::string>& parts, size_t levels) {
    std::string out;
    for (size_t i = 0; i < levels; ++i) out += "\\" + fs::UpperAscii(parts[i]);
    return out;
}

// The folder (CP932, absolute, '/' separated) on disk. Its spelling is
// tried as it stands first, which the resolver would do as well, so that the
// usual case costs one system call.
std::optional<FolderStamp> StampOf(const std::string& folder) {
    struct stat st;
    if (::stat(text::Cp932ToUtf8(folder).c_str(), &st) != 0) {
        std::optional<std::string> disk = fs::Resolve(folder);
        if (!disk || ::stat(disk->c_str(), &st) != 0) return std::nullopt;
    }
    if (!S_ISDIR(st.st_mode)) return std::nullopt;
    return FolderStamp{st.st_dev, st.st_ino, st.st_mtim};
}

bool SameStamp(const FolderStamp& a, const FolderStamp& b) {
    return a.device == b.device && a.inode == b.inode && a.modified.tv_sec == b.modified.tv_sec &&
           a.modified.tv_nsec == b.modified.tv_nsec;
}

// Folder times advance in coarse steps, so a folder changed within the last
// two seconds could change again without a new time: it is not remembered.
void RememberMissing(ArcState& s, const std::string& key, const FolderStamp& stamp) {
    constexpr time_t kSettledSeconds = 2;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    if (stamp.modified.tv_sec + kSettledSeconds > now.tv_sec) return;
    if (s.missing.size() >= 4096) s.missing.clear();
    s.missing[key] = stamp;
}

struct Found {
    int slot = -1;
    std::vector<std::string> inner;  // the components inside the archive
};

// The archive standing for one of the path's folders, outermost first, with
// its reference count raised.
std::optional<Found> FindArchiveForPath(ArcState& s, const char* path) {
    std::vector<std::string> parts = FullPathParts(path);
    if (parts.size() < 2) return std::nullopt;
    const std::string extension = ExtensionOf(s);
    auto found = [&](int slot, size_t levels) {
        Found f;
        f.slot = slot;
        f.inner.assign(parts.begin() + std::ptrdiff_t(levels), parts.end());
        return f;
    };
    if (s.lookupValid && s.lookupExtension == extension && s.lookupLevels < parts.size() &&
        UpperPrefix(parts, s.lookupLevels) == s.lookupPrefix) {
        int slot = GetArchive(s, s.lookupSlot, s.lookupDiskPath, s.lookupCandidate);
        if (slot >= 0) {
            s.lookupSlot = slot;
            return found(slot, s.lookupLevels);
        }
        s.lookupValid = false;
    }
    std::string folder;  // the candidate's folder, "" for the root
    for (size_t levels = 1; levels < parts.size(); ++levels) {
        const std::string name = folder + "/" + parts[levels - 1] + "." + extension;
        // Without its folder on disk no archive can stand here or deeper.
        std::optional<FolderStamp> stamp = StampOf(folder.empty() ? "/" : folder);
        if (!stamp) break;
        folder += "/" + parts[levels - 1];
        const std::string key = fs::UpperAscii(name);
        auto known = s.missing.find(key);
        if (known != s.missing.end() && SameStamp(known->second, *stamp)) continue;
        std::optional<std::string> disk = fs::Resolve(name);
        if (!disk) {
            RememberMissing(s, key, *stamp);
            continue;
        }
        int slot = GetArchive(s, -1, *disk, name);
        if (slot < 0) continue;
        s.lookupValid = true;
        s.lookupPrefix = UpperPrefix(parts, levels);
        s.lookupLevels = levels;
        s.lookupExtension = extension;
        s.lookupCandidate = name;
        s.lookupDiskPath = *disk;
        s.lookupSlot = slot;
        return found(slot, levels);
    }
    return std::nullopt;
}

// ---- inside an archive ----

bool NameEquals(const ArcArchive& a, const uint8_t* entry, const ArcNameData& name) {
    const uint8_t* n = a.block.data() + ArcGet32(entry + kArcFileEntryName);
    return ArcGet16(n) == name.words && ArcGet16(n + 2) == name.checkSum &&
           std::memcmp(n + 4, name.upper.data(), name.upper.size()) == 0;
}

bool IsFolder(const uint8_t* entry) {
    return (ArcGet32(entry + kArcFileEntryAttributes) & kArcAttributeFolder) != 0;
}

// The entry named `component` in folder `dir` that is (or is not) a folder:
// its file-table offset.
std::optional<uint32_t> LookUp(const ArcArchive& a, uint32_t dir, const std::string& component,
                               bool folder) {
    const ArcNameData name = ArcMakeNameData(component);
    const uint8_t* d = a.DirEntry(dir);
    const uint32_t count = ArcGet32(d + kArcDirEntryCount);
    const uint32_t first = ArcGet32(d + kArcDirEntryFirst);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = uint32_t(first + i * a.entryBytes);
        const uint8_t* e = a.FileEntry(offset);
        if (IsFolder(e) == folder && NameEquals(a, e, name)) return offset;
    }
    return std::nullopt;
}

// Walks folders from `dir`: "." stays, ".." goes up (not above the root),
// a name enters the sub-folder of that name. The folder reached, or nullopt.
std::optional<uint32_t> EnterFolders(const ArcArchive& a, uint32_t dir,
                                     const std::vector<std::string>& parts, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const std::string& c = parts[i];
        if (c == ".") continue;
        if (c == "..") {
            uint32_t parent = ArcGet32(a.DirEntry(dir) + kArcDirEntryParent);
            if (parent == kArcNoParent) return std::nullopt;
            dir = parent;
            continue;
        }
        std::optional<uint32_t> entry = LookUp(a, dir, c, true);
        if (!entry) return std::nullopt;
        dir = ArcGet32(a.FileEntry(*entry) + kArcFileEntryData);
    }
    return dir;
}

// The file entry of an inner path. Every component but the last must be a
// folder: a walk that stops at a middle folder finds nothing, even when a
// file bears that folder's name.
std::optional<uint32_t> FindEntry(const ArcArchive& a, const std::vector<std::string>& inner) {
    if (inner.empty()) return std::nullopt;
    std::optional<uint32_t> dir = EnterFolders(a, 0, inner, inner.size() - 1);
    if (!dir) return std::nullopt;
    return LookUp(a, *dir, inner.back(), false);
}

// ---- archived files ----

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

ArcFile* FindFile(ArcState& s, StreamHandle h) { return s.files.Find(h); }

// A plain file behind the archive-aware set: its operation runs without the
// archive state's lock.
template <class Plain, class Archived>
auto Dispatch(StreamHandle h, Plain plain, Archived archived, decltype(plain(0)) failure) {
    ArcState& s = State();
    StreamHandle raw = 0;
    {
        Lock lock(s.mutex);
        ArcFile* f = FindFile(s, h);
        if (!f) return failure;
        if (f->inArchive) return archived(s, *f);
        raw = f->plain;
    }
    return plain(raw);
}

// ---- finds ----

void FillInfo(const ArcArchive& a, const uint8_t* entry, FileInfo* info) {
    *info = FileInfo{};
    const uint8_t* n = a.block.data() + ArcGet32(entry + kArcFileEntryName);
    const size_t words = ArcGet16(n);
    const char* written = reinterpret_cast<const char*>(n + 4 + words * 4);
    const size_t length = strnlen(written, std::min(words * 4, size_t(kMaxPathBytes - 1)));
    std::memcpy(info->name, written, length);
    info->directory = IsFolder(entry) ? 1 : 0;
    info->sizeLow = ArcGet32(entry + kArcFileEntrySize);
    FileTimeToDate(ArcGet64(entry + kArcFileEntryCreation), &info->creation);
    FileTimeToDate(ArcGet64(entry + kArcFileEntryWrite), &info->lastWrite);
}

// Moves to the next entry that fits the pattern and fills info; false after
// the last.
bool NextMatch(const ArcArchive& a, ArcFind& f, FileInfo* info) {
    const uint8_t* d = a.DirEntry(f.dir);
    const bool hasParent = ArcGet32(d + kArcDirEntryParent) != kArcNoParent;
    const uint32_t count = ArcGet32(d + kArcDirEntryCount);
    const uint32_t first = ArcGet32(d + kArcDirEntryFirst);
    for (; f.next < size_t(count) + 2; ++f.next) {
        if (f.next < 2) {
            const char* dot = f.next == 0 ? "." : "..";
            if ((f.next == 1 && !hasParent) || ArcMatchPattern(f.pattern, dot) != 0) continue;
            if (info) {
                *info = FileInfo{};
                std::strcpy(info->name, dot);
                info->directory = 1;
            }
            ++f.next;
            return true;
        }
        const uint8_t* e = a.FileEntry(uint32_t(first + (f.next - 2) * a.entryBytes));
        const uint8_t* n = a.block.data() + ArcGet32(e + kArcFileEntryName);
        std::string_view upper(reinterpret_cast<const char*>(n + 4),
                               strnlen(reinterpret_cast<const char*>(n + 4), size_t(ArcGet16(n)) * 4));
        if (ArcMatchPattern(f.pattern, upper) != 0) continue;
        if (info) FillInfo(a, e, info);
        ++f.next;
        return true;
    }
    return false;
}

bool EndsWithSeparator(const char* p) {
    size_t n = std::strlen(p);
    bool last = false;
    for (size_t i = 0; i < n; ++i) {
        if (text::IsLeadByte(static_cast<unsigned char>(p[i])) && i + 1 < n) {
            ++i;
            last = false;
            continue;
        }
        last = p[i] == '\\' || p[i] == '/';
    }
    return last;
}

constexpr FileFunctionTable kArchiveSet = {
    ArcFileOpen,  ArcFileClose, ArcFileTell,  ArcFileSeek,  ArcFileRead,   ArcFileEof,
    ArcFileIdleCheck, ArcChangeDir, ArcGetDir, ArcFindFirst, ArcFindNext, ArcFindClose,
};

}  // namespace

const FileFunctionTable& ArchiveFileFunctions() { return kArchiveSet; }

StreamHandle ArcFileOpen(const char* path, int cacheFlag, int /*blockReadFlag*/, int asyncFlag) {
    if (!path) return 0;
    ArcState& s = State();
    Lock lock(s.mutex);
    if (s.openFiles >= kArcMaxOpenFiles) {
        LogAdd(text::Sjis("同時に開けるファイルの数が限界を超えました\n"));
        return 0;
    }
    auto f = std::make_unique<ArcFile>();
    std::optional<Found> found = FindArchiveForPath(s, path);
    if (!found) {
        f->plain = RawFileOpen(path, cacheFlag, 1, asyncFlag);
        if (!f->plain) return 0;
    } else {
        ArcArchive& a = *s.slots[size_t(found->slot)].archive;
        f->inArchive = true;
        f->slot = found->slot;
        if (OpenInArchive(a, *f, found->inner, asyncFlag ? 1 : 0) != 0) {
            FinishPending(s, *f);
            Release(s, found->slot);
            return 0;
        }
    }
    const bool inArchive = f->inArchive;
    const int slot = f->slot;
    const StreamHandle plain = f->plain;
    StreamHandle h = s.files.Add(std::move(f));
    if (!h) {
        // The table refused it and kept nothing: undo the open.
        if (inArchive)
            Release(s, slot);
        else
            RawFileClose(plain);
        return 0;
    }
    ++s.openFiles;
    return h;
}

int ArcFileClose(StreamHandle file) {
    ArcState& s = State();
    std::unique_ptr<ArcFile> f;
    {
        Lock lock(s.mutex);
        f = s.files.Remove(file);
        if (!f) return -1;
        --s.openFiles;
        if (f->inArchive) {
            // A read still landing must not land in freed memory.
            FinishPending(s, *f);
            Release(s, f->slot);
            return 0;
        }
    }
    return RawFileClose(f->plain);
}

int64_t ArcFileTell(StreamHandle file) {
    return Dispatch(file, RawFileTell, [](ArcState&, ArcFile& f) { return f.position; },
                    int64_t(-1));
}

int ArcFileSeek(StreamHandle file, int64_t offset, int origin) {
    return Dispatch(
        file, [&](StreamHandle raw) { return RawFileSeek(raw, offset, origin); },
        [&](ArcState& s, ArcFile& f) {
            FinishPending(s, f);
            int64_t base;
            switch (origin) {
            case 0: base = 0; break;
            case 1: base = f.position; break;
            case 2: base = int64_t(f.dataSize); break;
            default: return -1;
            }
            int64_t target;
            if (__builtin_add_overflow(base, offset, &target)) target = offset < 0 ? 0 : int64_t(f.dataSize);
            f.position = std::clamp<int64_t>(target, 0, int64_t(f.dataSize));
            f.endFlag = 0;
            return 0;
        },
        -1);
}

size_t ArcFileRead(void* buffer, size_t elementSize, size_t count, StreamHandle file) {
    if (!buffer || elementSize == 0 || count == 0) return 0;
    return Dispatch(
        file, [&](StreamHandle raw) { return RawFileRead(buffer, elementSize, count, raw); },
        [&](ArcState& s, ArcFile& f) {
            size_t length;
            if (__builtin_mul_overflow(elementSize, count, &length)) length = SIZE_MAX;
            return ReadArchived(s, f, static_cast<uint8_t*>(buffer), length);
        },
        size_t(0));
}

int ArcFileEof(StreamHandle file) {
    return Dispatch(file, RawFileEof, [](ArcState&, ArcFile& f) { return f.endFlag ? -1 : 0; },
                    -1);
}

int ArcFileIdleCheck(StreamHandle file) {
    return Dispatch(file, RawFileIdleCheck, [](ArcState& s, ArcFile& f) { return AsyncStep(s, f); },
                    1);
}

int ArcChangeDir(const char* path) { return RawChangeDir(path); }
int ArcGetDir(char* buffer) { return RawGetDir(buffer); }

FindHandle ArcFindFirst(const char* pattern, FileInfo* info) {
    if (!pattern || !*pattern || EndsWithSeparator(pattern)) return -1;
    ArcState& s = State();
    {
        Lock lock(s.mutex);
        std::optional<Found> found = FindArchiveForPath(s, pattern);
        if (found) {
            const ArcArchive& a = *s.slots[size_t(found->slot)].archive;
            std::optional<uint32_t> dir = EnterFolders(a, 0, found->inner, found->inner.size() - 1);
            auto find = std::make_unique<ArcFind>();
            find->slot = found->slot;
            find->pattern = fs::UpperAscii(found->inner.back());
            if (dir) find->dir = *dir;
            if (!dir || !NextMatch(a, *find, info)) {
                Release(s, found->slot);
                return -1;
            }
            uintptr_t h = s.finds.Add(std::move(find));
            if (!h) {
                Release(s, found->slot);
                return -1;
            }
            return FindHandle(h);
        }
    }
    return RawFindFirst(pattern, info);
}

int ArcFindNext(FindHandle find, FileInfo* info) {
    if (find <= 0) return -1;
    ArcState& s = State();
    {
        Lock lock(s.mutex);
        ArcFind* f = s.finds.Find(uintptr_t(find));
        if (f) return NextMatch(*s.slots[size_t(f->slot)].archive, *f, info) ? 0 : -1;
    }
    return RawFindNext(find, info);
}

int ArcFindClose(FindHandle find) {
    if (find <= 0) return -1;
    ArcState& s = State();
    {
        Lock lock(s.mutex);
        std::unique_ptr<ArcFind> f = s.finds.Remove(uintptr_t(find));
        if (f) {
            Release(s, f->slot);
            return 0;
        }
    }
    return RawFindClose(find);
}

void ArcInitialize() {
    ArcState& s = State();
    std::vector<StreamHandle> plains;
    {
        Lock lock(s.mutex);
        for (std::unique_ptr<ArcFile>& f : s.files.TakeAll()) {
            if (f->inArchive)
                FinishPending(s, *f);
            else
                plains.push_back(f->plain);
        }
        s.finds.TakeAll();
        for (int i = 0; i < kArcMaxArchives; ++i) CloseSlot(s, i);
        s.openFiles = 0;
        s.extension.clear();
        s.keyFlag = false;
        s.keyString.clear();
        s.lookupValid = false;
        s.missing.clear();
    }
    for (StreamHandle h : plains) RawFileClose(h);
}

int ArcSetExtension(const char* extension) {
    ArcState& s = State();
    Lock lock(s.mutex);
    size_t n = extension ? std::strlen(extension) : 0;
    if (n == 0 || n > size_t(kArcMaxExtensionBytes))
        s.extension.clear();
    else
        s.extension = extension;
    return 0;
}

int ArcSetKeyString(const char* keyString) {
    ArcState& s = State();
    Lock lock(s.mutex);
    s.keyFlag = keyString != nullptr;
    s.keyString = keyString ? std::string(keyString, strnlen(keyString, kArcMaxKeyStringBytes)) : "";
    return 0;
}

void ArcCloseUnusedArchives() {
    ArcState& s = State();
    Lock lock(s.mutex);
    ReleaseUnusedArchives(s);
}

int SetArchiveExtensionBody(const char* extension) { return ArcSetExtension(extension); }
int SetArchiveKeyStringBody(const char* keyString) { return ArcSetKeyString(keyString); }

namespace {

// The cached slot of an archive file named directly, reference raised. It
// is remembered by its absolute path, which a later change of folder leaves
// valid.
int ArchiveAt(ArcState& s, const char* archivePath) {
    if (!archivePath) return -1;
    std::string absolute;
    for (const std::string& part : FullPathParts(archivePath)) absolute += "/" + part;
    std::optional<std::string> disk = fs::Resolve(absolute);
    if (!disk) return -1;
    return GetArchive(s, -1, *disk, absolute);
}

}  // namespace

int ArcLoadArchiveToMemory(const char* archivePath, int waitFlag) {
    ArcState& s = State();
    Lock lock(s.mutex);
    int slot = ArchiveAt(s, archivePath);
    if (slot < 0) return -1;
    ArcArchive& a = *s.slots[size_t(slot)].archive;
    int result = 0;
    if (!a.imageReady && !a.loading) {
        a.image.reset(new (std::nothrow) uint8_t[a.fileSize]);
        if (!a.image) {
            result = -1;
        } else if (StartRead(a, 0, a.image.get(), size_t(a.fileSize))) {
            a.loading = true;
        } else if (ReadDecoded(a, 0, a.image.get(), size_t(a.fileSize))) {
            a.imageReady = true;  // no file-access thread to be had: read now
        } else {
            a.image.reset();
            result = -1;
        }
    }
    if (result == 0 && waitFlag) FinishImage(a);
    Release(s, slot);
    return result;
}

int ArcCheckArchive(const char* archivePath) {
    ArcState& s = State();
    Lock lock(s.mutex);
    int slot = ArchiveAt(s, archivePath);
    if (slot < 0) return -1;
    Release(s, slot);
    return 0;
}

int ArcCachedArchiveCount() {
    ArcState& s = State();
    Lock lock(s.mutex);
    return s.usedSlots;
}

}  // namespace vorn
