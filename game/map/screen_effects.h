// The screen tone, the flash, the transition graphic and the two screen work
// images: setters on the main interpreter's and the run-wide state.
#pragma once

#include <cstdint>

namespace vorn {

struct MainInterpreterState;
struct SystemState;

// Glides the tone from where it is to (red, green, blue) over frames + 1
// steps (at most the int16 maximum).
void StartScreenTone(MainInterpreterState& state, int32_t red, int32_t green, int32_t blue,
                     int32_t frames);
void StartScreenFlash(MainInterpreterState& state, int32_t red, int32_t green, int32_t blue,
                      int32_t frames);
// The graphic of row `number` of the transition table (system database type
// 11), or none for a negative number; the old graphic is deleted either way.
// `time` and `flag` go to the transition's total frames and wait byte;
// a name that leaves the data folder counts as none.
void SetTransitionGraphic(SystemState& state, int32_t number, int32_t time, int32_t flag);
// Deletes the two work images and makes them again at the screen's size.
void CreateScreenWorkImages(SystemState& state);

}  // namespace vorn
