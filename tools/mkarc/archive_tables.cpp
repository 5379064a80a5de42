// The header block laid out from the tree before any data is written, and
// the archive put together around the data: the header first (patched once
// the data's size is known), the data, then the header block.
#include <algorithm>

#include "media/file/archive_format.h"
#include "platform/fs/fs.h"
#include "tools/mkarc/archive_parts.h"

namespace vorn::mkarc {
namespace {

constexpr uint32_t kAttributeFile = 0x20;  // the Windows "archive" bit of ordinary files
// The largest value the 32-bit offset fields can hold; the archive's size is held to it as well.
constexpr uint64_t kMaxOffset = 0xFFFFFFFFull;

// Overwrites bytes in place, low byte first, and never grows the string: the caller must have
// sized it past `at` beforehand. 0x1234 is stored as 34 12.
void Put16(std::string& out, size_t at, uint16_t v) {
    out[at] = char(v);
    out[at + 1] = char(v >> 8);
}
void Put32(std::string& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = char(v >> (8 * i));
}
void Put64(std::string& out, size_t at, uint64_t v) {
    Put32(out, at, uint32_t(v));
    Put32(out, at + 4, uint32_t(v >> 32));
}

// The name record: word count, check sum, the upper-case name, the name as
// written; its offset in the name table.
uint32_t AddName(std::string& names, const std::string& name) {
    const uint32_t at = uint32_t(names.size());
    const ArcNameData d = ArcMakeNameData(name);
    std::string record(4, '\0');
    Put16(record, 0, d.words);
    Put16(record, 2, d.checkSum);
    record += d.upper;
    std::string written = name;
    // Zero-pads the written name to d.words * 4 bytes: with 2 words, a 5-byte name takes 8.
    written.resize(size_t(d.words) * 4, '\0');
    names += record;
    names += written;
    return at;
}

}  // namespace

// Overwrites the placeholders that LayOutTables left, so it has to run before the file table is
// appended to the output. Below version 2 an entry has no compressed size field, and `packed` is
// dropped.
void ArchiveTables::SetData(uint32_t entry, uint32_t offset, uint32_t size, uint32_t packed) {
    Put32(files, entry + kArcFileEntryData, offset);
    Put32(files, entry + kArcFileEntrySize, size);
    if (version >= 2) Put32(files, entry + kArcFileEntryCompressed, packed);
}

// Works in two passes: the first fixes where every entry goes, the second fills the tables in. The
// result's pending list points into the tree under `root`, which must stay alive and unchanged
// while the result is used.
ArchiveTables LayOutTables(const ArchiveNode& root, int version) {
    ArchiveTables t;
    t.version = version;
    const size_t entryBytes = ArcFileEntryBytes(version);

    // Folders in breadth-first order: directory entry k describes folders[k];
    // the root's own file entry opens the file table.
    struct Folder {
        const ArchiveNode* node;
        // Byte offsets, not indexes: selfEntry into the file table, parentDir into the directory
        // table.
        uint32_t selfEntry;
        uint32_t parentDir;
        uint32_t firstEntry = 0;
        std::vector<const ArchiveNode*> sorted;
    };
    std::vector<Folder> folders;
    folders.push_back({&root, 0, kArcNoParent, 0, {}});
    uint64_t fileTableBytes = entryBytes;
    // The vector grows while it is walked, which gives the breadth-first order. With E bytes an
    // entry and a root holding folder A (with one file) and file B, the root's entry is at 0, A at
    // E, B at 2E and A's file at 3E.
    for (size_t k = 0; k < folders.size(); ++k) {
        // Kept local until the folder is done: the push_back below may move the vector's elements,
        // so no reference into it may be held across that loop.
        std::vector<const ArchiveNode*> sorted;
        for (const ArchiveNode& c : folders[k].node->children) sorted.push_back(&c);
        // As Windows lists a folder.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const ArchiveNode* a, const ArchiveNode* b) {
                             return fs::UpperAscii(a->name) < fs::UpperAscii(b->name);
                         });
        // An empty folder also gets an offset here, but with a count of 0 and no entry of its own
        // behind it.
        folders[k].firstEntry = uint32_t(fileTableBytes);
        for (size_t i = 0; i < sorted.size(); ++i) {
            const uint32_t entry = uint32_t(fileTableBytes + i * entryBytes);
            if (sorted[i]->folder)
                folders.push_back({sorted[i], entry, uint32_t(k * kArcDirEntryBytes), 0, {}});
        }
        fileTableBytes += sorted.size() * entryBytes;
        folders[k].sorted = std::move(sorted);
    }

    t.files.assign(size_t(fileTableBytes), '\0');
    // dataField is a folder's offset in the directory table; for a file it is 0 until SetData
    // runs.
    auto writeEntry = [&](uint32_t at, uint32_t name, const ArchiveNode& n, uint32_t dataField) {
        Put32(t.files, at + kArcFileEntryName, name);
        Put32(t.files, at + kArcFileEntryAttributes,
              n.folder ? kArcAttributeFolder : kAttributeFile);
        Put64(t.files, at + kArcFileEntryCreation, n.fileTime);
        Put64(t.files, at + kArcFileEntryAccess, n.fileTime);
        Put64(t.files, at + kArcFileEntryWrite, n.fileTime);
        Put32(t.files, at + kArcFileEntryData, dataField);
        if (version >= 2) Put32(t.files, at + kArcFileEntryCompressed, kArcStored);
    };
    // The root's empty name first, then each entry's.
    writeEntry(0, AddName(t.names, ""), root, 0);
    t.dirs.assign(folders.size() * kArcDirEntryBytes, '\0');
    // Counts subfolders in the order the first pass pushed them, so it matches their index in
    // `folders`; index 0 is the root. Changing the order of either pass would link folders to the
    // wrong directory entries.
    size_t nextFolder = 1;
    for (size_t k = 0; k < folders.size(); ++k) {
        const Folder& f = folders[k];
        const size_t d = k * kArcDirEntryBytes;
        Put32(t.dirs, d + kArcDirEntrySelf, f.selfEntry);
        Put32(t.dirs, d + kArcDirEntryParent, f.parentDir);
        Put32(t.dirs, d + kArcDirEntryCount, uint32_t(f.sorted.size()));
        Put32(t.dirs, d + kArcDirEntryFirst, f.firstEntry);
        for (size_t i = 0; i < f.sorted.size(); ++i) {
            const ArchiveNode& n = *f.sorted[i];
            const uint32_t at = uint32_t(f.firstEntry + i * entryBytes);
            const uint32_t name = AddName(t.names, n.name);
            writeEntry(at, name, n, n.folder ? uint32_t(nextFolder++ * kArcDirEntryBytes) : 0);
            if (!n.folder) t.pending.push_back({&n, at});
        }
    }
    return t;
}

