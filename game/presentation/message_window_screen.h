// The game screen's message and choice windows, one each for the run, and
// the entries through which the frame step, the play loop and the graphics
// reloads reach them.
#pragma once

#include "game/presentation/choice_window.h"
#include "game/presentation/message_window.h"

namespace vorn {

// Built (with their images) on first use, after the media library started.
MessageWindow& TheMessageWindow();
ChoiceWindow& TheChoiceWindow();

// The frame step: the choice window is updated before the message window,
// and the message window is drawn before the choice window.
void UpdateChoiceWindow();
void UpdateMessageWindow();
void DrawMessageWindow();
void DrawChoiceWindow();
// A scene change: both windows close and release their waiters.
void CloseDialogueWindows();
// The images again (title restart, device loss).
void LoadChoiceWindowImages();
void LoadMessageWindowImage();
// Deletes the choice window and then the message window with their graphs
// (before the media library ends, and between tests); the next use builds
// them afresh.
void DestroyDialogueWindows();

}  // namespace vorn
