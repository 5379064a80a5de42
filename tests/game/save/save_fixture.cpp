#include "tests/game/save/save_fixture.h"

#include <unistd.h>

#include "game/core/event_interpreter.h"
#include "game/core/game_services.h"
#include "game/core/input_log.h"
#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "game/core/system_state.h"
#include "game/core/variable_store.h"
#include "game/data/common_event.h"
#include "game/data/game_basic_data.h"
#include "game/data/map_data.h"
#include "game/map/current_map.h"
#include "game/map/hero.h"
#include "game/presentation/picture_list.h"
#include "game/save/save_loader.h"
#include "game/save/save_writer.h"
#include "media/base/log.h"
#include "tests/support/byte_writer.h"

namespace vorn::test {
namespace {

// Runs both before and after a test. It does not cover the basic data, the load's media hooks, the
// folder paths or the common events; the destructor restores the first three, and a test that
// changes the common events must put them back itself.
void ResetRunningGame() {
    ClearCommandHandlers();
    InterpreterStopFlag = false;
    MainInterpreter() = MainInterpreterState();
    Variables() = VariableStore();
    System() = SystemState();
    System().SceneNumber = 1;
    TheCurrentMap() = CurrentMap();
    CurrentHero() = Hero();
    Pictures() = PictureList();
    VariableDatabase() = Database();
    ReplayFlag = 0;
    ReplayStopRequest = 0;
    ReplayLog = InputLog(0u);
    SlotStore() = SaveSlotStore();
    ResetSaveFileLayer();
    MapSectionIo() = MapSaveSection();
}

}  // namespace

// The sink captures nothing, so the text is gathered in a static string that is emptied at the
// start of each call. Calls must not be nested, as the inner one would clear what the outer one
// had gathered.
std::string SaveTest::LoggedWhile(const std::function<void()>& run) {
    static std::string lines;
    lines.clear();
    TempDir logDir;
    SetStartupDirectory(logDir.path());
    SetDebugOutputSink([](const char* text) { lines += text; });
    run();
    SetDebugOutputSink(nullptr);
    SetStartupDirectory("");
    return lines;
}

SaveTest::SaveTest() {
    ResetRunningGame();
    // The closing slash is needed, since the data path below is formed by plain joining.
    ProgramFolder = dir.path() + "/";
    DataFolderPath = ProgramFolder + "Data/";
    BasicData().strings.assign(8, "");
    BasicData().strings[0] = kTitle;
    // No media here: a load releases nothing.
    LoadMedia().releaseGraphics = [] {};
    // No map files here: the map's section is read without setting the map
    // up (the demo's test sets a real one up).
    MapSectionIo().save = [](const CurrentMap& map, RecordWriter& w) { map.SaveCurrentMap(w); };
    MapSectionIo().load = [](CurrentMap& map, SaveStreamCursor& c, bool) { return map.LoadCurrentMap(c, false); };
    // A variable database with one type, as a game has, and its definitions
    // file (one definition without contents, format 0xC1).
    WriteBytes("Data/BasicData/CDataBase.project",
               ByteWriter().I32(1).Str32("").I32(0).I32(0).Str32("").I32(0).I32(0).I32(0).I32(0).I32(0).bytes());
    DbTypeData type;
    type.columns = {DbColumnDescriptor(kDbKindInt, 0), DbColumnDescriptor(kDbKindString, 0)};
    type.rows.assign(2, DbDataRow{{0}, {""}});
    VariableDatabase().types = {type};
    // Matches the single type set above and the single definition in the project file.
    VariableDatabase().definitions.resize(1);
    reports = std::make_unique<ReportRecorder>();
    scopedSeeds.emplace(seeds);
}

SaveTest::~SaveTest() {
    // The seed source and the recorder are taken out first, while the records are still as the
    // test left them. The media hooks are restored separately, as the reset does not touch them.
    scopedSeeds.reset();
    reports.reset();
    ResetRunningGame();
    LoadMedia() = SaveLoadMedia();
    ProgramFolder.clear();
    DataFolderPath.clear();
    BasicData() = GameBasicData();
}

bool SaveTest::FileExists(const std::string& relative) const {
    // Asks only whether the path exists, so a folder of that name also gives true.
    return ::access(OnDisk(relative).c_str(), F_OK) == 0;
}

std::vector<uint8_t> SaveTest::ReadBytes(const std::string& relative) const {
    const std::string s = ReadFile(OnDisk(relative));
    return std::vector<uint8_t>(s.begin(), s.end());
}

void SaveTest::WriteBytes(const std::string& relative, const std::vector<uint8_t>& bytes) const {
    // The length is passed along with the pointer, so zero bytes inside a save do not end it
    // early.
    dir.Write(relative, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

SaveImageBuilder SaveTest::NewGameImageFor(int16_t version, bool withDb, const MainInterpreterState& state,
                                           std::vector<std::pair<uint8_t, int32_t>> logEntries) {
    SaveImageBuilder b(kTitle, version);
    RecordWriter hero;
    Hero().SaveHero(hero);
    SavedVariables variables;
    variables.banks = {{0, 0, 5}};
    // A fresh store holds the tables of the common events loaded.
    const size_t commonEvents = size_t(CommonEvents().count());
    // The tables follow the number of common events loaded at the moment of the call, 100 integers
    // and 5 strings for each. A test that needs common events must set them up before it builds
    // the image.
    variables.commonInts.assign(commonEvents, std::vector<int32_t>(100, 0));
    variables.commonStrings.assign(commonEvents, std::vector<std::string>(5));
    DbTypeData type;
    type.columns = {DbColumnDescriptor(kDbKindInt, 0)};
    type.rows.assign(1, DbDataRow{{9}, {}});
    // A new map is 20 x 15 blank cells.
    SavedMap map;
    map.width = 20;
    map.height = 15;
    map.fill = kBlankCell;
    b.Map(map)
        .Interpreter(state)
        .Variables(variables)
        .Hero(hero.bytes())
        .Pictures({})
        .VariableDb(withDb ? std::vector<DbTypeData>{type} : std::vector<DbTypeData>{})
        .InputLog(logEntries);
    return b;
}

// Copies plain values, so a snapshot does not change with the game. Pictures and database types
// are only counted: swapping one picture for another goes unnoticed.
RunningGame RunningGame::Take() {
    RunningGame g{};
    g.playSeconds = MainInterpreter().playSeconds;
    g.bank0Value = Variables().ReadVariable(2000003);
    g.pictureCount = int32_t(Pictures().pictures.size());
    g.mapId = TheCurrentMap().mapId;
    g.heroX = CurrentHero().x;
    g.dbTypes = VariableDatabase().types.size();
    return g;
}

}  // namespace vorn::test
