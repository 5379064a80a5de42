#include "tools/mkarc/archive_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <tuple>

#include "media/file/archive_format.h"
#include "media/file/file.h"
#include "platform/fs/fs.h"
#include "platform/text/text.h"
#include "tools/cli/cli.h"
#include "tools/mkarc/archive_parts.h"

namespace vorn::mkarc {
namespace {

// Split as the player splits a path: at '\' and '/', a double-byte
// character whole.
std::vector<std::string> SplitPath(std::string_view path) {
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < path.size(); i += text::CharSize(path, i)) {
        if (text::CharSize(path, i) == 1 && (path[i] == '\\' || path[i] == '/'))
            parts.emplace_back();
        else
            parts.back().append(path.substr(i, text::CharSize(path, i)));
    }
    return parts;
}

// A listing of the archive (a find) holds a name in this many bytes, so a
// longer one would come back cut.
constexpr size_t kMaxNameBytes = kMaxPathBytes - 1;

bool ValidName(const std::string& n) {
    return !n.empty() && n != "." && n != ".." && n.find('\0') == std::string::npos && n.size() <= kMaxNameBytes;
}

// Names the reader cannot tell apart have one key: it compares them in
// upper case.
std::string Key(const std::string& n) { return ArcMakeNameData(n).upper; }

// The child of that name: replaced when of the same kind (a folder keeps
// its entries), else added. Its index, or nullopt when a child of the
// other kind holds the name.
std::optional<size_t> Put(ArchiveNode& parent, ArchiveNode node) {
    const std::string key = Key(node.name);
    for (size_t i = 0; i < parent.children.size(); ++i) {
        ArchiveNode& c = parent.children[i];
        if (Key(c.name) != key) continue;
        if (c.folder != node.folder) return std::nullopt;
        c.contents = std::move(node.contents);
        c.diskPath = std::move(node.diskPath);
        c.fileTime = node.fileTime;
        return i;
    }
    parent.children.push_back(std::move(node));
    return parent.children.size() - 1;
}

ArcKey ArchiveKeyOf(const ArchiveOptions& options) {
    return options.retryKey ? ArcRetryKey() : ArcMakeKey(options.keyString ? options.keyString->c_str() : nullptr);
}

// The names on disk (UTF-8, or any bytes) in the form the player and the
// tools look them up by: a path given to them is converted whole, where a
// byte that begins no character is always spelled as an escape.
std::string ArchiveName(const std::string& disk) { return fs::DiskToCp932("/" + disk).substr(1); }

uint64_t FileTimeOf(const struct stat& st) {
    constexpr uint64_t kSecondsFrom1601 = 11644473600ULL;
    if (st.st_mtim.tv_sec < 0) return 0;
    return (uint64_t(st.st_mtim.tv_sec) + kSecondsFrom1601) * 10000000ULL +
           uint64_t(st.st_mtim.tv_nsec) / 100;
}

}  // namespace

std::string ArchivePathOf(std::string_view diskRelative) {
    std::string out;
    for (size_t from = 0; from <= diskRelative.size();) {
        size_t slash = diskRelative.find('/', from);
        if (slash == std::string_view::npos) slash = diskRelative.size();
        out += (from ? "\\" : "") + ArchiveName(std::string(diskRelative.substr(from, slash - from)));
        from = slash + 1;
    }
    return out;
}

ArchiveNode* ArchiveBuilder::Walk(std::string_view path, bool makeFolders, std::string* last) {
    std::vector<std::string> parts = SplitPath(path);
    for (const std::string& p : parts)
        if (!ValidName(p)) return nullptr;
    ArchiveNode* node = &root_;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::string key = Key(parts[i]);
        auto it = std::find_if(node->children.begin(), node->children.end(),
                               [&](const ArchiveNode& c) { return Key(c.name) == key; });
        if (it == node->children.end()) {
            if (!makeFolders) return nullptr;
            node->children.push_back(ArchiveNode{parts[i], true, {}, {}, 0, {}});
            it = node->children.end() - 1;
        }
        if (!it->folder) return nullptr;
        node = &*it;
    }
    *last = parts.back();
    return node;
}

bool ArchiveBuilder::Add(std::string_view path, ArchiveNode node) {
    ArchiveNode* parent = Walk(path, true, &node.name);
    return parent && Put(*parent, std::move(node));
}

bool ArchiveBuilder::AddFolder(std::string_view path, uint64_t fileTime) {
    return Add(path, ArchiveNode{"", true, {}, {}, fileTime, {}});
}

