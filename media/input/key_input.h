// Key-string input: key-input handles, the character ring the window fills,
// the key-input step and the input-method state. Library-internal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/window.h"

namespace vorn {

constexpr int kKeyInputHandles = 20;
constexpr int kKeyInputRingBytes = 1025;  // holds at most 1024
constexpr int kKeyInputColors = 12;

// Control codes carried by the ring besides character bytes.
constexpr int kCtrlBack = 8;
constexpr int kCtrlTab = 9;
constexpr int kCtrlEnter = 13;
constexpr int kCtrlEscape = 27;
constexpr int kCtrlDelete = 0x10;
constexpr int kCtrlRight = 0x1C;
constexpr int kCtrlLeft = 0x1D;
constexpr int kCtrlUp = 0x1E;
constexpr int kCtrlDown = 0x1F;

// Bodies of the entries.
int MakeKeyInputBody(int maxLength, int cancelAllowed, int singleByteOnly, int digitsOnly);
int DeleteKeyInputBody(int handle);
int SetActiveKeyInputBody(int handle);
int CheckKeyInputBody(int handle);  // -1 bad, 2 cancelled, 1 ended, 0 typing
int GetKeyInputStringBody(char* buffer, int handle);
// Twelve colours; an all-ones value leaves its colour as it is.
int SetKeyInputStringColorBody(const uint64_t colors[kKeyInputColors]);

// The ring. PutKeyInputChar: 0, -1 when the byte was dropped (full ring, or
// the trail byte of a character whose lead byte had no room).
int PutKeyInputChar(int code);
// 1 or 2 bytes taken (peeked without consume), 0 when nothing whole waits.
int GetKeyInputChar(char out[2], int consume);
void FlushKeyInputRing();
int ProcessKeyInput();  // the key-input step
void KeyInputIMEMessage(const window::Message& message);
void SetIMEEnabled(int flag);
void MarkIMERestore();
void InitKeyInput();
void EndKeyInput();
bool IsKeyInputControlCode(int code);
int CharCountToBytes(const char* text, int count);
int BytesToCharCount(const char* text, int bytes);

// What the drawing and the tests read.
struct KeyInputView {
    bool inUse = false;
    int ended = 0, cancelled = 0;
    int length = 0, maxLength = 0, cursor = 0;
    std::string text;
};
KeyInputView GetKeyInputView(int handle);
int GetActiveKeyInput();
struct IMEView {
    bool enabled = false, open = false, composing = false;
    std::string composition;
    int cursor = 0;  // characters
    std::vector<int> clauses;
    int restoreStep = 0;
};
IMEView GetIMEView();
uint32_t GetKeyInputColor(int index);  // 0..11
// The key-input font handle; -1 stands for the default font.
int GetKeyInputFont();
int KeyInputRingUsed();

}  // namespace vorn
