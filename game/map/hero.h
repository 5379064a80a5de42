// The player's character with its five followers: input steps, the trail
// the followers replay, the camera follow, and the touch and confirm
// triggers that start map events.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "game/map/character.h"

namespace vorn {

inline constexpr int kFollowerCount = 5;
inline constexpr size_t kTrailLength = 100;
// Trail entries a follower may reach: 5 x 19 stays below the trail's 100.
inline constexpr int32_t kMaxFollowerSpacing = 19;

// Accept tables of the trigger tests, indexed by trigger kind.
using TriggerAccept = std::array<uint8_t, 5>;

class Hero : public Character {
  public:
    Hero();

    uint8_t movedSinceTouchCheck = 0;
    uint8_t formationMode = 0;
    int32_t formationDirection = 0;
    std::vector<Character> followers;

    void UpdateHero();
    void UpdateFollowers();
    void PlaceHero(int32_t cellX, int32_t cellY);
    void CenterCameraOnHero(int32_t cellX, int32_t cellY) const;
    void ResetFollowerTrail();
    void RecordTrailStep(int32_t direction) override;

    // The input steps: the touch test of the target, then the step.
    void HeroStepDown(bool turnFirst);
    void HeroStepLeft(bool turnFirst);
    void HeroStepRight(bool turnFirst);
    void HeroStepUp(bool turnFirst);
    void HeroStepDownLeft(bool turnFirst);
    void HeroStepDownRight(bool turnFirst);
    void HeroStepUpLeft(bool turnFirst);
    void HeroStepUpRight(bool turnFirst);

    bool CheckTouchTriggers(const TriggerAccept& accept);
    bool CheckConfirmTriggers(const TriggerAccept& accept);
    bool CheckHeroTouchAt(int32_t tx, int32_t ty);

    void SaveHero(RecordWriter& writer) const;
    bool LoadHero(SaveStreamCursor& cursor);

  private:
    // New followers as the construction makes them; the followers' own
    // flags are not saved.
    void ResizeFollowers(size_t count);
    void HeroStep(int32_t direction, bool turnFirst);
    bool ConfirmPass(const TriggerAccept& accept, int32_t tx, int32_t ty);
};

// The run's one hero; the title restart assigns a fresh one over it.
Hero& CurrentHero();

// The follower spacing in trail entries: system variable 37, 1 to 19.
int32_t FollowerSpacing();

// Loop wrap of a character that walked over a looping map's edge and has
// arrived: back by one map size; returns the shift in half cells (x, y).
struct WrapShift {
    int32_t x = 0, y = 0;
};
WrapShift WrapAcrossLoop(Character& character);

}  // namespace vorn
