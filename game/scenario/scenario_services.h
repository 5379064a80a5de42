// What the scenario engine reads and writes of the running game: variables
// by their IDs, and the common events that show its messages and choices.
// The interpreter installs its own; until then the defaults reach
// variable-database cells only (0 / "<<ERROR>>" for other IDs, writes
// elsewhere dropped) and call no common event.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vorn {

struct ScenarioServices {
    std::function<int32_t(int32_t id)> readVariable;
    std::function<std::string(int32_t id)> readStringVariable;
    std::function<void(int32_t id, int32_t value)> writeVariable;
    std::function<void(int32_t id, const std::string& text)> writeStringVariable;
    std::function<void(int32_t number, const std::vector<int32_t>& integers, const std::vector<std::string>& strings)>
        callCommonEvent;
};

// Installs readers (an empty member restores that default) and returns the
// previous set.
ScenarioServices SetScenarioServices(ScenarioServices services);
// The installed set (members left empty fall back to the defaults below).
const ScenarioServices& InstalledScenarioServices();

int32_t ScenarioReadVariable(int32_t id);
// "<<ERROR>>" when the ID names no string.
std::string ScenarioReadStringVariable(int32_t id);
void ScenarioWriteVariable(int32_t id, int32_t value);
void ScenarioWriteStringVariable(int32_t id, const std::string& text);
void ScenarioCallCommonEvent(int32_t number, const std::vector<int32_t>& integers,
                             const std::vector<std::string>& strings);

// The defaults on their own, for installed services that pass the
// variable database's range through.
int32_t DefaultScenarioReadVariable(int32_t id);
std::string DefaultScenarioReadStringVariable(int32_t id);
void DefaultScenarioWriteVariable(int32_t id, int32_t value);
void DefaultScenarioWriteStringVariable(int32_t id, const std::string& text);
bool IsVariableDbId(int32_t id);

// The variable ID of a variable-database cell: 1100000000 + type * 1000000 +
// data * 100 + content.
inline constexpr int32_t kVariableDbIdBase = 1100000000;
// The variable that picks the variant of a choice's extra text.
inline constexpr int32_t kScenarioChoiceVariantVariable = 2100006;

}  // namespace vorn
