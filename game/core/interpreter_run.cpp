// The run loop and the command dispatch.
#include <array>

#include "game/core/base_utils.h"
#include "game/core/error_box.h"
#include "game/core/event_interpreter.h"
#include "game/core/game_services.h"
#include "game/core/game_ini.h"
#include "game/core/input_devices.h"
#include "game/core/input_state.h"
#include "game/core/key_config.h"
#include "game/core/processing_location.h"
#include "game/core/run_values.h"
#include "game/core/interpreter_hooks.h"
#include "game/core/main_interpreter.h"
#include "game/core/system_state.h"
#include "game/data/database.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

// The kind decides what ExecuteEventCommands does after the handler: Returns hands the handler's
// result to the run loop, FallsThrough ignores it and goes straight on to the next command.
struct Entry {
    CommandKind kind = CommandKind::Unknown;
    CommandHandler handler = nullptr;
};

constexpr int32_t kScenarioCode = 10001;
constexpr size_t kTableSize = 500;

struct DispatchTable {
    std::array<Entry, kTableSize> low{};
    // Code 10001 lies far outside the 500 slots of the table, so it has an entry of its own.
    Entry scenario{CommandKind::Returns, nullptr};

    DispatchTable() {
        constexpr int32_t returns[] = {101, 102, 104, 105, 122, 123, 130, 151, 160, 161, 162, 172, 173, 174, 175,
                                       177, 178, 180, 201, 202, 210, 211, 220, 221, 222, 230, 231, 240, 241, 242,
                                       260, 270, 280, 281, 290};
        constexpr int32_t fallsThrough[] = {111, 112, 121, 124, 140, 150, 170, 171, 176, 179,
                                            212, 213, 250, 401, 402, 420, 421, 498, 499};
        // Codes in neither list stay Unknown, and RegisterCommandHandler refuses them.
        for (int32_t code : returns) low[size_t(code)].kind = CommandKind::Returns;
        for (int32_t code : fallsThrough) low[size_t(code)].kind = CommandKind::FallsThrough;
    }

    Entry* Find(int32_t code) {
        if (code >= 0 && size_t(code) < kTableSize) return &low[size_t(code)];
        return code == kScenarioCode ? &scenario : nullptr;
    }
};

DispatchTable& Table() {
    static DispatchTable table;
    return table;
}

InterpreterHooks& Hooks() {
    static InterpreterHooks hooks;
    return hooks;
}

void Publish(const EventInterpreter& it) {
    CurrentProcessingLocation = {it.eventNumber, it.commonEventNumber, it.programCounter};
}

// A backslash that is not the second byte of a double-byte character is
// doubled, so the escape-code expander shows it as typed.
std::string DoubleBackslashes(const std::string& typed) {
    std::string out;
    out.reserve(typed.size());
    for (size_t i = 0; i < typed.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(typed[i]);
        // Both bytes are copied together, so a second byte of 0x5C is not taken for a backslash. A
        // lead byte that ends the text has no partner and is copied alone.
        if (text::IsLeadByte(c) && i + 1 < typed.size()) {
            out += typed[i];
            out += typed[++i];
            continue;
        }
        out += typed[i];
        if (c == '\\') out += '\\';
    }
    return out;
}

}  // namespace

CommandKind KindOfCommand(int32_t code) {
    const Entry* entry = Table().Find(code);
    return entry ? entry->kind : CommandKind::Unknown;
}

bool RegisterCommandHandler(int32_t code, CommandHandler handler) {
    Entry* entry = Table().Find(code);
    if (!entry || entry->kind == CommandKind::Unknown) return false;
    entry->handler = handler;
    return true;
}

void ClearCommandHandlers() {
    // Only the handlers go; the kinds stay, so the same codes can be registered again.
    for (Entry& entry : Table().low) entry.handler = nullptr;
    Table().scenario.handler = nullptr;
}

std::vector<int32_t> KnownCommandCodes() {
    std::vector<int32_t> codes;
    for (size_t code = 0; code < kTableSize; ++code)
        if (Table().low[code].kind != CommandKind::Unknown) codes.push_back(int32_t(code));
    codes.push_back(kScenarioCode);
    return codes;
}

std::vector<int32_t> CommandCodesWithoutHandler() {
    std::vector<int32_t> missing;
    for (int32_t code : KnownCommandCodes())
        if (!Table().Find(code)->handler) missing.push_back(code);
    return missing;
}

InterpreterHooks CurrentInterpreterHooks() { return Hooks(); }

InterpreterHooks SetInterpreterHooks(InterpreterHooks hooks) {
    InterpreterHooks old = Hooks();
    Hooks() = hooks;
    return old;
}

void EventInterpreter::ReportFrameLimit() {
    // Zeroed before the box, so that counting starts over instead of reporting again at the next
    // command.
    commandsThisFrame = 0;
    ShowErrorBox(FormatText(text::Sjis("1フレームあたりの処理が50000個を越えました！ イベント%d (コモン%d) %d行"),
                            eventNumber, commonEventNumber, programCounter),
                 "", "");
    // Makes the run loop pause. With FramesPerTick at 1 and no other wait in the way, the
    // reporting step itself counts 5 down to 4, four more steps reach 0, and the one after runs
    // commands again.
    waitFrames = 5;
}

