// Writing archives: the in-process interface behind the mkarc tool, for
// tests and other generators. Files are given one by one (from memory or
// from disk) or as a folder tree on disk; the archive is written enciphered
// with the archive key constants the reader uses (media/file/archive_key.h).
// A file's data is written as soon as it is read, so a tree on disk is
// written holding one of its files (and its packed form) at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::mkarc {

enum class Compression {
    kStore,    // every file stored as it is
    kAuto,     // compressed when that makes it smaller
    kAlways,   // every file compressed (versions 2 and 3)
};

struct ArchiveOptions {
    int version = 3;  // 0 to 3; versions 0 and 1 cannot compress
    Compression compression = Compression::kAuto;
    // The key string (CP932 bytes, its first 12 count); nullopt or "" for
    // none, as the reader's ArcSetKeyString.
    std::optional<std::string> keyString;
    // The retry key instead: readable whatever key string the reader has.
    bool retryKey = false;
};

// One entry of the tree: a folder, or a file whose contents are held or
// read from disk when the archive is written.
struct ArchiveNode {
    std::string name;  // as written
    bool folder = false;
    std::string contents;
    std::string diskPath;  // a file on disk (UTF-8) instead of contents
    uint64_t fileTime = 0;
    std::vector<ArchiveNode> children;
};

// A path relative to a folder on disk ('/' separated, each name as the
// file system holds it) in the form the archive keeps it: the player and the
// tools look a file on disk up by this form (fs::DiskToCp932 of its path),
// and what the archive lists comes back to disk as the same name.
std::string ArchivePathOf(std::string_view diskRelative);

class ArchiveBuilder {
public:
    // Paths are CP932, relative to the archive's root, '\' or '/'
    // separated; missing folders are made. False for an empty, "." or ".."
    // component, one longer than the 259 bytes a listing of the archive
    // holds, a file over 4 GB, or a name already taken (the reader compares
    // names in upper case) by the other kind.
    bool AddFolder(std::string_view path, uint64_t fileTime = 0);
    bool AddFile(std::string_view path, std::string contents, uint64_t fileTime = 0);
    // Adds the tree below a folder on disk (UTF-8 path): every regular file
    // and folder, each name in the form ArchivePathOf gives it, last-write
    // times kept. Refused, naming the files, when two names of a folder
    // differ in letter case only, or a name takes more bytes than a listing
    // holds. The files are read when the archive is written.
    bool AddTree(const std::string& diskFolder, std::string* error);

    // The enciphered archive; empty (and *error set) when it would exceed
    // the format's 4 GB offsets, the version is not 0 to 3 or a file on
    // disk cannot be read.
    std::string Build(const ArchiveOptions& options, std::string* error = nullptr) const;
    // The same written to a file (UTF-8 path): beside it first and renamed
    // over it, so that a failed run leaves no half archive.
    bool WriteFile(const ArchiveOptions& options, const std::string& archivePath, std::string* error) const;

private:
    // The folder that holds the path's last component (made as needed),
    // whose name goes to *last; NULL for a path that cannot be stored.
    ArchiveNode* Walk(std::string_view path, bool makeFolders, std::string* last);
    bool Add(std::string_view path, ArchiveNode node);
    ArchiveNode root_{"", true, {}, {}, 0, {}};
};

// A folder tree on disk into an archive file on disk (both UTF-8 paths).
bool WriteArchive(const std::string& diskFolder, const std::string& archivePath,
                  const ArchiveOptions& options, std::string* error);

// How the compressor looks for matches.
enum class Search {
    kAdaptive,   // data that packs too little is searched ever more sparsely
    kEveryByte,  // every byte, however little the data packs: slow on such data
};

// The archive's compressed block of data (header, escape byte, tokens), for
// data under 4 GB. Data that yields no match for long is searched ever more
// sparsely, so a block of noise costs little more than a copy; `searches`
// (when given) receives the number of positions a match was looked for at.
std::string CompressBlock(std::string_view data, size_t* searches = nullptr,
                          Search search = Search::kAdaptive);

// ---- reading back through the library's own reader ----
// These install the default (archive-aware) file function table and set the
// library's archive extension and key string for the archive given, then
// read it as the game would.

struct ListedEntry {
    std::string path;  // CP932, relative to the archive's root, '\' separated
    bool folder = false;
    uint64_t size = 0;  // the bytes read back
};
// Every entry, folders before their contents, in archive order. False with
// *error when the file is no archive under that key or a file cannot be
// read whole.
bool ListArchive(const std::string& archivePath, const std::optional<std::string>& keyString,
                 std::vector<ListedEntry>* entries, std::string* error);
// Writes the archive's tree below dir (made when missing).
bool ExtractArchive(const std::string& archivePath, const std::string& dir,
                    const std::optional<std::string>& keyString, std::string* error);

}  // namespace vorn::mkarc
