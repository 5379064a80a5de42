// Reading an archive back as the game does: through the installed file
// function table, so that a listing or extraction checks the production
// reader as much as the archive.
#include <cerrno>
#include <filesystem>
#include <fstream>

#include "media/file/archive.h"
#include "media/file/archive_format.h"
#include "media/file/file.h"
#include "media/file/stream.h"
#include "platform/fs/fs.h"
#include "tools/cli/cli.h"
#include "tools/mkarc/archive_writer.h"

namespace vorn::mkarc {
namespace {

// Deeper trees are refused rather than walked with ever longer paths.
constexpr size_t kMaxDepth = 256;

struct Source {
    std::string folder;  // CP932 path of the folder the archive stands for
};

bool Prepare(const std::string& archivePath, const std::optional<std::string>& keyString,
             Source* source, std::string* error) {
    namespace sfs = std::filesystem;
    std::error_code ec;
    if (std::string why = cli::CannotRead(archivePath); !why.empty()) {
        *error = why;
        return false;
    }
    sfs::path p = sfs::absolute(archivePath, ec);
    const std::string extension = p.extension().string();
    if (ec || extension.size() < 2) {
        *error = archivePath + ": an archive is named after its folder with an extension";
        return false;
    }
    // In the form the player gives every name on disk, whatever its letters.
    const std::string cp932 = fs::DiskToCp932(p.string());
    source->folder = fs::DiskToCp932((p.parent_path() / p.stem()).string());
    SetUseArchiveFlagBody(1);
    SetFileFunctionTable(nullptr);
    ArcSetExtension(fs::DiskToCp932(extension.substr(1)).c_str());
    ArcSetKeyString(keyString ? keyString->c_str() : nullptr);
    ArcFault fault = ArcFault::kNone;
    if (ArcCheckArchive(cp932.c_str(), &fault) != 0) {
        // Past a header that reads right under the key, the fault is the file's.
        if (fault == ArcFault::kCutShort)
            *error = archivePath + ": damaged: cut short, its tables lie past the end of the file";
        else if (fault == ArcFault::kDamaged)
            *error = archivePath + ": damaged: its tables do not hold together";
        else if (fault == ArcFault::kNewerVersion)
            *error = archivePath + ": an archive of a version newer than " + std::to_string(kArcMaxVersion) +
                     ", which the player does not read";
        else if (fault == ArcFault::kUnreadable)
            *error = archivePath + ": cannot be read";
        else if (sfs::file_size(p, ec) == 0 && !ec)
            *error = archivePath + ": an empty file, not an archive";
        else if (keyString)
            *error = archivePath + ": not an archive, or not under the key given with --key or --key-hex";
        else
            *error = archivePath +
                     ": not an archive, or made with a key: give it with --key TEXT or --key-hex HEX "
                     "(a game's key is the \"archive key\" that datdump prints for its Game.dat)";
        return false;
    }
    return true;
}

// Reads one file whole through the table.
bool ReadWhole(const std::string& path, std::string* contents) {
    StreamHandle h = FileReadOpenBody(path.c_str(), 0, 1, 0);
    if (!h) return false;
    contents->clear();
    char buffer[1 << 16];
    size_t n;
    while ((n = StreamReadBytes(*GetFileStreamOps(), h, buffer, sizeof buffer)) > 0)
        contents->append(buffer, n);
    FileReadCloseBody(h);
    return true;
}

using Components = std::vector<std::string>;

std::string Join(const std::string& base, const Components& parts) {
    std::string out = base;
    for (const std::string& p : parts) out += (out.empty() ? "" : "\\") + p;
    return out;
}

// Visits every entry below the folder, folders before their contents, with
// the components of its path.
template <class Visit>
bool Walk(const Source& source, std::string* error, Visit visit) {
    std::vector<Components> pending = {{}};
    while (!pending.empty()) {
        Components relative = std::move(pending.back());
        pending.pop_back();
        if (relative.size() > kMaxDepth) {
            *error = "folders nested deeper than " + std::to_string(kMaxDepth);
            return false;
        }
        FileInfo info;
        FindHandle find = FileFuncFindFirst((Join(source.folder, relative) + "\\*").c_str(), &info);
        std::vector<Components> inner;
        bool ok = true;
        for (int more = find == -1 ? -1 : 0; ok && more == 0; more = FileFuncFindNext(find, &info)) {
            const std::string name = info.name;
            if (name == "." || name == "..") continue;
            Components path = relative;
            path.push_back(name);
            ListedEntry e;
            e.path = Join("", path);
            e.folder = info.directory != 0;
            std::string contents;
            if (!e.folder && !ReadWhole(Join(source.folder, path), &contents)) {
                // Listed, so it is there: its entry or its data is not sound.
                *error = fs::ShownPath(e.path) +
                         ": damaged: its data lies outside the archive or does not decompress";
                ok = false;
                break;
            }
            e.size = contents.size();
            ok = visit(e, path, contents);
            if (e.folder) inner.push_back(std::move(path));
        }
        if (find != -1) FileFuncFindClose(find);
        if (!ok) return false;
        // Depth first, in archive order.
        pending.insert(pending.end(), std::make_move_iterator(inner.rbegin()),
                       std::make_move_iterator(inner.rend()));
    }
    return true;
}

// A name from the archive as the name on disk it was packed from (the one
// the player reads it by there), or empty when it is no single name there or
// could climb out of the target folder.
std::string SafeComponent(const std::string& cp932) {
    std::string disk = fs::Cp932ToDisk(cp932);
    if (disk.empty() || disk == "." || disk == ".." || disk.find_first_of(std::string("/\0", 2)) != std::string::npos)
        return "";
    return disk;
}

}  // namespace

bool ListArchive(const std::string& archivePath, const std::optional<std::string>& keyString,
                 std::vector<ListedEntry>* entries, std::string* error) {
    Source source;
    if (!Prepare(archivePath, keyString, &source, error)) return false;
    entries->clear();
    return Walk(source, error, [&](const ListedEntry& e, const Components&, const std::string&) {
        entries->push_back(e);
        return true;
    });
}

bool ExtractArchive(const std::string& archivePath, const std::string& dir,
                    const std::optional<std::string>& keyString, std::string* error) {
    namespace sfs = std::filesystem;
    Source source;
    if (!Prepare(archivePath, keyString, &source, error)) return false;
    std::error_code ec;
    sfs::create_directories(dir, ec);
    return Walk(source, error, [&](const ListedEntry& e, const Components& path,
                                   const std::string& contents) {
        sfs::path target(dir);
        for (const std::string& part : path) {
            std::string component = SafeComponent(part);
            if (component.empty()) {
                *error = fs::ShownPath(e.path) + ": a name that cannot be written safely";
                return false;
            }
            target /= component;
        }
        if (e.folder) {
            sfs::create_directories(target, ec);
            if (ec) *error = target.string() + ": " + ec.message();
            return !ec;
        }
        errno = 0;
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out.write(contents.data(), std::streamsize(contents.size()));
        if (!out) *error = cli::CannotWrite(target.string());
        return bool(out);
    });
}

}  // namespace vorn::mkarc
