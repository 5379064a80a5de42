#include "tools/mkarc/archive_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "platform/fs/fs.h"
#include "platform/text/text.h"
#include "tools/cli/cli.h"
#include "tools/mkarc/archive_parts.h"

namespace vorn::mkarc {
namespace {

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

ArcKey ArchiveKeyOf(const ArchiveOptions& options) {
    return options.retryKey ? ArcRetryKey() : ArcMakeKey(options.keyString ? options.keyString->c_str() : nullptr);
}

uint64_t FileTimeOf(const struct stat& st) {
    constexpr uint64_t kSecondsFrom1601 = 11644473600ULL;
    if (st.st_mtim.tv_sec < 0) return 0;
    return (uint64_t(st.st_mtim.tv_sec) + kSecondsFrom1601) * 10000000ULL +
           uint64_t(st.st_mtim.tv_nsec) / 100;
}

}  // namespace

ArchiveNode* ArchiveBuilder::Walk(std::string_view path, bool makeFolders, std::string* last) {
    std::vector<std::string> parts = SplitPath(path);
    for (const std::string& p : parts)
        if (!ValidName(p)) return nullptr;
    ArchiveNode* node = &root_;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::string upper = Upper(parts[i]);
        auto it = std::find_if(node->children.begin(), node->children.end(),
                               [&](const ArchiveNode& c) { return Upper(c.name) == upper; });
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
    if (!parent) return false;
    const std::string upper = Upper(node.name);
    for (ArchiveNode& c : parent->children) {
        if (Upper(c.name) != upper) continue;
        // The same kind replaces what is there (a folder keeps its entries).
        if (c.folder != node.folder) return false;
        c.contents = std::move(node.contents);
        c.diskPath = std::move(node.diskPath);
        c.fileTime = node.fileTime;
        return true;
    }
    parent->children.push_back(std::move(node));
    return true;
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
                // Read when the archive is written, so that one file at a
                // time is held.
                if (uint64_t(st.st_size) > 0xFFFFFFFFull ||
                    !Add(inner, ArchiveNode{"", false, {}, e.path().string(), FileTimeOf(st), {}}))
                    return fail(e.path().string() + ": name clash or too large");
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
