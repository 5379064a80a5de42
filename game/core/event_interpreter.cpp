/*
 * Keeps the state of event interpreters: the command list each one runs and its position in it,
 * what it waits on, its branch and loop records, and its children. An interpreter is initialised
 * first, then started on a list, and its commands are fetched through List() and CurrentCommand()
 * by position. Code outside refers to an interpreter by a numeric handle, which FindInterpreter
 * turns back into a pointer. Interpreters dropped from a list pass through RetireInterpreter,
 * which puts off their deletion while any InterpreterStep is alive. Variable access goes through
 * the shared store, after codes relative to the current event are made absolute.
 */
#include "game/core/event_interpreter.h"

#include <cstdlib>
#include <unordered_map>
#include <utility>

#include "game/core/base_utils.h"
#include "game/core/error_box.h"
#include "game/core/game_services.h"
#include "game/core/game_ini.h"
#include "game/core/input_devices.h"
#include "game/core/input_state.h"
#include "game/core/key_config.h"
#include "game/core/processing_location.h"
#include "game/core/run_values.h"
#include "game/core/main_interpreter.h"
#include "game/core/processing_location.h"
#include "game/core/system_state.h"
#include "game/core/variable_store.h"
#include "game/data/database.h"
#include "media/base/log.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

// The live interpreters by handle. A move hands the handle on, so the table
// follows each move.
std::unordered_map<uint64_t, EventInterpreter*>& Live() {
    static std::unordered_map<uint64_t, EventInterpreter*> live;
    return live;
}
// Starts at 1 because 0 marks an interpreter without a handle, such as one whose handle a move has
// taken.
uint64_t nextHandle = 1;

// Interpreters dropped while a step ran, freed when the outermost step
// returns. Never destroyed: a program that ends inside a step (a fatal data
// error) still destroys the main interpreter, whose child then retires.
std::vector<std::unique_ptr<EventInterpreter>>& Retired() {
    static auto* retired = new std::vector<std::unique_ptr<EventInterpreter>>();
    return *retired;
}

using Owned = std::unique_ptr<EventInterpreter, RetireInterpreter>;

// Steps alive over all interpreters together; stepsUnderWay_ counts those of a single one.
// Deletion waits on this count, since a step of a child may drop an interpreter whose own step is
// still on the stack.
int32_t stepDepth = 0;

}  // namespace

// The deleter behind the owning pointers of InterpreterList. Outside a step, `owned` deletes the
// interpreter on return; inside one it moves to the retired list. Until it is really deleted it
// stays in the live table, so FindInterpreter still finds it.
void RetireInterpreter::operator()(EventInterpreter* interpreter) const {
    if (!interpreter) return;
    // What it waited on ends with it, at once: no window releases it later.
    interpreter->ReleaseExternal();
    interpreter->retired_ = true;
    std::unique_ptr<EventInterpreter> owned(interpreter);
    if (stepDepth > 0) Retired().push_back(std::move(owned));
}

// Copies deeply: each item becomes a new interpreter with a handle of its own, and its children
// are copied the same way.
InterpreterList::InterpreterList(const InterpreterList& other) {
    items_.reserve(other.items_.size());
    for (const auto& item : other.items_) items_.push_back(Owned(new EventInterpreter(*item)));
}

InterpreterList& InterpreterList::operator=(const InterpreterList& other) {
    // The copy is complete before an old item is dropped, so `other` may belong to an interpreter
    // that this list owns.
    if (this != &other) *this = InterpreterList(other);
    return *this;
}

// The items sit behind pointers, so the returned reference stays valid when the list grows.
EventInterpreter& InterpreterList::emplace_back() { return *items_.emplace_back(Owned(new EventInterpreter())); }

// The new item takes over the argument's handle, so whoever holds that handle now reaches the item
// in the list.
EventInterpreter& InterpreterList::push_back(EventInterpreter&& interpreter) {
    return *items_.emplace_back(Owned(new EventInterpreter(std::move(interpreter))));
}

