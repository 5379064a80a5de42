/*
 * Keeps one process-wide table of file operations and sends file calls through it, and supplies
 * the plain set's current-folder and folder-search operations. A forwarder copies one slot out
 * under the table's mutex and calls it after the mutex is released. The setters change which set
 * is the default and replace the installed table just while it still is that default, so a
 * caller's own table stays. Folder searches take a whole listing at the first call and then hand
 * it out by handle. The full-path builder works on text alone and asks the installed table for the
 * current folder when none is given.
 */
#include "media/file/file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "media/file/archive.h"
#include "media/file/stream_table.h"
#include "platform/fs/fs.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

// The order must follow the slots of FileFunctionTable. close, eof and idleCheck share one
// signature, so the compiler would not notice if two of them changed places.
constexpr FileFunctionTable kPlainSet = {
    RawFileOpen, RawFileClose,   RawFileTell,   RawFileSeek,   RawFileRead,   RawFileEof,
    RawFileIdleCheck, RawChangeDir, RawGetDir, RawFindFirst, RawFindNext, RawFindClose,
};

// The mutex guards the other three fields. table is a copy that the forwarders read; archiveSet
// and noArchive say what the default is, whether or not it is installed.
struct InstalledTable {
    std::mutex mutex;
    // The archive-aware set, usable from program load, before LibraryInit.
    FileFunctionTable table = ArchiveFileFunctions();
    // Borrowed, not copied: a set given to SetArchiveAwareFileFunctions has to outlive its use
    // here.
    const FileFunctionTable* archiveSet = &ArchiveFileFunctions();
    int noArchive = 0;
};

InstalledTable& Installed() {
    // Built at the first call and never deleted, so file calls work during static initialisation
    // and while the program shuts down.
    static InstalledTable* t = new InstalledTable;
    return *t;
}

// Mutex held.
const FileFunctionTable& DefaultSet(const InstalledTable& t, int noArchive) {
    return noArchive ? kPlainSet : *t.archiveSet;
}

// Mutex held.
bool IsDefault(const InstalledTable& t, int noArchive) {
    // As idleCheck is left out, a table that differs from the default in that slot alone counts as
    // the default and is replaced when the setting changes.
    const FileFunctionTable& d = DefaultSet(t, noArchive);
    const FileFunctionTable& i = t.table;
    return i.open == d.open && i.close == d.close && i.tell == d.tell && i.seek == d.seek &&
           i.read == d.read && i.eof == d.eof && i.changeDir == d.changeDir &&
           i.getDir == d.getDir && i.findFirst == d.findFirst && i.findNext == d.findNext &&
           i.findClose == d.findClose;
}

// One slot of the installed table; a table can be exchanged while another
// thread reads through it.
template <class Fn>
Fn Slot(Fn FileFunctionTable::*slot) {
    // The lock ends with this function, before the caller runs the operation. A long read thus
    // holds up no other thread, and an operation that itself calls a forwarder does not lock the
    // same std::mutex twice.
    InstalledTable& t = Installed();
    std::lock_guard<std::mutex> lock(t.mutex);
    return t.table.*slot;
}

}  // namespace

int SetFileFunctionTable(const FileFunctionTable* table) {
    InstalledTable& t = Installed();
    std::lock_guard<std::mutex> lock(t.mutex);
    // The caller's table is copied and may go away afterwards. Its slots must be filled, since the
    // forwarders call them without a null test.
    t.table = table ? *table : DefaultSet(t, t.noArchive);
    return 0;
}

int CheckDefaultFileFunctionTable() {
    InstalledTable& t = Installed();
    std::lock_guard<std::mutex> lock(t.mutex);
    return IsDefault(t, t.noArchive) ? 1 : 0;
}

int SetUseArchiveFlagBody(int flag) {
    InstalledTable& t = Installed();
    std::lock_guard<std::mutex> lock(t.mutex);
    int noArchive = flag ? 0 : 1;
    if (noArchive == t.noArchive) return 0;
    // Asked before noArchive changes; afterwards the table would be compared with the new default
    // and look like a caller's own. With flag 0 and the archive-aware set installed, this is true,
    // noArchive becomes 1 and kPlainSet goes in.
    bool wasDefault = IsDefault(t, t.noArchive);
    t.noArchive = noArchive;
    if (wasDefault) t.table = DefaultSet(t, noArchive);
    return 0;
}

