#include "tools/mkarc/archive_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "media/file/archive_format.h"
#include "media/file/archive_key.h"
#include "platform/fs/fs.h"
#include "platform/text/text.h"
#include "tools/cli/cli.h"

namespace vorn::mkarc {
namespace {

constexpr uint32_t kAttributeFile = 0x20;  // the Windows "archive" bit of ordinary files

std::vector<std::string> SplitPath(std::string_view path) {
    std::vector<std::string> parts;
    std::string cur;
    for (size_t i = 0; i < path.size(); ++i) {
        unsigned char c = path[i];
        if (text::IsLeadByte(c) && i + 1 < path.size()) {
            cur += path.substr(i, 2);
            ++i;
        } else if (c == '\\' || c == '/') {
            parts.push_back(std::move(cur));
            cur.clear();
        } else {
            cur += char(c);
        }
    }
    parts.push_back(std::move(cur));
    return parts;
}

bool ValidName(const std::string& n) {
    return !n.empty() && n != "." && n != ".." && n.find('\0') == std::string::npos;
}

std::string Upper(const std::string& n) { return fs::UpperAscii(n); }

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

uint64_t FileTimeOf(const struct stat& st) {
    constexpr uint64_t kSecondsFrom1601 = 11644473600ULL;
    if (st.st_mtim.tv_sec < 0) return 0;
    return (uint64_t(st.st_mtim.tv_sec) + kSecondsFrom1601) * 10000000ULL +
           uint64_t(st.st_mtim.tv_nsec) / 100;
}

}  // namespace

ArchiveBuilder::Node* ArchiveBuilder::Walk(std::string_view path, bool makeFolders,
                                           std::string* last) {
    std::vector<std::string> parts = SplitPath(path);
    for (const std::string& p : parts)
        if (!ValidName(p)) return nullptr;
    Node* node = &root_;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::string upper = Upper(parts[i]);
        auto it = std::find_if(node->children.begin(), node->children.end(),
                               [&](const Node& c) { return Upper(c.name) == upper; });
        if (it == node->children.end()) {
            if (!makeFolders) return nullptr;
            node->children.push_back(Node{parts[i], true, {}, 0, {}});
            it = node->children.end() - 1;
        }
        if (!it->folder) return nullptr;
        node = &*it;
    }
    *last = parts.back();
    return node;
}

bool ArchiveBuilder::Add(std::string_view path, Node node) {
    Node* parent = Walk(path, true, &node.name);
    if (!parent) return false;
    const std::string upper = Upper(node.name);
    for (Node& c : parent->children) {
        if (Upper(c.name) != upper) continue;
        // The same kind replaces what is there (a folder keeps its entries).
        if (c.folder != node.folder) return false;
        c.contents = std::move(node.contents);
        c.fileTime = node.fileTime;
        return true;
    }
    parent->children.push_back(std::move(node));
    return true;
}

bool ArchiveBuilder::AddFolder(std::string_view path, uint64_t fileTime) {
    return Add(path, Node{"", true, {}, fileTime, {}});
}

bool ArchiveBuilder::AddFile(std::string_view path, std::string contents, uint64_t fileTime) {
    if (contents.size() > 0xFFFFFFFFull) return false;
    return Add(path, Node{"", false, std::move(contents), fileTime, {}});
}

