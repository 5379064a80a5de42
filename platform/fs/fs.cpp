/*
 * Carries out file operations for callers whose paths use Windows separators and CP932 text, on a
 * POSIX file system. ParseWindowsPath cuts a path into components, which are turned into on-disk
 * names and matched against real folder entries without regard to ASCII case. Resolve yields a
 * path that exists, while ResolveForWrite keeps the part that exists and appends the rest as
 * spelled. Names read from the disk go back to the caller through DiskToCp932. Nothing is cached,
 * so each call consults the disk again, and relative paths follow the process's current folder.
 */
#include "platform/fs/fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/text/text.h"

namespace vorn::fs {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// ASCII-only case folding; non-ASCII bytes (UTF-8 or CP932) compare exactly.
bool EqualFold(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x -= 32;
        if (y >= 'a' && y <= 'z') y -= 32;
        if (x != y) return false;
    }
    return true;
}

// An empty dir gives the bare name, so a relative path stays relative; the root gives "/a" rather
// than "//a".
std::string Join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

bool StatPath(const std::string& p, struct stat* st) { return ::stat(p.c_str(), st) == 0; }

// Finds `component` (UTF-8) in folder `dir` ("" = current folder): the exact
// name when present, else the first case-insensitive match in sorted order.
std::optional<std::string> FindComponent(const std::string& dir, const std::string& component) {
    struct stat st;
    std::string exact = Join(dir, component);
    // lstat, so a symbolic link counts as present even when its target is gone; Resolve checks the
    // target afterwards.
    if (::lstat(exact.c_str(), &st) == 0) return component;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return std::nullopt;
    std::optional<std::string> best;
    while (dirent* e = ::readdir(d)) {
        std::string_view n(e->d_name);
        if (n == "." || n == "..") continue;
        // Keeping the smallest match makes the result independent of readdir's order: for
        // "save.dat", "SAVE.dat" wins over "Save.dat" because 'A' sorts before 'a'.
        if (EqualFold(n, component) && (!best || n < *best)) best = std::string(n);
    }
    ::closedir(d);
    return best;
}

std::string ComponentToDisk(const std::string& cp932) { return Cp932ToDisk(cp932); }

// Walks the parsed path. Returns the resolved prefix and how many components
// were found on disk.
std::pair<std::string, size_t> Walk(const ParsedPath& p) {
    std::string dir = p.absolute ? "/" : "";
    size_t i = 0;
    for (; i < p.parts.size(); ++i) {
        std::string comp = ComponentToDisk(p.parts[i]);
        // Taken as found without a lookup. ParseWindowsPath leaves ".." only at the front of a
        // relative path.
        if (comp == "..") {
            dir = Join(dir, comp);
            continue;
        }
        auto found = FindComponent(dir, comp);
        // i stays at the first missing component, so the caller knows which ones still have to be
        // appended.
        if (!found) break;
        dir = Join(dir, *found);
    }
    if (dir.empty()) dir = ".";
    return {dir, i};
}

// The path exactly as spelled, built without looking at the disk.
std::string Direct(const ParsedPath& p) {
    std::string dir = p.absolute ? "/" : "";
    for (auto& c : p.parts) dir = Join(dir, ComponentToDisk(c));
    return dir.empty() ? "." : dir;
}

// Calls flush() after gathering each component into `cur`, splitting on
// both separators but never on the trail byte of a double-byte character;
// a NUL ends the text.
template <typename Flush>
void SplitComponents(std::string_view path, std::string& cur, Flush&& flush) {
    for (size_t i = 0; i < path.size(); ++i) {
        unsigned char c = path[i];
        if (c == 0) break;
        // Both bytes are taken together: in CP932, 83 5C is one character whose second byte equals
        // a backslash.
        if (text::CharSize(path, i) == 2) {
            cur.append(path.substr(i, 2));
            ++i;
        } else if (IsSeparator(char(c))) {
            flush();
        } else {
            cur += char(c);
        }
    }
    // Runs even after a trailing separator or for an empty text, so flush must cope with an empty
    // `cur`. It must also clear `cur` itself.
    flush();
}

}  // namespace

