// The process-wide maps from the names that scenario texts use to row
// indexes of the variable database. They outlive title restarts; the
// add-processing rebuilds them.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace vorn {

class Database;

using ScenarioNameMap = std::map<std::string, int32_t>;  // CP932 name -> row

ScenarioNameMap& CharacterIndexMap();  // type 0, plus "なし" -1 and "中央" -2
ScenarioNameMap& FacultyIndexMap();    // type 11
ScenarioNameMap& CircleIndexMap();     // type 12
ScenarioNameMap& AddressIndexMap();    // type 13
ScenarioNameMap& FlagIndexMap();       // type 18
ScenarioNameMap& EventIndexMap();      // type 17
ScenarioNameMap& PositionIndexMap();   // type 19

// Rebuilds the seven maps from the database (the variable database by
// default): the first row of a name wins, row 0 of type 0 is "主人公".
void ApplyScenarioAdditions();
void ApplyScenarioAdditions(const Database& database);

}  // namespace vorn
