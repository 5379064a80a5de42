/*
 * Builds small databases and the surroundings in which scenario tests run. The constructor saves
 * the variable database, replaces the scenario services with lambdas over the fixture's own maps
 * and call list, and fills the name maps; the destructor puts services and database back. Variable
 * reads and writes prefer the maps and turn to the database if useVariableDb is set.
 */
#include "tests/game/scenario/scenario_fixture.h"

namespace vorn::test {

Database NamedRowsDatabase(const std::map<int32_t, std::vector<std::string>>& utf8Names) {
    Database db;
    // The map is ordered, so its last key is the highest type: keys 0 and 11 give 12 types, of
    // which 1 to 10 stay without rows.
    const int32_t typeCount = utf8Names.empty() ? 0 : utf8Names.rbegin()->first + 1;
    db.types.resize(size_t(typeCount));
    db.definitions.resize(size_t(typeCount));
    for (DbTypeData& type : db.types) type.rows.clear();
    for (const auto& [type, names] : utf8Names) {
        for (const std::string& name : names) {
            DbDataRow row;
            row.strings[0] = S(name);
            db.types[size_t(type)].rows.push_back(row);
        }
    }
    return db;
}

DbTypeData TypedRows(int32_t rows, const std::vector<int32_t>& kinds) {
    DbTypeData type;
    type.columns.clear();
    int32_t ints = 0, strings = 0;
    // The second argument counts within its kind: int, string, string gives 0, 0, 1, as a row
    // keeps integers and strings in separate lists.
    for (int32_t kind : kinds) type.columns.push_back(DbColumnDescriptor(kind, kind == kDbKindInt ? ints++ : strings++));
    DbDataRow row;
    row.integers.assign(size_t(ints), 0);
    row.strings.assign(size_t(strings), std::string());
    type.rows.assign(size_t(rows), row);
    return type;
}

ScenarioTest::ScenarioTest() : savedVariableDb_(VariableDatabase()) {
    // The lambdas look at useVariableDb when called, so a derived constructor or a test can still
    // switch it on.
    previous_ = SetScenarioServices(ScenarioServices{
        [this](int32_t id) {
            auto found = variables.find(id);
            if (found != variables.end()) return found->second;
            if (id < 1'000'000) return id;  // a literal
            return useVariableDb && IsVariableDbId(id) ? DefaultScenarioReadVariable(id) : 0;
        },
        [this](int32_t id) {
            auto found = stringVariables.find(id);
            if (found != stringVariables.end()) return found->second;
            return useVariableDb && IsVariableDbId(id) ? DefaultScenarioReadStringVariable(id)
                                                        : std::string(kDbErrorText);
        },
        [this](int32_t id, int32_t value) {
            // An entry in the map hides the database: once a test has set an ID there, writes stay
            // there too, and later reads see them.
            if (useVariableDb && IsVariableDbId(id) && !variables.contains(id))
                DefaultScenarioWriteVariable(id, value);
            else
                variables[id] = value;
        },
        [this](int32_t id, const std::string& text) {
            if (useVariableDb && IsVariableDbId(id) && !stringVariables.contains(id))
                DefaultScenarioWriteStringVariable(id, text);
            else
                stringVariables[id] = text;
        },
        [this](int32_t number, const std::vector<int32_t>& integers, const std::vector<std::string>& strings) {
            calls.push_back({number, integers, strings});
        }});
    // Row 0 goes under the fixed hero name; Alice, Bob and Carol get 1, 2 and 3.
    ApplyScenarioAdditions(NamedRowsDatabase({{0, {"Hero", "Alice", "Bob", "Carol"}}}));
}

ScenarioTest::~ScenarioTest() {
    // The installed lambdas point into this object, so they must be gone before it is.
    SetScenarioServices(previous_);
    VariableDatabase() = savedVariableDb_;
}

void ScenarioTest::WriteEvent(const std::string& relative, const std::vector<std::string>& utf8Lines) {
    std::string content;
    for (const std::string& line : utf8Lines) content += S(line) + "\r\n";
    dir.Write("Data/" + relative, content);
}

ScenarioEvent ScenarioTest::Parse(const std::string& relative, const std::vector<std::string>& utf8Lines) {
    WriteEvent(relative, utf8Lines);
    std::string path = relative;
    for (char& c : path)
        if (c == '/') c = '\\';
    ScenarioEvent event(path, 0);
    // ASSERT_TRUE cannot be used here, as it returns without a value; after a failed parse the
    // event is still returned.
    EXPECT_TRUE(ParseScenarioEvent(event, 0));
    return event;
}

}  // namespace vorn::test
