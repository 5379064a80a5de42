/*
 * Checks the order in which the map screen draws its layers, how the view follows the live events,
 * and that the map services reach the view. Canvas calls and picture bands go into one shared
 * list, so a test can read the whole frame as a sequence. A test fills the global map and hero,
 * rebuilds the view, clears the list and then draws; without that clearing, earlier calls would be
 * mixed in.
 */
#include "game/map/map_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <sstream>

#include "game/core/game_services.h"
#include "game/map/map_services.h"
#include "tests/game/map/map_view_recorder.h"
#include "tests/support/quiet_services.h"

namespace vorn {
namespace {

using test::CallsOf;

class BandRecorder : public vorn::test::QuietPictures {
  public:
    std::vector<std::string>* calls;
    explicit BandRecorder(std::vector<std::string>* c) : calls(c) {}
    void DrawPictureBand(int32_t band) override {
        calls->push_back("band " + std::to_string(band));
    }
};

class MapViewTest : public test::MapViewFixture {
  protected:
    MapViewTest() {
        // The real picture services are held here and put back by the destructor. Its body runs
        // before the base fixture's, so `calls` is still alive while the recorder is replaced.
        savedPictures_ = std::move(Services().pictures);
        Services().pictures = std::make_unique<BandRecorder>(&calls);
    }
    ~MapViewTest() override {
        Services().pictures = std::move(savedPictures_);
        RebuildMapView();
    }

