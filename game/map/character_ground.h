// What characters ask of the map they stand on: size and loops, the tile
// tests, the camera and the live map events. The current map answers; tests
// install grids of their own.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace vorn {

class MapEventCharacter;

class CharacterGround {
  public:
    virtual ~CharacterGround() = default;
    virtual int32_t MapId() const = 0;
    virtual int32_t Width() const = 0;  // cells
    virtual int32_t Height() const = 0;
    virtual bool LoopsX() const = 0;
    virtual bool LoopsY() const = 0;
    virtual bool IsInsideMap(int32_t x, int32_t y) const = 0;
    virtual bool IsPassable(int32_t x, int32_t y, int32_t direction, int32_t id,
                            int32_t stepSize) const = 0;
    virtual bool IsCounterTile(int32_t x, int32_t y) const = 0;
    virtual int32_t TopTileTag(int32_t x, int32_t y) const = 0;
    // Quarter pixels.
    virtual int32_t CameraX() const = 0;
    virtual int32_t CameraY() const = 0;
    virtual void SetCameraX(int32_t value) = 0;
    virtual void SetCameraY(int32_t value) = 0;
    virtual void ScrollCameraLeft(int32_t d) = 0;
    virtual void ScrollCameraRight(int32_t d) = 0;
    virtual void ScrollCameraUp(int32_t d) = 0;
    virtual void ScrollCameraDown(int32_t d) = 0;
    virtual std::vector<MapEventCharacter>& Events() = 0;
};

CharacterGround& Ground();
// Installs a ground and returns the one it replaces; null goes back to the current map.
std::unique_ptr<CharacterGround> SetGround(std::unique_ptr<CharacterGround> ground);

// From a target (tx, ty) to a position (x, y), in half cells: positive dx
// means the target lies to the left. On a looping map the shorter way across
// the edge is taken; a tie keeps the plain difference.
struct HalfCellDifference {
    int64_t dx = 0, dy = 0;
};
HalfCellDifference DifferenceOnGround(int32_t x, int32_t y, int32_t tx, int32_t ty);

// The position of the live event with the id, -1 when none has it.
int FindLiveEventIndex(int32_t id);

// Counters that wrap the way 32-bit counters do.
inline int32_t WrapAdd(int32_t a, int32_t b) {
    return int32_t(uint32_t(a) + uint32_t(b));
}
inline int32_t WrapSub(int32_t a, int32_t b) {
    return int32_t(uint32_t(a) - uint32_t(b));
}

// v into 0 .. n - 1 (n <= 0 leaves v as it is).
inline int32_t WrapInto(int32_t v, int32_t n) {
    if (n <= 0) return v;
    const int32_t r = v % n;
    return r < 0 ? r + n : r;
}

}  // namespace vorn
