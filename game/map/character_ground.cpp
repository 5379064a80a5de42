#include "game/map/character_ground.h"

#include "game/map/map_event_character.h"

namespace vorn {
namespace {

// No map set up: nothing is inside, no events.
class NoGround final : public CharacterGround {
public:
    int32_t MapId() const override { return -1; }
    int32_t Width() const override { return 0; }
    int32_t Height() const override { return 0; }
    bool LoopsX() const override { return false; }
    bool LoopsY() const override { return false; }
    bool IsInsideMap(int32_t, int32_t) const override { return false; }
    bool IsPassable(int32_t, int32_t, int32_t, int32_t, int32_t) const override { return false; }
    bool IsCounterTile(int32_t, int32_t) const override { return false; }
    int32_t TopTileTag(int32_t, int32_t) const override { return 0; }
    int32_t CameraX() const override { return cameraX_; }
    int32_t CameraY() const override { return cameraY_; }
    void SetCameraX(int32_t value) override { cameraX_ = value; }
    void SetCameraY(int32_t value) override { cameraY_ = value; }
    void ScrollCameraLeft(int32_t) override {}
    void ScrollCameraRight(int32_t) override {}
    void ScrollCameraUp(int32_t) override {}
    void ScrollCameraDown(int32_t) override {}
    std::vector<MapEventCharacter>& Events() override { return events_; }

private:
    int32_t cameraX_ = 0, cameraY_ = 0;
    std::vector<MapEventCharacter> events_;
};

std::unique_ptr<CharacterGround>& Installed() {
    static std::unique_ptr<CharacterGround> ground;
    return ground;
}

}  // namespace

CharacterGround& Ground() {
    std::unique_ptr<CharacterGround>& ground = Installed();
    if (!ground) ground = std::make_unique<NoGround>();
    return *ground;
}

std::unique_ptr<CharacterGround> SetGround(std::unique_ptr<CharacterGround> ground) {
    std::unique_ptr<CharacterGround> old = std::move(Installed());
    Installed() = std::move(ground);
    return old;
}

int FindLiveEventIndex(int32_t id) {
    const std::vector<MapEventCharacter>& events = Ground().Events();
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].id == id) return int(i);
    return -1;
}

}  // namespace vorn
