/*
 * Puts the play state back to its start in a fixed order: sound first, then the replay log or
 * random seed, the databases, the system, variable and interpreter records, the hero, map and
 * pictures, and near the end the start position. The order matters, since later steps read the
 * freshly loaded databases and write into the freshly built records. Database loads go through a
 * wrapper that counts them.
 */
#include "app/title_restart.h"

#include "app/game_modules.h"
#include "app/host.h"
#include "app/program.h"
#include "game/core/event_interpreter.h"
#include "game/core/game_ini.h"
#include "game/core/game_random.h"
#include "game/core/input_log.h"
#include "game/core/input_state.h"
#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "game/core/system_state.h"
#include "game/core/system_variables.h"
#include "game/core/variable_store.h"
#include "game/data/database.h"
#include "game/data/database_files.h"
#include "game/data/game_basic_data.h"
#include "media/media.h"

namespace vorn::app {
namespace {

int databaseLoads = 0;

// The first seed a replayed log recorded; none in an empty log.
bool FirstSeed(const InputLog& log, uint32_t* seed) {
    for (size_t i = 0; i < log.kinds.size() && i < log.values.size(); ++i) {
        if (log.kinds[i] == kLogSeed) {
            *seed = static_cast<uint32_t>(log.values[i]);
            return true;
        }
    }
    return false;
}

}  // namespace

bool LoadGameDatabasesCounted() {
    ++databaseLoads;
    return LoadGameDatabases();
}

int DatabaseLoadCount() { return databaseLoads; }

bool TitleRestart(bool& firstPass) {
    GameModules& m = Modules();
    Host& host = CurrentHost();
    m.rebuildScenarioStates();

    for (int kind = 0; kind < 3; ++kind) m.playGameSound(kind, -1, 0, 0);
    for (int i = 0; i < 3; ++i) m.updateSoundChannels();
    host.DeleteAllSounds();
    m.rebuildSoundChannels();
    m.updateSoundChannels();

    InterpreterStopFlag = false;
    // Live play starts an empty log. A replay keeps its log and seeds the generator from it, so
    // the same random numbers come up again.
    if (!ReplayFlag) {
        ReplayLog = InputLog();
    } else if (uint32_t seed = 0; FirstSeed(ReplayLog, &seed)) {
        // A log without a seed leaves the generator as it is.
        GameRandom(kGameRandomSet, seed);
    }

    // A failed load returns before the system and variable records are touched; the first pass
    // relies on databases loaded earlier.
    if (!firstPass && !LoadGameDatabasesCounted()) return false;
    firstPass = false;
    m.setupMessageFonts();

    // Freed first, since the assignment below overwrites the handles.
    host.DeleteGraph(System().workImage1);
    host.DeleteGraph(System().workImage2);
    System() = SystemState::Construct();
    if (TestPlayFlag) System().informationDisplayMode = 1;

    Variables() = VariableStore();
    MainInterpreter() = MainInterpreterState();
    m.rebuildHero(BasicData().String(kStringHeroGraphic));
    m.rebuildCurrentMap();
    m.rebuildPictureList();

    ResetInputState();
    MainInterpreter().InitInterpreter(0, 1);
    m.applyHeroCharacterSettings();
    SetDrawScreen(-2);
    // Set after the interpreter state is rebuilt, which would otherwise drop it.
    MainInterpreter().frameSkipMode = FrameSkip;
    SetFrameSkipMode(FrameSkip);
    m.rebuildSaveSlotStore();

    SystemState& sys = System();
    sys.SceneNumber = 1;
    const Database& db = SystemDatabase();
    sys.pendingMap = db.GetDbIntValue(7, 0, 0);
    sys.pendingX = db.GetDbIntValue(7, 0, 1);
    sys.pendingY = db.GetDbIntValue(7, 0, 2);

    // Emptied and read again on the first pass too, so values changed in play are gone.
    VariableDatabase() = Database();
    VariableDatabase().LoadDatabase(kVariableDbName);
    return true;
}

}  // namespace vorn::app
