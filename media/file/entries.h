// The public entries of file reading and archives (see media/system/entries.h
// for how an entry runs).
#pragma once

#include "media/file/file.h"

namespace vorn {

// Opens a file for reading through the installed file function table;
// asyncFlag non-zero gives the file a file-access thread. 0 on failure.
StreamHandle FileReadOpen(const char* path, int asyncFlag);
// The file's size in bytes, -1 when it cannot be opened.
int64_t FileReadSize(const char* path);
int FileReadClose(StreamHandle stream);
// Reads size bytes as one element: for a plain file 1 when all were read and
// 0 when fewer remain (nothing is read then); inside an archive the bytes
// read.
int FileRead(void* buffer, int size, StreamHandle stream);
// 1 when the position is at the file's end, else 0.
int FileReadEof(StreamHandle stream);
// Reads one line of at most size - 1 bytes into buffer, NUL-terminated: the
// line ends at CR LF, LF or a NUL byte (none of them is kept), and the
// stream stands just behind it. A longer line comes in pieces; a double-byte
// character is never split unless it cannot fit at all. The length, or -1
// at the end of the file.
int FileReadLine(char* buffer, int size, StreamHandle stream);
// 1: files may come from archives (the default), 0: plain files only. 0.
int SetUseArchiveFlag(int flag);
// The extension of archive files ("vorn" for "Data.vorn"); NULL, "" or 64
// bytes or more give the default "ARC". 0.
int SetArchiveExtension(const char* extension);
// The key string of archives opened from now on (its first 12 bytes); NULL
// or "" means none. 0.
int SetArchiveKeyString(const char* keyString);

}  // namespace vorn