// Erasing runs the deleter above, so an interpreter may drop the entry it is running from; the
// remaining items move down one index.
void InterpreterList::pop_front() {
    if (!items_.empty()) items_.erase(items_.begin());
}

void InterpreterList::resize(size_t count) {
    while (items_.size() > count) items_.pop_back();
    while (items_.size() < count) emplace_back();
}

// Bracket for running an interpreter: while it lives, the interpreter may be neither moved nor
// assigned to, and dropped interpreters stay in memory.
InterpreterStep::InterpreterStep(EventInterpreter& interpreter) : interpreter_(interpreter) {
    ++interpreter_.stepsUnderWay_;
    ++stepDepth;
}

InterpreterStep::~InterpreterStep() {
    --interpreter_.stepsUnderWay_;
    if (--stepDepth > 0) return;
    // Freeing one frees what it held, at once now.
    while (!Retired().empty()) {
        // The batch is taken out of the shared list before it is destroyed, so nothing changes
        // that list while its elements go. The depth is already 0 here, so children of the batch
        // are deleted directly instead of being queued again.
        std::vector<std::unique_ptr<EventInterpreter>> batch;
        batch.swap(Retired());
    }
}

// Moving or overwriting an interpreter in its step would change the state under the code still
// running on it, so the program ends with a log line instead.
void EventInterpreter::CheckNotInStep(const char* operation) const {
    if (!InStep()) return;
    LogFmtAdd("internal error: %s of an interpreter in its step (event %d, common event %d, line %d)",
              operation, eventNumber, commonEventNumber, programCounter);
    std::abort();
}

// Gives null once the interpreter is deleted. Handles count up and are not given out again, so an
// old one cannot reach a newer interpreter.
EventInterpreter* FindInterpreter(uint64_t handle) {
    auto it = Live().find(handle);
    return it == Live().end() ? nullptr : it->second;
}

void EventInterpreter::Register() {
    handle_ = nextHandle++;
    Live()[handle_] = this;
}

void EventInterpreter::Unregister() {
    // A moved-from interpreter has handle 0 and must not touch the table, whose entry now points
    // to its successor.
    if (handle_ == 0) return;
    Live().erase(handle_);
    handle_ = 0;
}

EventInterpreter::EventInterpreter() { Register(); }

// The copy gets a new handle and no key input: the input has one owner, which deletes it. The
// running list is stored as a source and numbers, not a pointer, so a copy running its own list
// resolves to its own `ownList`.
EventInterpreter::EventInterpreter(const EventInterpreter& other)
    : mainFlag(other.mainFlag), callDepth(other.callDepth), programCounter(other.programCounter),
      suspended(other.suspended), waitingForMoves(other.waitingForMoves), waitingForKey(other.waitingForKey),
      mapNumber(other.mapNumber), eventNumber(other.eventNumber), commonEventNumber(other.commonEventNumber),
      waitFrames(other.waitFrames), children(other.children), currentArguments(other.currentArguments),
      branchResults(other.branchResults), runningList(other.runningList), ownList(other.ownList),
      autoRunCommonEvents(other.autoRunCommonEvents), loopIndentStack(other.loopIndentStack),
      loopCounterStack(other.loopCounterStack), keyboardCaptureState(other.keyboardCaptureState),
      padCaptureState(other.padCaptureState), textInputHandle(0), textInputTarget(other.textInputTarget),
      textInputText(other.textInputText), commandsThisFrame(other.commandsThisFrame),
      callNesting(other.callNesting) {
    Register();
}