void SetArchiveAwareFileFunctions(const FileFunctionTable* set) {
    InstalledTable& t = Installed();
    std::lock_guard<std::mutex> lock(t.mutex);
    // Must come before archiveSet changes, for the same reason as in SetUseArchiveFlagBody. While
    // archives are off the default is kPlainSet, so a new set waits until the flag is turned on.
    bool wasDefault = IsDefault(t, t.noArchive);
    t.archiveSet = set ? set : &ArchiveFileFunctions();
    if (wasDefault) t.table = DefaultSet(t, t.noArchive);
}

const FileFunctionTable& PlainFileFunctions() { return kPlainSet; }

// The slot is looked up at every call, so a stream opened before a table change is read and closed
// through the new table.
StreamHandle FileReadOpenBody(const char* path, int cacheFlag, int blockReadFlag, int asyncFlag) {
    return Slot(&FileFunctionTable::open)(path, cacheFlag, blockReadFlag, asyncFlag);
}
int FileReadCloseBody(StreamHandle stream) { return Slot(&FileFunctionTable::close)(stream); }
int64_t FileFuncTell(StreamHandle stream) { return Slot(&FileFunctionTable::tell)(stream); }
int FileFuncSeek(StreamHandle stream, int64_t offset, int origin) {
    return Slot(&FileFunctionTable::seek)(stream, offset, origin);
}
size_t FileReadBody(void* buffer, size_t elementSize, size_t count, StreamHandle stream) {
    return Slot(&FileFunctionTable::read)(buffer, elementSize, count, stream);
}
int FileFuncEof(StreamHandle stream) { return Slot(&FileFunctionTable::eof)(stream); }
int FileFuncIdleCheck(StreamHandle stream) { return Slot(&FileFunctionTable::idleCheck)(stream); }
int FileFuncChangeDir(const char* path) { return Slot(&FileFunctionTable::changeDir)(path); }
int FileFuncGetDir(char* buffer) { return Slot(&FileFunctionTable::getDir)(buffer); }
FindHandle FileFuncFindFirst(const char* pattern, FileInfo* info) {
    return Slot(&FileFunctionTable::findFirst)(pattern, info);
}
int FileFuncFindNext(FindHandle find, FileInfo* info) {
    return Slot(&FileFunctionTable::findNext)(find, info);
}
int FileFuncFindClose(FindHandle find) { return Slot(&FileFunctionTable::findClose)(find); }

// Compares positions because the plain set's eof answers just after a read has met the end. In a
// 100-byte file position 100 gives 1 even without a read, and position 120, which a seek may
// reach, gives 0.
int FileReadEofBody(StreamHandle stream) {
    int64_t here = FileFuncTell(stream);
    if (FileFuncSeek(stream, 0, 2) != 0) return 0;
    int64_t end = FileFuncTell(stream);
    FileFuncSeek(stream, here, 0);
    return here == end ? 1 : 0;
}

// ---- current folder ----

int RawChangeDir(const char* path) { return path && fs::ChangeDirectory(path) ? 1 : 0; }

int RawGetDir(char* buffer) {
    if (!buffer) return 0;
    std::string dir = fs::CurrentDirectory();
    // A folder too deep for the buffer is not cut into a wrong one.
    if (dir.size() >= size_t(kMaxPathBytes)) {
        buffer[0] = 0;
        return 0;
    }
    // The size + 1 takes the NUL along; the longest folder that gets here, 259 bytes, fills the
    // buffer exactly.
    std::memcpy(buffer, dir.c_str(), dir.size() + 1);
    return int(dir.size());
}

// ---- folder search ----

