// Interim forms of the run-wide values, the key configuration and the
// key-repeat pair until the game-input work lands beside this code; they
// keep the names and shapes that work gives them.
#pragma once

#include <cstdint>
#include <string>

namespace vorn {

inline int TileSize = 32;
inline int DisplayScale = 1;
inline int FramesPerTick = 1;
inline std::string DataFolderPath = "Data\\";
// Settings of "Game.ini".
inline int FrameSkip = 0;
inline int SoftModeFlag = 0;
inline std::string Proxy;      // written to "Game.ini" at exit
inline std::string ProxyPort;

struct KeyConfig {
    int32_t decisionKey = 0x90;
    int32_t cancelKey = 0x91;
    int32_t subKey = 0x92;
    int32_t decisionPad = 0x10;
    int32_t cancelPad = 0x20;
    int32_t subPad = 0x40;
    bool operator==(const KeyConfig&) const = default;
};

struct KeyRepeat {
    int32_t delay = 16;
    int32_t interval = 5;
    bool operator==(const KeyRepeat&) const = default;
};

// Keyboard codes are stored as given; pad codes 301..315 become masks.
void SetKeyConfig(int code, int action, bool keyboard, KeyConfig& config);
int GetKeyConfig(int action, bool keyboard, const KeyConfig& config);
std::string GetKeyConfigText(int action, bool keyboard, const KeyConfig& config);

// The mouse of the game input.
struct InputState {
    int32_t mouseX = 0, mouseY = 0;
    int32_t previousMouseX = 0, previousMouseY = 0;
};
InputState& CurrentInputState();

// Where the interpreter is, published before each command.
struct ProcessingLocation {
    int32_t mapEvent = 0;
    int32_t commonEvent = 0;
    int32_t line = 0;
};
inline ProcessingLocation CurrentProcessingLocation;

// Makes the error box's location line read the published location.
void InstallInterpreterSources();

}  // namespace vorn
