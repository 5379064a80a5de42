/*
 * Maps an action number and a keyboard-or-pad choice to one field of KeyConfig, turning pad codes
 * into button masks when storing and back when reading. It also holds the one InputState and
 * builds the error box's location text from CurrentProcessingLocation at the moment it is asked
 * for.
 */
#include "game/core/interim_core.h"

#include <cstdio>

#include "game/core/processing_location.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

int32_t* Slot(int action, bool keyboard, KeyConfig& config) {
    switch (action) {
        case 0: return keyboard ? &config.decisionKey : &config.decisionPad;
        case 1: return keyboard ? &config.cancelKey : &config.cancelPad;
        case 2: return keyboard ? &config.subKey : &config.subPad;
        default: return nullptr;
    }
}

}  // namespace

void SetKeyConfig(int code, int action, bool keyboard, KeyConfig& config) {
    int32_t* slot = Slot(action, keyboard, config);
    if (!slot) return;
    int32_t value = code;
    // Code 301 becomes 0x10, 303 becomes 0x40 and 315 becomes 0x40000; a pad code outside the
    // range is stored unchanged.
    if (!keyboard && code >= 301 && code <= 315) value = 0x10 << (code - 301);
    *slot = value;
}

int GetKeyConfig(int action, bool keyboard, const KeyConfig& config) {
    KeyConfig copy = config;
    const int32_t* slot = Slot(action, keyboard, copy);
    if (!slot) return 0;
    if (keyboard) return *slot;
    for (int i = 0; i < 15; ++i)
        if (*slot == (0x10 << i)) return 301 + i;
    // A pad value that is not exactly one of the fifteen masks, such as two buttons combined,
    // reads as 0.
    return 0;
}

std::string GetKeyConfigText(int action, bool keyboard, const KeyConfig& config) {
    int code = GetKeyConfig(action, keyboard, config);
    return code == 0 ? std::string() : std::to_string(code);
}

InputState& CurrentInputState() {
    static InputState state;
    return state;
}

void InstallInterpreterSources() {
    SetProcessingLocationSource([] {
        char buffer[256];
        const ProcessingLocation& at = CurrentProcessingLocation;
        std::snprintf(buffer, sizeof buffer,
                      text::Sjis("処理地点:【マップEv %d コモンEv %d 行%d】  　※もし並列処理のｴﾗｰなら地点不明です"),
                      at.mapEvent, at.commonEvent, at.line);
        return std::string(buffer);
    });
}

}  // namespace vorn
