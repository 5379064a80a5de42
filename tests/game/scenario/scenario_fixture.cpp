#include "tests/game/scenario/scenario_fixture.h"

namespace vorn::test {

Database NamedRowsDatabase(const std::map<int32_t, std::vector<std::string>>& utf8Names) {
    Database db;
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

ScenarioTest::ScenarioTest() {
    previous_ = SetScenarioServices(ScenarioServices{
        [this](int32_t id) {
            auto found = variables.find(id);
            return found == variables.end() ? 0 : found->second;
        },
        [this](int32_t id) {
            auto found = stringVariables.find(id);
            return found == stringVariables.end() ? std::string(kDbErrorText) : found->second;
        }});
    ApplyScenarioAdditions(NamedRowsDatabase({{0, {"Hero", "Alice", "Bob", "Carol"}}}));
}

ScenarioTest::~ScenarioTest() { SetScenarioServices(previous_); }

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
    EXPECT_TRUE(ParseScenarioEvent(event, 0));
    return event;
}

}  // namespace vorn::test