  private:
    std::unique_ptr<PictureServices> savedPictures_;
};

// The calls with the tile, sprite and backdrop handles reduced to their kind;
// runs of tiles are shown by their first.
std::vector<std::string> Outline(const std::vector<std::string>& calls, int tiles, int sheet,
                                 int sky, int mist) {
    std::vector<std::string> out;
    for (const std::string& c : calls) {
        std::istringstream in(c);
        std::vector<std::string> words{std::istream_iterator<std::string>(in), {}};
        std::string line = c;
        // The handle is word 3 of "graph x y handle trans" and word 7 of "rect x y sx sy w h
        // handle trans". Word 0 is the call's name, so 0 can stand for "no handle".
        const size_t handleAt = words[0] == "graph" ? 3 : words[0] == "rect" ? 7 : 0;
        if (handleAt != 0) {
            const int h = std::stoi(words[handleAt]);
            if (h == sky)
                line = "parallax";
            else if (h == mist)
                line = "fog";
            else if (h >= tiles && h < tiles + 65)
                line = "tile " + words[1] + " " + words[2];
            else if (h >= sheet && h < sheet + 13)
                line = "sprite";
        }
        // Drops a line when it repeats the tile line just before it. Other repeats stay, so two
        // sprites drawn in a row would show as two lines.
        if (out.empty() || out.back() != line || line.rfind("tile", 0) != 0) out.push_back(line);
    }
    return out;
}

TEST_F(MapViewTest, DrawMapStacksItsLayersInOrder) {
    CurrentMap& map = MakeMap(20, 15);
    // Attributes are indexed by cell value plus 8: entry 9 belongs to value 1 and entry 10 to
    // value 2, as set in the cells below.
    map.tileAttributes[9] = kTileRow;
    map.tileAttributes[10] = kTileUpper;
    map.mapData.layers.SetCell(0, 0, 1, 0);  // lower
    map.mapData.layers.SetCell(1, 5, 3, 1);  // row tile on map row 3
    map.mapData.layers.SetCell(2, 6, 1, 2);  // upper
    fake->AddFile("Data\\hero.png", 96, 128);
    fake->AddFile("Data\\sky.png", 640, 480);
    fake->AddFile("Data\\mist.png", 64, 64);
    Database& db = SystemDatabase();
    // Type 13 lists the backdrop pictures. Both vectors need 14 entries for index 13 to exist.
    // Parallax setting 0 picks row 0, the sky, and the leading 1 in the fog settings picks row 1,
    // the mist.
    db.types.resize(14);
    db.definitions.resize(14);
    db.types[13].columns = {DbColumnDescriptor(kDbKindString, 0), DbColumnDescriptor(kDbKindInt, 0),
                            DbColumnDescriptor(kDbKindInt, 1)};
    db.types[13].rows = {DbDataRow{{0, 0}, {"sky.png"}}, DbDataRow{{0, 0}, {"mist.png"}}};
    MainInterpreter().parallaxSettings[0] = 0;
    MainInterpreter().fogSettings = {1, 0, 0, 0, 128};
    MainInterpreter().toneCurrent = {-20, 0, 0};
    // The hero stands on map row 4 (below the row tiles), an event on row 2 (above them).
    Hero& hero = CurrentHero();
    hero.graphicFile = "hero.png";
    // Drawn positions have 128 units to a cell, so cell (5, 4) is 640, 512.
    hero.drawnX = 5 * 128;
    hero.drawnY = 4 * 128;
    map.liveEvents.resize(1);
    map.liveEvents[0].graphicFile = "hero.png";
    map.liveEvents[0].drawnX = 5 * 128;
    map.liveEvents[0].drawnY = 2 * 128;
    RebuildMapView();
    calls.clear();
    DrawMap();
    const int tiles = GraphicHandle(FindGraphic("tiles.png"), 0);
    const int sheet = GraphicHandle(FindGraphic("hero.png"), 0);
    const auto outline = Outline(calls, tiles, sheet, GraphicHandle(FindGraphic("sky.png"), 0),
                                 GraphicHandle(FindGraphic("mist.png"), 0));
    std::vector<std::string> order;
    for (const std::string& line : outline)
        if (line.rfind("blend", 0) != 0 && line.rfind("mode", 0) != 0) order.push_back(line);
    // The tone of -20 lowers red from 255 to 235. Cells (0, 1), (5, 3) and (6, 1) appear at 32
    // pixels to a cell. The first sprite is the event on row 2, drawn before the row 3 tile, and
    // the second is the hero on row 4, drawn after it.
    const std::vector<std::string> expected{
        "bright 235 255 255", "parallax", "band -2",     "tile 0 32", "band -1", "sprite",
        "tile 160 96",        "sprite",   "tile 192 32", "fog",
    };
    EXPECT_EQ(order, expected);
    // Band -1 between draw mode 0 calls.
    auto band = std::find(calls.begin(), calls.end(), "band -1");
    ASSERT_NE(band, calls.end());
    EXPECT_EQ(*(band - 1), "mode 0");
    EXPECT_EQ(*(band + 1), "mode 0");
}

TEST_F(MapViewTest, ResetBuildsASpriteForEveryCharacter) {
    CurrentMap& map = MakeMap(20, 15);
    map.liveEvents.resize(3);
    RebuildMapView();
    MapView& view = TheMapView();
    EXPECT_EQ(view.followerSprites.size(), 5u);
    EXPECT_EQ(view.eventSprites.size(), 3u);
    // A sprite refers to its event by index, not by pointer. This is what lets the list shrink
    // beneath the view in the next step.
    EXPECT_EQ(view.eventSprites[2].character.index, 2);
    map.liveEvents.resize(1);
    // An entry whose event went away draws nothing and never reads past the list.
    calls.clear();
    view.eventSprites[2].DrawCharacterSprite();
    EXPECT_TRUE(calls.empty());
    ResetMapView();
    EXPECT_EQ(view.eventSprites.size(), 1u);
    // Destroyed with the game screen, the next use builds a fresh view.
    view.followerSprites.clear();
    // `view` refers to the view that is destroyed here, so the check after it asks TheMapView()
    // again.
    DestroyMapView();
    EXPECT_EQ(TheMapView().followerSprites.size(), 5u);
}

TEST_F(MapViewTest, TheCoreReachesTheViewThroughTheMapServices) {
    CurrentMap& map = MakeMap(20, 15);
    RebuildMapView();
    CurrentMapServices services;
    // Changed after the rebuild, so the upper class can come only from BuildTileDrawFlags reading
    // the attributes anew.
    map.tileAttributes[8] = kTileUpper;
    services.BuildTileDrawFlags();
    EXPECT_EQ(TheMapView().tiles.DrawClassOf(8), kDrawUpper);
    // A positive tone is drawn as a filled box over the 640 x 480 screen, unlike the negative one
    // above, which lowers the brightness.
    MainInterpreter().toneCurrent = {5, 5, 5};
    calls.clear();
    services.DrawScreenTint(true, false);
    EXPECT_EQ(calls.back(), "box 0 0 640 480 5 5 5");
    calls.clear();
    services.DrawMap();
    EXPECT_FALSE(calls.empty());
}

}  // namespace
}  // namespace vorn
