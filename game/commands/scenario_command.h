// Event command 10001, the only way into the scenario engine; the engine's
// call of the game's common events; and the drawing of a pending keyboard
// text input.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/core/event_interpreter.h"

namespace vorn {

// Fixed variables of the command.
inline constexpr int32_t kScenarioModeVariable = 2000000;
inline constexpr int32_t kScenarioLoadDoneVariable = 2800000;
inline constexpr int32_t kScenarioLoadTotalVariable = 2800001;
inline constexpr int32_t kScenarioQueueLengthVariable = 2800002;
inline constexpr int32_t kScenarioDungeonFileVariable = 3000000;
// A common event's own variables: event N's slot S is kCommonSelfBase + 100 N + S.
inline constexpr int32_t kCommonSelfBase = 15'000'000;

// Registers command 10001 and lets the scenario engine read and write
// variables and call common events through the interpreter.
void InstallScenarioCommand();

bool DoScenarioCommand(EventInterpreter& it);  // 10001

// Integers (through the operand rule) into self slots 0 to 4, then 10 on;
// strings into 5 on; then the common event runs as a child of the innermost
// interpreter under the main interpreter. `caller` supplies the operand
// rule and the map event number.
bool CallCommonEventFromScript(EventInterpreter& caller, int32_t number, const std::vector<int32_t>& integers,
                               const std::vector<std::string>& strings);

// What the text-input box draws through (the media library's key-input
// string by default).
struct TextInputBoxDrawer {
    std::function<void(const std::array<uint64_t, 12>& colours)> setColours;
    std::function<void(int x, int y, int handle)> draw;
    std::function<uint32_t(int red, int green, int blue)> colourCode;
};
// Installs a drawer (empty members restore the media library's) and
// returns the previous one.
TextInputBoxDrawer SetTextInputBoxDrawer(TextInputBoxDrawer drawer);

// The frame step's and each common-event runner's drawing of a pending
// keyboard text input in the interpreter chain.
void DrawTextInputBox(EventInterpreter& it);
// On the main interpreter.
void DrawTextInputBox();

}  // namespace vorn