// Works on the text alone. The drive letter is dropped and only makes the path absolute:
// "C:\a\..\b" becomes absolute with the single part "b".
ParsedPath ParseWindowsPath(std::string_view path) {
    ParsedPath out;
    size_t i = 0;
    if (path.size() >= 2 && path[1] == ':' &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
        out.absolute = true;
        i = 2;
    }
    if (i < path.size() && IsSeparator(path[i])) out.absolute = true;
    std::string cur;
    auto flush = [&] {
        // Empty components come from doubled or trailing separators and vanish, as "." does.
        if (cur.empty() || cur == ".") {
        } else if (cur == "..") {
            // Only a real name can be undone: "a\..\..\b" drops "a", then keeps the second ".."
            // and ends as "..", "b".
            if (!out.parts.empty() && out.parts.back() != "..")
                out.parts.pop_back();
            else if (!out.absolute)
                out.parts.push_back(cur);  // above the current folder
            // ".." at the root stays at the root
        } else {
            out.parts.push_back(cur);
        }
        cur.clear();
    };
    SplitComponents(path.substr(i), cur, flush);
    return out;
}

// The exact spelling is tried first, which costs one stat; only when that fails are folders read
// to find names differing in case.
std::optional<std::string> Resolve(std::string_view path) {
    ParsedPath p = ParseWindowsPath(path);
    struct stat st;
    std::string direct = Direct(p);
    if (StatPath(direct, &st)) return direct;
    auto [dir, found] = Walk(p);
    if (found != p.parts.size()) return std::nullopt;
    // Needed because Walk accepts dangling links and passes ".." unchecked.
    if (!StatPath(dir, &st)) return std::nullopt;
    return dir;
}

// Reuses the on-disk spelling of what exists, so writing "SAVE\new.dat" beside a folder "Save"
// gives "Save/new.dat" and not a second folder name. Creates nothing itself.
std::string ResolveForWrite(std::string_view path) {
    ParsedPath p = ParseWindowsPath(path);
    auto [dir, found] = Walk(p);
    // Walk returns "." when it found nothing; clearing it makes a new "a.txt" come out as "a.txt",
    // not "./a.txt".
    if (dir == "." && found == 0 && !p.parts.empty()) dir.clear();
    for (size_t i = found; i < p.parts.size(); ++i) dir = Join(dir, ComponentToDisk(p.parts[i]));
    return dir.empty() ? "." : dir;
}

bool Exists(std::string_view path) { return Resolve(path).has_value(); }

bool IsDirectory(std::string_view path) {
    auto r = Resolve(path);
    struct stat st;
    return r && StatPath(*r, &st) && S_ISDIR(st.st_mode);
}

std::optional<uint64_t> FileSize(std::string_view path) {
    auto r = Resolve(path);
    struct stat st;
    if (!r || !StatPath(*r, &st) || !S_ISREG(st.st_mode)) return std::nullopt;
    return uint64_t(st.st_size);
}

std::string UpperAscii(std::string_view name) {
    std::string s(name);
    // Steps by whole characters, since a trail byte may lie in 'a'..'z' and changing it would make
    // another character.
    for (size_t i = 0; i < s.size(); i += text::CharSize(s, i)) {
        const unsigned char c = s[i];
        if (c >= 'a' && c <= 'z') s[i] = char(c - 32);
    }
    return s;
}