// Key input and handle are exchanged for 0, so destroying the source neither deletes the input nor
// removes the table entry.
EventInterpreter::EventInterpreter(EventInterpreter&& other) noexcept
    : mainFlag(other.mainFlag), callDepth(other.callDepth), programCounter(other.programCounter),
      suspended(other.suspended), waitingForMoves(other.waitingForMoves), waitingForKey(other.waitingForKey),
      mapNumber(other.mapNumber), eventNumber(other.eventNumber), commonEventNumber(other.commonEventNumber),
      waitFrames(other.waitFrames), children(std::move(other.children)),
      currentArguments(std::move(other.currentArguments)), branchResults(other.branchResults),
      runningList(other.runningList), ownList(std::move(other.ownList)),
      autoRunCommonEvents(std::move(other.autoRunCommonEvents)), loopIndentStack(std::move(other.loopIndentStack)),
      loopCounterStack(std::move(other.loopCounterStack)), keyboardCaptureState(other.keyboardCaptureState),
      padCaptureState(other.padCaptureState), textInputHandle(std::exchange(other.textInputHandle, 0)),
      textInputTarget(other.textInputTarget), textInputText(std::move(other.textInputText)),
      commandsThisFrame(other.commandsThisFrame), callNesting(other.callNesting),
      handle_(std::exchange(other.handle_, 0)) {
    other.CheckNotInStep("move");
    if (handle_ != 0) Live()[handle_] = this;
}

EventInterpreter& EventInterpreter::operator=(const EventInterpreter& other) {
    if (this == &other) return *this;
    // The temporary's handle lasts only for this call, since the move assignment below keeps the
    // target's handle. The target ends up without a key input, as any copy does.
    EventInterpreter copy(other);
    return *this = std::move(copy);
}

EventInterpreter& EventInterpreter::operator=(EventInterpreter&& other) noexcept {
    if (this == &other) return *this;
    CheckNotInStep("assignment");
    other.CheckNotInStep("move");
    // This interpreter's identity stays; what it waited on ends with its state.
    ReleaseExternal();
    const uint64_t keep = handle_;
    mainFlag = other.mainFlag;
    callDepth = other.callDepth;
    programCounter = other.programCounter;
    suspended = other.suspended;
    waitingForMoves = other.waitingForMoves;
    waitingForKey = other.waitingForKey;
    mapNumber = other.mapNumber;
    eventNumber = other.eventNumber;
    commonEventNumber = other.commonEventNumber;
    waitFrames = other.waitFrames;
    // The previous children are dropped here through the deleter, so one that is in its step
    // outlives the assignment.
    children = std::move(other.children);
    currentArguments = std::move(other.currentArguments);
    branchResults = other.branchResults;
    runningList = other.runningList;
    ownList = std::move(other.ownList);
    autoRunCommonEvents = std::move(other.autoRunCommonEvents);
    loopIndentStack = std::move(other.loopIndentStack);
    loopCounterStack = std::move(other.loopCounterStack);
    keyboardCaptureState = other.keyboardCaptureState;
    padCaptureState = other.padCaptureState;
    textInputHandle = std::exchange(other.textInputHandle, 0);
    textInputTarget = other.textInputTarget;
    textInputText = std::move(other.textInputText);
    commandsThisFrame = other.commandsThisFrame;
    callNesting = other.callNesting;
    handle_ = keep;
    return *this;
}

EventInterpreter::~EventInterpreter() {
    // Must come before Unregister, which zeroes the handle that the waiter slots are searched for.
    ReleaseExternal();
    Unregister();
}

// Frees the key input this interpreter owns and clears the waiter slots that
// name it.
void EventInterpreter::ReleaseExternal() {
    // Zeroing the handle makes a second call harmless: a retired interpreter is released at once
    // and again in its destructor.
    if (textInputHandle != 0) {
        KeyInput().Delete(textInputHandle);
        textInputHandle = 0;
        MainInterpreter().textInputResult = -1;
    }
    System().ForgetWaiter(handle_);
}

namespace {
void ReportCallsTooDeep() {
    ShowErrorBox(FormatText(text::Sjis("コモンイベントの呼び出しが%d段を越えました"), kMaxCallDepth),
                 GetProcessingLocationText(), "");
}
}  // namespace

// Refuses a depth above kMaxCallDepth with a report, leaving the interpreter reset. The fields set
// before the final reset survive it, since ResetInterpreter leaves the depth, the main flag and
// the automatic common events alone.
bool EventInterpreter::InitInterpreter(int32_t depth, uint8_t mainFlagValue) {
    if (depth > kMaxCallDepth) {
        ReportCallsTooDeep();
        ResetInterpreter();
        return false;
    }
    callDepth = depth;
    mainFlag = mainFlagValue;
    if (mainFlag) {
        for (const CommonEvent& event : CommonEvents().events)
            if (event.startType() == 1) autoRunCommonEvents.push_back(event);
    }
    ResetInterpreter();
    return true;
}

