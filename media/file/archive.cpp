/*
 * Gives plain files and files inside archives one set of handles and operations. An open first
 * looks for an archive on the path; a hit is served from that archive's slot, a miss by the raw
 * file functions. The archive state is shared and guarded by one mutex, which plain reads and
 * seeks release before they start. A successful archive lookup leaves a hold on the slot that must
 * be given back with Release: at once on failure, otherwise when the file or find is closed.
 */
#include "media/file/archive.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "media/base/log.h"
#include "media/file/archive_state.h"
#include "platform/fs/fs.h"
#include "platform/text/text.h"

namespace vorn {

using namespace arc;

ArcState& arc::State() {
    // The state is never deleted, so it stays usable while other static objects are destroyed at
    // exit.
    static auto* state = new ArcState;
    return *state;
}

namespace {

ArcFile* FindFile(ArcState& s, StreamHandle h) { return s.files.Find(h); }

// A plain file behind the archive-aware set: its operation runs without the
// archive state's lock.
template <class Plain, class Archived>
auto Dispatch(StreamHandle h, Plain plain, Archived archived, decltype(plain(0)) failure) {
    // The handle is resolved under the lock and only the raw handle is carried out of it. The
    // archived operation runs with the lock held, because it works on the table's own ArcFile. An
    // unknown handle gives failure.
    ArcState& s = State();
    StreamHandle raw = 0;
    {
        Lock lock(s.mutex);
        ArcFile* f = FindFile(s, h);
        if (!f) return failure;
        if (f->inArchive) return archived(s, *f);
        raw = f->plain;
    }
    return plain(raw);
}

bool EndsWithSeparator(const char* p) {
    size_t n = std::strlen(p);
    bool last = false;
    for (size_t i = 0; i < n; ++i) {
        // A trail byte can equal the backslash, so a name ending in such a character does not
        // count as ending in a separator.
        if (text::IsLeadByte(static_cast<unsigned char>(p[i])) && i + 1 < n) {
            ++i;
            last = false;
            continue;
        }
        last = p[i] == '\\' || p[i] == '/';
    }
    return last;
}

constexpr FileFunctionTable kArchiveSet = {
    ArcFileOpen,  ArcFileClose, ArcFileTell,  ArcFileSeek,  ArcFileRead,   ArcFileEof,
    ArcFileIdleCheck, ArcChangeDir, ArcGetDir, ArcFindFirst, ArcFindNext, ArcFindClose,
};

}  // namespace

const FileFunctionTable& ArchiveFileFunctions() { return kArchiveSet; }

StreamHandle ArcFileOpen(const char* path, int cacheFlag, int /*blockReadFlag*/, int asyncFlag) {
    if (!path) return 0;
    ArcState& s = State();
    Lock lock(s.mutex);
    if (s.openFiles >= kArcMaxOpenFiles) {
        LogAdd(text::Sjis("同時に開けるファイルの数が限界を超えました\n"));
        return 0;
    }
    auto f = std::make_unique<ArcFile>();
    std::optional<Found> found = FindArchiveForPath(s, path);
    if (!found) {
        f->plain = RawFileOpen(path, cacheFlag, 1, asyncFlag);
        if (!f->plain) return 0;
    } else {
        ArcArchive& a = *s.slots[size_t(found->slot)].archive;
        f->inArchive = true;
        f->slot = found->slot;
        if (OpenInArchive(a, *f, found->inner, asyncFlag ? 1 : 0) != 0) {
            // Anything the open has started must end before f is destroyed and the slot released.
            FinishPending(s, *f);
            Release(s, found->slot);
            return 0;
        }
    }
    // Copied now because f is empty after the move, and the undo below still needs these values.
    const bool inArchive = f->inArchive;
    const int slot = f->slot;
    const StreamHandle plain = f->plain;
    StreamHandle h = s.files.Add(std::move(f));
    if (!h) {
        // The table refused it and kept nothing: undo the open.
        if (inArchive)
            Release(s, slot);
        else
            RawFileClose(plain);
        return 0;
    }
    ++s.openFiles;
    return h;
}

int ArcFileClose(StreamHandle file) {
    ArcState& s = State();
    std::unique_ptr<ArcFile> f;
    {
        Lock lock(s.mutex);
        // Taking the entry out under the lock makes later calls with this handle fail; the raw
        // close can then run unlocked.
        f = s.files.Remove(file);
        if (!f) return -1;
        --s.openFiles;
        if (f->inArchive) {
            // A read still landing must not land in freed memory.
            FinishPending(s, *f);
            Release(s, f->slot);
            return 0;
        }
    }
    return RawFileClose(f->plain);
}

int64_t ArcFileTell(StreamHandle file) {
    return Dispatch(file, RawFileTell, [](ArcState&, ArcFile& f) { return f.position; },
                    int64_t(-1));
}

int ArcFileSeek(StreamHandle file, int64_t offset, int origin) {
    return Dispatch(
        file, [&](StreamHandle raw) { return RawFileSeek(raw, offset, origin); },
        [&](ArcState& s, ArcFile& f) {
            // A pending read is settled before the position moves.
            FinishPending(s, f);
            int64_t base;
            switch (origin) {
            case 0: base = 0; break;
            case 1: base = f.position; break;
            case 2: base = int64_t(f.dataSize); break;
            default: return -1;
            }
            int64_t target;
            if (__builtin_add_overflow(base, offset, &target)) target = offset < 0 ? 0 : int64_t(f.dataSize);
            // Targets out of range are limited, not refused: at position 90 of 100, an offset of
            // 20 from origin 1 gives 100.
            f.position = std::clamp<int64_t>(target, 0, int64_t(f.dataSize));
            f.endFlag = 0;
            return 0;
        },
        -1);
}

size_t ArcFileRead(void* buffer, size_t elementSize, size_t count, StreamHandle file) {
    if (!buffer || elementSize == 0 || count == 0) return 0;
    return Dispatch(
        file, [&](StreamHandle raw) { return RawFileRead(buffer, elementSize, count, raw); },
        [&](ArcState& s, ArcFile& f) {
            size_t length;
            // A product that would wrap to a small number is capped at the largest size instead.
            if (__builtin_mul_overflow(elementSize, count, &length)) length = SIZE_MAX;
            return ReadArchived(s, f, static_cast<uint8_t*>(buffer), length);
        },
        size_t(0));
}

int ArcFileEof(StreamHandle file) {
    // The end is reported as -1, and so is an unknown handle, so a loop that runs until the end
    // stops on a bad handle too.
    return Dispatch(file, RawFileEof, [](ArcState&, ArcFile& f) { return f.endFlag ? -1 : 0; },
                    -1);
}

int ArcFileIdleCheck(StreamHandle file) {
    // An unknown handle answers 1 here, not -1 as in the calls above.
    return Dispatch(file, RawFileIdleCheck, [](ArcState& s, ArcFile& f) { return AsyncStep(s, f); },
                    1);
}

int ArcChangeDir(const char* path) { return RawChangeDir(path); }
int ArcGetDir(char* buffer) { return RawGetDir(buffer); }

FindHandle ArcFindFirst(const char* pattern, FileInfo* info) {
    if (!pattern || !*pattern || EndsWithSeparator(pattern)) return -1;
    ArcState& s = State();
    {
        Lock lock(s.mutex);
        std::optional<Found> found = FindArchiveForPath(s, pattern);
        if (found) {
            const ArcArchive& a = *s.slots[size_t(found->slot)].archive;
            // All names but the last lead to the folder; the last one, in upper case, is the
            // pattern. For "Data\bg\*.png" served from an archive of Data, these are bg and *.PNG.
            std::optional<uint32_t> dir = EnterFolders(a, 0, found->inner, found->inner.size() - 1);
            auto find = std::make_unique<ArcFind>();
            find->slot = found->slot;
            find->pattern = fs::UpperAscii(found->inner.back());
            if (dir) find->dir = *dir;
            if (!dir || !NextMatch(a, *find, info)) {
                // Once an archive answers for the path, the disk is not searched, even when
                // nothing matches.
                Release(s, found->slot);
                return -1;
            }
            // The stored find keeps its hold on the slot until ArcFindClose.
            uintptr_t h = s.finds.Add(std::move(find));
            if (!h) {
                Release(s, found->slot);
                return -1;
            }
            return FindHandle(h);
        }
    }
    return RawFindFirst(pattern, info);
}

int ArcFindNext(FindHandle find, FileInfo* info) {
    if (find <= 0) return -1;
    ArcState& s = State();
    {
        Lock lock(s.mutex);
        ArcFind* f = s.finds.Find(uintptr_t(find));
        // A handle that is not in the table is passed on as one from RawFindFirst.
        if (f) return NextMatch(*s.slots[size_t(f->slot)].archive, *f, info) ? 0 : -1;
    }
    return RawFindNext(find, info);
}

int ArcFindClose(FindHandle find) {
    if (find <= 0) return -1;
    ArcState& s = State();
    {
        Lock lock(s.mutex);
        std::unique_ptr<ArcFind> f = s.finds.Remove(uintptr_t(find));
        if (f) {
            Release(s, f->slot);
            return 0;
        }
    }
    return RawFindClose(find);
}

void ArcInitialize() {
    ArcState& s = State();
    std::vector<StreamHandle> plains;
    {
        Lock lock(s.mutex);
        for (std::unique_ptr<ArcFile>& f : s.files.TakeAll()) {
            // Reads under way are finished before CloseSlot below closes their archives. Plain
            // handles are only collected here, to be closed after the lock is released.
            if (f->inArchive)
                FinishPending(s, *f);
            else
                plains.push_back(f->plain);
        }
        s.finds.TakeAll();
        for (int i = 0; i < kArcMaxArchives; ++i) CloseSlot(s, i);
        s.openFiles = 0;
        s.extension.clear();
        s.keyFlag = false;
        s.keyString.clear();
        s.lookupValid = false;
        s.missing.clear();
    }
    for (StreamHandle h : plains) RawFileClose(h);
}

int ArcSetExtension(const char* extension) {
    ArcState& s = State();
    Lock lock(s.mutex);
    size_t n = extension ? std::strlen(extension) : 0;
    // An extension that is too long is dropped, not cut: 63 bytes are kept, 64 bring back the
    // default.
    if (n == 0 || n > size_t(kArcMaxExtensionBytes))
        s.extension.clear();
    else
        s.extension = extension;
    return 0;
}

int ArcSetKeyString(const char* keyString) {
    ArcState& s = State();
    Lock lock(s.mutex);
    s.keyFlag = keyString != nullptr;
    // strnlen looks at no more than 12 bytes, so a longer key string is cut there.
    s.keyString = keyString ? std::string(keyString, strnlen(keyString, kArcMaxKeyStringBytes)) : "";
    return 0;
}

void ArcCloseUnusedArchives() {
    ArcState& s = State();
    Lock lock(s.mutex);
    ReleaseUnusedArchives(s);
}

int SetArchiveExtensionBody(const char* extension) { return ArcSetExtension(extension); }
int SetArchiveKeyStringBody(const char* keyString) { return ArcSetKeyString(keyString); }

int ArcLoadArchiveToMemory(const char* archivePath, int waitFlag) {
    ArcState& s = State();
    Lock lock(s.mutex);
    int slot = ArchiveAt(s, archivePath);
    if (slot < 0) return -1;
    ArcArchive& a = *s.slots[size_t(slot)].archive;
    int result = 0;
    // An image already loaded or on its way is not read again, but waitFlag still applies to it
    // below.
    if (!a.imageReady && !a.loading) {
        a.image.reset(new (std::nothrow) uint8_t[a.fileSize]);
        if (!a.image) {
            result = -1;
        } else if (StartRead(a, 0, a.image.get(), size_t(a.fileSize))) {
            a.loading = true;
        } else if (ReadDecoded(a, 0, a.image.get(), size_t(a.fileSize))) {
            a.imageReady = true;  // no file-access thread to be had: read now
        } else {
            // Dropping the buffer lets a later call try again from the start.
            a.image.reset();
            result = -1;
        }
    }
    if (result == 0 && waitFlag) FinishImage(a);
    Release(s, slot);
    return result;
}

int ArcCheckArchive(const char* archivePath, ArcFault* fault) {
    ArcState& s = State();
    Lock lock(s.mutex);
    // This reason stands unless ArchiveAt puts another in its place.
    ArcFault why = ArcFault::kUnreadable;
    int slot = ArchiveAt(s, archivePath, &why);
    if (fault) *fault = slot < 0 ? why : ArcFault::kNone;
    if (slot < 0) return -1;
    Release(s, slot);
    return 0;
}

int ArcCachedArchiveCount() {
    ArcState& s = State();
    Lock lock(s.mutex);
    return s.usedSlots;
}

}  // namespace vorn
