// Opening an archive: its header and the check of its tables, then the
// walks through folders and finds that rely on that check.
#include <cstring>
#include <new>
#include <unordered_set>

#include "media/file/archive_state.h"

namespace vorn::arc {
namespace {


// The header's numbers as they stand in the file, still unchecked. blockStart and dataStart count
// from the start of the file, fileTable and dirTable from the start of the header block.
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

// Checks that the tables form one tree from the root with every record
// inside the header block: each folder is entered from exactly one folder
// entry and names its parent, so no walk can loop, and the entries of all
// folders together fit the file table.
bool ValidateTables(const ArcArchive& a) {
    const uint64_t size = a.block.size();
    // The root's folder entry has to lie inside the block before DirEntry(0) reads it below.
    if (!Fits(a.dirTable, kArcDirEntryBytes, size) || a.fileTable > size) return false;
    const uint64_t fileTableBytes = size - a.fileTable;
    // The most entries that fit behind fileTable. Every folder's count is taken off it, so folders
    // that share entries cannot stretch the walk: with 40-byte entries, 400 bytes give 10, and of
    // two folders with 6 each the second fails.
    uint64_t budget = fileTableBytes / a.entryBytes;
    // The root counts as entered from the start, so a folder entry that leads back to offset 0 is
    // refused.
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
        // Once this run of entries fits, the 32-bit offsets made in the loop cannot wrap, since
        // the block's size itself came from a 32-bit field.
        if (!Fits(first, uint64_t(count) * a.entryBytes, fileTableBytes)) return false;
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* e = a.FileEntry(uint32_t(first + i * a.entryBytes));
            const uint32_t name = ArcGet32(e + kArcFileEntryName);
            if (!Fits(name, 4, size)) return false;
            const uint16_t words = ArcGet16(a.block.data() + name);
            // A name record is a word count and a check sum of 2 bytes each, then two copies of
            // the name with words * 4 bytes each. With 3 words that is 4 + 24 = 28 bytes.
            if (words == 0 || !Fits(uint64_t(name) + 4, uint64_t(words) * 8, size)) return false;
            // A file's data offset and sizes are not tested here; the check covers the tables
            // alone.
            if (!(ArcGet32(e + kArcFileEntryAttributes) & kArcAttributeFolder)) continue;
            const uint32_t sub = ArcGet32(e + kArcFileEntryData);
            if (!Fits(uint64_t(a.dirTable) + sub, kArcDirEntryBytes, size)) return false;
            if (!visited.insert(sub).second) return false;
            // EnterFolders follows this field for "..", so it must lead back to the folder whose
            // entry was just read.
            if (ArcGet32(a.DirEntry(sub) + kArcDirEntryParent) != dir) return false;
            queue.push_back(sub);
        }
    }
    return true;
}

}  // namespace

// Returns 0 with the file left open in a.file, or -1 with a.file closed and 0 and the reason in
// *fault when given. On entry a must not hold an open file, since a.file is overwritten.
int OpenArchive(ArcArchive& a, const std::string& candidate, const ArcState& s, ArcFault* fault) {
    auto fail = [&](ArcFault why) {
        if (fault) *fault = why;
        if (a.file) RawFileClose(a.file);
        a.file = 0;
        return -1;
    };
    // Calls the plain set directly, because the installed table is by default the archive-aware
    // one.
    a.file = RawFileOpen(candidate.c_str(), 0, 1, 0);
    if (!a.file) return fail(ArcFault::kUnreadable);
    a.candidate = candidate;
    if (RawFileSeek(a.file, 0, 2) != 0) return fail(ArcFault::kUnreadable);
    a.fileSize = uint64_t(RawFileTell(a.file));
    if (a.fileSize < kArcHeaderBytes) return fail(ArcFault::kNotArchive);
    a.key = ArcMakeKey(s.keyFlag ? s.keyString.c_str() : nullptr);
    uint8_t raw[kArcHeaderBytes];
    if (!ReadDecoded(a, 0, raw, sizeof raw)) return fail(ArcFault::kUnreadable);
    Header h = ParseHeader(raw);
    // A wrong key shows as a wrong magic, not as a failed read. The same bytes are then decoded
    // with the second key, and the key left in a.key also serves for the block below.
    if (h.magic != kArcMagic) {
        a.key = ArcRetryKey();
        if (!ReadDecoded(a, 0, raw, sizeof raw)) return fail(ArcFault::kUnreadable);
        h = ParseHeader(raw);
    }
    if (h.magic != kArcMagic) return fail(ArcFault::kNotArchive);
    if (h.version > kArcMaxVersion) return fail(ArcFault::kNewerVersion);
    // Tested before the resize, so a damaged blockSize cannot ask for more memory than the file
    // has bytes.
    if (!Fits(h.blockStart, h.blockSize, a.fileSize) || h.dataStart > a.fileSize) return fail(ArcFault::kCutShort);
    a.version = h.version;
    a.dataStart = h.dataStart;
    a.fileTable = h.fileTable;
    a.dirTable = h.dirTable;
    a.entryBytes = ArcFileEntryBytes(h.version);
    try {
        a.block.resize(h.blockSize);
    } catch (const std::bad_alloc&) {
        return fail(ArcFault::kUnreadable);
    }
    if (!ReadDecoded(a, h.blockStart, a.block.data(), a.block.size())) return fail(ArcFault::kUnreadable);
    // Needs the block filled and the table offsets and entryBytes set above. LookUp, EnterFolders
    // and NextMatch test no offsets themselves, so they may run just on an archive that passed.
    if (!ValidateTables(a)) return fail(ArcFault::kDamaged);
    return 0;
}

