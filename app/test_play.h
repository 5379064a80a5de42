// The aids around the frame loop: frame counters, the function keys, the
// screenshot, the window title with status information, and the two views
// of test play (the variable list and the overlay while F8 is held).
#pragma once

#include <cstdint>
#include <string>

namespace vorn::app {

// The last run rate (frame steps in the last half second, doubled); with
// `counting`, counts one frame step. Every call keeps the play clock.
int CountFps(bool counting);
// Once per pass of the play loop, after the frame step.
void HandleFunctionKeys();
// The Print Screen shot: a PNG named by the local time in the current
// folder, then a notice until a key is pressed. The file name (CP932).
std::string TakeScreenshot();
// The test-play variable list, page by page (nothing outside test play).
void DrawVariableList(bool reset);
// Once per drawn frame, before the flip.
void DrawDebugStatus();

// Pieces of the status texts.
std::string EventTimeBar(int largestFrameTime);
std::string ReplayClockText(uint32_t frames);
const char* FrameSkipText(int mode);
std::string ScreenshotFileName(int year, int month, int day, int hour, int minute, int second);

// The process-wide counters back at their start (tests).
void ResetTestPlayCounters();

}  // namespace vorn::app
