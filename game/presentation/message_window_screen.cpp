/*
 * Owns the message and choice windows and forwards the frame, draw and reload calls to them. A
 * window is built by the first call that needs it, and a reference to it holds until
 * DestroyDialogueWindows empties its slot.
 */
#include "game/presentation/message_window_screen.h"

#include <memory>

namespace vorn {
namespace {

std::unique_ptr<MessageWindow>& MessageSlot() {
    static std::unique_ptr<MessageWindow> window;
    return window;
}

std::unique_ptr<ChoiceWindow>& ChoiceSlot() {
    static std::unique_ptr<ChoiceWindow> window;
    return window;
}

}  // namespace

MessageWindow& TheMessageWindow() {
    if (!MessageSlot()) MessageSlot() = std::make_unique<MessageWindow>();
    return *MessageSlot();
}

ChoiceWindow& TheChoiceWindow() {
    if (!ChoiceSlot()) ChoiceSlot() = std::make_unique<ChoiceWindow>();
    return *ChoiceSlot();
}

void UpdateChoiceWindow() { TheChoiceWindow().UpdateChoiceWindow(); }
void UpdateMessageWindow() { TheMessageWindow().UpdateMessageWindow(); }
void DrawMessageWindow() { TheMessageWindow().DrawMessageWindow(); }
void DrawChoiceWindow() { TheChoiceWindow().DrawChoiceWindow(); }

// Goes through the building accessors, so a window not yet made is created and then closed.
void CloseDialogueWindows() {
    TheMessageWindow().CloseMessageWindow();
    TheChoiceWindow().CloseChoiceWindow();
}

void LoadChoiceWindowImages() { TheChoiceWindow().LoadChoiceWindowImages(); }
void LoadMessageWindowImage() { TheMessageWindow().LoadMessageWindowImage(); }

void DestroyDialogueWindows() {
    // The choice window first: the game screen takes its parts down in the
    // reverse order of their making.
    if (ChoiceSlot()) ChoiceSlot()->ReleaseImages();
    ChoiceSlot().reset();
    // MessageWindow has no destructor that deletes its graph, so it is released by hand. Testing
    // the slot keeps a teardown from building a window.
    if (MessageSlot()) MessageSlot()->ReleaseImages();
    MessageSlot().reset();
}

}  // namespace vorn
