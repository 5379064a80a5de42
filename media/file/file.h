// Reading files: the exchangeable file function table, the plain set over the
// file system (with the optional file-access thread) and the full-path
// builder. Every read of the game and the library goes through the installed
// table; writing and folder listings of the game use platform/fs directly.
//
// The table works without any library start-up: the game reads "Game.dat"
// before LibraryInit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "media/base/util.h"

namespace vorn {

// An open stream of a file set or of a memory stream; 0 is never a stream.
// Handle ranges: plain files 0x1xxxxxxx, memory streams 0x2xxxxxxx,
// plain finds 0x3xxxxxxx, archive finds 0x4xxxxxxx, files of the
// archive-aware set 0xFxxxxxxx.
using StreamHandle = uintptr_t;
// A folder search; -1 means none.
using FindHandle = intptr_t;

constexpr int kMaxPathBytes = 260;  // the get-directory buffer and FileInfo names

struct FileInfo {
    char name[kMaxPathBytes] = {};  // CP932
    int directory = 0;              // 1 for a folder
    uint32_t sizeLow = 0, sizeHigh = 0;
    DateTime creation, lastWrite;  // local time
};

// Twelve operations in slot order. Results: open 0 on failure; close, seek
// 0 / -1; read the number of elements read; eof non-zero at the end; idle
// check 1 when nothing is pending; change directory non-zero on success; get
// directory the text length; find first a handle or -1; find next / close
// 0 or -1.
struct FileFunctionTable {
    StreamHandle (*open)(const char* path, int cacheFlag, int blockReadFlag, int asyncFlag);
    int (*close)(StreamHandle stream);
    int64_t (*tell)(StreamHandle stream);
    int (*seek)(StreamHandle stream, int64_t offset, int origin);  // origin 0 start, 1 current, 2 end
    size_t (*read)(void* buffer, size_t elementSize, size_t count, StreamHandle stream);
    int (*eof)(StreamHandle stream);
    int (*idleCheck)(StreamHandle stream);
    int (*changeDir)(const char* path);
    int (*getDir)(char* buffer);  // kMaxPathBytes bytes
    FindHandle (*findFirst)(const char* pattern, FileInfo* info);
    int (*findNext)(FindHandle find, FileInfo* info);
    int (*findClose)(FindHandle find);
};

// ---- the installed table ----

// Copies a table's twelve slots into the installed table; NULL installs the
// default set of the current archive setting. Returns 0. Tables are changed
// on the window thread under the library lock.
int SetFileFunctionTable(const FileFunctionTable* table);
// 1 when the installed table is the default set of the current setting (the
// idle-check slot is not compared), else 0.
int CheckDefaultFileFunctionTable();
// flag 1: the archive-aware set is the default, 0: the plain set. Swaps the
// installed table only while it is the default one. Returns 0.
int SetUseArchiveFlagBody(int flag);
// Replaces the archive-aware set (media/file/archive.h, the default from
// program load while archives are in use); NULL gives back the library's
// own. Installed at once if the previous default was in place.
void SetArchiveAwareFileFunctions(const FileFunctionTable* set);

const FileFunctionTable& PlainFileFunctions();

// Forwarders through the installed table, without the lock.
StreamHandle FileReadOpenBody(const char* path, int cacheFlag, int blockReadFlag, int asyncFlag);
int FileReadCloseBody(StreamHandle stream);
int64_t FileFuncTell(StreamHandle stream);
int FileFuncSeek(StreamHandle stream, int64_t offset, int origin);
// The table's read: whole elements for a plain file, bytes in an archive.
// Library code reads bytes with StreamReadBytes (media/file/stream.h).
size_t FileReadBody(void* buffer, size_t elementSize, size_t count, StreamHandle stream);
int FileFuncEof(StreamHandle stream);
int FileFuncIdleCheck(StreamHandle stream);
int FileFuncChangeDir(const char* path);
int FileFuncGetDir(char* buffer);
FindHandle FileFuncFindFirst(const char* pattern, FileInfo* info);
int FileFuncFindNext(FindHandle find, FileInfo* info);
int FileFuncFindClose(FindHandle find);

// 1 when the position equals the size (tell, seek to the end, tell, seek
// back), else 0.
int FileReadEofBody(StreamHandle stream);

// ---- the plain set ----

// Opens an existing regular file. With the cache or asynchronous flag a
// file-access thread serves it: asynchronous reads return at once and the
// buffer may be used once the idle check says 1; the cache flag keeps up to
// 128 KB read ahead. The block-read flag is not used.
StreamHandle RawFileOpen(const char* path, int cacheFlag, int blockReadFlag, int asyncFlag);
int RawFileClose(StreamHandle file);
int64_t RawFileTell(StreamHandle file);
// Positions before the start are refused (-1); past the end is allowed.
int RawFileSeek(StreamHandle file, int64_t offset, int origin);
size_t RawFileRead(void* buffer, size_t elementSize, size_t count, StreamHandle file);
int RawFileEof(StreamHandle file);  // -1 after a read met the end, else 0
int RawFileIdleCheck(StreamHandle file);
// Blocks until the idle check would say 1 (for a caller with nothing else
// to do meanwhile).
void RawFileWaitIdle(StreamHandle file);
int RawChangeDir(const char* path);
int RawGetDir(char* buffer);
// Lists a folder through platform/fs: "." and ".." first for folders other
// than the root, then the entries as Windows orders them, filtered by the
// pattern's wildcards.
FindHandle RawFindFirst(const char* pattern, FileInfo* info);
int RawFindNext(FindHandle find, FileInfo* info);
int RawFindClose(FindHandle find);
// Bytes the file-access thread holds read ahead (0 without a cache).
size_t RawFileReadAheadBytes(StreamHandle file);

// ---- paths and temporary files ----

// Builds the full path of path against currentDir (NULL: the installed
// table's get-directory). A NULL path gives the current folder. 0, or -1 for
// an empty component or one longer than 255 bytes; output then holds what
// was built so far.
int ConvertFullPath(const char* path, std::string* output, const char* currentDir = nullptr);

// A new empty file in the system's temporary folder, open for writing: the
// file descriptor (-1 on failure) and its path in *path when given.
int CreateTemporaryFile(std::string* path);

}  // namespace vorn
