/*
 * Keeps seven name-to-row maps, each built on first use and shared by the whole process, and
 * refills them from column 0 of their database types. The maps are copies, so a name changed in
 * the database is found only after the next refill.
 */
#include "game/scenario/name_maps.h"

#include <array>

#include "game/data/database.h"
#include "platform/text/text.h"

namespace vorn {

#define VORN_NAME_MAP(name)            \
    ScenarioNameMap& name() {          \
        static ScenarioNameMap map;    \
        return map;                    \
    }
VORN_NAME_MAP(CharacterIndexMap)
VORN_NAME_MAP(FacultyIndexMap)
VORN_NAME_MAP(CircleIndexMap)
VORN_NAME_MAP(AddressIndexMap)
VORN_NAME_MAP(FlagIndexMap)
VORN_NAME_MAP(EventIndexMap)
VORN_NAME_MAP(PositionIndexMap)
#undef VORN_NAME_MAP

void ApplyScenarioAdditions() { ApplyScenarioAdditions(VariableDatabase()); }

void ApplyScenarioAdditions(const Database& database) {
    struct Source {
        int32_t type;
        ScenarioNameMap& (*map)();
    };
    // The order in which the types are read.
    static constexpr std::array<Source, 7> kSources{{{0, CharacterIndexMap},
                                                     {11, FacultyIndexMap},
                                                     {12, CircleIndexMap},
                                                     {13, AddressIndexMap},
                                                     {18, FlagIndexMap},
                                                     {17, EventIndexMap},
                                                     {19, PositionIndexMap}}};
    for (const Source& source : kSources) source.map().clear();
    // Entered before the rows, and emplace does not replace, so a row of the same name cannot take
    // over -1 or -2.
    CharacterIndexMap().emplace(text::Sjis("なし"), -1);
    CharacterIndexMap().emplace(text::Sjis("中央"), -2);
    for (const Source& source : kSources) {
        ScenarioNameMap& map = source.map();
        const int32_t count = database.GetDbDataCount(source.type);
        for (int32_t row = 0; row < count; ++row) {
            // Row 0 of type 0 is entered under this fixed name instead of the one in the database.
            std::string name = source.type == 0 && row == 0 ? std::string(text::Sjis("主人公"))
                                                            : database.GetDbStringValue(source.type, row, 0);
            // If rows 2 and 5 share a name, row 2 stays.
            map.emplace(std::move(name), row);
        }
    }
}

}  // namespace vorn
