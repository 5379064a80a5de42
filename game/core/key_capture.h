// The key capture of the key-input command: which keyboard key or pad
// button is down, with a memory that keeps one press from counting twice.
#pragma once

namespace vorn {

// 100 + the scan code of the first key down among scan codes 2..124 (not
// Return, Escape, the Shift keys, Backspace or Space), 157 for the right Ctrl
// key alone, 0 for none or a press already counted.
int CaptureKeyboardKey(bool firstPress, bool hold, int& memory);
// 301..315 for the lowest pad-1 button down, 0 for none or a press already
// counted.
int CapturePadButton(bool firstPress, bool hold, int& memory);

}  // namespace vorn
