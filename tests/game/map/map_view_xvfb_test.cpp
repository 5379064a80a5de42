// The map screen drawn through the library with its window on a private X
// server: a fixture map of flat-coloured cells by the software renderer and
// the OpenGL path, and the generated demo's village by the software renderer,
// saved to a file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "game/core/system_state.h"
#include "game/data/common_event.h"
#include "game/data/database.h"
#include "game/data/database_files.h"
#include "game/data/game_basic_data.h"
#include "game/map/current_map.h"
#include "game/map/graphic_cache.h"
#include "game/map/hero.h"
#include "game/map/map_view.h"
#include "media/base/hooks.h"
#include "media/gpu/gpu.h"
#include "media/gpu/gpu_state.h"
#include "media/graphics/graphics_platform.h"
#include "media/image/base_image.h"
#include "media/image/color_format.h"
#include "media/media.h"
#include "media/screen/screen.h"
#include "media/system/window.h"
#include "platform/ddraw/presenter.h"
#include "platform/window/window.h"
#include "tests/support/game_state_reset.h"
#include "tests/support/gl_display.h"
#include "tests/support/library_on_xvfb.h"
#include "tests/support/made_game.h"
#include "tests/support/png_writer.h"
#include "tests/support/report_recorder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_limit.h"
#include "tools/mkgame/mkgame.h"

namespace vorn::test {
namespace {

using Frame = std::vector<uint32_t>;

void WriteFile(const std::string& path, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the file is complete when the
    // function returns.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadWhole(const std::string& path) {
    // A file that cannot be opened gives an empty string; the image loads that follow then report
    // the failure.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Flat colours that name a tile-sheet cell and a character cell; never black.
uint32_t TileColour(int cell) {
    // Cell 11 gives red 16 + 33 = 0x31, green 0x80 | 0x30 = 0xB0 and blue 64 + 20 = 0x54, so
    // 0x31B054. Green follows the column and blue the row, which tells the 64 cells apart.
    return uint32_t(0x10 + cell * 3) << 16 | uint32_t(0x80 | (cell & 7) << 4) << 8 |
           uint32_t(0x40 + (cell >> 3) * 20);
}
uint32_t CharacterColour(int row, int column) {
    // Row 2, column 2 gives red 240, green 130 and blue 250, so 0xF082FA. Blue is 250 throughout,
    // above the 204 a sheet tile can reach, so a sprite pixel cannot pass for ground.
    return uint32_t(200 + column * 20) << 16 | uint32_t(30 + row * 50) << 8 | 250u;
}

std::vector<uint32_t> TileSheet() {
    // Eight by eight cells of 32 pixels, numbered row by row: pixel (100, 40) lies in cell 1 * 8 +
    // 3 = 11.
    std::vector<uint32_t> p(256 * 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) p[size_t(y * 256 + x)] = TileColour(y / 32 * 8 + x / 32);
    return p;
}

std::vector<uint32_t> CharacterSheet() {
    // Three columns of 32 pixels for the patterns and four rows of 48 for the facings.
    std::vector<uint32_t> p(96 * 192);
    for (int y = 0; y < 192; ++y)
        for (int x = 0; x < 96; ++x) p[size_t(y * 96 + x)] = CharacterColour(y / 48, x / 32);
    return p;
}

// Runs the real library in a temporary folder. A test calls Start, draws, takes its picture and
// calls End. TearDown may call End a second time, then resets the game state before the view is
// rebuilt from it.
class MapOnXvfb : public LibraryOnXvfb {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server->ok()) << server->error();
        savedFolder_ = DataFolderPath;
        DataFolderPath = "Data\\";
        TileSize = 32;
        DisplayScale = 1;
        FramesPerTick = 1;
        ASSERT_EQ(UseRealWindow(), 0);
    }
    void TearDown() override {
        End();  // also after a test that returned early with the library running
        ResetLoadedGameState();
        RebuildMapView();
        DataFolderPath = savedFolder_;
        RestoreLibraryFlags();
    }

    bool Start(bool software) {
        // The renderer and screen mode are chosen before LibraryInit.
        EXPECT_EQ(SetUseDirectDrawFlag(software ? 0 : 1), 0);
        EXPECT_EQ(SetScreenMode(640, 480, 32), 0);
        if (LibraryInit() != 0) return false;
        if (!software) KeepGlDriversLoaded();
        EXPECT_EQ(SetDrawScreen(-2), 0);
        // A library that came up without its 3D path does not count as started for the OpenGL run.
        // DrawFixture then returns an empty frame instead of one from the other renderer.
        return software || GetGraphicsPlatform().direct3D;
    }
    void End() {
        // Cached graphics are released while the library that made them is still running.
        ReleaseAllGraphics();
        LibraryEnd();
    }