bool ArchiveBuilder::AddFile(std::string_view path, std::string contents, uint64_t fileTime) {
    if (contents.size() > 0xFFFFFFFFull) return false;
    return Add(path, ArchiveNode{"", false, std::move(contents), {}, fileTime, {}});
}

bool ArchiveBuilder::AddTree(const std::string& diskFolder, std::string* error) {
    namespace sfs = std::filesystem;
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    std::error_code ec;
    if (!sfs::is_directory(diskFolder, ec)) return fail(diskFolder + ": not a folder");
    // Iterative, so a deep tree cannot exhaust the stack; each folder is
    // found again from the root by the places of its folders.
    struct Pending {
        sfs::path disk;
        std::vector<size_t> places;
    };
    std::vector<Pending> pending = {{sfs::path(diskFolder), {}}};
    while (!pending.empty()) {
        const Pending folder = std::move(pending.back());
        pending.pop_back();
        struct Entry {
            sfs::path disk;
            ArchiveNode node;
            std::string key;
        };
        std::vector<Entry> entries;
        sfs::directory_iterator it(folder.disk, ec);
        if (ec) return fail(folder.disk.string() + ": " + ec.message());
        for (const sfs::directory_entry& e : it) {
            struct stat st;
            if (::stat(e.path().c_str(), &st) != 0) return fail(e.path().string() + ": cannot stat");
            if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) continue;
            // A file's data is read when the archive is written, so that
            // one file at a time is held.
            ArchiveNode node{ArchiveName(e.path().filename().string()), S_ISDIR(st.st_mode), {},
                             S_ISDIR(st.st_mode) ? std::string() : e.path().string(), FileTimeOf(st), {}};
            if (node.name.size() > kMaxNameBytes)
                return fail(e.path().string() + ": its name takes " + std::to_string(node.name.size()) +
                            " bytes in an archive, more than the " + std::to_string(kMaxNameBytes) +
                            " a listing of one holds");
            if (!node.folder && uint64_t(st.st_size) > 0xFFFFFFFFull)
                return fail(e.path().string() + ": larger than the 4 GB a file in an archive may have");
            std::string key = Key(node.name);
            entries.push_back({e.path(), std::move(node), std::move(key)});
        }
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            return std::tie(a.key, a.disk) < std::tie(b.key, b.disk);
        });
        for (size_t i = 1; i < entries.size(); ++i)
            if (entries[i].key == entries[i - 1].key)
                return fail(entries[i - 1].disk.string() + " and " + entries[i].disk.filename().string() +
                            ": names an archive cannot tell apart (its reader compares them in upper case)");
        ArchiveNode* parent = &root_;
        for (size_t place : folder.places) parent = &parent->children[place];
        for (Entry& e : entries) {
            const std::optional<size_t> place = Put(*parent, std::move(e.node));
            if (!place) return fail(e.disk.string() + ": its name is taken in the archive by one of the other kind");
            if (parent->children[*place].folder) {
                std::vector<size_t> places = folder.places;
                places.push_back(*place);
                pending.push_back({e.disk, std::move(places)});
            }
        }
    }
    return true;
}

std::string ArchiveBuilder::Build(const ArchiveOptions& options, std::string* error) const {
    StringOutput out(ArchiveKeyOf(options));
    if (!WriteArchiveTo(root_, options, out, error)) return std::string();
    return std::move(out.bytes);
}

bool ArchiveBuilder::WriteFile(const ArchiveOptions& options, const std::string& archivePath,
                               std::string* error) const {
    const std::string temporary = archivePath + ".part";
    errno = 0;
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (error) *error = cli::CannotWrite(archivePath, errno);
        return false;
    }
    FileOutput out(ArchiveKeyOf(options), fd);
    std::string why;
    bool ok = WriteArchiveTo(root_, options, out, &why);
    int writeError = out.error();
    if (::close(fd) != 0 && ok) {
        ok = false;
        writeError = errno;
    }
    if (ok && std::rename(temporary.c_str(), archivePath.c_str()) != 0) {
        ok = false;
        writeError = errno;
    }
    if (ok) return true;
    std::remove(temporary.c_str());
    // A file that cannot be read, or the format's limits, say so; a failed
    // output names the archive.
    if (error) *error = writeError != 0 || why.empty() ? cli::CannotWrite(archivePath, writeError) : why;
    return false;
}

bool WriteArchive(const std::string& diskFolder, const std::string& archivePath,
                  const ArchiveOptions& options, std::string* error) {
    ArchiveBuilder builder;
    return builder.AddTree(diskFolder, error) && builder.WriteFile(options, archivePath, error);
}

}  // namespace vorn::mkarc
