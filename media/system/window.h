// The main window, its window procedure, the message step and the message
// thread. Library-internal: the game reaches these through the entries.
#pragma once

#include "media/base/util.h"
#include "platform/window/window.h"

namespace vorn {

// The private message of the MIDI device's end notice; the window procedure
// hands it to the MIDI end handling.
inline constexpr unsigned kMessageMidiNotify = 0x3B9;

// Bodies of the public entries.
int ProcessMessageBody();  // 0, or -1 once the application must end
int GetActiveFlagBody();
int GetMouseVisibleFlagBody();
double GetWindowSizeExtendRateBody();
int ChangeWindowModeBody(int flag);
int SetMainWindowTextBody(const char* text);
int SetAlwaysRunFlagBody(int flag);
int SetWindowIconIDBody(int id);
int SetWindowSizeExtendRateBody(double rate);
int SetMouseVisibleFlagBody(int flag);
int GetMousePointBody(int* x, int* y);
int SetMousePointBody(int x, int y);
int GetMouseWheelDeltaBody();

// The window class name, kept across windows: one window per class and
// display. Empty: the title when one is set, else "Z123987A".
int SetMainWindowClassName(const char* name);

// Creates the window and starts the message thread; 0, or -1 (with the quit
// flag set and nothing left running).
int CreateMainWindow();
// Closes the window and ends the message thread; 0.
int EndMainWindow();
void MainWindowProc(const window::Message& message);
// Called by the drawing and input bodies before they touch the screen or the
// devices: while the window is inactive (and not allowed to run in the
// background) it keeps running message steps.
void WaitWhileInactive();
int SetWindowModeFlag(int flag);
void SetWindowStyle();
void FitWindowToScreen();
void UpdateClientRect(int left, int top);
void ForceForegroundWindow(int topmost);

// Getters for the graphics layer.
void GetWindowClientRect(Rect* out);
int GetQuitFlag();
int GetWindowModeFlag();
// The backend's window (SDL_Window*), NULL without a window or with the double.
void* GetMainWindowHandle();
int MainWindowExists();
// Each output may be NULL.
void GetDesktopState(int* width, int* height, int* bits);
// The 2 for a Korean code page, else 1 (read by CheckDoubleByteChar users).
int GetDoubleByteMode();

// The message thread: started with the window. Tests read how many steps it
// has run.
int64_t GetMessageThreadStepCount();
int MessageThreadRunning();

// How long ChangeWindowMode waits for a display-change notice.
constexpr int kDisplayChangeWaitMs = 100;
// The message thread's period.
constexpr int kMessageThreadPeriodMs = 17;

}  // namespace vorn