namespace {

// A snapshot of the folder: files added or removed after RawFindFirst do not change what
// RawFindNext gives.
struct FindState {
    std::vector<fs::DirEntry> entries;  // the matches, in listing order
    size_t next = 0;
};

StreamTable<FindState>& Finds() {
    static auto* table = new StreamTable<FindState>(kStreamTagFind);
    return *table;
}

void ToFileInfo(const fs::DirEntry& e, FileInfo* info) {
    *info = FileInfo{};
    size_t n = std::min(e.name.size(), size_t(kMaxPathBytes - 1));
    std::memcpy(info->name, e.name.data(), n);
    info->directory = e.directory ? 1 : 0;
    // The size is split into two 32-bit halves: 5368709120 bytes give sizeLow 1073741824 and
    // sizeHigh 1.
    info->sizeLow = uint32_t(e.size);
    info->sizeHigh = uint32_t(e.size >> 32);
    // Linux keeps no creation time; the last write answers for both.
    constexpr int64_t kSecondsFrom1601 = 11644473600LL;
    int64_t seconds = e.modifiedSeconds + kSecondsFrom1601;
    // File times count steps of 100 nanoseconds from 1601, so 1970 becomes 116444736000000000.
    // Earlier times than 1601 become 0, as a negative value would turn into a huge unsigned one.
    uint64_t fileTime = seconds > 0 ? uint64_t(seconds) * 10000000ULL : 0;
    FileTimeToDate(fileTime, &info->lastWrite);
    info->creation = info->lastWrite;
}

// Splits a pattern at its last separator or drive colon, stepping over
// double-byte characters whose trail byte is a '\'.
void SplitPattern(const std::string& pattern, std::string* folder, std::string* name) {
    // The separator stays with the folder: "data\*.png" gives "data\" and "*.png", and "\*" gives
    // "\" and not an empty folder.
    size_t cut = std::string::npos;
    for (size_t i = 0; i < pattern.size(); ++i) {
        unsigned char c = pattern[i];
        if (text::IsLeadByte(c) && i + 1 < pattern.size()) {
            ++i;
            continue;
        }
        if (c == '\\' || c == '/' || c == ':') cut = i;
    }
    if (cut == std::string::npos) {
        *folder = ".";
        *name = pattern;
        return;
    }
    *folder = pattern.substr(0, cut + 1);
    *name = pattern.substr(cut + 1);
}

}  // namespace

FindHandle RawFindFirst(const char* pattern, FileInfo* info) {
    if (!pattern) return -1;
    std::string folder, name;
    SplitPattern(pattern, &folder, &name);
    // A pattern that ends in a separator or drive colon has nothing to match.
    if (name.empty()) return -1;
    std::optional<std::string> disk = fs::Resolve(folder);
    if (!disk) return -1;
    auto listing = fs::ListDirectory(folder);
    if (!listing) return -1;
    auto state = std::make_unique<FindState>();
    // Windows lists "." and ".." first in every folder but a root.
    char real[4096];
    // realpath follows links and "..", so "/usr/.." counts as the root too. If it fails, the
    // folder is taken as not the root.
    bool root = ::realpath(disk->c_str(), real) && std::strcmp(real, "/") == 0;
    if (!root) {
        for (const char* dot : {".", ".."}) {
            fs::DirEntry e;
            e.name = dot;
            e.directory = true;
            if (fs::MatchWildcard(name, e.name)) state->entries.push_back(e);
        }
    }
    for (auto& e : *listing)
        if (fs::MatchWildcard(name, e.name)) state->entries.push_back(std::move(e));
    // A search without matches gets no handle, so a stored state has at least one entry.
    if (state->entries.empty()) return -1;
    if (info) ToFileInfo(state->entries[0], info);
    // Entry 0 has just been handed out. This has to be set before Add takes the state over.
    state->next = 1;
    StreamHandle h = Finds().Add(std::move(state));
    return h ? FindHandle(h) : -1;
}

int RawFindNext(FindHandle find, FileInfo* info) {
    // The test for > 0 keeps -1, the value for no search, from being cast to a large handle. At
    // the end of the list the handle stays open until RawFindClose.
    FindState* s = find > 0 ? Finds().Find(uintptr_t(find)) : nullptr;
    if (!s || s->next >= s->entries.size()) return -1;
    if (info) ToFileInfo(s->entries[s->next], info);
    ++s->next;
    return 0;
}

