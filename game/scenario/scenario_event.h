// One event of a text scenario in parsed form: identity, offer texts, start
// conditions and the code list that the runner executes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vorn {

// Start-condition kinds; any other kind is a variable comparison whose kind
// is the left side's variable ID.
enum ScenarioConditionKind : int32_t {
    kScenarioPeriod = 100,
    kScenarioEventHistory = 101,
    kScenarioOccurrences = 102,
    kScenarioFlagHistory = 103,
};

// Code numbers (integer 0 of every code).
enum ScenarioCode : int32_t {
    kScenarioMessage = 1,
    kScenarioChoiceInit = 10,
    kScenarioChoiceAdd = 11,
    kScenarioChoiceShow = 12,
    kScenarioChoiceJump = 13,
    kScenarioBranch = 30,
    kScenarioBranchElse = 31,
    kScenarioBranchEnd = 32,
    kScenarioLabel = 90,
    kScenarioJump = 91,
    kScenarioEventEnd = 998,
    kScenarioEventVanish = 999,
};

// Connectors between the comparisons of a branch code.
inline constexpr int32_t kScenarioAnd = 100;
inline constexpr int32_t kScenarioOr = 200;
// programCounter of an event that has not started.
inline constexpr int32_t kScenarioNotStarted = -2;
// programCounter of an event ended by code 998 or 999.
inline constexpr int32_t kScenarioEnded = 1000000;

// Texts are CP932.
struct ScenarioEvent {
    ScenarioEvent() : ScenarioEvent(std::string(), 0) {}
    ScenarioEvent(std::string path, int32_t listKind);

    std::string path;
    std::string eventName;
    std::vector<int32_t> conditionKinds;
    std::vector<int32_t> conditionValues;
    std::vector<int32_t> conditionOperators;
    std::vector<std::string> conditionTexts;
    int32_t lastConditionIndex = -1;
    int32_t lineNumber = 0;
    int32_t programCounter = kScenarioNotStarted;
    std::vector<std::vector<int32_t>> codeInts;
    std::vector<std::vector<std::string>> codeTexts;
    std::map<std::string, int32_t> labels;
    std::vector<std::string> choiceLabels;
    std::string appearanceName;
    std::string appearancePlace;
    int32_t listKind = 0;
    int32_t dungeonEventIndex = -1;
    int32_t branchState = 0;
    bool vanished = false;

    bool operator==(const ScenarioEvent&) const = default;
};

// Appends kind 0, value 0, operator 0 and "" and moves lastConditionIndex on.
void AddScenarioCondition(ScenarioEvent& event);

// The value of a period condition for the date p/q/r (wrapping, never
// overflowing).
int32_t PackScenarioDate(int32_t p, int32_t q, int32_t r);

}  // namespace vorn
