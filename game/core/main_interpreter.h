// The main interpreter: the event interpreter that runs triggered map events,
// reserved and auto-run common events, together with the game-wide values
// that save data keep with it (most of them back system variables).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/core/event_interpreter.h"
#include "game/core/game_ini.h"
#include "game/core/input_devices.h"
#include "game/core/input_state.h"
#include "game/core/key_config.h"
#include "game/core/processing_location.h"
#include "game/core/run_values.h"

namespace vorn {

// The game-wide values that save data keep with the main interpreter; a save
// slot holds them alone, without an interpreter.
struct MainInterpreterValues {
    // The defaults, the tile-size dependent ones for the game's tile size.
    MainInterpreterValues();

    int32_t playSeconds = 0;
    int32_t millisecondsIntoSecond = 0;
    int32_t currentBgm = -1;
    int32_t currentBgs = -1;
    float gameSpeed = 1.0f;
    int32_t framesRunPerSecond = 0;
    int32_t framesDrawnPerSecond = 0;
    int32_t sv0 = 0;
    int32_t messageWindowX = -1, messageWindowY = -1;
    int32_t choiceWindowX = -1, choiceWindowY = -1;
    std::array<int32_t, 3> choiceSettings{-1, -1, -1};
    int32_t choiceSetting4 = 0;
    std::array<int16_t, 3> toneCurrent{}, toneTarget{}, toneStart{};
    int16_t toneFramesLeft = -1, toneFramesTotal = -1;
    std::array<int16_t, 3> flashColour{};
    int16_t flashFramesLeft = -1, flashFramesTotal = -1;
    int32_t sv24 = 0;
    int32_t frameSkipMode = 0;
    int32_t fontSize = 22;
    std::array<int32_t, 3> parallaxSettings{-1, 0, 0};
    std::array<int32_t, 5> fogSettings{-1, 0, 0, 0, 255};
    int16_t partyValue = 0;
    KeyRepeat keyRepeat;
    int32_t sv25 = 0;
    uint8_t moveFlag = 0;
    std::array<int16_t, 2> messageLayout{320, 137};
    uint8_t mapDrawingOn = 1;
    int16_t sv37 = 2;
    int32_t textInputResult = 0;
    std::array<int16_t, 2> textInputBox{150, 400};
    std::array<int32_t, 3> messageSettings{120, 1000000, 1};
    uint8_t choiceOption = 1;
    int32_t scrollValue = 0;
    int32_t textSetting = 0;
    int32_t windowSetting = 0;
    int32_t transitionGraphic = -1;
    int32_t transitionFrames = 20;
    uint8_t transitionWait = 0;
    std::vector<std::string> partyList;  // graphic names saved by command 270
    std::vector<int32_t> userValues = std::vector<int32_t>(5, -1);
    int32_t choiceDrawing = 0;
    int32_t parallaxScroll = 0, fogScroll = 0;
    std::array<int32_t, 2> keyInputValues{};
    KeyConfig keyConfig;
    int32_t frameCounter = 0;  // SV 28
    std::string systemString1, systemString2;
    std::array<int32_t, 3> volumes{100, 100, 100};

    bool operator==(const MainInterpreterValues&) const = default;
};

// The main interpreter: an interpreter with the values above. A load or a
// slot access assigns the values only, never the interpreter's run state.
struct MainInterpreterState : EventInterpreter, MainInterpreterValues {
    MainInterpreterState();

    MainInterpreterValues& values() { return *this; }
    const MainInterpreterValues& values() const { return *this; }
};

// The values that follow the tile size (32, or 16 for a small-tile game).
void SetTileSizeDefaults(MainInterpreterValues& state, int tileSize);

// The run's one main interpreter.
MainInterpreterState& MainInterpreter();

// Lets the game input and the error box read the key records and the font
// size (system variable 8) of the main interpreter.
void InstallInterpreterSources();

}  // namespace vorn
