// Commands 220 (save, load, load and replay), 221 (read one variable of a
// save) and 222 (write one variable of a save).
#include "game/commands/save_commands.h"

#include <string>
#include <vector>

#include "game/commands/flow_commands.h"
#include "game/core/event_interpreter.h"
#include "game/core/main_interpreter.h"
#include "game/data/database.h"
#include "game/save/save_loader.h"
#include "game/save/save_writer.h"
#include "game/save/slot_variables.h"

namespace vorn {
namespace {

struct SaveTarget {
    int32_t slot = 0;
    std::string name;
};

// A string operand names a save (slot 0); otherwise its value is the slot.
SaveTarget ResolveSaveOperand(EventInterpreter& it, int32_t operand, const std::string& defaultName) {
    std::string text = it.GetStringVariable(operand);
    if (text != kDbErrorText) return {0, std::move(text)};
    return {it.GetVariableValue(operand), defaultName};
}

int32_t VariableIdInSave(EventInterpreter& it) {
    const bool indirect = it.currentArguments.size() >= 5 && (it.Argument(4) & 1);
    return indirect ? it.GetVariableValue(it.Argument(3)) : it.Argument(3);
}

bool IsStringOperand(EventInterpreter& it, int32_t operand) { return it.GetStringVariable(operand) != kDbErrorText; }

// The event that loaded does not go on in the loaded game, nor the event it
// called (a child running this handler is retired, not freed).
void StopLoadingEvent() { MainInterpreter().ResetInterpreter(); }

bool DoSaveLoad(EventInterpreter& it) {
    const SaveTarget target = ResolveSaveOperand(it, it.Argument(2), kDefaultSaveName);
    switch (it.Argument(1)) {
    case 0:
        SaveGame(SlotStore(), target.slot, true, target.name);
        break;
    case 1:
        if (LoadGame(SlotStore(), target.slot, true, false, target.name)) {
            DoShowScreen(it);
            InterpreterStopFlag = true;
            StopLoadingEvent();
        }
        break;
    case 2:
        if (LoadGame(SlotStore(), target.slot, false, true, target.name)) InterpreterStopFlag = true;
        break;
    default:
        break;
    }
    return true;
}

bool DoReadSaveSlotVariable(EventInterpreter& it) {
    const SaveTarget target = ResolveSaveOperand(it, it.Argument(2), "");
    const int32_t id = VariableIdInSave(it);
    const int32_t destination = it.Argument(1);
    if (IsStringOperand(it, destination))
        it.SetStringVariable(destination, ReadSaveStringVariable(SlotStore(), target.slot, id, target.name));
    else
        it.SetVariableValue(destination, ReadSaveIntVariable(SlotStore(), target.slot, id, target.name));
    return true;
}

bool DoWriteSaveSlotVariable(EventInterpreter& it) {
    const SaveTarget target = ResolveSaveOperand(it, it.Argument(2), "");
    const int32_t id = VariableIdInSave(it);
    const int32_t source = it.Argument(1);
    if (IsStringOperand(it, source))
        WriteSaveStringVariable(SlotStore(), target.slot, id, it.GetStringVariable(source), target.name);
    else
        WriteSaveIntVariable(SlotStore(), target.slot, id, it.GetVariableValue(source), target.name);
    return true;
}

}  // namespace

void InstallSaveCommands() {
    RegisterCommandHandler(220, DoSaveLoad);
    RegisterCommandHandler(221, DoReadSaveSlotVariable);
    RegisterCommandHandler(222, DoWriteSaveSlotVariable);
}

}  // namespace vorn
