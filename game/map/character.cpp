/*
 * Moves, animates and places map characters, one tick per UpdateCharacter call. A tick first
 * advances the drawn position by jumping, walking or standing; the latter two feed animationTimer
 * and standCounter, from which StepAnimation picks the pattern. x and y count half cells, while
 * drawnX and drawnY chase them in quarter pixels (2 * TileSize per half cell), which the screen
 * getters divide by 4. The animation thresholds and the forced route hook are shared by all
 * characters.
 */
#include "game/map/character.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "game/core/base_utils.h"
#include "game/core/error_box.h"
#include "game/core/run_values.h"
#include "game/data/game_basic_data.h"
#include "game/map/character_ground.h"
#include "game/map/hero.h"
#include "game/map/map_event_character.h"
#include "game/map/saturate.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

// Indexed by animation speed 0 to 6: the timer value that must be exceeded before the pattern
// steps.
constexpr std::array<int32_t, 7> kThresholds{0, 6, 10, 16, 24, 60, 84};

struct AnimationTable {
    std::array<int32_t, 7> values = kThresholds;
    bool adjusted = false;
};

AnimationTable& Table() {
    static AnimationTable table;
    return table;
}

ForcedRouteStep& RouteStepHook() {
    static ForcedRouteStep step = nullptr;
    return step;
}

int AnimationPatternSetting() {
    return BasicData().Setting(kSettingAnimationPatterns);
}

// The first update of a five-pattern game halves the short waits.
void AdjustThresholdsOnce() {
    AnimationTable& t = Table();
    if (t.adjusted) return;
    // Set before the setting is looked at, so the first update settles the table for any pattern
    // count. A later change of the setting has no effect until ResetAnimationThresholds clears the
    // flag along with the values.
    t.adjusted = true;
    if (AnimationPatternSetting() != 5) return;
    // Turns 0, 6, 10, 16, 24, 60, 84 into 0, 3, 5, 8, 12, 40, 63.
    for (size_t i = 1; i <= 4; ++i) t.values[i] /= 2;
    t.values[5] = t.values[5] * 2 / 3;
    t.values[6] = t.values[6] * 3 / 4;
}

// Raises a negative screen position by whole map spans, as many as it takes.
int32_t WrapUp(int32_t v, int32_t span) {
    if (v >= 0 || span <= 0) return v;
    // Rounds the number of spans up: v = -100 with span 64 gives 2 steps and 28, and v = -64 gives
    // 1 step and exactly 0.
    const int64_t steps = (-int64_t(v) + span - 1) / span;
    return SaturateTo<int32_t>(int64_t(v) + steps * span);
}

}  // namespace

int32_t AnimationThreshold(int32_t speed) {
    return Table().values[size_t(std::clamp(speed, 0, 6))];
}

void ResetAnimationThresholds() {
    Table() = AnimationTable();
}

void SetForcedRouteStep(ForcedRouteStep step) {
    RouteStepHook() = step;
}

ForcedRouteStep CurrentForcedRouteStep() {
    return RouteStepHook();
}

void RunForcedRouteStep(Character& character) {
    if (RouteStepHook()) RouteStepHook()(character);
}

int32_t WalkSpeed(int32_t moveSpeed, int32_t multiplier, int32_t framesPerTick) {
    // 2^speed saturates; a speed that rounds to nothing still moves.
    const int64_t base = moveSpeed < 0     ? 0
                         : moveSpeed >= 31 ? int64_t(INT32_MAX)
                                           : (int64_t(1) << moveSpeed);
    // Speed 4 with multiplier 4 and 2 frames gives 16 * 2 * 4 / 4 = 32. The inner clamp keeps the
    // product with the multiplier within 64 bits.
    const int64_t v = std::clamp<int64_t>(base * framesPerTick, 0, INT32_MAX) * multiplier / 4;
    return int32_t(std::clamp<int64_t>(v, 1, INT32_MAX));
}

Character::Character() {
    ApplyCharacterSettings();
    eightDirectionSheet = BasicData().Setting(kSettingCharacterDirections) == 8 ? 1 : 0;
}

