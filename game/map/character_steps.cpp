// Steps, facings and turns: they change the target half cell and the facing;
// the drawn position follows in the frame updates.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/core/game_random.h"
#include "game/data/game_basic_data.h"
#include "game/map/character.h"
#include "game/map/character_ground.h"
#include "game/map/hero.h"
#include "game/map/map_event_character.h"
#include "game/map/saturate.h"

namespace vorn {
namespace {

int DirectionCount() {
    return BasicData().Setting(kSettingRandomStepDirections);
}

uint32_t NextRandom() {
    return GameRandom(kGameRandomNext, 0);
}

// Judging by the users below, a positive dx means the hero is to the left and a positive dy means
// the hero is above.
HalfCellDifference DifferenceToHero(const Character& c) {
    const Hero& hero = CurrentHero();
    return DifferenceOnGround(c.x, c.y, hero.x, hero.y);
}

struct Components {
    int32_t vertical, horizontal;
};

// Splits a diagonal into its two straight directions: 1 gives 2 and 4, 3 gives 2 and 6, 7 gives 8
// and 4, 9 gives 8 and 6.
Components DiagonalParts(int32_t d) {
    return {d <= 3 ? 2 : 8, (d == 1 || d == 7) ? 4 : 6};
}

}  // namespace

// The turns and steps here change the facing through this method, so the lock holds for them all.
// A locked call leaves the stand counter alone too.
void Character::SetFacing(int16_t value) {
    if (facingLock) return;
    facing = value;
    standCounter = 0;
}

void Character::FaceDown() {
    SetFacing(2);
}
void Character::FaceLeft() {
    SetFacing(4);
}
void Character::FaceRight() {
    SetFacing(6);
}
void Character::FaceUp() {
    SetFacing(8);
}
void Character::FaceDownLeft() {
    // A four-direction sheet has no diagonal row, so one of the two parts is chosen. A character
    // facing right turns to the left; one facing any other way turns down. The other three
    // diagonals follow the same pattern.
    SetFacing(eightDirectionSheet ? 1 : facing == 6 ? 4 : 2);
}
void Character::FaceUpLeft() {
    SetFacing(eightDirectionSheet ? 7 : facing == 6 ? 4 : 8);
}
void Character::FaceDownRight() {
    SetFacing(eightDirectionSheet ? 3 : facing == 4 ? 6 : 2);
}
void Character::FaceUpRight() {
    SetFacing(eightDirectionSheet ? 9 : facing == 4 ? 6 : 8);
}

// Directions 0 and 5 and unknown ones do nothing; the turn tables rely on this for entries that
// have no turn.
void Character::FaceDirection(int32_t direction) {
    switch (direction) {
        case 1:
            FaceDownLeft();
            break;
        case 2:
            FaceDown();
            break;
        case 3:
            FaceDownRight();
            break;
        case 4:
            FaceLeft();
            break;
        case 6:
            FaceRight();
            break;
        case 7:
            FaceUpLeft();
            break;
        case 8:
            FaceUp();
            break;
        case 9:
            FaceUpRight();
            break;
        default:
            break;
    }
}

void Character::TurnRight() {
    // Indexed by the present facing, clockwise as seen on screen: 8 goes to 9, then 6, 3, 2, 1, 4,
    // 7 and back to 8.
    static constexpr int16_t kEighth[10] = {0, 4, 1, 2, 7, 0, 3, 8, 9, 6};
    // Diagonal facings hold 0 here, so without an eight-direction sheet they do not turn.
    static constexpr int16_t kQuarter[10] = {0, 0, 4, 0, 8, 0, 2, 0, 6, 0};
    // Guards the table index, since the facing is a plain number that could lie outside 0 to 9.
    if (facing < 0 || facing > 9) return;
    FaceDirection((eightDirectionSheet ? kEighth : kQuarter)[facing]);
}

void Character::TurnLeft() {
    // The exact reverse of the table in TurnRight: a left turn after a right turn restores the
    // facing.
    static constexpr int16_t kEighth[10] = {0, 2, 3, 6, 1, 0, 9, 4, 7, 8};
    static constexpr int16_t kQuarter[10] = {0, 0, 6, 0, 2, 0, 8, 0, 4, 0};
    if (facing < 0 || facing > 9) return;
    FaceDirection((eightDirectionSheet ? kEighth : kQuarter)[facing]);
}

void Character::TurnRandom() {
    if (NextRandom() % 2 == 1)
        TurnLeft();
    else
        TurnRight();
}

// Only the four straight facings are reversed; a diagonal one stays as it is.
void Character::TurnAround() {
    switch (facing) {
        case 2:
            FaceUp();
            break;
        case 8:
            FaceDown();
            break;
        case 4:
            FaceRight();
            break;
        case 6:
            FaceLeft();
            break;
        default:
            break;
    }
}

void Character::FaceRandom() {
    // The straight facings come first, so a count of 4 draws from those alone and 8 from the whole
    // list.
    static constexpr int32_t kFacings[8] = {8, 6, 4, 2, 1, 3, 7, 9};
    const int count = DirectionCount();
    // Other counts return before a random number is drawn, so the random sequence does not
    // advance.
    if (count != 4 && count != 8) return;
    FaceDirection(kFacings[NextRandom() % uint32_t(count)]);
}

void Character::FaceHero() {
    const HalfCellDifference d = DifferenceToHero(*this);
    // On the hero's own spot there is no direction to choose, so the facing stays.
    if (d.dx == 0 && d.dy == 0) return;
    const int64_t ax = std::llabs(d.dx), ay = std::llabs(d.dy);
    // Diagonal if neither distance is more than three times the other: 4 across and 12 down is
    // still diagonal, 3 across and 12 down is vertical.
    if (d.dx != 0 && d.dy != 0 && 3 * ax >= ay && 3 * ay >= ax) {
        if (d.dx > 0)
            d.dy > 0 ? FaceUpLeft() : FaceDownLeft();
        else
            d.dy > 0 ? FaceUpRight() : FaceDownRight();
    } else if (ax > ay) {
        d.dx > 0 ? FaceLeft() : FaceRight();
    } else {
        d.dy > 0 ? FaceUp() : FaceDown();
    }
}

// Uses straight facings only, unlike FaceHero, and equal distances go to the vertical one.
void Character::FaceAwayFromHero() {
    const HalfCellDifference d = DifferenceToHero(*this);
    if (d.dx == 0 && d.dy == 0) return;
    if (std::llabs(d.dx) > std::llabs(d.dy))
        d.dx > 0 ? FaceRight() : FaceLeft();
    else
        d.dy > 0 ? FaceDown() : FaceUp();
}

// Changes the target position by stepSize half cells. With turnFirst the character turns even if
// the way is blocked; without it a blocked character keeps its old facing.
void Character::StraightStep(int32_t direction, bool turnFirst) {
    BeforeStep(direction);
    if (turnFirst) FaceDirection(direction);
    if (!CanCharacterMove(x, y, direction)) return;
    FaceDirection(direction);
    switch (direction) {
        case 2:
            y = WrapAdd(y, stepSize);
            break;
        case 4:
            x = WrapSub(x, stepSize);
            break;
        case 6:
            x = WrapAdd(x, stepSize);
            break;
        // Callers pass only 2, 4, 6 or 8, so this case is the step up.
        default:
            y = WrapSub(y, stepSize);
            break;
    }
    standCounter = 0;
    // Reached only after a real move, so blocked attempts leave no entry in the trail.
    if (heroFlag) RecordTrailStep(direction);
}

// Moves on both axes at once, or along one of them when sliding is allowed. The facing becomes the
// full diagonal in either case.
void Character::DiagonalStep(int32_t direction, bool turnFirst) {
    BeforeStep(direction);
    if (turnFirst) FaceDirection(direction);
    const int32_t s = stepSize;
    const Components part = DiagonalParts(direction);
    const int32_t sx = part.horizontal == 4 ? -s : s;
    const int32_t sy = part.vertical == 2 ? s : -s;
    // One whole way round the corner must be free: vertical then horizontal, or horizontal then
    // vertical. The second check of each way starts from the half-way position, so two blocked
    // corners stop the diagonal.
    const bool free = (CanCharacterMove(x, y, part.vertical) &&
                       CanCharacterMove(x, WrapAdd(y, sy), part.horizontal)) ||
                      (CanCharacterMove(x, y, part.horizontal) &&
                       CanCharacterMove(WrapAdd(x, sx), y, part.vertical));
    int32_t taken = 0;
    if (free) {
        x = WrapAdd(x, sx);
        y = WrapAdd(y, sy);
        taken = direction;
    } else if (diagonalSlide || approachSlide) {
        // The vertical part is tried first and wins when both are free. With direction 3 and the
        // right side blocked, the character slides down, taken is 2 and the facing becomes 3.
        if (CanCharacterMove(x, y, part.vertical)) {
            y = WrapAdd(y, sy);
            taken = part.vertical;
        } else if (CanCharacterMove(x, y, part.horizontal)) {
            x = WrapAdd(x, sx);
            taken = part.horizontal;
        }
    }
    if (taken == 0) return;
    FaceDirection(direction);
    standCounter = 0;
    // Records the direction really moved, which after a slide differs from the one asked for.
    if (heroFlag) RecordTrailStep(taken);
}

void Character::StepDown(bool turnFirst) {
    StraightStep(2, turnFirst);
}
void Character::StepLeft(bool turnFirst) {
    StraightStep(4, turnFirst);
}
void Character::StepRight(bool turnFirst) {
    StraightStep(6, turnFirst);
}
void Character::StepUp(bool turnFirst) {
    StraightStep(8, turnFirst);
}
void Character::StepDownLeft(bool turnFirst) {
    DiagonalStep(1, turnFirst);
}
void Character::StepDownRight(bool turnFirst) {
    DiagonalStep(3, turnFirst);
}
void Character::StepUpLeft(bool turnFirst) {
    DiagonalStep(7, turnFirst);
}
void Character::StepUpRight(bool turnFirst) {
    DiagonalStep(9, turnFirst);
}

void Character::StepInDirection(int32_t direction, bool turnFirst) {
    switch (direction) {
        case 2:
        case 4:
        case 6:
        case 8:
            StraightStep(direction, turnFirst);
            break;
        case 1:
        case 3:
        case 7:
        case 9:
            DiagonalStep(direction, turnFirst);
            break;
        default:
            break;
    }
}

void Character::StepRandom() {
    // Straight directions first, as in FaceRandom, so a count of 4 never steps diagonally.
    static constexpr int32_t kDirections[8] = {2, 4, 6, 8, 1, 3, 7, 9};
    const int count = DirectionCount();
    if (count != 4 && count != 8) return;
    StepInDirection(kDirections[NextRandom() % uint32_t(count)], false);
}

// The target is in half cells. Eight directions make one diagonal or straight step; four
// directions try the longer axis first; any other count does nothing.
void Character::StepToward(int32_t tx, int32_t ty) {
    const HalfCellDifference d = DifferenceOnGround(x, y, tx, ty);
    if (d.dx == 0 && d.dy == 0) return;
    const int count = DirectionCount();
    if (count == 8) {
        // Set before the step, because DiagonalStep tests it when the diagonal is blocked.
        approachSlide = 1;
        if (d.dx != 0 && d.dy != 0) {
            if (d.dx > 0)
                d.dy > 0 ? StepUpLeft(true) : StepDownLeft(true);
            else
                d.dy > 0 ? StepUpRight(true) : StepDownRight(true);
        } else if (d.dx != 0) {
            d.dx > 0 ? StepLeft(true) : StepRight(true);
        } else {
            d.dy > 0 ? StepUp(true) : StepDown(true);
        }
        return;
    }
    if (count != 4) return;
    StepAlongLongerAxis(d.dx, d.dy, d.dx > 0 ? 4 : 6, d.dy > 0 ? 8 : 2);
}

// The caller chooses the two directions, so the same code serves approach and flight. For dx = 6
// and dy = 2 the horizontal step comes first.
void Character::StepAlongLongerAxis(int64_t dx, int64_t dy, int32_t horizontal, int32_t vertical) {
    int64_t a = std::llabs(dx), b = std::llabs(dy);
    // A tie is broken at random.
    if (a == b) (NextRandom() % 2 == 0) ? ++a : ++b;
    if (a > b) {
        StraightStep(horizontal, true);
        // The second axis is tried only when the first step did not start a movement and there is
        // a distance on that axis. Both steps turn first, so a character blocked both ways ends up
        // facing the second direction.
        if (!UpdateMovingFlag() && dy != 0) StraightStep(vertical, true);
    } else {
        StraightStep(vertical, true);
        if (!UpdateMovingFlag() && dx != 0) StraightStep(horizontal, true);
    }
}

void Character::MoveTowardHero() {
    const Hero& hero = CurrentHero();
    StepToward(hero.x, hero.y);
}

void Character::MoveTowardEvent(bool toEvent, int32_t a, int32_t b) {
    if (!toEvent) {
        // The arguments are whole cells here and positions are half cells, so cell 7 becomes 14.
        // In the other mode a is an event id and b is unused.
        StepToward(SaturateTo<int32_t>(2 * int64_t(a)), SaturateTo<int32_t>(2 * int64_t(b)));
        return;
    }
    // An id that names no live event leaves the character where it is.
    const int index = FindLiveEventIndex(a);
    if (index < 0) return;
    const MapEventCharacter& target = Ground().Events()[size_t(index)];
    StepToward(target.x, target.y);
}

void Character::MoveAwayFromHero() {
    const HalfCellDifference d = DifferenceToHero(*this);
    if (d.dx == 0 && d.dy == 0) return;
    // The directions are the opposite of those in StepToward: with the hero to the left, dx is
    // positive and the step goes right.
    StepAlongLongerAxis(d.dx, d.dy, d.dx > 0 ? 6 : 4, d.dy > 0 ? 2 : 8);
}

void Character::StepForward() {
    if (facing == 5) return;
    StepInDirection(facing, false);
}

void Character::StepBackward() {
    const uint8_t lock = facingLock;
    // The lock keeps the step from turning the character, so it walks backwards. The old value is
    // restored afterwards because the lock may have been on already.
    facingLock = 1;
    // 10 minus a facing is its opposite: 2 gives 8 and 3 gives 7. Facing 5 is its own opposite and
    // has no direction.
    if (facing >= 1 && facing <= 9 && facing != 5) StepInDirection(10 - facing, false);
    facingLock = lock;
}

// The distances count steps and are scaled by stepSize. A jump of 0, 0 is a hop on the spot that
// neither turns nor checks the ground.
bool Character::JumpBy(int32_t dx, int32_t dy) {
    const int32_t a = SaturateTo<int32_t>(int64_t(dx) * stepSize),
                  b = SaturateTo<int32_t>(int64_t(dy) * stepSize);
    if (a != 0 || b != 0) {
        if (std::llabs(a) > std::llabs(b))
            a < 0 ? FaceLeft() : FaceRight();
        else
            b < 0 ? FaceUp() : FaceDown();
        // Only the landing place is tested, with no direction, so what lies between does not
        // matter. A refused jump has already turned the character.
        if (!CanCharacterMove(WrapAdd(x, a), WrapAdd(y, b), 0)) return false;
    }
    ResetAnimation();
    x = WrapAdd(x, a);
    y = WrapAdd(y, b);
    const double distance = std::sqrt(double(a) * a + double(b) * b);
    // Longer jumps last longer and faster characters land sooner. A distance of 5 at speed 4 gives
    // (5 + 15 - 4) / 2 = 8, so the jump runs 16 counts, with 8 as its middle.
    const int64_t half = (int64_t(distance) + 15 - moveSpeed) / 2;
    jumpHalf = SaturateTo<int32_t>(half);
    jumpRemaining = SaturateTo<int32_t>(2 * half);
    standCounter = 0;
    return true;
}

void Character::SetCharacterEffect(int32_t value, int32_t frames) {
    effectValue = value;
    effectRemaining = frames;
    // Kept beside the remaining frames so that DrawAt can fade the effect by the ratio of the two.
    effectTotal = frames;
}

void Character::SetCharacterShake(int32_t amplitudeX, int32_t amplitudeY, int32_t count,
                                  int32_t period) {
    shakeAmplitudeX = amplitudeX;
    shakeAmplitudeY = amplitudeY;
    shakeCount = count;
    // At least 1, which also makes the starting phase, two periods, at least 2.
    shakePeriod = std::max(period, 1);
    shakePhase = SaturateTo<int32_t>(2 * int64_t(shakePeriod));
}

}  // namespace vorn
