// The message window: shows the message command's text with the typewriter,
// holds the interpreter that gave it until the player confirms, and draws an
// animated key-wait cursor (no frame of its own). It meets the event side
// only through the run-wide state: the message string, the waiter and the
// window flags.
#pragma once

#include <cstdint>
#include <string>

#include "game/presentation/text_box.h"

namespace vorn {

struct SystemState;

struct MessageWindow {
    TextBox textBox{0, 0};
    bool shown = false;
    bool waiting = false;  // a key is awaited; the cursor is drawn only then
    int32_t cursorImage = -1;
    bool placed = false;
    int32_t windowY = 0;
    int32_t openDelay = 0;
    int32_t cursorCounter = 0;
    int32_t cursorFrames = 1;
    int32_t cursorWidth = 0, cursorHeight = 0;
    bool hasCursorImage = false;

    // Builds the text box and loads the cursor image.
    MessageWindow();
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;

    // Deletes the old cursor graph and loads it again; an open message
    // starts over from its beginning.
    void LoadMessageWindowImage();
    // One frame: the open delay, the typewriter, key waits and the close.
    void UpdateMessageWindow();
    void OpenMessageWindow();
    void PlaceMessageWindow();
    // Empties the message, releases its waiter and clears the window flags.
    void CloseMessageWindow();
    void DrawMessageWindow();
    // Deletes the cursor graph (before the media library ends).
    void ReleaseImages();
};

// Clears the suspended flag of the interpreter waiting on the message (wait
// kind 1 only, and only while it lives).
void ReleaseMessageWait(SystemState& state);

// The decision or cancel key this frame, or a left click with mouse input on.
bool ConfirmPressed();

// A window graphic of system database type 10: the file of `row` and its
// frame count (content 1, at least 1). An entry that does not exist gives an
// empty name.
struct WindowGraphicEntry {
    std::string file;
    int32_t frames = 1;
};
WindowGraphicEntry ReadWindowGraphicEntry(int32_t row);

}  // namespace vorn
