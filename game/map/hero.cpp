/*
 * Runs the hero's frame: input becomes a step, the step is drawn, the followers replay it, the
 * camera follows and then the triggers are tested. A step reaches the followers through `stepped`
 * and the trail, whose front is the newest direction; RecordTrailStep fills them and
 * UpdateFollowers uses them up. Positions x and y count half cells, while drawn positions and the
 * camera use units of which a cell has 4 x TileSize. SaveHero and LoadHero must keep the same
 * field order.
 */
#include "game/map/hero.h"

#include <algorithm>

#include "game/core/input_state.h"
#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "game/core/system_state.h"
#include "game/data/data_file.h"
#include "game/data/game_basic_data.h"
#include "game/map/character_ground.h"
#include "game/map/move_route.h"
#include "game/map/saturate.h"

namespace vorn {
namespace {

bool InterpreterRunning() {
    return MainInterpreter().IsInterpreterRunning();
}

bool CameraLocked() {
    return MainInterpreter().scrollValue != 0;
}

// A window open or a transition that holds play keeps the hero's input away.
bool PlayHeld() {
    const SystemState& sys = System();
    return sys.windowOpen != 0 || (sys.transitionRunning != 0 && sys.transitionWait != 0);
}

uint8_t HeroShadow() {
    // Only the low byte is kept, so -1 becomes 255 and 256 becomes 0.
    return uint8_t(uint16_t(MainInterpreter().partyValue));
}

// Follower i's shadow from its system variable: -1 the hero's, -2 or less none.
uint8_t FollowerShadow(size_t i) {
    const std::vector<int32_t>& values = MainInterpreter().userValues;
    // A follower beyond the end of the list counts as -1 and takes the hero's shadow.
    const int32_t v = i < values.size() ? values[i] : -1;
    if (v == -1) return HeroShadow();
    if (v <= -2) return 255;
    return uint8_t(uint32_t(v));
}

void SetShadow(Character& c, uint8_t shadow) {
    if (c.optionBytes.empty()) c.optionBytes.resize(1);
    c.optionBytes[0] = shadow;
}

}  // namespace

Hero& CurrentHero() {
    static Hero hero;
    return hero;
}

int32_t FollowerSpacing() {
    return std::clamp<int32_t>(MainInterpreter().sv37, 1, kMaxFollowerSpacing);
}

Hero::Hero() {
    ApplyCharacterSettings();
    graphicFile.clear();
    heroFlag = 1;
    diagonalSlide = 1;
    SetShadow(*this, HeroShadow());
    appliedShadow = -1;
    stepped = 0;
    trail.clear();
    route.commands.clear();
    ResizeFollowers(kFollowerCount);
}

// Only entries added by the growth get the follower flags and an id, counting down from
// kFirstFollowerId; existing ones stay as they are. Resizing can move the followers, so no
// reference to one may be held across it.
void Hero::ResizeFollowers(size_t count) {
    const size_t old = followers.size();
    followers.resize(count);
    for (size_t i = old; i < count; ++i) {
        followers[i].passThrough = 1;
        followers[i].followerFlag = 1;
        followers[i].id = kFirstFollowerId - int32_t(i);
    }
}

// Puts the newest direction at the front, so a trail index tells how many steps ago it was taken.
// In formation mode one shared direction is kept instead. `stepped` makes the next UpdateFollowers
// act on it.
void Hero::RecordTrailStep(int32_t direction) {
    if (!formationMode)
        trail.insert(trail.begin(), direction);
    else
        formationDirection = direction;
    stepped = 1;
}

void Hero::ResetFollowerTrail() {
    for (Character& f : followers) {
        f.x = x;
        f.y = y;
        f.drawnX = drawnX;
        f.drawnY = drawnY;
    }
    // Zero means no step, so the followers wait on the hero's spot until real steps reach their
    // index. With spacing 2 the first follower reads index 2 and sets off on the hero's third
    // step.
    trail.assign(kTrailLength, 0);
}

void Hero::CenterCameraOnHero(int32_t cellX, int32_t cellY) const {
    CharacterGround& g = Ground();
    const int64_t t = TileSize;
    // The view is 80t by 60t, or 20 by 15 cells of 4t, so 38t and 28t are what centres one cell.
    // On a map 30 cells wide, cell 25 gives 100t - 38t = 62t, held to 120t - 80t = 40t. The outer
    // max makes a map smaller than the view start at 0.
    int64_t cx = 4 * t * cellX - 38 * t;
    if (!g.LoopsX()) cx = std::max<int64_t>(std::min<int64_t>(cx, 4 * t * g.Width() - 80 * t), 0);
    int64_t cy = 4 * t * cellY - 28 * t;
    if (!g.LoopsY()) cy = std::max<int64_t>(std::min<int64_t>(cy, 4 * t * g.Height() - 60 * t), 0);
    g.SetCameraX(SaturateTo<int32_t>(cx));
    g.SetCameraY(SaturateTo<int32_t>(cy));
}

void Hero::PlaceHero(int32_t cellX, int32_t cellY) {
    PlaceCharacter(cellX, cellY);
    // Centred on the cell the hero stands on after any clamp.
    CenterCameraOnHero(x / 2, y / 2);
}

// Wraps only once the drawn position has caught up with the logical one; earlier, the character
// would be drawn gliding back over the whole map. The shift is a sign counting map sizes: on a map
// 20 cells wide, x 40 becomes 0 with shift -1, and x -1 becomes 39 with shift 1.
WrapShift WrapAcrossLoop(Character& c) {
    const CharacterGround& g = Ground();
    WrapShift shift;
    const int64_t w2 = 2 * int64_t(g.Width()), h2 = 2 * int64_t(g.Height());
    if (g.LoopsX() && w2 > 0 && (c.x < 0 || c.x >= w2) && c.drawnX == int64_t(2) * TileSize * c.x) {
        shift.x = c.x < 0 ? 1 : -1;
        c.x = WrapInto(c.x, int32_t(w2));
        c.drawnX = SaturateTo<int32_t>(int64_t(2) * TileSize * c.x);
    }
    if (g.LoopsY() && h2 > 0 && (c.y < 0 || c.y >= h2) && c.drawnY == int64_t(2) * TileSize * c.y) {
        shift.y = c.y < 0 ? 1 : -1;
        c.y = WrapInto(c.y, int32_t(h2));
        c.drawnY = SaturateTo<int32_t>(int64_t(2) * TileSize * c.y);
    }
    return shift;
}

void Hero::UpdateHero() {
    // Kept so that the end of the frame can tell an arrival (moving before, still now) from plain
    // standing.
    const bool movedBefore = UpdateMovingFlag();
    const int32_t oldX = x, oldY = y;
    if (appliedShadow != MainInterpreter().partyValue) SetShadow(*this, HeroShadow());

    if (!movingNow && !InterpreterRunning() && !forcedRoute && !PlayHeld()) {
        // The setting picks which input is read, eight-way or four-way; directions are keypad
        // digits, so 5 is no direction.
        const int directions = BasicData().Setting(kSettingRandomStepDirections);
        const bool turnFirst = !facingLock;
        const InputState& input = CurrentInputState();
        if (directions == 8 && input.direction8 >= 1 && input.direction8 <= 9 &&
            input.direction8 != 5)
            HeroStep(input.direction8, turnFirst);
        else if (directions == 4 && (input.direction4 == 2 || input.direction4 == 4 ||
                                     input.direction4 == 6 || input.direction4 == 8))
            HeroStep(input.direction4, turnFirst);
    }

    // Taken before UpdateCharacter, so that the camera scrolls by exactly the distance drawn in
    // this frame.
    const int32_t opx = drawnX, opy = drawnY;
    if (x != oldX || y != oldY) movedSinceTouchCheck = 1;
    UpdateCharacter();
    // The wait grows with the square of the frequency: at 3 the counter must pass 180. The 64-bit
    // product cannot overflow.
    if (AutonomousMovesAllowed() &&
        int64_t(standCounter) > int64_t(moveFrequency) * moveFrequency * 20 &&
        moveType == kMoveCustomRoute)
        RunForcedRouteStep(*this);
    // Runs after the hero's own moves, so a step recorded in this frame is replayed in the same
    // frame.
    UpdateFollowers();

    CharacterGround& g = Ground();
    if (!CameraLocked()) {
        const int64_t t = TileSize, px = drawnX, py = drawnY, cx = g.CameraX(), cy = g.CameraY();
        // The camera moves only in the hero's direction of travel and only when the hero is past
        // the centre on that side. After a stop at a map edge it therefore waits until the hero
        // has walked back to the centre.
        if (py > opy && py - cy > 28 * t) g.ScrollCameraDown(SaturateTo<int32_t>(py - opy));
        if (px < opx && px - cx < 38 * t) g.ScrollCameraLeft(SaturateTo<int32_t>(opx - px));
        if (px > opx && px - cx > 38 * t) g.ScrollCameraRight(SaturateTo<int32_t>(px - opx));
        if (py < opy && py - cy < 28 * t) g.ScrollCameraUp(SaturateTo<int32_t>(opy - py));
    }
    // Hero and camera move back by one map size together: no jump on screen.
    const WrapShift shift = WrapAcrossLoop(*this);
    if (!CameraLocked()) {
        const int64_t t = TileSize;
        if (shift.x != 0)
            g.SetCameraX(SaturateTo<int32_t>(g.CameraX() + shift.x * 4 * t * g.Width()));
        if (shift.y != 0)
            g.SetCameraY(SaturateTo<int32_t>(g.CameraY() + shift.y * 4 * t * g.Height()));
    }

    if (UpdateMovingFlag()) return;
    // The second flag catches a step that began and ended within this frame, when the hero was not
    // moving at the start.
    if (movedBefore || movedSinceTouchCheck) {
        movedSinceTouchCheck = 0;
        // The table is indexed by trigger kind: here kinds 3 and 4 pass.
        CheckTouchTriggers({0, 0, 0, 1, 1});
    }
    // Everything is asked again because the touch triggers just above may have changed the
    // answers.
    if (!UpdateMovingFlag() && !InterpreterRunning() && !forcedRoute && !PlayHeld() &&
        CurrentInputState().actionPressed[kInDecision]) {
        // Kind 0 is looked for underfoot first, then kinds 0 to 2 in front of the hero.
        CheckTouchTriggers({1, 0, 0, 0, 0});
        CheckConfirmTriggers({1, 1, 1, 0, 0});
    }
}

void Hero::UpdateFollowers() {
    const size_t spacing = size_t(FollowerSpacing());
    // Only the five a party has walk; a save may have brought more or fewer.
    const size_t walking = std::min(followers.size(), size_t(kFollowerCount));
    for (size_t i = 0; i < walking; ++i) {
        Character& f = followers[i];
        // Copied every frame so that a change of the hero's speed does not pull the line apart.
        f.moveSpeed = moveSpeed;
        SetShadow(f, FollowerShadow(i));
        if (stepped) {
            // Entries a short trail lacks (a loaded save) read as no step.
            const size_t index = spacing * (i + 1);
            const int32_t direction = formationMode          ? formationDirection
                                      : index < trail.size() ? trail[index]
                                                             : 0;
            f.StepInDirection(direction, true);
        }
        f.UpdateCharacter();
        WrapAcrossLoop(f);
    }
    // Cleared only after the loop, since each follower has to see the same step. Outside formation
    // mode this removal balances the insert in RecordTrailStep and keeps the trail's length.
    if (stepped) {
        if (!trail.empty()) trail.pop_back();
        stepped = 0;
    }
}

// The counts go before their lists because LoadHero sizes the lists from them. The formation
// direction is not written.
void Hero::SaveHero(RecordWriter& writer) const {
    SaveCharacter(writer);
    writer.WriteInt32(int32_t(followers.size()));
    for (const Character& f : followers) f.SaveCharacter(writer);
    writer.WriteUint8(formationMode);
    writer.WriteUint8(stepped);
    writer.WriteInt32(int32_t(trail.size()));
    for (int32_t step : trail) writer.WriteInt32(step);
}

// False can leave the hero partly overwritten, since fields are filled as they are read.
bool Hero::LoadHero(SaveStreamCursor& cursor) {
    if (!LoadCharacter(cursor)) return false;
    int32_t count = 0;
    // The list takes the stored count (always 5 when this program wrote it),
    // as far as the bytes left can hold that many sections.
    if (!cursor.ReadInt32(count) || !cursor.FitsCount(count, MinCharacterSectionBytes())) return false;
    // Resized before reading, so that added followers already have the flags that the save does
    // not hold.
    ResizeFollowers(size_t(count));
    for (Character& f : followers)
        if (!f.LoadCharacter(cursor)) return false;
    int32_t trailCount = 0;
    if (!cursor.ReadUint8(formationMode) || !cursor.ReadUint8(stepped) ||
        !cursor.ReadInt32(trailCount) || !cursor.FitsCount(trailCount, 4))
        return false;
    // The size was checked above against the bytes left at 4 per entry, so a damaged count cannot
    // ask for a huge list.
    trail.resize(size_t(trailCount));
    for (int32_t& step : trail)
        if (!cursor.ReadInt32(step)) return false;
    return true;
}

}  // namespace vorn
