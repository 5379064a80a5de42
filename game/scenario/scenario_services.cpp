#include "game/scenario/scenario_services.h"

#include <utility>

#include "game/data/database.h"

namespace vorn {

namespace {

struct Cell {
    int32_t type, data, content;
};

bool VariableDbCell(int32_t id, Cell& cell) {
    if (id < kVariableDbIdBase || id >= kVariableDbIdBase + 100'000'000) return false;
    const int32_t offset = id - kVariableDbIdBase;
    cell = {offset / 1'000'000, offset / 100 % 10'000, offset % 100};
    return true;
}

int32_t DefaultReadVariable(int32_t id) {
    Cell cell{};
    if (!VariableDbCell(id, cell)) return 0;
    return VariableDatabase().GetDbIntValue(cell.type, cell.data, cell.content);
}

std::string DefaultReadStringVariable(int32_t id) {
    Cell cell{};
    if (!VariableDbCell(id, cell)) return kDbErrorText;
    return VariableDatabase().GetDbStringValue(cell.type, cell.data, cell.content);
}

ScenarioServices& Installed() {
    static ScenarioServices services;
    return services;
}

}  // namespace

ScenarioServices SetScenarioServices(ScenarioServices services) {
    return std::exchange(Installed(), std::move(services));
}

int32_t ScenarioReadVariable(int32_t id) {
    const ScenarioServices& s = Installed();
    return s.readVariable ? s.readVariable(id) : DefaultReadVariable(id);
}

std::string ScenarioReadStringVariable(int32_t id) {
    const ScenarioServices& s = Installed();
    return s.readStringVariable ? s.readStringVariable(id) : DefaultReadStringVariable(id);
}

}  // namespace vorn