// False while the input is still being typed.
bool EventInterpreter::ServeTextInput() {
    KeyStringInput& input = KeyInput();
    const int handle = textInputHandle;
    const int state = input.Check(handle);
    if (state == 0) return false;
    // State 2 gives the result -1 and writes textInputText as it stood, without fetching what was
    // typed.
    if (state == 2) {
        input.Delete(handle);
        textInputHandle = 0;
        MainInterpreter().textInputResult = -1;
        SetStringVariable(textInputTarget, textInputText);
        return true;
    }
    MainInterpreter().textInputResult = 0;
    // The text has to be fetched before Delete gives up the handle. Setting textInputHandle to 0
    // then keeps the run loop from coming back here.
    const std::string typed = input.Text(handle);
    input.Delete(handle);
    textInputHandle = 0;
    textInputText = DoubleBackslashes(typed);
    SetStringVariable(textInputTarget, textInputText);
    return true;
}

// Runs commands until something makes the interpreter wait. Each round goes through the waits in a
// fixed order, child first, and the first one still active ends the step; the next call starts
// again from the top, so the wait state must live in members.
void EventInterpreter::RunInterpreter() {
    if (InterpreterStopFlag || retired_) return;
    const InterpreterStep step(*this);
    commandsThisFrame = 0;
    SystemState& sys = System();
    for (;;) {
        if (++commandsThisFrame > kCommandsPerFrameLimit) ReportFrameLimit();
        if (!children.empty()) {
            children.front().RunInterpreter();
            // The child's step may have dropped this interpreter or its child.
            if (InterpreterStopFlag || retired_) return;
            // A child that has finished is removed, and if none is left the parent goes on within
            // the same step. Otherwise the parent stays where it is until a later step.
            if (!children.empty() && !children.front().IsInterpreterRunning()) children.pop_front();
            if (!children.empty()) return;
        }
        if (textInputHandle != 0 && !ServeTextInput()) return;
        if (suspended) return;
        if (sys.transitionRunning && sys.transitionWait) return;
        if (waitingForMoves) {
            if (Services().map->AnyForcedRouteRunning()) return;
            waitingForMoves = 0;
        }
        if (sys.scrollWait) {
            if (Services().map->IsMapScrolling()) return;
            sys.scrollWait = 0;
        }
        if (waitingForKey) {
            if (Hooks().pollKeyInput) Hooks().pollKeyInput(*this);
            // Ends the step even if the poll has just cleared the wait; commands go on at the next
            // call.
            return;
        }
        if (waitFrames > 0) {
            // May pass below zero: a wait of 3 with FramesPerTick 2 goes to 1, then -1, and the
            // third step runs commands.
            waitFrames -= FramesPerTick;
            return;
        }
        if (sys.SceneNumber == 0) return;
        if (!IsInterpreterRunning()) {
            // Only the main interpreter, and only at call depth 0, may pick up an automatic event.
            // The hook need not start one, hence the second check.
            if (mainFlag && callDepth == 0 && Hooks().pickAutoRunEvent) Hooks().pickAutoRunEvent(*this);
            if (!IsInterpreterRunning()) return;
        }
        // Published before the handlers run, so an error box raised by one of them names this
        // command.
        Publish(*this);
        // A retired interpreter is still whole here: it reports a pending
        // database-read error for the command it ran, then stops.
        if (!ExecuteEventCommands() || sys.SceneNumber < 1) return;
        if (DbReadErrorFlag() >= 1) {
            ShowErrorBox(FormatText(text::Sjis("Ev%d Common%d Line%d DBの存在しない部分を読みに行こうとしました"),
                                    eventNumber, commonEventNumber, programCounter),
                         "", "");
            // Cleared once reported, so the next command does not raise the same box.
            DbReadErrorFlag() = 0;
        }
        if (InterpreterStopFlag || retired_) return;
        // Steps past the command at which ExecuteEventCommands stopped.
        ++programCounter;
    }
}

bool EventInterpreter::ExecuteEventCommands() {
    // Also when called on its own: the handlers run inside a step.
    const InterpreterStep step(*this);
    // Runs FallsThrough commands in a row up to the first Returns command. With two of the former
    // at 10 and 11 and the latter at 12, it leaves programCounter at 12 and the run loop moves it
    // to 13. The first command was already counted and published by the run loop, so only the
    // later ones are here.
    for (bool first = true;; first = false) {
        if (!first) {
            ++programCounter;
            CurrentProcessingLocation.line = programCounter;
            ++commandsThisFrame;
        }
        if (commandsThisFrame > kCommandsPerFrameLimit) {
            ReportFrameLimit();
            return true;
        }
        // Fetched anew on each pass, so that whatever the previous handler changed is seen.
        const std::vector<EventCommand>* list = List();
        if (!list || programCounter < 0 || size_t(programCounter) >= list->size()) {
            EndEventProcessing();
            return true;
        }
        const EventCommand& command = (*list)[size_t(programCounter)];
        // Copied out of the list for the handlers to read; command itself refers into the list and
        // is not touched once a handler has run.
        currentArguments.assign(command.arguments.begin(), command.arguments.end());
        const Entry* entry = Table().Find(command.code());
        // A code without a handler is passed over, but the next pass still counts towards the
        // frame limit.
        if (!entry || !entry->handler) continue;
        if (entry->kind == CommandKind::Returns) return entry->handler(*this);
        entry->handler(*this);
        // True rather than false, because false would end the run loop before it looks at the
        // database-read flag.
        if (retired_) return true;
    }
}

}  // namespace vorn
