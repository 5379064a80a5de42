// The on-screen log: 80 lines of text with a 16-pixel font, made at start-up
// and again after every screen-mode change. Nothing on this system switches
// its showing on or puts a line into it, so presentation never draws it; the
// font is what it holds. Library-internal: callers hold the library lock.
#pragma once

namespace vorn {

// With the screen object and the main window up: lines cleared and the font
// made when it has none or it was deleted (a mode change deletes every
// font). 0, or -1 without a screen or a window.
int InitScreenLog();
// Deletes the font and marks the log inactive.
void EndScreenLog();
int GetScreenLogFlag();        // 1 while the log would be shown: never here
int GetScreenLogActive();      // 1 between InitScreenLog and EndScreenLog
int GetScreenLogFontHandle();  // -1 while inactive

}  // namespace vorn