int RawFindClose(FindHandle find) {
    if (find <= 0) return -1;
    return Finds().Remove(uintptr_t(find)) ? 0 : -1;
}

// ---- full paths ----

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Drops the output's last component back to its previous separator, never
// across a drive colon.
void DropLastComponent(std::string* out) {
    size_t cut = std::string::npos;
    // Scans from the front, because from the back a trail byte equal to '\' cannot be told from a
    // separator.
    for (size_t i = 0; i < out->size(); ++i) {
        unsigned char c = (*out)[i];
        if (text::IsLeadByte(c) && i + 1 < out->size()) {
            ++i;
            continue;
        }
        if (IsSeparator(char(c))) cut = i;
        // Forgets separators before the colon. "C:\a\b" becomes "C:\a", then "C:", and stays "C:"
        // from then on.
        if (c == ':') cut = std::string::npos;
    }
    if (cut != std::string::npos) out->resize(cut);
}

}  // namespace

// With current folder "C:\game\" the path "img/../a.png" starts from "C:\game", grows to
// "C:\game\img", drops back at ".." and ends as "C:\game\a.png". path is still read after output
// is cleared, so it must not point into *output.
int ConvertFullPath(const char* path, std::string* output, const char* currentDir) {
    if (!output) return -1;
    // Zeroed, so a get-directory call that writes nothing leaves an empty folder name.
    char dirBuffer[kMaxPathBytes] = {};
    if (!currentDir) {
        FileFuncGetDir(dirBuffer);
        currentDir = dirBuffer;
    }
    std::string cwd = currentDir;
    output->clear();
    if (!path) {
        *output = cwd;
        return 0;
    }
    std::string_view p = path;
    size_t i = 0;
    if (!p.empty() && IsSeparator(p[0])) {
        // The current folder's drive; a Linux folder has none.
        if (cwd.size() >= 2 && cwd[1] == ':') *output = cwd.substr(0, 2);
        i = 1;
    } else if (p.size() >= 2 && p[1] == ':') {
        *output = std::string(p.substr(0, 2));
        // "C:a.txt" is taken from the drive's top and gives "C:\a.txt"; currentDir plays no part.
        i = (p.size() >= 3 && IsSeparator(p[2])) ? 3 : 2;
    } else {
        *output = cwd;
        while (!output->empty() && IsSeparator(output->back())) output->pop_back();
    }
    std::string component;
    for (;; ++i) {
        // One more turn runs past the last byte to add the component that no separator ends.
        bool atEnd = i >= p.size();
        unsigned char c = atEnd ? 0 : p[i];
        // Both bytes are copied together, so a trail byte equal to '\' does not end the component.
        if (!atEnd && text::IsLeadByte(c) && i + 1 < p.size()) {
            component += p.substr(i, 2);
            ++i;
            if (component.size() > 255) return -1;
            continue;
        }
        if (!atEnd && !IsSeparator(char(c))) {
            component += char(c);
            if (component.size() > 255) return -1;
            continue;
        }
        if (atEnd) {
            // The last component goes on unchanged, "." and ".." included.
            if (!component.empty()) *output += "\\" + component;
            return 0;
        }
        // Two separators in a row fail, as in "a\\b" or a leading "\\". A single one at the end
        // passes, because the end is handled above.
        if (component.empty()) return -1;
        if (component == "..")
            DropLastComponent(output);
        else if (component != ".")
            *output += "\\" + component;
        component.clear();
    }
}

// ---- temporary files ----

int CreateTemporaryFile(std::string* path) {
    // An empty TMPDIR counts as unset.
    const char* dir = std::getenv("TMPDIR");
    std::string name = (dir && *dir) ? dir : "/tmp";
    if (name.back() != '/') name += '/';
    name += "tmpXXXXXX";
    // mkostemp writes the chosen name over the six X, so it needs a writable, NUL-terminated copy.
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back(0);
    // Creates and opens the file in one step, so no other process can take the name in between;
    // O_CLOEXEC keeps the descriptor out of programs started by exec. The caller closes it and
    // removes the file.
    int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    if (path) *path = fs::DiskToCp932(buffer.data());
    return fd;
}

}  // namespace vorn