bool ArchiveBuilder::AddTree(const std::string& diskFolder, std::string* error) {
    namespace sfs = std::filesystem;
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    std::error_code ec;
    if (!sfs::is_directory(diskFolder, ec)) return fail(diskFolder + ": not a folder");
    // Iterative, so a deep tree cannot exhaust the stack.
    std::vector<std::pair<sfs::path, std::string>> pending = {{sfs::path(diskFolder), ""}};
    while (!pending.empty()) {
        auto [dir, prefix] = pending.back();
        pending.pop_back();
        sfs::directory_iterator it(dir, ec);
        if (ec) return fail(dir.string() + ": " + ec.message());
        for (const sfs::directory_entry& e : it) {
            const std::string utf8 = e.path().filename().string();
            bool ok = true;
            const std::string name = text::Utf8ToCp932(utf8, &ok);
            if (!ok) return fail(e.path().string() + ": the name has no Shift-JIS form");
            const std::string inner = prefix.empty() ? name : prefix + "\\" + name;
            struct stat st;
            if (::stat(e.path().c_str(), &st) != 0) return fail(e.path().string() + ": cannot stat");
            if (S_ISDIR(st.st_mode)) {
                if (!AddFolder(inner, FileTimeOf(st))) return fail(e.path().string() + ": name clash");
                pending.emplace_back(e.path(), inner);
            } else if (S_ISREG(st.st_mode)) {
                std::ifstream in(e.path(), std::ios::binary);
                std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                if (!in.good() && !in.eof()) return fail(e.path().string() + ": cannot read");
                if (!AddFile(inner, std::move(contents), FileTimeOf(st)))
                    return fail(e.path().string() + ": name clash or too large");
            }
        }
    }
    return true;
}

