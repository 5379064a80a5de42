// The media library's public entries: the only way the game reaches the
// library (besides the log writer LogAdd, re-exported here). Each entry takes
// the library lock, runs <Name>Body and returns its result unchanged; the
// few that do more, or skip the lock, say so.
#pragma once

#include "media/core/file.h"
#include "media/core/log.h"
#include "media/core/util.h"

namespace vorn {

struct BaseImage;
struct ColorFormat;
struct PixelFormatDesc;

// ---- library life, window and time ----

// Starts the library once: 0 at once (without the lock) when it is already
// started; otherwise the start-up, 0 or -1.
int LibraryInit();
// Ends the library and tears the lock down; 0 when it was not started.
int LibraryEnd();
// One message step: 0, or -1 once the application must end. While the
// window is inactive (and always-run is off) it returns only when the window
// is active again or closed.
int ProcessMessage();
// 1 while the main window is active.
int GetActiveFlag();
int GetMouseVisibleFlag();
// The window magnification rate; 1.0 in full screen.
double GetWindowSizeExtendRate();
// 1: window mode, 0: full screen. 0, or -1 when the screen cannot follow.
int ChangeWindowMode(int flag);
// The window title (CP932). 0.
int SetMainWindowText(const char* text);
// 1: keep running while the window is inactive. 0.
int SetAlwaysRunFlag(int flag);
int SetWindowIconID(int id);
// The window magnification rate (0 or less: 1.0). 0.
int SetWindowSizeExtendRate(double rate);
int SetMouseVisibleFlag(int flag);
// The cursor in draw-screen coordinates; either pointer may be NULL. 0.
int GetMousePoint(int* x, int* y);
// Puts the cursor on a draw-screen point (clamped to the screen). 0.
int SetMousePoint(int x, int y);
// Wheel notches since the last call (up positive). Clears the count.
int GetMouseWheelDelta();
// Runs message steps without holding the lock for ms milliseconds, or
// until the application must end; at least one step. 0.
int WaitTimer(int ms);

// Log file output on (1) or off (0). 0.
int SetOutputLogFlag(int flag);
// The system's millisecond clock; the argument is ignored.
int GetNowCount(int unused = 0);

// Opens a file for reading through the installed file function table;
// asyncFlag non-zero gives the file a file-access thread. 0 on failure.
StreamHandle FileReadOpen(const char* path, int asyncFlag);
// The file's size in bytes, -1 when it cannot be opened (or is 2 GB or
// more, which the result cannot express).
int FileReadSize(const char* path);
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

// Without the lock: touches only the rectangles given.
int ClipRectangle(Rect* rect, const Rect* clip);

// Without the lock: they fill only the records given.
int CreateColorFormatFromMask(ColorFormat* format, int bitDepth, uint32_t redMask,
                              uint32_t greenMask, uint32_t blueMask, uint32_t alphaMask);
int CreateMemImgColorFormat(PixelFormatDesc* desc, int bitCount, uint32_t redMask,
                            uint32_t greenMask, uint32_t blueMask, uint32_t alphaMask);

// A cleared 32-bit image of 8-bit red, green and blue (pitch width x 4). 0,
// or -1 (record cleared) for a bad size or no memory.
int CreateXRGB32BaseImage(int width, int height, BaseImage* image);
// Frees the image's pixels and clears the record. 0.
int ReleaseBaseImage(BaseImage* image);

}  // namespace vorn
