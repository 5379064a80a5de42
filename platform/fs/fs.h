// Windows paths on a Linux file system.
//
// Every read, write, listing and archive lookup goes through this resolver:
// '\' and '/' both separate (a '\' that is the trail byte of a Shift-JIS
// character does not), a drive prefix maps to the root, each component
// matches case-insensitively (an exact match first), and names are CP932 in
// the program but UTF-8 on disk. Paths given and returned are CP932 bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::fs {

struct ParsedPath {
    bool absolute = false;           // began with a separator or a drive prefix
    std::vector<std::string> parts;  // CP932 components; "." removed, ".." folded where possible
};
ParsedPath ParseWindowsPath(std::string_view path);

// The on-disk (UTF-8) path of an existing file or folder, or nullopt.
std::optional<std::string> Resolve(std::string_view path);

// The on-disk path to create or overwrite: existing components keep their
// spelling on disk ("save" answers for "Save"), the rest are taken as given.
std::string ResolveForWrite(std::string_view path);

bool Exists(std::string_view path);
bool IsDirectory(std::string_view path);
std::optional<uint64_t> FileSize(std::string_view path);

struct DirEntry {
    std::string name;  // CP932
    bool directory = false;
    uint64_t size = 0;
    int64_t modifiedSeconds = 0;  // seconds since 1970, UTC
};
// Entries of a folder without "." and "..", sorted by upper-cased name as
// Windows lists them; nullopt when the folder does not exist.
std::optional<std::vector<DirEntry>> ListDirectory(std::string_view path);

// Creates the folder and its missing parents; true when it exists afterwards.
bool MakeDirectories(std::string_view path);
bool RemoveFile(std::string_view path);

// The bytes the caller may still write on the file system holding an
// existing path (statvfs); nullopt when it cannot be asked.
std::optional<uint64_t> FreeBytes(std::string_view path);

// Writes a whole file so that the old content survives any failure: a
// temporary file in the same folder, flushed, then renamed over the old one.
// The temporary file is named after the file, with kAtomicWriteSuffix.
bool WriteFileAtomic(std::string_view path, const void* data, size_t size);
inline constexpr std::string_view kAtomicWriteSuffix = ".tmpXXXXXX";

// A name of a path that its file system cannot hold, in bytes on disk.
struct NameTooLong {
    std::string part;  // the component (CP932); the whole path when `wholePath`
    bool wholePath = false;
    size_t bytes = 0;  // its bytes on disk
    size_t room = 0;   // the most it may take there
};
// What keeps WriteFileAtomic from making `path` for its length, before
// anything is written: a folder to be made whose name is longer than its
// file system takes (pathconf's NAME_MAX of the nearest existing folder),
// the file's name with the temporary suffix, or the whole path with it over
// PATH_MAX. nullopt when all fit, or the system does not say its limits.
std::optional<NameTooLong> NameTooLongToWrite(std::string_view path);
// Appends to a file, creating it when missing.
bool AppendFile(std::string_view path, const void* data, size_t size);

// A name or path as the file system holds it (any bytes) in the program's
// CP932 form and back, without loss: a character with a CP932 form of its
// own stays that character; every other byte, any '|' or '\\', and a byte
// below 0x20 becomes '|' and two upper-case hex digits (no Windows name holds
// '|' or a byte below 0x20).
// So a game folder whose path no code page can spell still resolves, and the
// game's own Shift-JIS names inside it are matched as usual.
// CP932 bytes that begin no character (a lead byte without its trail, a pair
// no character has) are those bytes on disk, so that names differing in them
// find different files, and come back as themselves where they read so.
std::string DiskToCp932(std::string_view disk);
std::string Cp932ToDisk(std::string_view cp932);

// A program path as a terminal is shown it: as the file system names it,
// folders apart by '/', and every control as '?' (text::PrintableUtf8Line).
std::string ShownPath(std::string_view cp932);

// CP932 text that may hold program paths (a box's text, a log line) in
// UTF-8, each name as the file system has it: every escape DiskToCp932
// writes ('|' and two upper-case hex digits of a byte 0x80-0xFF, a '|' or a
// '\\') as that byte, one of a byte below 0x20 as '?' (a line feed in a name
// never breaks the text's line), and the rest as text::Cp932ToUtf8 gives
// it. Windows names never hold '|', and a text without such an escape comes
// out as Cp932ToUtf8 gives it. A name's bytes need not be UTF-8: show the
// result through text::PrintableUtf8Line or text::WellFormedUtf8.
std::string TextWithDiskNames(std::string_view cp932);

// The process's current folder as a CP932 absolute path (DiskToCp932), and
// changing it.
std::string CurrentDirectory();
bool ChangeDirectory(std::string_view path);

// Why a name built from game data is not joined onto a folder.
enum class NameRefusal {
    None,
    LeavesFolder,  // absolute, a drive, or a ".." that climbs above the base
    NotAName,      // empty, a ':' inside it, or a NUL cutting it short
};

// Joins a name built from game data onto a base folder, refusing names that
// are absolute, carry a drive or climb above the base with "..". `why`, when
// given, receives the reason (None when joined).
std::optional<std::string> ConfineToFolder(std::string_view base, std::string_view name,
                                           NameRefusal* why = nullptr);
// The join as Windows reads "base\" + name: separators at the join count
// once, so "\a" and "a" are one name, and a name of separators only (or
// none) is the base itself. The rest is refused as ConfineToFolder does.
std::optional<std::string> JoinInsideFolder(std::string_view base, std::string_view name,
                                            NameRefusal* why = nullptr);
// Whether a path's last component names a file: not empty (no trailing
// separator), not "." nor "..".
bool EndsInFileName(std::string_view path);

// Windows wildcard match ('*' and '?'), case-insensitive for ASCII letters,
// stepping over double-byte characters. "*.*" matches every name.
bool MatchWildcard(std::string_view pattern, std::string_view name);

// Upper-cases ASCII letters, leaving double-byte characters alone.
std::string UpperAscii(std::string_view name);

}  // namespace vorn::fs