std::string ArchiveBuilder::Build(const ArchiveOptions& options, std::string* error) const {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return std::string();
    };
    if (options.version < 0 || options.version > kArcMaxVersion) return fail("version must be 0 to 3");
    const size_t entryBytes = ArcFileEntryBytes(options.version);
    const bool canCompress = options.version >= 2 && options.compression != Compression::kStore;

    // Folders in breadth-first order: directory entry k describes folders[k];
    // the root's own file entry opens the file table.
    struct Folder {
        const Node* node;
        uint32_t selfEntry;
        uint32_t parentDir;
        uint32_t firstEntry = 0;
        std::vector<const Node*> sorted;
    };
    std::vector<Folder> folders;
    folders.push_back({&root_, 0, kArcNoParent, 0, {}});
    uint64_t fileTableBytes = entryBytes;
    for (size_t k = 0; k < folders.size(); ++k) {
        std::vector<const Node*> sorted;
        for (const Node& c : folders[k].node->children) sorted.push_back(&c);
        // As Windows lists a folder.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const Node* a, const Node* b) { return Upper(a->name) < Upper(b->name); });
        folders[k].firstEntry = uint32_t(fileTableBytes);
        for (size_t i = 0; i < sorted.size(); ++i) {
            const uint32_t entry = uint32_t(fileTableBytes + i * entryBytes);
            if (sorted[i]->folder) folders.push_back({sorted[i], entry, uint32_t(k * kArcDirEntryBytes), 0, {}});
        }
        fileTableBytes += sorted.size() * entryBytes;
        folders[k].sorted = std::move(sorted);
    }

    // Names: the root's empty name first, then each entry's.
    std::string names;
    auto addName = [&](const std::string& name) {
        const uint32_t at = uint32_t(names.size());
        ArcNameData d = ArcMakeNameData(name);
        std::string record(4, '\0');
        Put16(record, 0, d.words);
        Put16(record, 2, d.checkSum);
        record += d.upper;
        std::string written = name;
        written.resize(size_t(d.words) * 4, '\0');
        record += written;
        names += record;
        return at;
    };

    std::string data;
    std::string fileTable(size_t(fileTableBytes), '\0');
    auto writeEntry = [&](uint32_t at, uint32_t name, const Node& n, uint32_t dataField,
                          uint32_t size, uint32_t packed) {
        Put32(fileTable, at + kArcFileEntryName, name);
        Put32(fileTable, at + kArcFileEntryAttributes, n.folder ? kArcAttributeFolder : kAttributeFile);
        Put64(fileTable, at + kArcFileEntryCreation, n.fileTime);
        Put64(fileTable, at + kArcFileEntryAccess, n.fileTime);
        Put64(fileTable, at + kArcFileEntryWrite, n.fileTime);
        Put32(fileTable, at + kArcFileEntryData, dataField);
        Put32(fileTable, at + kArcFileEntrySize, size);
        if (options.version >= 2) Put32(fileTable, at + kArcFileEntryCompressed, packed);
    };
    writeEntry(0, addName(""), root_, 0, 0, kArcStored);
    std::string dirTable(folders.size() * kArcDirEntryBytes, '\0');
    size_t nextFolder = 1;
    for (size_t k = 0; k < folders.size(); ++k) {
        const Folder& f = folders[k];
        const size_t d = k * kArcDirEntryBytes;
        Put32(dirTable, d + kArcDirEntrySelf, f.selfEntry);
        Put32(dirTable, d + kArcDirEntryParent, f.parentDir);
        Put32(dirTable, d + kArcDirEntryCount, uint32_t(f.sorted.size()));
        Put32(dirTable, d + kArcDirEntryFirst, f.firstEntry);
        for (size_t i = 0; i < f.sorted.size(); ++i) {
            const Node& n = *f.sorted[i];
            const uint32_t at = uint32_t(f.firstEntry + i * entryBytes);
            const uint32_t name = addName(n.name);
            if (n.folder) {
                writeEntry(at, name, n, uint32_t(nextFolder++ * kArcDirEntryBytes), 0, kArcStored);
                continue;
            }
            if (data.size() > 0xFFFFFFFFull) return fail("the data exceed 4 GB");
            const uint32_t offset = uint32_t(data.size());
            uint32_t packed = kArcStored;
            if (canCompress) {
                std::string block = CompressBlock(n.contents);
                if (options.compression == Compression::kAlways || block.size() < n.contents.size()) {
                    packed = uint32_t(block.size());
                    data += block;
                }
            }
            if (packed == kArcStored) data += n.contents;
            writeEntry(at, name, n, offset, uint32_t(n.contents.size()), packed);
        }
    }

    std::string block = names;
    const uint64_t fileTableAt = block.size();
    block += fileTable;
    const uint64_t dirTableAt = block.size();
    block += dirTable;
    const uint64_t blockStart = kArcHeaderBytes + uint64_t(data.size());
    if (blockStart + block.size() > 0xFFFFFFFFull) return fail("the archive would exceed 4 GB");

    std::string out(kArcHeaderBytes, '\0');
    Put16(out, kArcHeaderMagic, kArcMagic);
    Put16(out, kArcHeaderVersion, uint16_t(options.version));
    Put32(out, kArcHeaderBlockSize, uint32_t(block.size()));
    Put32(out, kArcHeaderDataStart, uint32_t(kArcHeaderBytes));
    Put32(out, kArcHeaderBlockStart, uint32_t(blockStart));
    Put32(out, kArcHeaderFileTable, uint32_t(fileTableAt));
    Put32(out, kArcHeaderDirTable, uint32_t(dirTableAt));
    out += data;
    out += block;

    const ArcKey key = options.retryKey
                           ? ArcRetryKey()
                           : ArcMakeKey(options.keyString ? options.keyString->c_str() : nullptr);
    ArcKeyXor(out.size(), out.data(), 0, key);
    return out;
}

bool WriteArchive(const std::string& diskFolder, const std::string& archivePath,
                  const ArchiveOptions& options, std::string* error) {
    ArchiveBuilder builder;
    if (!builder.AddTree(diskFolder, error)) return false;
    std::string bytes = builder.Build(options, error);
    if (bytes.empty()) return false;
    // Written beside and renamed over, so a failed run leaves no half archive.
    const std::string temporary = archivePath + ".part";
    errno = 0;
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    if (!out || std::rename(temporary.c_str(), archivePath.c_str()) != 0) {
        const int why = errno;
        std::remove(temporary.c_str());
        if (error) *error = cli::CannotWrite(archivePath, why);
        return false;
    }
    return true;
}

}  // namespace vorn::mkarc
