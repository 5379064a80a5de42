/*
 * Carries event command 10001 into the scenario engine and lets the engine reach back into the
 * game. The command's argument picks a sub-command, and results go back to the game through fixed
 * variables. InstallScenarioCommand hands the engine callbacks for variables and common events, so
 * it must run before either direction works. A common event called by the engine gets its
 * arguments in its self variables, then joins the interpreter chain as the new innermost child.
 */
#include "game/commands/scenario_command.h"

#include <algorithm>
#include <utility>

#include "game/core/error_box.h"
#include "game/core/game_services.h"
#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "game/core/variable_store.h"
#include "game/data/common_event.h"
#include "game/data/database.h"
#include "game/scenario/dungeon.h"
#include "game/scenario/name_maps.h"
#include "game/scenario/run_queue.h"
#include "game/scenario/scenario_library.h"
#include "game/scenario/scenario_services.h"
#include "media/media.h"
#include "platform/text/text.h"

namespace vorn {

namespace {

constexpr int32_t kCommonSelfBase = 15'000'000;
constexpr int32_t kCommonSelfSlots = 100;
// Slots 5 to 9 hold the strings, so the integer arguments have to step over them.
constexpr int32_t kFirstStringSlot = 5;
constexpr int32_t kStringSlots = 5;

void Write(int32_t id, int32_t value) { Variables().WriteVariable(id, value); }

// Counts the event lists waiting in the queue, not the events inside them.
int32_t QueueLength(const std::vector<std::vector<ScenarioEvent>>& queue) { return int32_t(queue.size()); }

// Sub-command 0.
void RunOrQueue(EventInterpreter& it, int32_t mode) {
    const std::string name = it.StringArgument(0);
    // An empty name means run what is queued. The length is written after the run, so the game
    // reads what is left; modes other than 0 and 1 do nothing.
    if (name.empty()) {
        if (mode == 0) {
            RunScenarioEventQueue();
            Write(kScenarioQueueLengthVariable, QueueLength(ScenarioLibraryInstance().runQueue));
        } else if (mode == 1) {
            RunDungeonEventQueue();
            Write(kScenarioQueueLengthVariable, QueueLength(DungeonScenarioInstance().runQueue));
        }
        return;
    }
    PresentationServices& presentation = *Services().presentation;
    const std::string expanded =
        presentation.ExpandMessageText(name, it.eventNumber, it.commonEventNumber, it.mapNumber, false, true);
    // The name is expanded with the calling event's numbers first, and escapes are restored only
    // on the result.
    QueueScenarioEventFile(presentation.RestoreEscapeText(expanded));
    // The named event joins the library's queue whatever the mode.
    Write(kScenarioQueueLengthVariable, QueueLength(ScenarioLibraryInstance().runQueue));
}

void Check(int32_t mode, bool triggers) {
    if (mode == 0) {
        if (triggers) {
            // This path leaves the queue length variable as it was.
            CollectFreeActionEvents();
            return;
        }
        CollectStartableEvents();
        Write(kScenarioQueueLengthVariable, QueueLength(ScenarioLibraryInstance().runQueue));
    } else if (mode == 1) {
        // The check runs before the dungeon queue is measured, so the length written next includes
        // whatever the check queued.
        Write(kDungeonTriggerVariable, triggers ? CheckDungeonTriggerEvents() : CheckDungeonEventsAtPosition());
        Write(kScenarioQueueLengthVariable, QueueLength(DungeonScenarioInstance().runQueue));
    }
}

// Values below 1,000,000, negatives included, stand for themselves: 42 gives 42, while 1,100,000
// is read as a variable.
int32_t ReadForScenario(int32_t id) { return id < 1'000'000 ? id : Variables().ReadVariable(id); }

}  // namespace

// Finishes in one go whatever happens; an unknown sub-command such as 6 is passed over. The mode
// matters only to sub-commands 0, 3 and 4.
bool DoScenarioCommand(EventInterpreter& it) {
    const int32_t mode = it.GetVariableValue(kScenarioModeVariable);
    switch (it.Argument(1)) {
        case 0: RunOrQueue(it, mode); break;
        case 1: LoadScenarioFolder(it.StringArgument(0)); break;
        case 2: {
            const int32_t done = LoadScenarioStep();
            Write(kScenarioLoadDoneVariable, done);
            Write(kScenarioLoadTotalVariable, ScenarioLibraryInstance().loadTotal);
            break;
        }
        case 3: Check(mode, false); break;
        case 4: Check(mode, true); break;
        case 5: ApplyScenarioAdditions(); break;
        case 7: LoadDungeon(it.StringArgument(0), it.GetStringVariable(kScenarioDungeonFileVariable)); break;
        default: break;
    }
    return true;
}

bool CallCommonEventFromScript(EventInterpreter& caller, int32_t number, const std::vector<int32_t>& integers,
                               const std::vector<std::string>& strings) {
    // A missing common event is skipped before any slot is written, with a message only in test
    // play.
    if (!CommonEvents().Find(number)) {
        if (TestPlayFlag)
            ShowErrorBox(text::Sjis("【ネムスクリプト　テストプレイ専用エラー】"),
                         text::Sjis("存在しないコモンEv") + std::to_string(number) +
                             text::Sjis("を呼び出そうとしました"),
                         "");
        return true;
    }
    // The remainder drops the 500000 offset: event 500012 gives 12, so its slots start at
    // 15,001,200.
    const int32_t base = kCommonSelfBase + 100 * (number % 100'000);
    for (size_t j = 0; j < integers.size(); ++j) {
        // Integer 4 goes to slot 4, integer 5 to slot 10 and integer 94 to slot 99; integer 95
        // would reach slot 100 and ends the loop.
        const int32_t slot = j < size_t(kFirstStringSlot) ? int32_t(j) : int32_t(j) + kStringSlots;
        if (slot >= kCommonSelfSlots) break;  // past the common event's slots
        const int32_t value = caller.GetVariableValue(integers[j]);
        caller.SetVariableValue(base + slot, value);
    }
    // Strings past the fifth are dropped.
    for (size_t k = 0; k < strings.size() && k < size_t(kStringSlots); ++k)
        caller.SetStringVariable(base + kFirstStringSlot + int32_t(k), strings[k]);
    // The caller's record has no field for the called common event; taking
    // its common event number instead would turn its own self-variable
    // operands to the called event's, so the call leaves it.
    EventInterpreter* innermost = &MainInterpreter();
    while (!innermost->children.empty()) innermost = &innermost->children.front();
    // Built apart and attached only once set up, so a refused child never enters the chain, though
    // the slots written above keep their values.
    EventInterpreter child;
    // Too deep a nesting is reported by the child's set-up itself.
    if (!child.InitInterpreter(innermost->callDepth + 1, 0)) return true;
    child.StartInterpreter({RunningList::Source::CommonEvent, number, -1}, caller.eventNumber, number);
    // The innermost interpreter had no children, so this one becomes its front; a further call
    // made while it is still there nests beneath it.
    innermost->children.push_back(std::move(child));
    return true;
}

void InstallScenarioCommand() {
    RegisterCommandHandler(10001, DoScenarioCommand);
    ScenarioServices services;
    services.readVariable = ReadForScenario;
    services.readStringVariable = [](int32_t id) { return Variables().ReadStringVariable(id); };
    services.writeVariable = [](int32_t id, int32_t value) { Variables().WriteVariable(id, value); };
    services.writeStringVariable = [](int32_t id, const std::string& text) {
        Variables().WriteStringVariable(id, text);
    };
    services.callCommonEvent = [](int32_t number, const std::vector<int32_t>& integers,
                                  const std::vector<std::string>& strings) {
        // The main interpreter is the caller here, so its event number is passed on to the child.
        CallCommonEventFromScript(MainInterpreter(), number, integers, strings);
    };
    SetScenarioServices(std::move(services));
}

}  // namespace vorn
