/*
 * Holds the one ground object that characters ask about the map, together with the distance
 * measure and event lookup that go through it. The object is made on first use as an adapter that
 * calls TheCurrentMap() anew for every question, so it keeps no map state of its own.
 * DifferenceOnGround and FindLiveEventIndex ask Ground() as well, so they follow an installed
 * ground just as the characters do.
 */
#include "game/map/character_ground.h"

#include <cstdlib>

#include "game/map/current_map.h"

namespace vorn {
namespace {

// The run's current map.
class CurrentMapGround final : public CharacterGround {
  public:
    int32_t MapId() const override { return TheCurrentMap().mapId; }
    int32_t Width() const override { return TheCurrentMap().GetMapWidth(); }
    int32_t Height() const override { return TheCurrentMap().GetMapHeight(); }
    bool LoopsX() const override { return TheCurrentMap().loopX != 0; }
    bool LoopsY() const override { return TheCurrentMap().loopY != 0; }
    bool IsInsideMap(int32_t x, int32_t y) const override {
        return TheCurrentMap().IsInsideMap(x, y);
    }
    bool IsPassable(int32_t x, int32_t y, int32_t d, int32_t id, int32_t s) const override {
        return TheCurrentMap().IsPassable(x, y, d, id, s);
    }
    bool IsCounterTile(int32_t x, int32_t y) const override {
        return TheCurrentMap().IsCounterTile(x, y);
    }
    int32_t TopTileTag(int32_t x, int32_t y) const override {
        return TheCurrentMap().GetTopTileTag(x, y);
    }
    int32_t CameraX() const override { return TheCurrentMap().cameraX; }
    int32_t CameraY() const override { return TheCurrentMap().cameraY; }
    void SetCameraX(int32_t value) override { TheCurrentMap().cameraX = value; }
    void SetCameraY(int32_t value) override { TheCurrentMap().cameraY = value; }
    void ScrollCameraLeft(int32_t d) override { TheCurrentMap().ScrollCameraLeft(d); }
    void ScrollCameraRight(int32_t d) override { TheCurrentMap().ScrollCameraRight(d); }
    void ScrollCameraUp(int32_t d) override { TheCurrentMap().ScrollCameraUp(d); }
    void ScrollCameraDown(int32_t d) override { TheCurrentMap().ScrollCameraDown(d); }
    std::vector<MapEventCharacter>& Events() override { return TheCurrentMap().liveEvents; }
};

// The span is added or taken off once, and the strict comparisons keep d on a tie. With a span of
// 40, d = 30 becomes -10 and d = -30 becomes 10, while 20 stays 20.
int64_t ShortestDifference(int64_t d, bool loops, int64_t span) {
    if (!loops) return d;
    if (std::llabs(d - span) < std::llabs(d)) return d - span;
    if (std::llabs(d + span) < std::llabs(d)) return d + span;
    return d;
}

std::unique_ptr<CharacterGround>& Installed() {
    static std::unique_ptr<CharacterGround> ground;
    return ground;
}

}  // namespace

CharacterGround& Ground() {
    std::unique_ptr<CharacterGround>& ground = Installed();
    // Empty both before the first use and after SetGround(nullptr), so either way the default is
    // made here.
    if (!ground) ground = std::make_unique<CurrentMapGround>();
    return *ground;
}

// The caller owns the ground it gets back, which is null when none had been made yet. References
// taken from Ground() earlier belong to that old object and end with it.
std::unique_ptr<CharacterGround> SetGround(std::unique_ptr<CharacterGround> ground) {
    std::unique_ptr<CharacterGround> old = std::move(Installed());
    Installed() = std::move(ground);
    return old;
}

HalfCellDifference DifferenceOnGround(int32_t x, int32_t y, int32_t tx, int32_t ty) {
    const CharacterGround& g = Ground();
    // Both sides are widened before the subtraction and the doubling, so far-apart coordinates
    // cannot overflow. The span is twice the size because Width and Height count cells.
    return {ShortestDifference(int64_t(x) - tx, g.LoopsX(), 2 * int64_t(g.Width())),
            ShortestDifference(int64_t(y) - ty, g.LoopsY(), 2 * int64_t(g.Height()))};
}

int FindLiveEventIndex(int32_t id) {
    const std::vector<MapEventCharacter>& events = Ground().Events();
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].id == id) return int(i);
    return -1;
}

}  // namespace vorn