namespace {

bool NameEquals(const ArcArchive& a, const uint8_t* entry, const ArcNameData& name) {
    const uint8_t* n = a.block.data() + ArcGet32(entry + kArcFileEntryName);
    // Compares the first copy of the name; FillInfo hands out the second. Word count and check sum
    // come first to spare the longer comparison.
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
        // A byte offset into the file table, not an index: with first 80 and 40-byte entries,
        // entry 2 is at 160. Of equal names the first in table order wins.
        const uint32_t offset = uint32_t(first + i * a.entryBytes);
        const uint8_t* e = a.FileEntry(offset);
        if (IsFolder(e) == folder && NameEquals(a, e, name)) return offset;
    }
    return std::nullopt;
}

}  // namespace

// Walks folders from `dir`: "." stays, ".." goes up (not above the root),
// a name enters the sub-folder of that name. The folder reached, or nullopt.
std::optional<uint32_t> EnterFolders(const ArcArchive& a, uint32_t dir,
                                     const std::vector<std::string>& parts, size_t count) {
    // count must not exceed parts.size(); dir is a byte offset into the folder table, 0 for the
    // root.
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
        // In a folder's entry the data field is the sub-folder's offset in the folder table.
        dir = ArcGet32(a.FileEntry(*entry) + kArcFileEntryData);
    }
    return dir;
}

// The file entry of an inner path. Every component but the last must be a
// folder: a walk that stops at a middle folder finds nothing, even when a
// file bears that folder's name.
std::optional<uint32_t> FindEntry(const ArcArchive& a, const std::vector<std::string>& inner) {
    // Also keeps size() - 1 from wrapping. For {"a", "b", "c.png"} two folders are entered, then
    // "c.png" is looked up in b as a file.
    if (inner.empty()) return std::nullopt;
    std::optional<uint32_t> dir = EnterFolders(a, 0, inner, inner.size() - 1);
    if (!dir) return std::nullopt;
    return LookUp(a, *dir, inner.back(), false);
}

namespace {

void FillInfo(const ArcArchive& a, const uint8_t* entry, FileInfo* info) {
    *info = FileInfo{};
    const uint8_t* n = a.block.data() + ArcGet32(entry + kArcFileEntryName);
    const size_t words = ArcGet16(n);
    // Steps over the first copy: with 3 words the second starts at byte 16.
    const char* written = reinterpret_cast<const char*>(n + 4 + words * 4);
    // A name may fill its words without a NUL, and the cut at 259 bytes keeps the last zero of
    // info->name as terminator.
    const size_t length = strnlen(written, std::min(words * 4, size_t(kMaxPathBytes - 1)));
    std::memcpy(info->name, written, length);
    info->directory = IsFolder(entry) ? 1 : 0;
    info->sizeLow = ArcGet32(entry + kArcFileEntrySize);
    FileTimeToDate(ArcGet64(entry + kArcFileEntryCreation), &info->creation);
    FileTimeToDate(ArcGet64(entry + kArcFileEntryWrite), &info->lastWrite);
}

}  // namespace

// f.next counts positions: 0 is ".", 1 is "..", and entry k is k + 2, so a folder of 3 entries
// ends at 5. Calling again with the same f gives the next match; once spent, it keeps returning
// false.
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
            // The return skips the loop's own increment; without this step the next call would
            // give the same match again.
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

}  // namespace vorn::arc
