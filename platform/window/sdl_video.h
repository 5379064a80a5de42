// SDL's video, shared by everything that draws on the display: the desktop
// query, the window and its message boxes, the OpenGL device. It starts
// once, on the first thread that needs it (the window thread), and stays
// for the life of the process: SDL's video start is not thread-safe, and
// starting and quitting it over and over opens the display over and over.
// Every video call belongs on that thread.
#pragma once

#include <string>

namespace vorn::window {

// Starts video unless it runs (or its one start failed): true when it runs
// and the calling thread is the one it runs on. Without SDL_VIDEODRIVER in
// the environment only a driver that shows a window is taken: X11, or
// Wayland where WAYLAND_DISPLAY names a compositor. A driver the
// environment names is taken as it is (tests ask for "offscreen" or
// "dummy" by name).
bool StartSdlVideo();
// Why video does not run ("no display: ..."), empty while it runs.
std::string SdlVideoError();
// True when video runs and the calling thread is the one it runs on; never
// starts it.
bool SdlVideoRunsHere();
// True when video runs on a driver whose windows and boxes someone can see.
bool SdlVideoShows();
// Ends video (destroying any window of it first is the caller's part), so
// that the next start opens the display anew: for test programs, whose X
// server goes away between suites. The player never calls it.
void EndSdlVideo();

}  // namespace vorn::window
