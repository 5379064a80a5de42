/*
 * Provides a simple map and clean global state for character tests. GridScope installs a
 * GridGround as the current ground and resets the run-wide state; tests then change the grid
 * through grid(), and the code under test queries it as a CharacterGround. Positions are in half
 * cells, two to a cell on each axis, while walls, counters and tags are kept by whole cell.
 */
#include "tests/game/map/character_grid.h"

#include <algorithm>

#include "game/core/input_state.h"
#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "game/core/system_state.h"
#include "game/data/game_basic_data.h"
#include "game/map/hero.h"

namespace vorn::test {

bool GridGround::IsInsideMap(int32_t x, int32_t y) const {
    // A figure covers columns x and x + 1, so on a width of 20 the last valid x is 38, not 39.
    return (loopX || (x >= 0 && x < 2 * width - 1)) && (loopY || (y >= 0 && y < 2 * height));
}

std::pair<int32_t, int32_t> GridGround::CellOf(int32_t x, int32_t y) const {
    return {WrapInto(x, 2 * width) / 2, WrapInto(y, 2 * height) / 2};
}

bool GridGround::IsPassable(int32_t x, int32_t y, int32_t, int32_t, int32_t) const {
    // This check must come first: CellOf wraps, so a position off the map would otherwise be
    // looked up at the opposite edge.
    if (!IsInsideMap(x, y + 1)) return false;
    return !walls.count(CellOf(x, y + 1)) && !walls.count(CellOf(x + 1, y + 1));
}

bool GridGround::IsCounterTile(int32_t x, int32_t y) const {
    return counters.count(CellOf(x, y)) || counters.count(CellOf(x - 1, y)) ||
           counters.count(CellOf(x + 1, y));
}

int32_t GridGround::TopTileTag(int32_t x, int32_t y) const {
    auto tag = [&](int32_t hx) {
        auto it = tags.find(CellOf(hx, y + 1));
        return it == tags.end() ? 0 : it->second;
    };
    // A cell without a tag counts as 0, and the higher of the two under the figure wins.
    return std::max(tag(x), tag(x + 1));
}

void GridGround::ScrollCameraLeft(int32_t d) {
    cameraX = loopX ? cameraX - d : std::max(cameraX - d, 0);
}
void GridGround::ScrollCameraUp(int32_t d) {
    cameraY = loopY ? cameraY - d : std::max(cameraY - d, 0);
}
void GridGround::ScrollCameraRight(int32_t d) {
    // The view is 20 cells wide, so a map of 25 stops at 4 * 32 * 5 = 640 and the default map
    // cannot scroll.
    cameraX = loopX ? cameraX + d : std::min(cameraX + d, 4 * TileSize * (width - 20));
}
void GridGround::ScrollCameraDown(int32_t d) {
    cameraY = loopY ? cameraY + d : std::min(cameraY + d, 4 * TileSize * (height - 15));
}

GridScope::GridScope() {
    auto grid = std::make_unique<GridGround>();
    // Taken before the move, which leaves the unique_ptr empty.
    grid_ = grid.get();
    previous_ = SetGround(std::move(grid));
    TileSize = 32;
    FramesPerTick = 1;
    BasicData() = GameBasicData();
    BasicData().settings[kSettingAnimationPatterns] = 3;
    BasicData().settings[kSettingRandomStepDirections] = 4;
    BasicData().settings[kSettingMoveSpeed1] = 4;
    BasicData().settings[kSettingMoveSpeed2] = 4;
    ResetAnimationThresholds();
    MainInterpreter() = MainInterpreterState();
    System() = SystemState();
    CurrentInputState() = InputState();
    CurrentHero() = Hero();
}

GridScope::~GridScope() {
    CurrentHero() = Hero();
    // The grid is returned and dropped here, so references from grid() end with the scope.
    SetGround(std::move(previous_));
    BasicData() = GameBasicData();
    ResetAnimationThresholds();
    MainInterpreter() = MainInterpreterState();
    System() = SystemState();
    CurrentInputState() = InputState();
}

MapEventCharacter MakeEvent(int32_t id, int32_t cellX, int32_t cellY, int32_t trigger,
                            bool graphic) {
    MapEvent event(id);
    event.x = cellX;
    event.y = cellY;
    MapEventCharacter e(1, event);
    e.activePage = 0;
    e.passThrough = 0;
    e.triggerKind = trigger;
    e.commandList = {EventCommand({101}), EventCommand()};
    e.optionBytes = {0, 0, 0};
    if (graphic) e.graphicFile = "shop.png";
    return e;
}

}  // namespace vorn::test