    // The flat fixture: tiles by value, an upper tile over the hero's head.
    static void FixtureMap() {
        ASSERT_EQ(RunCommand("mkdir -p Data/MapChip Data/CharaChip").status, 0);
        WriteFile("Data/MapChip/Flat.png", BuildPngRgb(256, 256, TileSheet()));
        WriteFile("Data/CharaChip/Flat.png", BuildPngRgb(96, 192, CharacterSheet()));
        CurrentMap& map = TheCurrentMap();
        map = CurrentMap();
        map.mapId = 0;
        map.mapData.header.width = 20;
        map.mapData.header.height = 15;
        map.mapData.layers.Resize(20, 15, true, 0, 0);
        map.baseTileFile = "MapChip/Flat.png";
        // 64 sheet cells plus the offset of 8 make 72 entries. Cell value 49 therefore has its
        // attribute at 57.
        map.tileAttributes.assign(72, 0);
        map.tileAttributes[49 + 8] = kTileUpper;
        // Neighbouring cells differ, so a shifted map shows up: cell (2, 3) has value 2 + 9 = 11.
        // The ground stays below 40, which leaves 49 for the tile over the head.
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 20; ++x) map.mapData.layers.SetCell(0, x, y, (x + y * 3) % 40);
        map.mapData.layers.SetCell(2, 5, 4, 49);
        Hero& hero = CurrentHero();
        hero = Hero();
        hero.graphicFile = "CharaChip/Flat.png";
        hero.eightDirectionSheet = 0;
        // Half cell (10, 10) is cell (5, 5). The drawn position of 640 matches it, so the hero
        // stands still on its cell.
        hero.x = 10;
        hero.y = 10;
        hero.drawnX = hero.drawnY = 10 * 64;
        // Facing 6, to the right, is row 2 of the sheet, and pattern 2 is its last column.
        hero.facing = 6;
        hero.pattern = 2;
        BasicData().settings[kSettingAnimationPatterns] = 3;
        RebuildMapView();
    }

    Frame DrawFixture(bool software) {
        Frame shot;
        if (Start(software)) {
            FixtureMap();
            // Black is not among the fixture's colours, so a spot the map leaves undrawn fails the
            // comparison.
            DrawBox(0, 0, 640, 480, int(GetColorCode(0, 0, 0)), 1);
            DrawMap();
            shot = BackScreenShot();
        }
        End();
        return shot;
    }

    TempDir dir;
    // Must stay declared after `dir`: it is built from that path, and it is destroyed first,
    // before the folder object.
    ScopedCwd cwd{dir.path()};

  private:
    std::string savedFolder_;
};

// The largest difference in one colour channel, not the sum: 0x102030 against 0x102433 gives 4.
int Off(uint32_t a, uint32_t b) {
    int d = 0;
    for (int s : {0, 8, 16}) d = std::max(d, std::abs(int(a >> s & 0xFF) - int(b >> s & 0xFF)));
    return d;
}

struct Probe {
    int x, y;
    uint32_t colour;
};

std::vector<Probe> FixtureProbes() {
    // The sprite is 48 pixels tall and reaches from cell (5, 5) into the row above. (170, 180)
    // therefore shows the hero, while (170, 150) lies on the head that tile 49 must cover.
    return {
        {2 * 32 + 5, 3 * 32 + 5, TileColour(11)},  // cell (2, 3): value 11
        {19 * 32 + 30, 14 * 32 + 30, TileColour((19 + 42) % 40)},
        {170, 180, CharacterColour(2, 2)},  // facing right, pattern 2
        {170, 150, TileColour(49)},         // the upper tile over the head
        {185, 150, TileColour(49)},
        {150, 170, TileColour((4 + 15) % 40)},  // beside the sprite: ground
    };
}

TEST_F(MapOnXvfb, SoftwareAndOpenGlDrawTheRightCells) {
    // The OpenGL path first, as the other renderer tests start it.
    const Frame gl = DrawFixture(false);
    const Frame soft = DrawFixture(true);
    // The frame is indexed below, so an empty or short one must end the test here.
    ASSERT_EQ(soft.size(), 640u * 480u);
    for (const Probe& p : FixtureProbes())
        EXPECT_EQ(soft[size_t(p.y * 640 + p.x)], p.colour) << p.x << "," << p.y;
    VORN_REQUIRE_GL(!gl.empty(), "the OpenGL path did not start");
    for (const Probe& p : FixtureProbes())
        EXPECT_LE(Off(gl[size_t(p.y * 640 + p.x)], p.colour), 3) << p.x << "," << p.y;
    int far = 0;
    // Counts pixels that differ by more than 3 in some channel. The software frame has to match
    // its probes exactly, while the OpenGL frame is given this small margin over the whole
    // picture.
    for (size_t i = 0; i < soft.size(); ++i) far += Off(soft[i], gl[i]) > 3;
    EXPECT_EQ(far, 0);
}

