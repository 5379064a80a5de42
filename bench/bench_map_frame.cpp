// A busy map frame drawn by DrawMap on the software screen of a library
// started over the window double: three full tile layers with an animated
// autotile, row and upper tiles, 40 walking sprites (some translucent on
// grass, some blended, all shadowed), a distant view and a fog. The peer is
// a plain memcpy of the 640 x 480 frame in the same run.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/fake_window_library.h"
#include "bench/support/player_seams.h"
#include "bench/support/ratio.h"
#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "game/data/database.h"
#include "game/data/game_basic_data.h"
#include "game/map/current_map.h"
#include "game/map/graphic_cache.h"
#include "game/map/hero.h"
#include "game/map/map_view.h"
#include "media/media.h"

namespace {

using namespace vorn;

// An image with a keyed (black) border column, so tiles and sprites take the
// transparent path.
int MakeImage(int w, int h, int seed) {
    return bench::MakeGraph(w, h, [seed](int x, int y) {
        const bool key = x % 16 == 0;
        return std::array<int, 3>{key ? 0 : ((x * 3 + seed * 40) & 0xFF) | 1,
                                  key ? 0 : (y * 5 + seed) & 0xFF, key ? 0 : (x + y) & 0xFF};
    });
}

// Puts a graph and its cells into the graphic cache under `name`.
void Cache(const std::string& name, int w, int h, int cellW, int cellH, int seed) {
    GraphicCache& cache = TheGraphicCache();
    const int whole = MakeImage(w, h, seed);
    std::vector<int32_t> list{whole};
    for (int y = 0; y + cellH <= h; y += cellH)
        for (int x = 0; x + cellW <= w; x += cellW)
            list.push_back(DerivationGraph(x, y, cellW, cellH, whole));
    cache.names[name] = static_cast<int32_t>(cache.handles.size());
    cache.handles.push_back(std::move(list));
    cache.columns.push_back(w / cellW);
    cache.rows.push_back(h / cellH);
}

struct Scene {
    // The player installs its subsystems before the library starts.
    bool installed = (bench::InstallPlayerSeams(), true);
    bench::FakeWindowLibrary library;
    bool started = library.Started();
    std::vector<uint8_t> source = std::vector<uint8_t>(640 * 480 * 4, 7),
                         target = std::vector<uint8_t>(640 * 480 * 4);

    Scene() {
        if (!started) return;
        TileSize = 32;
        BasicData().settings[kSettingEventExtraPicture] = 1;
        Cache("tiles.png", 256, 512, 32, 32, 1);
        Cache("water.png", 128, 128, 16, 16, 2);  // four frames
        Cache("walker.png", 96, 128, 32, 32, 3);
        Cache("shadow.png", 96, 64, 32, 16, 4);
        Cache("sky.png", 640, 480, 640, 480, 5);
        Cache("fog.png", 256, 256, 256, 256, 6);

        Database& db = SystemDatabase();
        db.types.resize(14);
        db.definitions.resize(14);
        db.types[9].rows[0].strings[0] = "shadow.png";
        db.types[13].columns = {DbColumnDescriptor(kDbKindString, 0),
                                DbColumnDescriptor(kDbKindInt, 0),
                                DbColumnDescriptor(kDbKindInt, 1)};
        db.types[13].rows = {DbDataRow{{3, 0}, {"sky.png"}}, DbDataRow{{5, 2}, {"fog.png"}}};
        MainInterpreter().parallaxSettings[0] = 0;
        MainInterpreter().fogSettings = {1, 0, 0, 0, 96};

        CurrentMap& map = TheCurrentMap();
        map.mapId = 1;
        map.mapData.header.width = 40;
        map.mapData.header.height = 30;
        map.mapData.layers.Resize(40, 30, true, 0, 0);
        map.baseTileFile = "tiles.png";
        map.autotileFiles[0] = "water.png";
        map.tileAttributes.assign(136, 0);
        map.tileAttributes[10] = kTileTranslucent;  // tall grass
        map.tileAttributes[11] = kTileRow;          // roof edges
        map.tileAttributes[12] = kTileUpper;        // tree tops
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                map.mapData.layers.SetCell(
                    0, x, y, (x + y) % 8 == 0 ? 200000 + (x % 3) * 1111 : 20 + (x * 7 + y) % 30);
                map.mapData.layers.SetCell(1, x, y,
                                           (x / 3 + y) % 4 == 0 ? 3 : 40 + (x + y * 3) % 20);
                map.mapData.layers.SetCell(2, x, y, y % 5 == 2 ? 4 : (x % 6 == 1 ? 2 : 60 + x % 8));
            }
        map.cameraX = 4 * 32 * 5 + 4 * 7;
        map.cameraY = 4 * 32 * 4 + 4 * 11;

        map.liveEvents.resize(40);
        for (int i = 0; i < 40; ++i) {
            MapEventCharacter& e = map.liveEvents[static_cast<size_t>(i)];
            e.id = i;
            e.graphicFile = "walker.png";
            e.eightDirectionSheet = 0;
            e.x = 2 * (6 + (i * 7) % 19);
            e.y = 2 * (5 + (i * 5) % 14);
            e.drawnX = e.x * 64 + (i % 4) * 8;
            e.drawnY = e.y * 64;
            e.facing = static_cast<int16_t>(2 + 2 * (i % 4));
            e.pattern = static_cast<int16_t>(i % 3);
            e.movingNow = 1;
            e.blendMode = static_cast<int16_t>(i % 7 == 0 ? 1 : 0);
            e.opacity = static_cast<int16_t>(i % 5 == 0 ? 160 : 255);
            if (i % 4 == 0)
                map.mapData.layers.SetCell(1, e.x / 2, (e.y + 1) / 2, 2);  // stands in grass
        }
        Hero& hero = CurrentHero();
        hero.graphicFile = "walker.png";
        hero.eightDirectionSheet = 0;
        hero.x = 2 * 15;
        hero.y = 2 * 12;
        hero.drawnX = hero.x * 64;
        hero.drawnY = hero.y * 64;
        RebuildMapView();
        // As the frame step hands the camera to the view.
        SetMapViewCamera(map.cameraX / 4, map.cameraY / 4);
    }
};

Scene& TheScene() {
    static Scene* scene = new Scene;
    return *scene;
}

void BM_MapFrame(benchmark::State& state) {
    Scene& s = TheScene();
    if (!s.started) {
        state.SkipWithError("the library did not start");
        return;
    }
    // The scene must really draw: tiles, every sprite and both backdrops found.
    DrawMap();
    const MapView& view = TheMapView();
    if (view.tiles.baseGraphic < 0 || view.eventSprites.size() != 40 ||
        view.eventSprites[0].graphic < 0 || view.eventSprites[0].shadowGraphic < 0 ||
        view.parallax.graphic < 0 || view.fog.graphic < 0) {
        state.SkipWithError("the scene's graphics were not found");
        return;
    }
    for (auto _ : state) {
        TheCurrentMap().frameCounter += 1;
        UpdateParallaxAndFog();
        DrawMap();
    }
}
BENCHMARK(BM_MapFrame);

void BM_FrameMemcpy(benchmark::State& state) {
    Scene& s = TheScene();
    for (auto _ : state) {
        std::memcpy(s.target.data(), s.source.data(), s.source.size());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FrameMemcpy);

VORN_BENCH_RATIO("BM_MapFrame", "BM_FrameMemcpy", "busy 640x480 map frame vs memcpy of the frame");

}  // namespace