std::optional<std::vector<DirEntry>> ListDirectory(std::string_view path) {
    auto r = Resolve(path);
    if (!r) return std::nullopt;
    DIR* d = ::opendir(r->c_str());
    if (!d) return std::nullopt;
    // Sort keys are the on-disk UTF-8 names upper-cased: for the Basic
    // Multilingual Plane, UTF-8 byte order is the code-point order Windows
    // uses.
    std::vector<std::pair<std::string, DirEntry>> list;
    while (dirent* e = ::readdir(d)) {
        std::string n(e->d_name);
        if (n == "." || n == "..") continue;
        struct stat st;
        DirEntry de;
        de.name = DiskToCp932(n);
        // An entry that cannot be examined, such as a dangling link, is still listed, with the
        // fields a new DirEntry starts with.
        if (StatPath(Join(*r, n), &st)) {
            de.directory = S_ISDIR(st.st_mode);
            de.size = de.directory ? 0 : uint64_t(st.st_size);
            de.modifiedSeconds = st.st_mtime;
        }
        std::string key = n;
        // Byte by byte is enough here, unlike in UpperAscii: the key is UTF-8, whose multi-byte
        // characters contain no ASCII bytes.
        for (auto& ch : key)
            if (ch >= 'a' && ch <= 'z') ch = char(ch - 32);
        list.emplace_back(std::move(key), std::move(de));
    }
    ::closedir(d);
    std::sort(list.begin(), list.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<DirEntry> out;
    out.reserve(list.size());
    for (auto& e : list) out.push_back(std::move(e.second));
    return out;
}

bool MakeDirectories(std::string_view path) {
    ParsedPath p = ParseWindowsPath(path);
    std::string dir = p.absolute ? "/" : "";
    // Each level is matched against the disk before it is created, so an existing folder differing
    // only in case is reused. Folders made before a failure stay.
    for (auto& part : p.parts) {
        std::string comp = ComponentToDisk(part);
        if (comp != "..") {
            auto found = FindComponent(dir, comp);
            if (found) comp = *found;
        }
        dir = Join(dir, comp);
        struct stat st;
        if (StatPath(dir, &st)) {
            if (!S_ISDIR(st.st_mode)) return false;
            continue;
        }
        // EEXIST is accepted because another process may create the folder between the stat and
        // this call.
        if (::mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    return true;
}

bool RemoveFile(std::string_view path) {
    auto r = Resolve(path);
    return r && ::unlink(r->c_str()) == 0;
}

std::optional<uint64_t> FreeBytes(std::string_view path) {
    auto r = Resolve(path);
    struct statvfs st;
    if (!r || ::statvfs(r->c_str(), &st) != 0) return std::nullopt;
    // f_bavail counts blocks open to unprivileged users, in units of f_frsize: 1000 blocks of 4096
    // bytes give 4096000.
    return uint64_t(st.f_bavail) * uint64_t(st.f_frsize);
}

namespace {
// write may take only part of the data: if 4 of 10 bytes go out, the loop continues with the
// remaining 6. A size of 0 succeeds without a write.
bool WriteAll(int fd, const void* data, size_t size) {
    auto p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= size_t(n);
    }
    return true;
}
}  // namespace

// The data goes to a temporary file beside the target, which rename then puts in place in one
// step, so a reader sees the old content or the new, never a part. The folder must already exist.
bool WriteFileAtomic(std::string_view path, const void* data, size_t size) {
    std::string target = ResolveForWrite(path);
    std::string folder = ".";
    if (auto slash = target.rfind('/'); slash != std::string::npos)
        folder = slash == 0 ? "/" : target.substr(0, slash);
    std::string tmp = target + std::string(kAtomicWriteSuffix);
    std::vector<char> name(tmp.begin(), tmp.end());
    name.push_back(0);
    // mkstemp writes the unique name into the buffer, which must therefore be writable and end in
    // a NUL. It creates the file with owner-only access, hence the chmod below.
    int fd = ::mkstemp(name.data());
    if (fd < 0) return false;
    // Synced before the rename, so that after a crash the target's name does not stand for data
    // that never reached the disk.
    bool ok = WriteAll(fd, data, size) && ::fsync(fd) == 0;
    // close comes first in the condition so that it runs even after a failed write.
    ok = (::close(fd) == 0) && ok;
    ::chmod(name.data(), 0644);
    if (!ok || ::rename(name.data(), target.c_str()) != 0) {
        ::unlink(name.data());
        return false;
    }
    // Syncing the folder makes the rename itself durable. A failure here is not reported, as the
    // new file is already in place.
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool AppendFile(std::string_view path, const void* data, size_t size) {
    std::string target = ResolveForWrite(path);
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, data, size);
    return (::close(fd) == 0) && ok;
}

std::string CurrentDirectory() {
    std::vector<char> buf(PATH_MAX);
    while (!::getcwd(buf.data(), buf.size())) {
        // Only a buffer too small is worth another try; any other error gives ".".
        if (errno != ERANGE || buf.size() > (1u << 20)) return ".";
        buf.resize(buf.size() * 2);
    }
    return DiskToCp932(buf.data());
}

bool ChangeDirectory(std::string_view path) {
    auto r = Resolve(path);
    return r && ::chdir(r->c_str()) == 0;
}

// Checks the text of the name without touching the disk, then appends it unchanged to base. `why`
// may be null.
std::optional<std::string> ConfineToFolder(std::string_view base, std::string_view name, NameRefusal* why) {
    auto refuse = [&](NameRefusal reason) -> std::optional<std::string> {
        if (why) *why = reason;
        return std::nullopt;
    };
    if (name.empty()) return refuse(NameRefusal::NotAName);
    if (IsSeparator(name[0])) return refuse(NameRefusal::LeavesFolder);
    // Tested before the general search for ':', so "C:x" is refused as leaving the folder but
    // "ab:c" as not a name.
    if (name.size() >= 2 && name[1] == ':') return refuse(NameRefusal::LeavesFolder);
    // No drives or streams inside a name, and no NUL cutting it short (neither
    // byte can be the trail of a double-byte character).
    if (name.find(':') != std::string_view::npos || name.find('\0') != std::string_view::npos)
        return refuse(NameRefusal::NotAName);
    // Lexical walk: a ".." may only undo a component the name itself added.
    int depth = 0;
    std::string cur;
    bool escaped = false;
    auto flush = [&] {
        if (cur == "..") {
            // The flag stays set even if later names raise depth again: "a\..\..\b" goes 1, 0, -1,
            // 0 and is refused.
            if (--depth < 0) escaped = true;
        } else if (!cur.empty() && cur != ".") {
            ++depth;
        }
        cur.clear();
    };
    SplitComponents(name, cur, flush);
    if (escaped) return refuse(NameRefusal::LeavesFolder);
    if (why) *why = NameRefusal::None;
    std::string out(base);
    if (!out.empty() && !IsSeparator(out.back())) out += '\\';
    out.append(name);
    return out;
}

std::optional<std::string> JoinInsideFolder(std::string_view base, std::string_view name, NameRefusal* why) {
    // Leading bytes that are separators are never the trail of a double-byte
    // character.
    const size_t start = name.find_first_not_of("\\/");
    // An empty name, or one of separators alone, means the folder itself.
    if (start == std::string_view::npos) {
        if (why) *why = NameRefusal::None;
        return std::string(base);
    }
    // With its leading separators gone, "\data\a.txt" is taken relative to base; the other
    // refusals still apply.
    return ConfineToFolder(base, name.substr(start), why);
}

bool EndsInFileName(std::string_view path) {
    std::string cur, last;
    SplitComponents(path, cur, [&] {
        // Each component overwrites the one before, so "a\b\" ends with an empty `last` and is no
        // file name.
        last = std::move(cur);
        cur.clear();
    });
    return !last.empty() && last != "." && last != "..";
}

bool MatchWildcard(std::string_view pattern, std::string_view name) {
    if (pattern == "*.*" || pattern == "*") return true;
    // Iterative matcher with one backtrack point for '*'.
    size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    // A trail byte may read as a letter; only a single byte folds.
    auto same = [&](size_t pi, size_t ni, size_t len) {
        return len == 1 ? EqualFold(pattern.substr(pi, 1), name.substr(ni, 1))
                        : pattern.substr(pi, len) == name.substr(ni, len);
    };
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            // The star first takes nothing; its place is remembered so that it can take more on a
            // mismatch.
            starP = ++p;
            starN = n;
            continue;
        }
        if (p < pattern.size()) {
            size_t pl = text::CharSize(pattern, p), nl = text::CharSize(name, n);
            // '?' takes one whole character of the name, be it one byte or two.
            if ((pattern[p] == '?') || (pl == nl && same(p, n, pl))) {
                p += pattern[p] == '?' ? 1 : pl;
                n += nl;
                continue;
            }
        }
        if (starP == std::string_view::npos) return false;
        // Lets the last star take one more character and tries again. For "*.sav" and "a.b.sav",
        // the first dot fails at 'b', and the star grows to "a.b" before the rest matches.
        p = starP;
        starN += text::CharSize(name, starN);
        n = starN;
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // "name.*" also matches "name" without an extension, as on Windows.
    if (p + 2 == pattern.size() && pattern[p] == '.' && pattern[p + 1] == '*') return true;
    return p == pattern.size();
}

}  // namespace vorn::fs
