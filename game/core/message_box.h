// The system message box of the start-up failures ("Game.dat" missing, the
// library not starting). The window layer provides the real box later; until
// then, and in tests, each message goes to the installed sink. The default
// sink writes it to the log and to standard error.
#pragma once

#include <functional>
#include <string>

namespace vorn {

enum class MessageBoxButtons { Ok, OkCancel };

// Text and caption are CP932.
void ShowMessageBox(const std::string& text, const std::string& caption, MessageBoxButtons buttons);

// A text and two numbers ("%s %d %d") in a box captioned "デバッグ": the
// debugging aid the game core carries; the runtime itself never shows it.
void ShowDebugBox(const std::string& text, int first, int second);

using MessageBoxSink =
    std::function<void(const std::string& text, const std::string& caption, MessageBoxButtons buttons)>;
// Installs the sink (an empty one restores the default) and returns the one
// it replaces.
MessageBoxSink SetMessageBoxSink(MessageBoxSink sink);

}  // namespace vorn
