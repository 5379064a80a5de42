// A figure that stands and moves on the map: the hero, its followers and
// every live map event. Positions count in half cells (two per cell); the
// drawn position in quarter pixels (2 x TileSize per half cell) glides
// toward the half cell frame by frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/data/event_command.h"
#include "game/data/record_io.h"

namespace vorn {

class SaveStreamCursor;

inline constexpr int32_t kFirstFollowerId = -3;  // follower i is -3 - i

class Character {
  public:
    Character();
    virtual ~Character() = default;
    Character(const Character&) = default;
    Character& operator=(const Character&) = default;

    int32_t id = -2;
    int32_t x = 0, y = 0;            // half cells: the target of the motion
    int32_t drawnX = 0, drawnY = 0;  // quarter pixels
    int32_t graphicId = -1;          // 0 and above: a tile of the base tile graphic
    std::string graphicFile;         // empty: no sheet
    int16_t opacity = 255;
    int16_t blendMode = 0;
    int16_t facing = 2;
    int16_t pattern = 1;
    int16_t restPattern = 1;
    int16_t pageFacing = 2;
    uint8_t forcedRoute = 0;
    uint8_t passThrough = 0;
    uint8_t heroFlag = 0;
    uint8_t eightDirectionSheet = 0;
    int16_t moveType = 0;
    int16_t moveSpeed = 4;
    int16_t animationSpeed = 2;
    int16_t moveFrequency = 6;
    int16_t animationPhase = 0;
    int16_t animationCentre = 1;
    int32_t standCounter = 0;
    int32_t jumpRemaining = 0, jumpHalf = 0;
    int32_t routeWait = 0;
    int32_t facingBeforeEvent = 0;  // 0 none
    MoveRoute route;
    MoveRoute savedRoute;
    int16_t routeIndex = 0, savedRouteIndex = 0;
    uint8_t walkingAnimation = 1;
    uint8_t steppingAnimation = 0;
    uint8_t facingLock = 0;
    uint8_t aboveAll = 0;
    uint8_t turnedForEvent = 0;
    int32_t stepSize = 1;
    uint8_t twoRow = 0;
    uint8_t diagonalSlide = 0;
    uint8_t approachSlide = 0;
    int16_t appliedShadow = -1;
    uint8_t erased = 0;
    uint8_t followerFlag = 0;
    uint8_t stepped = 0;
    uint8_t movingNow = 0, movingBefore = 0;
    int32_t heightOffset = 0;
    std::vector<int32_t> reservedValues;
    int32_t spriteWidth = 0, spriteHeight = 0;
    int32_t effectValue = 0, effectTotal = 1, effectRemaining = 0;
    int32_t shakeAmplitudeX = 0, shakeAmplitudeY = 0, shakeCount = 0, shakePeriod = 1,
            shakePhase = 0;
    int32_t shakeOffsetX = 0, shakeOffsetY = 0;
    std::vector<uint8_t> optionBytes{0};  // 0 shadow number; 1, 2 trigger reach of a map event
    std::vector<int32_t> trail;           // the hero's step directions, newest first
    double animationTimer = 0.0;

    // Copies the basic data's two-row, step-size and pattern-count settings.
    void ApplyCharacterSettings();

    // One frame: motion, effect count, shake, animation, route wait.
    void UpdateCharacter();
    bool UpdateMovingFlag();
    bool TakeMovedFlag();
    bool IsJumping() const { return jumpRemaining > 0; }
    void ResetAnimation();
    int32_t GetPriorityBoost() const { return aboveAll ? 999 : 0; }
    int32_t GetTileTagUnder() const;
    bool IsTurnedForEvent() const { return turnedForEvent != 0; }
    bool HasGraphic() const { return !graphicFile.empty() || graphicId != -1; }

    // Pixels from the view's top-left corner: the cell's horizontal centre,
    // its bottom edge raised by height and jump arc, and that edge alone.
    int32_t GetScreenX(bool wrap) const;
    int32_t GetScreenY(bool wrap) const;
    int32_t GetScreenBaseY(bool wrap) const;