void Character::ApplyCharacterSettings() {
    const GameBasicData& data = BasicData();
    twoRow = data.Setting(kSettingTwoRowCollision) == 1 ? 1 : 0;
    stepSize = data.Setting(kSettingWholeCellSteps) == 1 ? 2 : 1;
    const int patterns = data.Setting(kSettingAnimationPatterns);
    // A setting other than 3 or 5 leaves both fields as they were.
    if (patterns == 3) animationCentre = restPattern = 1;
    if (patterns == 5) animationCentre = restPattern = 2;
}

void Character::UpdateCharacter() {
    AdjustThresholdsOnce();
    // UpdateMovingFlag runs only when there is no jump, so movingNow keeps its earlier value while
    // one lasts.
    if (IsJumping())
        UpdateJumpMotion();
    else if (UpdateMovingFlag())
        UpdateWalkMotion();
    else
        UpdateStanding();
    if (effectRemaining > 0) --effectRemaining;
    UpdateShake();
    // The test is strict: with a threshold of 6 and a timer growing by 1 a tick, the pattern steps
    // on the seventh tick.
    if (AnimationThreshold(animationSpeed) < animationTimer) StepAnimation();
    // The tick that uses up the wait does not run a route step yet; the next one does.
    if (routeWait > 0)
        routeWait = WrapSub(routeWait, FramesPerTick);
    else if (forcedRoute)
        RunForcedRouteStep(*this);
}

void Character::UpdateWalkMotion() {
    const int setting = (heroFlag || followerFlag) ? kSettingMoveSpeed2 : kSettingMoveSpeed1;
    const int32_t v = WalkSpeed(moveSpeed, BasicData().Setting(size_t(setting)), FramesPerTick);
    const int32_t tx = SaturateTo<int32_t>(int64_t(2) * TileSize * x);
    const int32_t ty = SaturateTo<int32_t>(int64_t(2) * TileSize * y);
    // Each axis moves by v and is held at its target, so it cannot overshoot: drawnY 120 with v 16
    // and target 128 ends at 128.
    if (drawnY < ty) drawnY = SaturateTo<int32_t>(std::min<int64_t>(int64_t(drawnY) + v, ty));
    if (drawnX > tx) drawnX = SaturateTo<int32_t>(std::max<int64_t>(int64_t(drawnX) - v, tx));
    if (drawnX < tx) drawnX = SaturateTo<int32_t>(std::min<int64_t>(int64_t(drawnX) + v, tx));
    if (drawnY > ty) drawnY = SaturateTo<int32_t>(std::max<int64_t>(int64_t(drawnY) - v, ty));
    if (drawnX > tx && drawnY == ty) approachSlide = 0;
    // The tick of arrival already counts as standing. StepAnimation needs this count above 1
    // before it goes to the rest pattern.
    if (drawnX == tx && drawnY == ty) standCounter = WrapAdd(standCounter, FramesPerTick);
    if (walkingAnimation)
        animationTimer += FramesPerTick;
    else if (steppingAnimation)
        animationTimer += 0.75 * FramesPerTick;
}

void Character::UpdateStanding() {
    // Without a stepping animation the timer runs only until StepAnimation has brought the
    // character back to restPattern.
    if (steppingAnimation)
        animationTimer += 0.75 * FramesPerTick;
    else if (pattern != restPattern)
        animationTimer += FramesPerTick;
    standCounter = WrapAdd(standCounter, FramesPerTick);
}

void Character::UpdateJumpMotion() {
    // At several frames a tick the count stops at 0: the landing is exact.
    jumpRemaining = std::max(0, jumpRemaining - FramesPerTick);
    // Averaging with weight r gives equal steps: from 0 to 100 with r running 3, 2, 1, 0 the
    // position is 25, 50, 75, 100. At r = 0 the old position drops out and the target is hit
    // exactly.
    const int64_t r = jumpRemaining;
    drawnX = SaturateTo<int32_t>((int64_t(drawnX) * r + int64_t(2) * TileSize * x) / (r + 1));
    drawnY = SaturateTo<int32_t>((int64_t(drawnY) * r + int64_t(2) * TileSize * y) / (r + 1));
}

