// The event interpreter: runs one list of event commands a step at a time
// inside the frame loop. The list an interpreter runs is named relative to
// its owner (its own copy, a common event, a map event's page), so a copy
// never points into another interpreter's storage.
//
// An interpreter that runs a step can be neither reassigned nor destroyed by
// what the step does (a load, a slot access, a map rebuild): everything that
// holds interpreters (a parent its child, a common-event runner, a parallel
// page) holds them in an InterpreterList, by pointer, and one dropped while a
// step runs is retired: it stops at its next check and is freed once the
// outermost step has returned.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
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

class EventInterpreter;

// Drops an interpreter: at once while no step runs, else once the outermost
// step has returned (it is retired meanwhile).
struct RetireInterpreter {
    void operator()(EventInterpreter* interpreter) const;
};

// Interpreters owned by pointer: each keeps its address while it lives.
// Copies are deep (fresh identities); dropping one retires it.
class InterpreterList {
public:
    InterpreterList() = default;
    InterpreterList(const InterpreterList& other);
    InterpreterList& operator=(const InterpreterList& other);
    InterpreterList(InterpreterList&& other) noexcept = default;
    InterpreterList& operator=(InterpreterList&& other) noexcept = default;
    ~InterpreterList() = default;

    bool empty() const { return items_.empty(); }
    size_t size() const { return items_.size(); }
    EventInterpreter& front() { return *items_.front(); }
    const EventInterpreter& front() const { return *items_.front(); }
    EventInterpreter& operator[](size_t i) { return *items_[i]; }
    const EventInterpreter& operator[](size_t i) const { return *items_[i]; }
    // A new, idle interpreter at the end.
    EventInterpreter& emplace_back();
    // Takes over `interpreter`'s state and identity.
    EventInterpreter& push_back(EventInterpreter&& interpreter);
    void pop_front();
    // Keeps the first `count`, adding new ones as needed.
    void resize(size_t count);
    void clear() { items_.clear(); }

private:
    std::vector<std::unique_ptr<EventInterpreter, RetireInterpreter>> items_;
};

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
    InterpreterList children;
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
    // Calls between this interpreter and the one its holder runs. Unlike the
    // call depth it counts page calls too, so every recursion of calls stops
    // at kMaxCallDepth.
    int32_t callNesting = 0;

    // A checked handle that names this interpreter while it lives; 0 never
    // names one.
    uint64_t handle() const { return handle_; }
    // Whether a step of this interpreter is under way (it is then neither
    // assigned nor moved from; its holder retires it rather than free it).
    bool InStep() const { return stepsUnderWay_ > 0; }
    // Dropped by its holder; a retired interpreter runs no further command.
    bool retired() const { return retired_; }

    // False when the depth is above the limit (the interpreter is then left
    // idle and the caller reports it).
    bool InitInterpreter(int32_t depth, uint8_t mainFlagValue);
    // As the child of a call made by `parent`, at `depth`; false, reported
    // as InitInterpreter reports, when calls would nest too deep.
    bool InitChild(const EventInterpreter& parent, int32_t depth);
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
    friend struct RetireInterpreter;
    friend class InterpreterStep;
    void ReleaseExternal();
    void Register();
    void Unregister();
    bool ServeTextInput();
    void ReportFrameLimit();
    // Ends the program when this interpreter is in a step: assigning over it
    // or moving from it would pull its state from under the running handler.
    void CheckNotInStep(const char* operation) const;
    uint64_t handle_ = 0;
    int32_t stepsUnderWay_ = 0;
    bool retired_ = false;
};

// Marks a step of an interpreter as under way for its scope (RunInterpreter
// opens one); the outermost frees the interpreters retired meanwhile.
class InterpreterStep {
public:
    explicit InterpreterStep(EventInterpreter& interpreter);
    ~InterpreterStep();
    InterpreterStep(const InterpreterStep&) = delete;
    InterpreterStep& operator=(const InterpreterStep&) = delete;

private:
    EventInterpreter& interpreter_;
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
