// The event interpreter: runs one list of event commands a step at a time
// inside the frame loop. Interpreters are values (children, runners and save
// slots hold them by value); the list they run is named relative to their
// owner (their own copy, a common event, a map event's page), so a copy
// never points into another interpreter's storage.
#pragma once

#include <array>
#include <optional>
#include <cstdint>
#include <string>
#include <vector>

#include "game/data/common_event.h"
#include "game/data/event_command.h"

namespace vorn {

// Which list an interpreter runs.
struct RunningList {
    enum class Source : uint8_t { None, Own, CommonEvent, Page };
    Source source = Source::None;
    int32_t number = -1;  // common event number, or map event id
    int32_t page = -1;    // page of the map event
    bool operator==(const RunningList&) const = default;
};

inline constexpr int kBranchResultSlots = 50;
inline constexpr int kCommandsPerFrameLimit = 50000;
inline constexpr int kMaxCallDepth = 100;

class EventInterpreter {
public:
    EventInterpreter();
    EventInterpreter(const EventInterpreter& other);
    EventInterpreter(EventInterpreter&& other) noexcept;
    EventInterpreter& operator=(const EventInterpreter& other);
    EventInterpreter& operator=(EventInterpreter&& other) noexcept;
    virtual ~EventInterpreter();

    // Fields, in record order.
    uint8_t mainFlag = 0;
    int32_t callDepth = 0;
    int32_t programCounter = 0;
    uint8_t suspended = 0;
    uint8_t waitingForMoves = 0;
    uint8_t waitingForKey = 0;
    int32_t mapNumber = 0;
    int32_t eventNumber = -1;
    int32_t commonEventNumber = -1;
    int32_t waitFrames = 0;
    std::vector<EventInterpreter> children;
    std::vector<int32_t> currentArguments;
    std::array<int32_t, kBranchResultSlots> branchResults{};
    RunningList runningList;
    std::vector<EventCommand> ownList;
    std::vector<CommonEvent> autoRunCommonEvents;
    std::vector<int32_t> loopIndentStack;
    std::vector<int32_t> loopCounterStack;
    int32_t keyboardCaptureState = 0;
    int32_t padCaptureState = 0;
    int32_t textInputHandle = 0;  // owned by this interpreter; copies do not take it
    int32_t textInputTarget = 0;
    std::string textInputText;
    int32_t commandsThisFrame = 0;

    // A checked handle that names this interpreter while it lives; 0 never
    // names one.
    uint64_t handle() const { return handle_; }

    // False when the depth is above the limit (the interpreter is then left
    // idle and the caller reports it).
    bool InitInterpreter(int32_t depth, uint8_t mainFlagValue);
    void ResetInterpreter();
    void StartInterpreter(RunningList list, int32_t eventNum, int32_t commonEventNum);
    // Starts on a copy of `commands` held by this interpreter.
    void StartInterpreterCopy(std::vector<EventCommand> commands, int32_t eventNum, int32_t commonEventNum);
    bool IsInterpreterRunning() const { return runningList.source != RunningList::Source::None; }
    void RunInterpreter();
    bool ExecuteEventCommands();
    void EndEventProcessing();
    void SkipToSameIndent();
    // The list being run, or null.
    const std::vector<EventCommand>* List() const;
    const EventCommand* CurrentCommand() const;
    // -2 the hero, -3..-7 the followers, a map event id; nullopt none.
    std::optional<int32_t> ResolveCharacterOperand(int32_t operand);
    void HandOffMessage(const std::string& text);

    // Operand access with the interpreter-relative ranges rewritten.
    int32_t GetVariableValue(int32_t code);
    void SetVariableValue(int32_t code, int32_t value);
    std::string GetStringVariable(int32_t code);
    void SetStringVariable(int32_t code, const std::string& text);
    int32_t RewriteCode(int32_t code) const;

    // Argument n of the command being dispatched; 0 when it has none.
    int32_t Argument(size_t n) const { return n < currentArguments.size() ? currentArguments[n] : 0; }
    // String n of the command at the program counter; "" when it has none.
    std::string StringArgument(size_t n) const;
    // The branch result of an indent; 0 outside 0..49.
    int32_t BranchResult(int indent) const;
    // Ignored outside 0..49.
    void SetBranchResult(int indent, int32_t value);

private:
    void ReleaseExternal();
    void Register();
    void Unregister();
    bool ServeTextInput();
    void ReportFrameLimit();
    uint64_t handle_ = 0;
};

// The live interpreter a handle names, or null.
EventInterpreter* FindInterpreter(uint64_t handle);

// A command handler: true done, false not done. Handlers of falling-through
// codes report nothing that the loop uses.
using CommandHandler = bool (*)(EventInterpreter&);
enum class CommandKind : uint8_t { Unknown, Returns, FallsThrough };
CommandKind KindOfCommand(int32_t code);
// Installs the handler of a known code (false for an unknown code); a null
// handler removes it. A known code without a handler is passed over.
bool RegisterCommandHandler(int32_t code, CommandHandler handler);
void ClearCommandHandlers();
// Every code of the dispatch table, ascending; and those of them that have
// no handler now.
std::vector<int32_t> KnownCommandCodes();
std::vector<int32_t> CommandCodesWithoutHandler();

// Set while a loaded game must stop every interpreter of this frame.
inline bool InterpreterStopFlag = false;

}  // namespace vorn