    // Whether a step from (x, y) in direction d (0: the position itself) may be taken.
    bool CanCharacterMove(int32_t fromX, int32_t fromY, int32_t direction) const;
    // The interpreter's query: a follower always may; a target off the map may not.
    bool IsStepPossible(int32_t fromX, int32_t fromY, int32_t direction) const;
    void PlaceCharacter(int32_t cellX, int32_t cellY);

    void TurnToHeroForEvent();
    void RestoreFacingAfterEvent();

    // Steps, facings and turns.
    void StepDown(bool turnFirst);
    void StepLeft(bool turnFirst);
    void StepRight(bool turnFirst);
    void StepUp(bool turnFirst);
    void StepDownLeft(bool turnFirst);
    void StepDownRight(bool turnFirst);
    void StepUpLeft(bool turnFirst);
    void StepUpRight(bool turnFirst);
    // The straight or diagonal step of a keypad direction; nothing for others.
    void StepInDirection(int32_t direction, bool turnFirst);
    void StepRandom();
    void MoveTowardHero();
    void MoveAwayFromHero();
    void MoveTowardEvent(bool toEvent, int32_t a, int32_t b);
    void StepForward();
    void StepBackward();
    bool JumpBy(int32_t dx, int32_t dy);
    void FaceDown();
    void FaceLeft();
    void FaceRight();
    void FaceUp();
    void FaceDownLeft();
    void FaceDownRight();
    void FaceUpLeft();
    void FaceUpRight();
    void TurnRight();
    void TurnLeft();
    void TurnRandom();
    void FaceRandom();
    void FaceHero();
    void FaceAwayFromHero();
    void TurnAround();
    void SetCharacterEffect(int32_t value, int32_t frames);
    void SetCharacterShake(int32_t amplitudeX, int32_t amplitudeY, int32_t count, int32_t period);

    // A step of the hero: the trail or, in formation mode, the formation
    // direction; then the stepped byte.
    virtual void RecordTrailStep(int32_t direction);
    // Called before every straight or diagonal step is tried: the map
    // events test their touch trigger here; the hero and the followers have
    // nothing to test before a step.
    virtual void BeforeStep(int32_t /*direction*/) {}

    // The character's section of a save.
    void SaveCharacter(RecordWriter& writer) const;
    bool LoadCharacter(SaveStreamCursor& cursor);

    bool operator==(const Character&) const = default;

  private:
    void UpdateWalkMotion();
    void UpdateStanding();
    void UpdateJumpMotion();
    void UpdateShake();
    void StepAnimation();
    void SetFacing(int16_t value);
    void StraightStep(int32_t direction, bool turnFirst);
    void DiagonalStep(int32_t direction, bool turnFirst);
    void FaceDirection(int32_t direction);
    void StepToward(int32_t tx, int32_t ty);
    // The four-direction rule: the longer difference first, the other as the fallback.
    void StepAlongLongerAxis(int64_t dx, int64_t dy, int32_t horizontal, int32_t vertical);
    bool CanMovePass(int32_t fromX, int32_t fromY, int32_t direction) const;
};

// The fewest bytes a character's save section takes (empty name, routes and
// list): the bound on how many sections a count in a save may claim.
size_t MinCharacterSectionBytes();

// The figure's speed in quarter pixels per frame before the game's speed
// multiplier: never 0, so a wait for moves always ends.
int32_t WalkSpeed(int32_t moveSpeed, int32_t multiplier, int32_t framesPerTick);

// The threshold table of animation steps, changed once for five-pattern
// games at the first character update of the run; tests reset it.
int32_t AnimationThreshold(int32_t speed);
void ResetAnimationThresholds();

// The forced-route step the route runner installs; none until then.
using ForcedRouteStep = void (*)(Character&);
void SetForcedRouteStep(ForcedRouteStep step);
ForcedRouteStep CurrentForcedRouteStep();
// Runs the installed step on the character; nothing without one.
void RunForcedRouteStep(Character& character);

// The hero, a follower or a live map event by id; null when none has it.
// Valid until those lists change: never kept.
Character* FindCharacter(int32_t id);

}  // namespace vorn
