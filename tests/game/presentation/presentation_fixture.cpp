/*
 * Gives each test the same starting state: the shared objects that text boxes read are replaced by
 * fresh ones, and a RecordingMedia takes the place of the real media. SetUp empties the system
 * database before SetColourRows fills it, and TearDown empties the fonts, database and colour
 * table again so that nothing carries over into the next test.
 */
#include "tests/game/presentation/presentation_fixture.h"

#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "game/core/system_state.h"
#include "game/core/variable_store.h"
#include "game/data/database.h"
#include "game/data/game_basic_data.h"
#include "game/presentation/font_set.h"
#include "game/presentation/presentation_media.h"
#include "game/presentation/text_box.h"

namespace vorn::test {

void PresentationTest::SetUp() {
    auto owned = std::make_unique<RecordingMedia>();
    // Ownership passes to the installed media below, so the plain pointer has to be taken before
    // the move empties `owned`.
    media = owned.get();
    SetPresentationMedia(std::move(owned));
    TileSize = 32;
    DisplayScale = 1;
    FramesPerTick = 1;
    DataFolderPath.clear();
    MainInterpreter() = MainInterpreterState();
    System() = SystemState();
    Variables() = VariableStore();
    BasicData() = GameBasicData();
    BasicData().settings[kSettingTileSize] = 32;
    SystemDatabase() = Database();
    // Has to follow the fresh Database above, which would otherwise wipe out the rows.
    SetColourRows(20);
    MessageFonts() = FontSet();
}

void PresentationTest::TearDown() {
    SetPresentationMedia(nullptr);
    MessageFonts() = FontSet();
    SystemDatabase() = Database();
    ResetMessageColorTable();
}

void PresentationTest::SetColourRows(int rows) {
    Database& db = SystemDatabase();
    // Thirteen entries make index 12, the type holding the colours, the last valid one.
    db.types.assign(13, DbTypeData());
    db.definitions.assign(13, DbTypeDef());
    DbTypeData& colours = db.types[12];
    colours.columns = {DbColumnDescriptor(kDbKindInt, 0), DbColumnDescriptor(kDbKindInt, 1),
                       DbColumnDescriptor(kDbKindInt, 2)};
    colours.rows.clear();
    // The row number sits in red, so a drawn colour tells its row: row 5 comes out as 5 << 16.
    for (int r = 0; r < rows; ++r) colours.rows.push_back(DbDataRow{{r, 0, 0}, {}});
    db.definitions[12].contentDefaults = {0, 0, 0};
    ResetMessageColorTable();
}

}  // namespace vorn::test
