// Which archive stands for a path: the cache of open archives, the last
// archive found, and the archive names known to be missing from their folders.
#include <sys/stat.h>
#include <time.h>

#include "media/file/archive_state.h"
#include "platform/fs/fs.h"
#include "platform/text/text.h"

namespace vorn::arc {
namespace {

void CloseArchive(ArcArchive& a) {
    if (a.asyncFile) {
        WaitIdle(a.asyncFile);
        RawFileClose(a.asyncFile);
        a.asyncFile = 0;
    }
    if (a.file) RawFileClose(a.file);
    a.file = 0;
}

}  // namespace

void CloseSlot(ArcState& s, int slot) {
    ArcSlot& c = s.slots[size_t(slot)];
    if (!c.archive) return;
    CloseArchive(*c.archive);
    c.archive.reset();
    c.diskPath.clear();
    c.refCount = 0;
    --s.usedSlots;
}

void ReleaseUnusedArchives(ArcState& s) {
    for (int i = 0; i < kArcMaxArchives; ++i)
        if (s.slots[size_t(i)].archive && s.slots[size_t(i)].refCount <= 0) CloseSlot(s, i);
}

void Release(ArcState& s, int slot) {
    if (slot < 0 || slot >= kArcMaxArchives) return;
    ArcSlot& c = s.slots[size_t(slot)];
    if (c.refCount > 0) --c.refCount;
}

namespace {

// The cached archive of diskPath with its reference count raised, opening
// it from candidate when it is not cached; -1 when it is no archive or the
// cache is full of archives in use.
int GetArchive(ArcState& s, int hint, const std::string& diskPath, const std::string& candidate,
               ArcFault* fault = nullptr) {
    auto take = [&](int i) {
        ++s.slots[size_t(i)].refCount;
        return i;
    };
    if (hint >= 0 && hint < kArcMaxArchives && s.slots[size_t(hint)].archive &&
        s.slots[size_t(hint)].diskPath == diskPath)
        return take(hint);
    for (int i = 0; i < kArcMaxArchives; ++i)
        if (s.slots[size_t(i)].archive && s.slots[size_t(i)].diskPath == diskPath) return take(i);
    if (s.usedSlots >= kArcMaxArchives) ReleaseUnusedArchives(s);
    if (s.usedSlots >= kArcMaxArchives) return -1;
    int free = 0;
    while (s.slots[size_t(free)].archive) ++free;
    auto archive = std::make_unique<ArcArchive>();
    if (OpenArchive(*archive, candidate, s, fault) != 0) return -1;
    ArcSlot& c = s.slots[size_t(free)];
    c.archive = std::move(archive);
    c.diskPath = diskPath;
    c.refCount = 1;
    ++s.usedSlots;
    return free;
}


// The absolute path's components (CP932): "." dropped, ".." folded, empty
// components skipped, a drive prefix taken as the root.
std::vector<std::string> FullPathParts(const char* path) {
    std::string_view p = path;
    fs::ParsedPath parsed = fs::ParseWindowsPath(p);
    if (!parsed.absolute) parsed = fs::ParseWindowsPath(fs::CurrentDirectory() + "\\" + std::string(p));
    return std::move(parsed.parts);
}

std::string ExtensionOf(const ArcState& s) { return s.extension.empty() ? "ARC" : s.extension; }

// The upper-case text of the first `levels` components, '\' before each.
std::string UpperPrefix(const std::vector<std::string>& parts, size_t levels) {
    std::string out;
    for (size_t i = 0; i < levels; ++i) out += "\\" + fs::UpperAscii(parts[i]);
    return out;
}

// The folder (CP932, absolute, '/' separated) on disk. Its spelling is
// tried as it stands first, which the resolver would do as well, so that the
// usual case costs one system call.
std::optional<FolderStamp> StampOf(const std::string& folder) {
    struct stat st;
    if (::stat(text::Cp932ToUtf8(folder).c_str(), &st) != 0) {
        std::optional<std::string> disk = fs::Resolve(folder);
        if (!disk || ::stat(disk->c_str(), &st) != 0) return std::nullopt;
    }
    if (!S_ISDIR(st.st_mode)) return std::nullopt;
    return FolderStamp{st.st_dev, st.st_ino, st.st_mtim};
}

bool SameStamp(const FolderStamp& a, const FolderStamp& b) {
    return a.device == b.device && a.inode == b.inode && a.modified.tv_sec == b.modified.tv_sec &&
           a.modified.tv_nsec == b.modified.tv_nsec;
}

// Folder times advance in coarse steps, so a folder changed within the last
// two seconds could change again without a new time: it is not remembered.
void RememberMissing(ArcState& s, const std::string& key, const FolderStamp& stamp) {
    constexpr time_t kSettledSeconds = 2;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    if (stamp.modified.tv_sec + kSettledSeconds > now.tv_sec) return;
    if (s.missing.size() >= 4096) s.missing.clear();
    s.missing[key] = stamp;
}

}  // namespace

std::optional<Found> FindArchiveForPath(ArcState& s, const char* path) {
    std::vector<std::string> parts = FullPathParts(path);
    if (parts.size() < 2) return std::nullopt;
    const std::string extension = ExtensionOf(s);
    auto found = [&](int slot, size_t levels) {
        Found f;
        f.slot = slot;
        f.inner.assign(parts.begin() + std::ptrdiff_t(levels), parts.end());
        return f;
    };
    if (s.lookupValid && s.lookupExtension == extension && s.lookupLevels < parts.size() &&
        UpperPrefix(parts, s.lookupLevels) == s.lookupPrefix) {
        int slot = GetArchive(s, s.lookupSlot, s.lookupDiskPath, s.lookupCandidate);
        if (slot >= 0) {
            s.lookupSlot = slot;
            return found(slot, s.lookupLevels);
        }
        s.lookupValid = false;
    }
    std::string folder;  // the candidate's folder, "" for the root
    for (size_t levels = 1; levels < parts.size(); ++levels) {
        const std::string name = folder + "/" + parts[levels - 1] + "." + extension;
        // Without its folder on disk no archive can stand here or deeper.
        std::optional<FolderStamp> stamp = StampOf(folder.empty() ? "/" : folder);
        if (!stamp) break;
        folder += "/" + parts[levels - 1];
        const std::string key = fs::UpperAscii(name);
        auto known = s.missing.find(key);
        if (known != s.missing.end() && SameStamp(known->second, *stamp)) continue;
        std::optional<std::string> disk = fs::Resolve(name);
        if (!disk) {
            RememberMissing(s, key, *stamp);
            continue;
        }
        int slot = GetArchive(s, -1, *disk, name);
        if (slot < 0) continue;
        s.lookupValid = true;
        s.lookupPrefix = UpperPrefix(parts, levels);
        s.lookupLevels = levels;
        s.lookupExtension = extension;
        s.lookupCandidate = name;
        s.lookupDiskPath = *disk;
        s.lookupSlot = slot;
        return found(slot, levels);
    }
    return std::nullopt;
}

// The cached slot of an archive file named directly, reference raised. It
// is remembered by its absolute path, which a later change of folder leaves
// valid.
int ArchiveAt(ArcState& s, const char* archivePath, ArcFault* fault) {
    if (!archivePath) return -1;
    std::string absolute;
    for (const std::string& part : FullPathParts(archivePath)) absolute += "/" + part;
    std::optional<std::string> disk = fs::Resolve(absolute);
    if (!disk) return -1;
    return GetArchive(s, -1, *disk, absolute, fault);
}

}  // namespace vorn::arc
