// A scenario folder in a temporary current folder, a variable database with
// named characters, and variables the test sets.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/data/database.h"
#include "game/scenario/event_parser.h"
#include "game/scenario/name_maps.h"
#include "game/scenario/scenario_services.h"
#include "platform/text/text.h"
#include "tests/support/report_recorder.h"
#include "tests/support/temp_dir.h"

namespace vorn::test {

// CP932 from UTF-8.
inline std::string S(std::string_view utf8) { return text::Utf8ToCp932(utf8); }

// A database whose types hold one string column of the given row names
// (an absent type has no rows).
Database NamedRowsDatabase(const std::map<int32_t, std::vector<std::string>>& utf8Names);

// A type of `rows` rows whose columns have these kinds (kDbKindInt or
// kDbKindString), in column order.
DbTypeData TypedRows(int32_t rows, const std::vector<int32_t>& kinds);

// A common-event call of the engine.
struct CommonEventCall {
    int32_t number;
    std::vector<int32_t> integers;
    std::vector<std::string> strings;
    bool operator==(const CommonEventCall&) const = default;
};

class ScenarioTest : public ::testing::Test {
protected:
    ScenarioTest();
    ~ScenarioTest() override;

    // Writes "Data\" + relative (UTF-8 lines joined with CR LF, as CP932).
    void WriteEvent(const std::string& relative, const std::vector<std::string>& utf8Lines);
    // Parses "Data\" + relative as its own file.
    ScenarioEvent Parse(const std::string& relative, const std::vector<std::string>& utf8Lines);

    std::map<int32_t, int32_t> variables;
    std::map<int32_t, std::string> stringVariables;
    // With useVariableDb, IDs of the variable database's range that the maps
    // do not hold reach VariableDatabase(), which the fixture restores;
    // otherwise every ID stays in the maps.
    bool useVariableDb = false;
    std::vector<CommonEventCall> calls;
    TempDir dir;
    ScopedCwd cwd{dir.path()};

private:
    ScenarioServices previous_;
    Database savedVariableDb_;
};

}  // namespace vorn::test