void Character::UpdateShake() {
    if (shakeCount > 0) {
        // At least 1, as it is a divisor below.
        const int64_t p = std::max(shakePeriod, 1);
        // The sign follows the parity of shakeCount, so successive swings go to opposite sides.
        const int64_t s = (shakeCount % 2 != 0) ? 1 : -1;
        const int64_t phase = shakePhase;
        // shakePhase falls from 2p to 0 during a swing, and the offset rises to the full amplitude
        // at p and returns. With p = 4 and amplitude 8, the phases 8, 6, 4, 2 give 0, 4, 8, 4.
        auto offset = [&](int64_t amplitude) {
            if (phase >= p)
                return SaturateTo<int32_t>(s * (amplitude - (phase - p) * amplitude / p));
            return SaturateTo<int32_t>(s * (amplitude * phase / p));
        };
        shakeOffsetX = offset(shakeAmplitudeX);
        shakeOffsetY = offset(shakeAmplitudeY);
        shakePhase = WrapSub(shakePhase, 1);
        if (shakePhase <= 0) {
            --shakeCount;
            shakePhase = SaturateTo<int32_t>(2 * p);
        }
    }
    if (shakeCount <= 0) shakeOffsetX = shakeOffsetY = 0;
}

void Character::StepAnimation() {
    animationTimer = 0.0;
    // A character that has stood long enough snaps to the rest pattern and restarts the cycle, so
    // its next walk begins at phase 0.
    if (!steppingAnimation && standCounter > 1) {
        pattern = restPattern;
        animationPhase = 0;
        return;
    }
    const int patterns = AnimationPatternSetting();
    if (patterns == 3) {
        animationPhase = int16_t((animationPhase + 1) % 4);
        // The remainder of a negative phase is negative in C++, so it is lifted back into 0 to 3.
        // With centre 1, phases 0 to 3 show patterns 1, 2, 1, 0.
        const int phase = animationPhase < 0 ? animationPhase + 4 : animationPhase;
        pattern = int16_t(phase <= 1 ? animationCentre + phase : animationCentre - (phase - 2));
    } else if (patterns == 5) {
        animationPhase = int16_t((animationPhase + 1) % 8);
        const int phase = animationPhase < 0 ? animationPhase + 8 : animationPhase;
        // With centre 2, phases 0 to 7 show patterns 2, 3, 4, 3, 2, 1, 0, 1.
        pattern = int16_t(phase <= 4 ? animationCentre + 2 - std::abs(2 - phase)
                                     : animationCentre + std::abs(6 - phase) - 2);
    }
}

bool Character::UpdateMovingFlag() {
    const int64_t tx = int64_t(2) * TileSize * x, ty = int64_t(2) * TileSize * y;
    movingNow = (drawnX != tx || drawnY != ty) ? 1 : 0;
    return movingNow != 0;
}

// Also true on the first call after movement has ended: movingNow of 1, 0, 0 gives true, true,
// false. Each call uses up that state, so a second call in the same tick can get a different
// answer.
bool Character::TakeMovedFlag() {
    const bool moved = movingNow || movingBefore;
    movingBefore = movingNow;
    return moved;
}

void Character::ResetAnimation() {
    if (walkingAnimation || steppingAnimation) pattern = restPattern;
    animationTimer = 0.0;
    // 0 means there is no facing to restore, which RestoreFacingAfterEvent checks.
    facingBeforeEvent = 0;
}

int32_t Character::GetTileTagUnder() const {
    return Ground().TopTileTag(x, y);
}

int32_t Character::GetScreenX(bool wrap) const {
    const CharacterGround& g = Ground();
    // Quarter pixels become pixels, then half a tile is added to reach the cell's middle. With
    // TileSize 32 and the camera at 0, cell 3 has drawnX 384 and gives 96 + 16 = 112.
    int32_t sx = SaturateTo<int32_t>((int64_t(drawnX) - g.CameraX()) / 4 + TileSize / 2);
    if (wrap && g.LoopsX()) sx = WrapUp(sx, SaturateTo<int32_t>(int64_t(g.Width()) * TileSize));
    // The shake is added after wrapping, so it cannot push a character to the other side of the
    // map.
    return WrapAdd(sx, shakeOffsetX);
}

