#include "game/core/common_event_runner.h"

#include "game/core/event_starts.h"
#include "game/data/common_event.h"

namespace vorn {

CommonEventRunner::CommonEventRunner(int32_t eventNumber) : number(eventNumber) { UpdateCommonEventStart(); }

int CommonEventRunner::GetCommonEventStartType() const {
    const CommonEvent* event = CommonEvents().Find(number);
    return event ? event->startType() : 0xFF;
}

bool CommonEventRunner::CheckCommonEventCondition() const {
    const CommonEvent* event = CommonEvents().Find(number);
    return event && CheckVariableCondition(*event);
}

void CommonEventRunner::UpdateCommonEventStart() {
    const int type = GetCommonEventStartType();
    if (type == kCommonEventParallelAlways || (type == kCommonEventParallelWhile && CheckCommonEventCondition())) {
        if (interpreters.empty()) interpreters.emplace_back().InitInterpreter(0, 0);
        return;
    }
    interpreters.clear();
}

void CommonEventRunner::RunCommonEventRunner() {
    if (interpreters.empty()) return;
    EventInterpreter& it = interpreters.front();
    if (!it.IsInterpreterRunning())
        it.StartInterpreter({RunningList::Source::CommonEvent, number, -1}, 0, number);
    // The step may rebuild the runner list (a load): nothing of this runner
    // is touched after it, and the interpreter outlives it while it runs.
    it.RunInterpreter();
}

void CommonEventRunnerList::Build() {
    runners.clear();
    for (const CommonEvent& event : CommonEvents().events) {
        const int type = event.startType();
        if (type == kCommonEventParallelWhile || type == kCommonEventParallelAlways) runners.emplace_back(event.number);
    }
}

void CommonEventRunnerList::UpdateStarts() {
    for (CommonEventRunner& runner : runners) runner.UpdateCommonEventStart();
}

void CommonEventRunnerList::RunAll() {
    // Map changes wait for the frame step; a load rebuilds the list, which is
    // why it is walked by index.
    for (size_t i = 0; i < runners.size(); ++i) runners[i].RunCommonEventRunner();
}

}  // namespace vorn
