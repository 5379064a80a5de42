// What the scenario engine reads of the running game: variables by their
// IDs. The interpreter installs its own readers; until then the defaults
// read variable-database cells and answer 0 / "<<ERROR>>" for other IDs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vorn {

struct ScenarioServices {
    std::function<int32_t(int32_t id)> readVariable;
    std::function<std::string(int32_t id)> readStringVariable;
};

// Installs readers (an empty member restores that default) and returns the
// previous set.
ScenarioServices SetScenarioServices(ScenarioServices services);

int32_t ScenarioReadVariable(int32_t id);
// "<<ERROR>>" when the ID names no string.
std::string ScenarioReadStringVariable(int32_t id);

// The variable ID of a variable-database cell: 1100000000 + type * 1000000 +
// data * 100 + content.
inline constexpr int32_t kVariableDbIdBase = 1100000000;
// The variable that picks the variant of a choice's extra text.
inline constexpr int32_t kScenarioChoiceVariantVariable = 2100006;

}  // namespace vorn
