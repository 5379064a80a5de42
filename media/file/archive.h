// Archive-aware file access: a folder of the game may be shipped as one
// enciphered archive beside it, named after the folder with the archive
// extension ("Data.vorn" for "Data\"). Opening a path looks from the
// outermost folder inwards for such an archive and reads the file from the
// first one found; without one the file system answers. A file missing from
// the archive of its folder is not looked for on disk.
//
// Archives are untrusted: an archive whose header or tables do not hold
// together is treated as absent; an entry whose data does not is refused
// when opened. All operations may run on any thread; the library lock
// serialises them in practice.
#pragma once

#include <cstddef>
#include <cstdint>

#include "media/file/file.h"

namespace vorn {

constexpr int kArcMaxArchives = 512;   // cached archives
constexpr int kArcMaxOpenFiles = 512;  // files open through the archive-aware set
constexpr int kArcMaxExtensionBytes = 63;
constexpr int kArcMaxKeyStringBytes = 12;

// The archive-aware set, the default file function table while archives are
// in use (SetUseArchiveFlag).
const FileFunctionTable& ArchiveFileFunctions();

// Its twelve operations; arguments and results as in FileFunctionTable.
// Handles: 0xF0000000 | check << 16 | (index + 1). Reads of a file inside an
// archive count bytes; of a plain file, whole elements.
StreamHandle ArcFileOpen(const char* path, int cacheFlag, int blockReadFlag, int asyncFlag);
int ArcFileClose(StreamHandle file);
int64_t ArcFileTell(StreamHandle file);
// The position is limited to 0 .. size inside an archive.
int ArcFileSeek(StreamHandle file, int64_t offset, int origin);
size_t ArcFileRead(void* buffer, size_t elementSize, size_t count, StreamHandle file);
int ArcFileEof(StreamHandle file);
int ArcFileIdleCheck(StreamHandle file);
// The process's current folder; archives have no bearing on it.
int ArcChangeDir(const char* path);
int ArcGetDir(char* buffer);
// Inside an archive: "." first, then ".." below the root, then the folder's
// entries in archive order, matched in upper case (ArcMatchPattern), names
// reported as written.
FindHandle ArcFindFirst(const char* pattern, FileInfo* info);
int ArcFindNext(FindHandle find, FileInfo* info);
int ArcFindClose(FindHandle find);

// Clears the whole archive state: open files and finds are closed, cached
// archives closed, extension and key string reset. Library start-up.
void ArcInitialize();
// NULL, "" or 64 bytes or more: the default "ARC". 0.
int ArcSetExtension(const char* extension);
// NULL: no key string; otherwise at most its first 12 bytes ("" counts as
// no key string). Applies to archives opened from now on. 0.
int ArcSetKeyString(const char* keyString);
// Closes every cached archive that no open file or find uses. Library end.
void ArcCloseUnusedArchives();
// The bodies of the entries SetArchiveExtension and SetArchiveKeyString.
int SetArchiveExtensionBody(const char* extension);
int SetArchiveKeyStringBody(const char* keyString);

// The whole-in-memory variant: reads the archive file at archivePath (the
// archive itself, e.g. "Data.vorn") completely in the background and
// deciphers it in one pass; its files are then served from memory. With
// waitFlag the call returns once the image is ready. 0, or -1 when it is not
// an archive under the current settings.
int ArcLoadArchiveToMemory(const char* archivePath, int waitFlag);
// Why a file does not open as an archive.
enum class ArcFault {
    kNone,
    kUnreadable,    // missing, or it cannot be read
    kNotArchive,    // no archive header under the key of the setting or the retry key
    kNewerVersion,  // an archive header of a version this reader does not know
    kCutShort,      // the header's tables or data lie past the end of the file
    kDamaged,       // the tables do not hold together
};
// 0 when the file at archivePath opens as an archive under the current
// extension-independent settings (key string), else -1 (with the reason in
// *fault when given). It stays cached.
int ArcCheckArchive(const char* archivePath, ArcFault* fault = nullptr);
// Number of archives in the cache (open or unused).
int ArcCachedArchiveCount();

}  // namespace vorn