TEST_F(MapOnXvfb, TheDemoVillageShowsItsTileSheet) {
    std::string error;
    ASSERT_TRUE(MakeGameOnce(VORN_DEMO_SOURCE, dir.path(), {}, &error)) << error;
    ReportRecorder reports;
    SetUseArchiveFlag(1);
    SetFileFunctionTable(nullptr);
    ASSERT_TRUE(Start(true));
    // Settings and databases are loaded before the map is set up, and the hero is placed after
    // that. The view is rebuilt last, from the finished state.
    ASSERT_TRUE(LoadGameDat("Game.dat"));
    ASSERT_TRUE(LoadGameDatabases());
    TheCurrentMap() = CurrentMap();
    System().SceneNumber = 1;
    ASSERT_TRUE(TheCurrentMap().SetUpMap(0));
    // The hero wades in the tall grass, away from the cells compared below.
    CurrentHero() = Hero();
    CurrentHero().graphicFile = BasicData().String(kStringHeroGraphic);
    CurrentHero().PlaceCharacter(6, 12);
    RebuildMapView();
    DrawMap();
    ASSERT_EQ(SaveDrawScreenToFile(0, 0, 640, 480, "shot.bmp", 0), 0);
    // Setting VORN_DUMP_FRAMES to a folder also keeps the frame there as a PNG to look at. The
    // result of this extra save is not checked.
    if (const char* dump = std::getenv("VORN_DUMP_FRAMES"))
        SaveDrawScreenToFile(0, 0, 640, 480, (std::string(dump) + "/village.png").c_str(), 2);
    const CurrentMap& map = TheCurrentMap();
    // The map is plain game state and can still be read after End. From there on the test works on
    // files and decoded images, not on graphic handles.
    const std::string sheetFile = map.baseTileFile;
    End();
    EXPECT_TRUE(reports.messageBoxes().empty());

    const std::string shotBytes = ReadWhole("shot.bmp");
    BaseImage shot{}, sheet{};
    ASSERT_EQ(LoadImageFromFileOrMemory(nullptr, shotBytes.data(), shotBytes.size(), 1, &shot), 0);
    std::string sheetPath = "Data/" + sheetFile;
    // File names in the data may use backslashes, which are not separators for the stream that
    // opens the file here.
    for (char& c : sheetPath)
        if (c == '\\') c = '/';
    const std::string sheetBytes = ReadWhole(sheetPath);
    ASSERT_EQ(LoadImageFromFileOrMemory(nullptr, sheetBytes.data(), sheetBytes.size(), 1, &sheet),
              0)
        << sheetFile;
    // Grass at (1, 1) and the path at (12, 8), nothing on the layers above.
    for (auto [cx, cy] : {std::pair{1, 1}, std::pair{12, 8}}) {
        const int32_t v = map.mapData.layers.Cell(0, cx, cy);
        // Values from 0 up to 99999 are plain sheet cells. From 100000 on the sheet lookup below
        // would not apply.
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 100000);
        int compared = 0;
        // Every third pixel gives 11 x 11 = 121 samples in a cell. Keyed ones are skipped, so the
        // count after the loop makes sure that more than 50 were really compared.
        for (int py = 0; py < 32; py += 3)
            for (int px = 0; px < 32; px += 3) {
                // The sheet is eight cells wide: value 11 would start at x = 96, y = 32.
                const uint32_t want =
                    GetBaseImagePixelPacked(&sheet, (v % 8) * 32 + px, (v / 8) * 32 + py) &
                    0xFFFFFF;
                if (want == 0) continue;  // keyed
                EXPECT_EQ(GetBaseImagePixelPacked(&shot, cx * 32 + px, cy * 32 + py) & 0xFFFFFF,
                          want)
                    << cx << "," << cy << " +" << px << "," << py;
                ++compared;
            }
        EXPECT_GT(compared, 50);
    }
    // The pond is the water autotile: the top-left quarter of a pond cell
    // comes from frame 0 of its shape's quarter row.
    const int32_t pond = map.mapData.layers.Cell(0, 19, 14);
    // The hundred thousands choose the autotile, and 2 stands for the first entry of
    // autotileFiles.
    ASSERT_EQ(pond / 100000, 2);
    std::string waterPath = "Data/" + map.autotileFiles[0];
    for (char& c : waterPath)
        if (c == '\\') c = '/';
    const std::string waterBytes = ReadWhole(waterPath);
    BaseImage water{};
    ASSERT_EQ(LoadImageFromFileOrMemory(nullptr, waterBytes.data(), waterBytes.size(), 1, &water),
              0);
    // The thousands give the row of the top-left quarter: 203000 would give 3, read from y = 96 in
    // the water picture. The sample points stay below 16 in both directions, so they lie within
    // that quarter.
    const int shape = pond % 100000 / 1000;
    for (auto [px, py] : {std::pair{4, 4}, std::pair{8, 8}, std::pair{12, 6}})
        EXPECT_EQ(GetBaseImagePixelPacked(&shot, 19 * 32 + px, 14 * 32 + py) & 0xFFFFFF,
                  GetBaseImagePixelPacked(&water, px, 32 * shape + py) & 0xFFFFFF)
            << px << "," << py;
    ReleaseBaseImageBody(&water);
    ReleaseBaseImageBody(&shot);
    ReleaseBaseImageBody(&sheet);
}

}  // namespace
}  // namespace vorn::test
