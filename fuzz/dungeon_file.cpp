// Feeds arbitrary bytes to the dungeon loader as a dungeon file, then runs
// the checks and the queue over what it accepted.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/support/scratch.h"
#include "game/core/error_box.h"
#include "game/data/database.h"
#include "game/scenario/dungeon.h"
#include "game/scenario/scenario_services.h"

namespace {

using namespace vorn;

// The body sits in a static's initializer, so it runs on the first input only; later inputs share
// the folder, the services and the tables made here.
void SetUp() {
    static const bool done = [] {
        const std::string& folder = fuzz::ScratchFolder("dungeon");
        // LoadDungeon is handed only "F" and "d.txt", so the Data tree has to lie under the
        // working directory.
        if (::chdir(folder.c_str()) != 0) std::abort();
        std::filesystem::create_directories(folder + "/Data/F/Dungeon");
        SetErrorBoxSink([](const std::string&, const std::string&, const std::string&) {});
        // The trigger variable reads as kDungeonTriggerStart and every other number as 1; strings
        // read as the error text, and the two setters drop what they are given.
        SetScenarioServices({[](int32_t id) { return id == kDungeonTriggerVariable ? kDungeonTriggerStart : 1; },
                             [](int32_t) { return std::string(kDbErrorText); },
                             [](int32_t, int32_t) {},
                             [](int32_t, const std::string&) {},
                             {}});
        Database db;
        // 24 entries make 22 and 23 valid indexes; only those two get columns and rows.
        db.types.resize(24);
        db.definitions.resize(24);
        for (int t : {22, 23}) {
            db.types[size_t(t)].columns.clear();
            for (int c = 0; c < 8; ++c)
                db.types[size_t(t)].columns.push_back(DbColumnDescriptor(c == 3 || c == 5 ? kDbKindString : kDbKindInt, c));
            DbDataRow row;
            // Both lists are as long as the column list, so a column number from 0 to 7 has a slot
            // in either.
            row.integers.assign(8, 0);
            row.strings.assign(8, std::string());
            db.types[size_t(t)].rows.assign(5, row);
        }
        VariableDatabase() = db;
        return true;
    }();
    (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetUp();
    fuzz::WriteScratchFile(fuzz::ScratchFolder("dungeon") + "/Data/F/Dungeon/d.txt", data, size);
    DungeonScenario dungeon;
    LoadDungeon(dungeon, "F", "d.txt");
    // The per-event lists run parallel to events, so one index must be good in all of them.
    const size_t n = dungeon.events.size();
    if (dungeon.eventX.size() != n || dungeon.moveIndex.size() != n || dungeon.startCounts.size() != n ||
        dungeon.displayNames.size() != n || dungeon.dungeonWidth < 0 || dungeon.dungeonWidth > kDungeonMaxSize ||
        dungeon.dungeonHeight < 0 || dungeon.dungeonHeight > kDungeonMaxSize)
        std::abort();
    for (int round = 0; round < 3; ++round) {
        CheckDungeonEventsAtPosition(dungeon);
        CheckDungeonTriggerEvents(dungeon);
    }
    // A queue that keeps reporting work is cut off after 200 steps, so no input can loop here
    // forever.
    for (int step = 0; step < 200 && RunDungeonEventQueue(dungeon); ++step) {
    }
    return 0;
}
