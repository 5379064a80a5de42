/*
 * Checks how ApplyScenarioAdditions turns the row names of a database into maps from name to row
 * number. The maps are shared state, and each application builds them anew, so the order of the
 * tests does not matter. Characters differ from the other types: row 0 goes under a fixed hero
 * name, and two more fixed names have negative numbers.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "game/scenario/name_maps.h"
#include "tests/game/scenario/scenario_fixture.h"

namespace vorn {
namespace {

using test::S;
using Map = std::map<std::string, int32_t>;

TEST(ScenarioNameMaps, FirstRowWinsAndFixedNamesStay) {
    ApplyScenarioAdditions(test::NamedRowsDatabase({{0, {"A", "B", "A", "なし", "中央"}}}));
    // Row 0's "A" is not entered under its own name, so the "A" of row 2 counts as the first. Rows
    // 3 and 4 bear fixed names and do not replace -1 and -2.
    EXPECT_EQ(CharacterIndexMap(), (Map{{S("主人公"), 0}, {"B", 1}, {"A", 2}, {S("なし"), -1}, {S("中央"), -2}}));
}

TEST(ScenarioNameMaps, EachTypeFillsItsMap) {
    const Database db = test::NamedRowsDatabase({{0, {"Hero"}},
                                                 {11, {"F0", "F1"}},
                                                 {12, {"C0"}},
                                                 {13, {"H0", ""}},
                                                 {17, {"E0", "E1"}},
                                                 {18, {"G0"}},
                                                 {19, {"P0", "P0", "P2"}}});
    ApplyScenarioAdditions(db);
    EXPECT_EQ(CharacterIndexMap(), (Map{{S("主人公"), 0}, {S("なし"), -1}, {S("中央"), -2}}));
    EXPECT_EQ(FacultyIndexMap(), (Map{{"F0", 0}, {"F1", 1}}));
    EXPECT_EQ(CircleIndexMap(), (Map{{"C0", 0}}));
    EXPECT_EQ(AddressIndexMap(), (Map{{"H0", 0}, {"", 1}}));
    EXPECT_EQ(EventIndexMap(), (Map{{"E0", 0}, {"E1", 1}}));
    EXPECT_EQ(FlagIndexMap(), (Map{{"G0", 0}}));
    // The number is the row's place, not a running count: the second "P0" is dropped, yet "P2"
    // keeps 2.
    EXPECT_EQ(PositionIndexMap(), (Map{{"P0", 0}, {"P2", 2}}));

    // A rebuild gives the same maps and forgets names entered meanwhile.
    EventIndexMap()["Later"] = 5;
    ApplyScenarioAdditions(db);
    EXPECT_EQ(EventIndexMap(), (Map{{"E0", 0}, {"E1", 1}}));

    // Missing types enter nothing.
    ApplyScenarioAdditions(test::NamedRowsDatabase({{11, {"Only"}}}));
    // Type 0 exists here but has no rows, so the hero gets no entry; the two fixed names do not
    // depend on rows.
    EXPECT_EQ(CharacterIndexMap(), (Map{{S("なし"), -1}, {S("中央"), -2}}));
    EXPECT_EQ(FacultyIndexMap(), (Map{{"Only", 0}}));
    EXPECT_TRUE(PositionIndexMap().empty());
    EXPECT_TRUE(EventIndexMap().empty());
}

}  // namespace
}  // namespace vorn
