// The public entries of the library's life, the window and the clock. Each
// entry takes the library lock, runs <Name>Body and returns its result
// unchanged; the few that do more, or skip the lock, say so. The game
// includes them all through media/media.h.
#pragma once

namespace vorn {

// ---- library life, window and time ----

// Starts the library once: 0 at once (without the lock) when it is already
// started; otherwise the start-up, 0 or -1. With no hook installed it
// installs the library's own (InstallMediaHooks); a slot left empty makes
// it refuse (-1), naming the slot in the log and on standard error. It is
// defined with InstallMediaHooks in the `media` target (media/media.cpp).
int LibraryInit();
// Why the last start-up failed: another copy of the program has its window
// on this display, there is no display (or video driver) to open a window
// on, the window could not be made on one, the screen could not be set up,
// or anything else. kNone after one that worked.
enum class LibraryInitFailure { kNone, kAnotherCopy, kNoDisplay, kNoWindow, kNoScreen, kOther };
LibraryInitFailure GetLibraryInitFailure();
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

}  // namespace vorn