// Nesting is counted from the parent, independently of `depth`, so a chain of calls is bounded
// even where the depth passed in does not grow. A parent already at kMaxCallDepth gets no child.
bool EventInterpreter::InitChild(const EventInterpreter& parent, int32_t depth) {
    const int32_t nesting = parent.callNesting + 1;
    if (nesting > kMaxCallDepth) {
        ReportCallsTooDeep();
        ResetInterpreter();
        return false;
    }
    if (!InitInterpreter(depth, 0)) return false;
    callNesting = nesting;
    return true;
}

// Returns to running nothing and waiting on nothing. The handle, call depth, nesting and `ownList`
// are kept.
void EventInterpreter::ResetInterpreter() {
    ReleaseExternal();
    mapNumber = 0;
    eventNumber = -1;
    commonEventNumber = -1;
    suspended = waitingForMoves = waitingForKey = 0;
    waitFrames = 0;
    runningList = {};
    commandsThisFrame = 0;
    children.clear();
    branchResults.fill(0);
    loopIndentStack.clear();
    loopCounterStack.clear();
    keyboardCaptureState = padCaptureState = 0;
}

void EventInterpreter::StartInterpreter(RunningList list, int32_t eventNum, int32_t commonEventNum) {
    // A start within a frame keeps the frame's count, so an automatic event
    // that ends and starts again at once is still held by the limit.
    const int32_t counted = commandsThisFrame;
    ResetInterpreter();
    commandsThisFrame = counted;
    // The map is noted at the start, and later variable accesses pass this number to the store.
    mapNumber = Services().map->CurrentMapNumber();
    eventNumber = eventNum;
    commonEventNumber = commonEventNum;
    runningList = list;
    programCounter = 0;
    branchResults.fill(0);
}

void EventInterpreter::StartInterpreterCopy(std::vector<EventCommand> commands, int32_t eventNum,
                                            int32_t commonEventNum) {
    StartInterpreter({RunningList::Source::Own, -1, -1}, eventNum, commonEventNum);
    // Set after the start, which selects `ownList` as the source. The commands are taken by value,
    // so later changes to the caller's list do not reach this run.
    ownList = std::move(commands);
}

// Looked up afresh on each call from the source and numbers; null when the common event is not
// found.
const std::vector<EventCommand>* EventInterpreter::List() const {
    switch (runningList.source) {
        case RunningList::Source::Own: return &ownList;
        case RunningList::Source::CommonEvent: {
            const CommonEvent* event = CommonEvents().Find(runningList.number);
            return event ? &event->commands : nullptr;
        }
        case RunningList::Source::Page:
            return Services().map->PageCommands(runningList.number, runningList.page);
        default: return nullptr;
    }
}

const EventCommand* EventInterpreter::CurrentCommand() const {
    const std::vector<EventCommand>* list = List();
    // A position equal to the list's size counts as past the end: with 5 commands, 4 is the last
    // valid one.
    if (!list || programCounter < 0 || size_t(programCounter) >= list->size()) return nullptr;
    return &(*list)[size_t(programCounter)];
}

std::string EventInterpreter::StringArgument(size_t n) const {
    const EventCommand* command = CurrentCommand();
    return command && n < command->strings.size() ? command->strings[n] : std::string();
}

// An indent outside the slots reads as 0, and SetBranchResult ignores a write to one.
int32_t EventInterpreter::BranchResult(int indent) const {
    return indent >= 0 && indent < kBranchResultSlots ? branchResults[size_t(indent)] : 0;
}

void EventInterpreter::SetBranchResult(int indent, int32_t value) {
    if (indent >= 0 && indent < kBranchResultSlots) branchResults[size_t(indent)] = value;
}

