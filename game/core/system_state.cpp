/*
 * Makes the starting state and records, as a handle beside a wait kind, which interpreter waits on
 * the message window and on the choice window.
 */
#include "game/core/system_state.h"

#include "game/core/event_interpreter.h"
#include "game/core/game_services.h"
#include "game/core/game_ini.h"
#include "game/core/input_devices.h"
#include "game/core/input_state.h"
#include "game/core/key_config.h"
#include "game/core/processing_location.h"
#include "game/core/run_values.h"

namespace vorn {

SystemState SystemState::Construct() {
    SystemState state;
    // Both tile setups give a width of 640: 32 * 20 * 1 and 16 * 20 * 2.
    const int width = TileSize * 20 * DisplayScale;
    const int height = TileSize * 15 * DisplayScale;
    state.workImage1 = Services().platform->MakeGraph(width, height);
    state.workImage2 = Services().platform->MakeGraph(width, height);
    return state;
}

void SystemState::SetMessageWaiter(int32_t kind, const EventInterpreter* interpreter) {
    messageWaitKind = kind;
    messageWaiter = interpreter ? interpreter->handle() : 0;
}

void SystemState::SetChoiceWaiter(int32_t kind, const EventInterpreter* interpreter) {
    choiceWaitKind = kind;
    choiceWaiter = interpreter ? interpreter->handle() : 0;
}

void SystemState::ForgetWaiter(uint64_t interpreter) {
    // Handle 0 marks a free slot, so letting it through would match free slots and reset their
    // wait kind.
    if (interpreter == 0) return;
    if (messageWaiter == interpreter) {
        messageWaiter = 0;
        messageWaitKind = -1;
    }
    if (choiceWaiter == interpreter) {
        choiceWaiter = 0;
        choiceWaitKind = -1;
    }
}

// Starts from the field defaults without calling Construct, so both work images are -1 at first.
SystemState& System() {
    static SystemState state;
    return state;
}

}  // namespace vorn