int32_t Character::GetScreenY(bool wrap) const {
    const CharacterGround& g = Ground();
    const int64_t base = (int64_t(drawnY) - g.CameraY()) / 4 + TileSize - heightOffset;
    const int64_t h = jumpHalf;
    const int64_t d = std::llabs(int64_t(jumpRemaining) - h);
    // A parabola over the jump: 0 when jumpRemaining is 0 or twice jumpHalf, highest when it
    // equals jumpHalf. With TileSize 32 the divisor is 5, so jumpHalf 10 peaks at 300 / 5 = 60
    // pixels. The outer max keeps the divisor from reaching 0 with tiles larger than 160.
    const int64_t arc = (3 * h * h - 3 * d * d) / std::max(160 / std::max(TileSize, 1), 1);
    int32_t sy = SaturateTo<int32_t>(base - arc);
    if (wrap && g.LoopsY()) sy = WrapUp(sy, SaturateTo<int32_t>(int64_t(g.Height()) * TileSize));
    return WrapAdd(sy, shakeOffsetY);
}

// The ground line under the character: unlike GetScreenY it leaves out the jump arc and
// heightOffset, but it still shakes.
int32_t Character::GetScreenBaseY(bool wrap) const {
    const CharacterGround& g = Ground();
    int32_t sy = SaturateTo<int32_t>((int64_t(drawnY) - g.CameraY()) / 4 + TileSize);
    if (wrap && g.LoopsY()) sy = WrapUp(sy, SaturateTo<int32_t>(int64_t(g.Height()) * TileSize));
    return WrapAdd(sy, shakeOffsetY);
}

void Character::PlaceCharacter(int32_t cellX, int32_t cellY) {
    const CharacterGround& g = Ground();
    const int32_t w = g.Width(), h = g.Height();
    // A negative cell is as far off the map as one past its edge.
    if (cellX >= w || cellY >= h || cellX < 0 || cellY < 0) {
        ShowErrorBox(
            FormatText(
                text::Sjis(
                    "エラー：キャラクターをマップ外[X%d Y%d](Map%d)に場所移動させようとしました"),
                cellX, cellY, g.MapId()),
            FormatText(text::Sjis("強制的にマップ内におさめます、このマップ最大位置は[%d,%d]です"),
                       w - 1, h - 1),
            "");
        // The inner max keeps the upper bound from falling below 0 on a map without cells, as
        // std::clamp needs ordered bounds.
        cellX = std::clamp(cellX, 0, std::max(w - 1, 0));
        cellY = std::clamp(cellY, 0, std::max(h - 1, 0));
    }
    x = SaturateTo<int32_t>(int64_t(2) * WrapInto(cellX, w));
    y = SaturateTo<int32_t>(int64_t(2) * WrapInto(cellY, h));
    // The drawn position is set straight to the target, so the next update sees no walk from the
    // old place.
    drawnX = SaturateTo<int32_t>(int64_t(2) * TileSize * x);
    drawnY = SaturateTo<int32_t>(int64_t(2) * TileSize * y);
    facingBeforeEvent = 0;
}

void Character::TurnToHeroForEvent() {
    // A second call must not overwrite the saved facing with the one already turned to the hero.
    if (turnedForEvent) return;
    facingBeforeEvent = facing;
    FaceHero();
    turnedForEvent = 1;
}

void Character::RestoreFacingAfterEvent() {
    if (!turnedForEvent) return;
    turnedForEvent = 0;
    // Nothing is restored when the facing is locked, or when ResetAnimation or PlaceCharacter
    // cleared the saved value during the event.
    if (!facingLock && facingBeforeEvent != 0) facing = int16_t(facingBeforeEvent);
}

void Character::RecordTrailStep(int32_t direction) {
    // The newest step is at the front.
    trail.insert(trail.begin(), direction);
    stepped = 1;
}

Character* FindCharacter(int32_t id) {
    Hero& hero = CurrentHero();
    if (id == hero.id) return &hero;
    // Follower ids count downwards: kFirstFollowerId is index 0 and the id one below it is index
    // 1.
    if (id <= kFirstFollowerId && id > kFirstFollowerId - int32_t(hero.followers.size()))
        return &hero.followers[size_t(kFirstFollowerId - id)];
    if (id < 0) return nullptr;
    // Other ids are looked up among the live events; null means that no character has the id. The
    // pointer returned is borrowed, not owned by the caller.
    const int index = FindLiveEventIndex(id);
    return index < 0 ? nullptr : &Ground().Events()[size_t(index)];
}

}  // namespace vorn