void EventInterpreter::EndEventProcessing() {
    runningList = {};
    loopIndentStack.clear();
    loopCounterStack.clear();
    // With a restart pending the map is left untouched. Otherwise only a main interpreter running
    // an event that still exists gives the facing back.
    if (System().restartFlag) return;
    if (mainFlag && eventNumber > -1 && Services().map->CharacterExists(eventNumber))
        Services().map->RestoreFacingAfterEvent(eventNumber);
}

// Stops one short of the next command with the same indent. With indents 1, 2, 2, 1 and the
// counter at 0 it ends at 2, just before the match at 3. Only equality counts, so shallower
// commands are passed too; without a match it ends on the last command.
void EventInterpreter::SkipToSameIndent() {
    const std::vector<EventCommand>* list = List();
    if (!list || programCounter < 0 || size_t(programCounter) >= list->size()) return;
    const uint8_t indent = (*list)[size_t(programCounter)].indent;
    while (size_t(programCounter) + 1 < list->size() && (*list)[size_t(programCounter) + 1].indent != indent)
        ++programCounter;
}

// The operand may itself be a variable code. Results from -7 to -2 are returned unchecked, -1
// means this interpreter's own event, and 0 or more must be an existing character. With event 5
// running, -1 gives 5 if that character exists; with no event (-1) it gives nothing.
std::optional<int32_t> EventInterpreter::ResolveCharacterOperand(int32_t operand) {
    const int32_t v = GetVariableValue(operand);
    MapServices& map = *Services().map;
    if (v < -7) return std::nullopt;
    if (v <= -2) return v;
    const int32_t id = v == -1 ? eventNumber : v;
    if (id < 0 || !map.CharacterExists(id)) return std::nullopt;
    return id;
}

void EventInterpreter::HandOffMessage(const std::string& text) {
    suspended = 1;
    System().SetMessageWaiter(1, this);
    System().pendingMessageText = text;
}

// Makes codes relative to the running event absolute. For event 12, 1100003 becomes 1000000 + 120
// + 3 = 1000123 and 9190002 becomes 9100122; for common event 4, 1600007 becomes 15000407. The
// products are 64-bit so that a large number cannot overflow before the final conversion.
int32_t EventInterpreter::RewriteCode(int32_t code) const {
    if (code >= 1100000 && code < 1200000) return int32_t(1000000 + int64_t(eventNumber) * 10 + code % 10);
    if (code >= 1600000 && code < 1700000) return int32_t(15000000 + int64_t(commonEventNumber) * 100 + code % 100);
    if (code >= 9190000 && code < 9200000) return int32_t(9100000 + int64_t(eventNumber) * 10 + code % 10);
    return code;
}

int32_t EventInterpreter::GetVariableValue(int32_t code) {
    // Anything below 1000000, negatives included, is a plain number and not a variable.
    if (code < 1000000) return code;
    VariableStore& store = Variables();
    store.mapOverride = mapNumber;
    return store.ReadVariable(RewriteCode(code));
}

void EventInterpreter::SetVariableValue(int32_t code, int32_t value) {
    VariableStore& store = Variables();
    // The store is shared by the interpreters, so the map number is set before each access;
    // otherwise the one left by another interpreter would apply.
    store.mapOverride = mapNumber;
    store.WriteVariable(RewriteCode(code), value);
}

namespace {
// String access rewrites only the common event's own range; the two event ranges that RewriteCode
// also handles pass through unchanged.
int32_t RewriteCommonSelf(int32_t code, int32_t commonEvent) {
    if (code >= 1600000 && code < 1700000) return int32_t(15000000 + int64_t(commonEvent) * 100 + code % 100);
    return code;
}
}  // namespace

std::string EventInterpreter::GetStringVariable(int32_t code) {
    VariableStore& store = Variables();
    store.mapOverride = mapNumber;
    return store.ReadStringVariable(RewriteCommonSelf(code, commonEventNumber));
}

void EventInterpreter::SetStringVariable(int32_t code, const std::string& text) {
    VariableStore& store = Variables();
    store.mapOverride = mapNumber;
    store.WriteStringVariable(RewriteCommonSelf(code, commonEventNumber), text);
}

}  // namespace vorn
