// System variables and system strings: the variable-ID ranges that give
// events access to engine state. Most values are fields of the main
// interpreter, so saves keep them.
#pragma once

#include <cstdint>
#include <string>

namespace vorn {

struct MainInterpreterValues;

// With `slot`, a save slot's values stand in for the main interpreter's, and
// a write changes only them: values kept outside a save (the window, the
// mouse, sound, the camera, the characters) are read from the running game
// and not written.
int32_t GetSystemVariable(int32_t index, MainInterpreterValues* slot = nullptr);
void SetSystemVariable(int32_t index, int32_t value, MainInterpreterValues* slot = nullptr);
std::string GetSystemString(int32_t index, const MainInterpreterValues* slot = nullptr);
// Returns "".
std::string SetSystemString(int32_t index, const std::string& text, MainInterpreterValues* slot = nullptr);

// Progress of the running download; status -1 while none runs.
struct DownloadProgress {
    int32_t received = 0, length = 0, speed = 0, elapsed = 0, remaining = 0;
    int32_t status = -1;
};
DownloadProgress& CurrentDownload();

// The frame-skip mode of the frame loop; 0, 1 or 2.
void SetFrameSkipMode(int32_t mode);
int32_t FrameSkipModeApplied();

}  // namespace vorn
