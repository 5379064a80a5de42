/*
 * Routes the scenario engine's variable access and common event calls to whatever set of functions
 * is installed. Each Scenario... function looks at its own member of the set at every call and
 * falls back to the matching default when that member is empty. The defaults split an ID into a
 * database cell, and the writing ones first make sure that its row exists. The installed set is
 * shared by the whole program.
 */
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
    // With ID 1102000302 the offset is 2000302: type 2, data 20003 % 10000 = 3, content 2. The
    // range check above keeps the type within 0 to 99.
    cell = {offset / 1'000'000, offset / 100 % 10'000, offset % 100};
    return true;
}

// A written row at or past the end grows the type, as the variable space does.
bool GrowFor(const Cell& cell) {
    Database& db = VariableDatabase();
    if (cell.type >= db.GetDbTypeCount()) return false;
    if (db.GetDbDataCount(cell.type) <= cell.data) db.SetDbDataCount(cell.type, cell.data + 1);
    // The count is read again after growing, so a write goes ahead only when the row is really
    // there.
    return db.GetDbDataCount(cell.type) > cell.data;
}

ScenarioServices& Installed() {
    static ScenarioServices services;
    return services;
}

}  // namespace

bool IsVariableDbId(int32_t id) {
    Cell cell{};
    return VariableDbCell(id, cell);
}

int32_t DefaultScenarioReadVariable(int32_t id) {
    Cell cell{};
    if (!VariableDbCell(id, cell)) return 0;
    // Reading does not go through GrowFor, so a row past the end is passed on as it is.
    return VariableDatabase().GetDbIntValue(cell.type, cell.data, cell.content);
}

std::string DefaultScenarioReadStringVariable(int32_t id) {
    Cell cell{};
    if (!VariableDbCell(id, cell)) return kDbErrorText;
    return VariableDatabase().GetDbStringValue(cell.type, cell.data, cell.content);
}

void DefaultScenarioWriteVariable(int32_t id, int32_t value) {
    Cell cell{};
    if (!VariableDbCell(id, cell) || !GrowFor(cell)) return;
    VariableDatabase().SetDbIntValue(cell.type, cell.data, cell.content, value);
}

void DefaultScenarioWriteStringVariable(int32_t id, const std::string& text) {
    Cell cell{};
    if (!VariableDbCell(id, cell) || !GrowFor(cell)) return;
    VariableDatabase().SetDbStringValue(cell.type, cell.data, cell.content, text);
}

ScenarioServices SetScenarioServices(ScenarioServices services) {
    // The whole set is replaced, not merged: a member left empty goes to its default even if the
    // previous set had filled it. The caller can pass the returned set back in to restore it.
    return std::exchange(Installed(), std::move(services));
}

const ScenarioServices& InstalledScenarioServices() { return Installed(); }

int32_t ScenarioReadVariable(int32_t id) {
    const ScenarioServices& s = Installed();
    // An installed reader receives database IDs too, and nothing falls back after it, so it has to
    // call the default itself for those it does not handle.
    return s.readVariable ? s.readVariable(id) : DefaultScenarioReadVariable(id);
}

std::string ScenarioReadStringVariable(int32_t id) {
    const ScenarioServices& s = Installed();
    return s.readStringVariable ? s.readStringVariable(id) : DefaultScenarioReadStringVariable(id);
}

void ScenarioWriteVariable(int32_t id, int32_t value) {
    const ScenarioServices& s = Installed();
    if (s.writeVariable)
        s.writeVariable(id, value);
    else
        DefaultScenarioWriteVariable(id, value);
}

void ScenarioWriteStringVariable(int32_t id, const std::string& text) {
    const ScenarioServices& s = Installed();
    if (s.writeStringVariable)
        s.writeStringVariable(id, text);
    else
        DefaultScenarioWriteStringVariable(id, text);
}

void ScenarioCallCommonEvent(int32_t number, const std::vector<int32_t>& integers,
                             const std::vector<std::string>& strings) {
    const ScenarioServices& s = Installed();
    // There is no default to fall back to; without an installed function the call does nothing.
    if (s.callCommonEvent) s.callCommonEvent(number, integers, strings);
}

}  // namespace vorn
