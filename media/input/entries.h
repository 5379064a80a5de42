// The public entries of keyboard, mouse and pad input and of key-string
// input. Each takes the library lock and runs <Name>Body; WaitKey holds no
// lock of its own. Key codes are DirectInput key codes (0..255).
#pragma once

#include <cstdint>

namespace vorn {

// Mouse button bits: 0x1 left, 0x2 right, 0x4 middle.
int GetMouseInput();
// Flags 1 keys, 2 pads, 4 mouse: the code of the first key down, or -1 for a
// pad or mouse button, 0 for nothing.
int CheckHitKeyAll(int flags = 7);
// 1 while the key is down, 0 when not, -1 for a code outside 0..255.
int CheckHitKey(int keyCode);
// 256 bytes, 1 for each key down and 0 for the others. 0.
int GetHitKeyStateAll(char* buffer);
// Pad n (1..8) direction and button bits; with 0x1000 the pad's key map too.
int GetJoypadInputState(int inputType);
// The four key codes (-1 none) that press input `input` (0..31, bit
// 1 << input) of pad inputType (1..8). 0, or -1 for anything out of range.
int SetJoypadInputToKeyInput(int inputType, int input, int key1, int key2 = -1, int key3 = -1,
                             int key4 = -1);
// Waits, without the lock, until every key, pad and mouse button is let go,
// then until one is pressed. Its code (or -1 for pads and mouse), 0 when the
// application must end.
int WaitKey();

// Key-string input. Colours: twelve values; all ones leaves a colour as it is.
int SetKeyInputStringColor(uint64_t text, uint64_t cursor, uint64_t composition,
                           uint64_t compositionCursor, uint64_t clauseLine,
                           uint64_t convertingClause, uint64_t unused7, uint64_t edge,
                           uint64_t selectedEdge, uint64_t unused10, uint64_t candidateFrame,
                           uint64_t candidateBack);
// A handle, or -1 when all 20 are in use or the length is out of range.
int MakeKeyInput(int maxLength, int cancelAllowed, int singleByteOnly, int digitsOnly);
int DeleteKeyInput(int handle);
int SetActiveKeyInput(int handle);
// 0 typing, 1 ended (Enter), 2 cancelled (Escape), -1 bad handle.
int CheckKeyInput(int handle);
// Draws the text with its cursor (and, for the active handle, the input
// method's composition) at (x, y). 0, or -1 for a bad or ended handle.
int DrawKeyInputString(int x, int y, int handle);
// Copies the text and its terminator (the buffer holds maxLength + 1). 0 or -1.
int GetKeyInputString(char* buffer, int handle);

}  // namespace vorn
