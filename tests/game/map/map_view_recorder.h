// A canvas that records every drawing call of the map screen as a line of
// text, and a fixture with an empty current map, hero and graphic cache.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "game/core/system_state.h"
#include "game/data/database.h"
#include "game/data/game_basic_data.h"
#include "game/map/current_map.h"
#include "game/map/graphic_cache.h"
#include "game/map/hero.h"
#include "game/map/map_view_draw.h"
#include "game/map/tile_layer.h"
#include "tests/support/graphic_double.h"
#include "tests/support/report_recorder.h"

namespace vorn::test {

// The list belongs to the creator and must outlive the canvas. Other recorders may write to the
// same list, which keeps the order between them visible.
class RecordingCanvas : public MapCanvas {
  public:
    std::vector<std::string>* out;
    explicit RecordingCanvas(std::vector<std::string>* calls) : out(calls) {}
    void SetDrawBlendMode(int mode, int param) override { Add("blend", {mode, param}); }
    void SetDrawBright(int r, int g, int b) override { Add("bright", {r, g, b}); }
    void SetDrawMode(int mode) override { Add("mode", {mode}); }
    void DrawGraph(int x, int y, int graph, bool trans) override {
        Add("graph", {x, y, graph, trans});
    }
    void DrawRectGraph(int x, int y, int sx, int sy, int w, int h, int graph, bool trans) override {
        Add("rect", {x, y, sx, sy, w, h, graph, trans});
    }
    void DrawExtendGraph(int x1, int y1, int x2, int y2, int graph, bool trans) override {
        Add("extend", {x1, y1, x2, y2, graph, trans});
    }
    void DrawFilledBox(int x1, int y1, int x2, int y2, int r, int g, int b) override {
        Add("box", {x1, y1, x2, y2, r, g, b});
    }

  private:
    // Joins name and values with single spaces, booleans as 0 or 1: DrawFilledBox(0, 0, 640, 480,
    // 5, 5, 5) becomes "box 0 0 640 480 5 5 5". Tests compare these lines literally or split them
    // at the spaces, so a change of format breaks them.
    void Add(const char* name, std::initializer_list<int> values) {
        std::string line = name;
        for (int v : values) line += " " + std::to_string(v);
        out->push_back(line);
    }
};

// Calls that start with `prefix`.
inline std::vector<std::string> CallsOf(const std::vector<std::string>& calls,
                                        const std::string& prefix) {
    // Calling rfind with position 0 can match at the start alone, so a prefix found later in a
    // line does not count. The result keeps the order of the calls.
    std::vector<std::string> found;
    for (const std::string& c : calls)
        if (c.rfind(prefix, 0) == 0) found.push_back(c);
    return found;
}

// The fake graphics are a member, so they are in place before the constructor body runs and last
// until the destructor body is done. Both calls to ReleaseAllGraphics therefore work on the fakes.
class MapViewFixture : public ::testing::Test {
  protected:
    MapViewFixture() : savedFolder_(DataFolderPath) {
        DataFolderPath = "Data\\";
        TileSize = 32;
        DisplayScale = 1;
        FramesPerTick = 1;
        ReleaseAllGraphics();
        BasicData() = GameBasicData();
        MainInterpreter() = MainInterpreterState();
        System().tilesetChanged = 0;
        TheCurrentMap() = CurrentMap();
        CurrentHero() = Hero();
        // The canvas keeps a pointer to `calls`. The destructor puts the previous canvas back
        // while that list still exists.
        previousCanvas_ = SetMapCanvas(std::make_unique<RecordingCanvas>(&calls));
        // Records fatal tile errors in two lists, so a test can check the code and the reason. The
        // handler captures `this` and must be taken out before the fixture goes away.
        previousFatal_ = SetTileFatalHandler([this](int code, const std::string& why) {
            exits.push_back(code);
            exitReasons.push_back(why);
        });
    }
    ~MapViewFixture() override {
        SetTileFatalHandler(std::move(previousFatal_));
        SetMapCanvas(std::move(previousCanvas_));
        ReleaseAllGraphics();
        TheCurrentMap() = CurrentMap();
        CurrentHero() = Hero();
        BasicData() = GameBasicData();
        MainInterpreter() = MainInterpreterState();
        SystemDatabase() = Database();
        TileSize = 32;
        DisplayScale = 1;
        FramesPerTick = 1;
        DataFolderPath = savedFolder_;
    }

    // A w x h map of blank cells with `tiles` tile attributes (all 0) and the
    // base tile graphic "tiles.png" of 8 x 8 cells.
    CurrentMap& MakeMap(int32_t w, int32_t h, size_t tiles = 64) {
        CurrentMap& map = TheCurrentMap();
        map.mapId = 1;
        map.mapData.header.width = w;
        map.mapData.header.height = h;
        map.mapData.layers.Resize(w, h, true, 0, 0);
        map.tileAttributes.assign(tiles, 0);
        map.baseTileFile = "tiles.png";
        // The path is the data folder plus the name in baseTileFile, and the sheet is 8 * 32 = 256
        // pixels square at the default size. A test that wants another TileSize must set it before
        // calling MakeMap.
        fake->AddFile("Data\\tiles.png", 8 * TileSize, 8 * TileSize);
        return map;
    }

    ScopedFakeGraphics fake;
    ReportRecorder reports;
    std::vector<std::string> calls;
    std::vector<int> exits;
    std::vector<std::string> exitReasons;

  private:
    std::string savedFolder_;
    std::unique_ptr<MapCanvas> previousCanvas_;
    TileFatalHandler previousFatal_;
};

}  // namespace vorn::test
