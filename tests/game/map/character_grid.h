// A ground of plain cells for character tests: cells can be walls or
// counters and carry tags; everything else is open floor.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "game/map/character_ground.h"
#include "game/map/map_event_character.h"

namespace vorn::test {

class GridGround final : public CharacterGround {
  public:
    int32_t mapId = 1;
    int32_t width = 20, height = 15;
    bool loopX = false, loopY = false;
    int32_t cameraX = 0, cameraY = 0;
    std::set<std::pair<int32_t, int32_t>> walls;     // cells no one stands on
    std::set<std::pair<int32_t, int32_t>> counters;  // cells
    std::map<std::pair<int32_t, int32_t>, int32_t> tags;
    std::vector<MapEventCharacter> events;

    int32_t MapId() const override { return mapId; }
    int32_t Width() const override { return width; }
    int32_t Height() const override { return height; }
    bool LoopsX() const override { return loopX; }
    bool LoopsY() const override { return loopY; }
    bool IsInsideMap(int32_t x, int32_t y) const override;
    // The footprint (columns x, x + 1 of half row y + 1) must not touch a wall.
    bool IsPassable(int32_t x, int32_t y, int32_t direction, int32_t id,
                    int32_t stepSize) const override;
    bool IsCounterTile(int32_t x, int32_t y) const override;
    int32_t TopTileTag(int32_t x, int32_t y) const override;
    int32_t CameraX() const override { return cameraX; }
    int32_t CameraY() const override { return cameraY; }
    void SetCameraX(int32_t value) override { cameraX = value; }
    void SetCameraY(int32_t value) override { cameraY = value; }
    void ScrollCameraLeft(int32_t d) override;
    void ScrollCameraRight(int32_t d) override;
    void ScrollCameraUp(int32_t d) override;
    void ScrollCameraDown(int32_t d) override;
    std::vector<MapEventCharacter>& Events() override { return events; }

    // The cell of a half-cell position, wrapped into the map.
    std::pair<int32_t, int32_t> CellOf(int32_t x, int32_t y) const;
};

// Installs a fresh grid and a fresh hero for a test, and puts the run-wide
// state back afterwards.
class GridScope {
  public:
    GridScope();
    ~GridScope();
    GridScope(const GridScope&) = delete;
    GridScope& operator=(const GridScope&) = delete;
    GridGround& grid() { return *grid_; }

  private:
    GridGround* grid_;  // owned by the installed ground
    std::unique_ptr<CharacterGround> previous_;
};

// A live event on a cell with a graphic, commands and a trigger.
MapEventCharacter MakeEvent(int32_t id, int32_t cellX, int32_t cellY, int32_t trigger,
                            bool graphic = true);

}  // namespace vorn::test
