// Parallel common events: one runner for each common event of start type 2
// (parallel while its condition holds) or 3 (parallel always), with zero or
// one interpreter of its own. The current map holds the list, builds it when
// a map is set up, updates the starts at each page refresh and steps every
// runner each frame.
#pragma once

#include <cstdint>
#include <vector>

#include "game/core/event_interpreter.h"

namespace vorn {

class CommonEventRunner {
public:
    // Evaluates the start at once.
    explicit CommonEventRunner(int32_t number);

    int32_t number = 0;
    // Active with one interpreter, stopped with none.
    InterpreterList interpreters;

    bool active() const { return !interpreters.empty(); }
    // Low nibble of the trigger; 0xFF when the table has no such event.
    int GetCommonEventStartType() const;
    bool CheckCommonEventCondition() const;
    // Starts an idle interpreter when the event should run; stops a running
    // one wherever it is when it should not (its waits and text input go
    // with it).
    void UpdateCommonEventStart();
    // One frame: an idle interpreter starts over on the table's own list.
    void RunCommonEventRunner();
};

class CommonEventRunnerList {
public:
    std::vector<CommonEventRunner> runners;

    // One runner per parallel common event of the loaded table, in table order.
    void Build();
    // At each page refresh.
    void UpdateStarts();
    // Every frame, in list order.
    void RunAll();
    void Clear() { runners.clear(); }
};

}  // namespace vorn
