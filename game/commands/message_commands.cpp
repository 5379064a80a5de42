/*
 * Turns message and choice commands into pending text in the run-wide state. A new text is
 * accepted only while no message or choice text is pending; otherwise the handler returns false
 * before it changes anything. A message directly followed by a choices command takes that command
 * along, while choices on their own go through DoChoices. Both paths end in SetUpChoices, which
 * queues the items, suspends the interpreter and registers it as the one that waits for the
 * answer.
 */
#include "game/commands/message_commands.h"

#include "game/core/game_services.h"
#include "game/core/system_state.h"
#include "game/core/system_variables.h"

namespace vorn {
namespace {

constexpr int32_t kChoicesCode = 102;

bool WindowsBusy() {
    const SystemState& sys = System();
    return !sys.pendingMessageText.empty() || !sys.pendingChoiceText.empty();
}

}  // namespace

bool DoMessage(EventInterpreter& it) {
    if (WindowsBusy()) return false;
    SystemState& sys = System();
    const std::string expanded = Services().presentation->ExpandWrappedMessageText(
        it.StringArgument(0), it.eventNumber, it.commonEventNumber, it.mapNumber, GetSystemString(26),
        GetSystemString(27));
    // A message that expands to nothing is handed off as one space, since WindowsBusy takes an
    // empty pending text for no message. The stored last text stays empty.
    it.HandOffMessage(expanded.empty() ? " " : expanded);
    sys.lastMessageText = expanded;
    sys.secondMessageText.clear();
    sys.messageCloseRequest = 0;
    const std::vector<EventCommand>* list = it.List();
    const size_t next = size_t(it.programCounter) + 1;
    if (list && it.programCounter >= 0 && next < list->size() && (*list)[next].code() == kChoicesCode) {
        // Step onto the choices command before setting it up: SetUpChoices reads the indent at the
        // program counter, and the command is not run a second time on its own.
        ++it.programCounter;
        sys.choicePositionValue = 0;
        sys.choiceWithMessage = 1;
        sys.choiceClosedWithMessage = 0;
        const EventCommand choices = (*list)[next];
        SetUpChoices(it, choices);
    }
    return true;
}

bool DoChoices(EventInterpreter& it) {
    if (WindowsBusy()) return false;
    SystemState& sys = System();
    // SetUpChoices lowers this request again, so it stays raised only when there is no current
    // command.
    sys.choiceCloseRequest = 1;
    sys.choicePositionValue = 0;
    sys.choiceWithMessage = 0;
    sys.choiceClosedWithMessage = 0;
    const EventCommand* command = it.CurrentCommand();
    if (!command) return true;
    const EventCommand choices = *command;
    SetUpChoices(it, choices);
    return true;
}

void SetUpChoices(EventInterpreter& it, const EventCommand& command) {
    SystemState& sys = System();
    const int32_t option = command.arguments.size() > 1 ? command.arguments[1] : 0;
    // The option packs three fields of four bits: the item count, the cancel value plus 2, and the
    // option bits. An option of 0x123 gives 3 items, a cancel value of 0 and option bits of 1.
    sys.choiceItemCount = option & 0xF;
    sys.choiceCloseRequest = 0;
    if (command.strings.size() == 1 && command.strings[0].empty()) {
        sys.pendingChoiceText += " \n";
    } else {
        PresentationServices& presentation = *Services().presentation;
        for (const std::string& item : command.strings)
            sys.pendingChoiceText += presentation.ExpandMessageText(item, it.eventNumber, it.commonEventNumber,
                                                                    it.mapNumber, false, true) + "\n";
    }
    it.suspended = 1;
    sys.choiceCancelValue = ((option >> 4) & 0xF) - 2;
    sys.choiceOptionBits = (option >> 8) & 0xF;
    const EventCommand* at = it.CurrentCommand();
    sys.SetChoiceWaiter(at ? at->indent : command.indent, &it);
}

bool DoChoiceFlagCommand(EventInterpreter&) {
    System().choiceCloseRequest = 1;
    return true;
}

bool DoMessageFlagCommand(EventInterpreter&) {
    System().messageCloseRequest = 1;
    return true;
}

void InstallMessageCommands() {
    RegisterCommandHandler(101, DoMessage);
    RegisterCommandHandler(102, DoChoices);
    RegisterCommandHandler(104, DoChoiceFlagCommand);
    RegisterCommandHandler(105, DoMessageFlagCommand);
}

}  // namespace vorn