bool WriteArchiveTo(const ArchiveNode& root, const ArchiveOptions& options, ArchiveOutput& out,
                    std::string* error) {
    auto fail = [&](const std::string& why) {
        // Keeps the first message, so the specific reason WriteFileData gives is not replaced by
        // the general one. This relies on the clearing below.
        if (error && error->empty()) *error = why;
        return false;
    };
    if (error) error->clear();
    if (options.version < 0 || options.version > kArcMaxVersion)
        return fail("version must be 0 to 3");
    ArchiveTables t = LayOutTables(root, options.version);
    // The header's fields wait for the data's size: zeros stand in for it.
    if (!out.Append(std::string(kArcHeaderBytes, '\0')))
        return fail("the archive cannot be written");
    FileBuffers buffers;
    for (const ArchiveTables::PendingFile& f : t.pending) {
        // Data offsets count from the end of the header, so the first file's is 0.
        const uint64_t offset = out.size() - kArcHeaderBytes;
        // Only the file's start is checked here; its end is covered by the next file's check or by
        // the one on the whole archive.
        if (offset > kMaxOffset) return fail("the data exceed 4 GB");
        uint32_t size = 0, packed = kArcStored;
        if (!WriteFileData(*f.node, options, out, buffers, &size, &packed, error))
            return fail("the archive cannot be written");
        t.SetData(f.entry, uint32_t(offset), size, packed);
    }

    const uint64_t blockStart = out.size();
    // Table offsets count from the start of the header block, where the names lie. Names of 100
    // bytes and files of 300 put the file table at 100 and the directory table at 400.
    const uint64_t fileTableAt = t.names.size();
    const uint64_t dirTableAt = fileTableAt + t.files.size();
    const uint64_t blockBytes = dirTableAt + t.dirs.size();
    // Also catches tables so large that their 32-bit offsets wrapped during layout, since
    // blockBytes is summed in 64 bits.
    if (blockStart + blockBytes > kMaxOffset) return fail("the archive would exceed 4 GB");
    // This order must match the offsets computed above.
    if (!out.Append(t.names) || !out.Append(t.files) || !out.Append(t.dirs))
        return fail("the archive cannot be written");

    std::string header(kArcHeaderBytes, '\0');
    Put16(header, kArcHeaderMagic, kArcMagic);
    Put16(header, kArcHeaderVersion, uint16_t(options.version));
    Put32(header, kArcHeaderBlockSize, uint32_t(blockBytes));
    Put32(header, kArcHeaderDataStart, uint32_t(kArcHeaderBytes));
    Put32(header, kArcHeaderBlockStart, uint32_t(blockStart));
    Put32(header, kArcHeaderFileTable, uint32_t(fileTableAt));
    Put32(header, kArcHeaderDirTable, uint32_t(dirTableAt));
    // Goes over the zeros written at position 0; until then the output has no usable header.
    return out.Patch(0, header) || fail("the archive cannot be written");
}

}  // namespace vorn::mkarc
