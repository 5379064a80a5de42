// The move test every step makes: tiles, then live map events, then the hero.
#include <cstdint>

#include "game/map/character.h"
#include "game/map/character_ground.h"
#include "game/map/hero.h"
#include "game/map/map_event_character.h"

namespace vorn {
namespace {

struct Offset {
    int32_t dx = 0, dy = 0;
};

// The keypad direction's offset in steps of s half cells.
Offset DirectionOffset(int32_t d, int32_t s) {
    Offset o;
    // On the keypad 3, 6 and 9 point right, 1, 4 and 7 left, 1 to 3 down and 7 to 9 up. With s =
    // 1, direction 9 gives (1, -1); 0 and 5 give no offset.
    if (d > 0 && d % 3 == 0)
        o.dx = s;
    else if ((d + 2) % 3 == 0)
        o.dx = -s;
    if (d > 0 && d / 4 == 0)
        o.dy = s;
    else if (d / 7 == 1)
        o.dy = -s;
    return o;
}

// Characters are one cell, two half-cell columns, wide.
bool ColumnHit(int32_t otherX, int32_t nx, int32_t w2) {
    // Two figures, each two columns wide, overlap when their columns differ by at most one. The
    // neighbours wrap at w2: with w2 = 40 and nx = 0 the hits are 39, 0 and 1. nx is compared as
    // it stands, so the caller wraps it first.
    const int32_t ex = WrapInto(WrapAdd(otherX, w2), w2);
    return ex == WrapInto(WrapSub(WrapAdd(nx, w2), 1), w2) || ex == nx ||
           ex == WrapInto(WrapAdd(nx, 1), w2);
}

}  // namespace

bool Character::CanMovePass(int32_t fromX, int32_t fromY, int32_t d) const {
    CharacterGround& g = Ground();
    const int32_t s = stepSize;
    const Offset o = DirectionOffset(d, s);
    int32_t nx = WrapAdd(fromX, o.dx), ny = WrapAdd(fromY, o.dy);
    // With half-cell steps a two-row figure has its bounds tested one half row lower; the later
    // tests use ny itself.
    const int32_t e = (s == 1 && twoRow) ? 1 : 0;
    if (!g.IsInsideMap(nx, WrapAdd(ny, e))) return false;
    const int32_t w2 = WrapAdd(g.Width(), g.Width()), h2 = WrapAdd(g.Height(), g.Height());
    if (g.LoopsX()) nx = WrapInto(WrapAdd(nx, w2), w2);
    if (g.LoopsY()) ny = WrapInto(WrapAdd(ny, h2), h2);
    // Passing through skips tiles, events and hero, but comes after the bounds test, so such a
    // figure still cannot leave the map.
    if (passThrough) return true;
    // 10 - d is the opposite direction: a step right (6) must be open rightward where it starts
    // and leftward (4) where it ends.
    if (!g.IsPassable(fromX, fromY, d, id, s) || !g.IsPassable(nx, ny, 10 - d, -1, s)) return false;

    for (const MapEventCharacter& event : g.Events()) {
        if (event.id == id) continue;
        const int32_t ey = WrapInto(WrapAdd(event.y, h2), h2);
        // A two-row event also fills the half row above its own, so one at row 10 blocks rows 10
        // and 9.
        const bool rowHit = ey == ny || (event.twoRow && ey == WrapInto(WrapAdd(ny, 1), h2));
        if (!rowHit || !ColumnHit(event.x, nx, w2) || event.passThrough) continue;
        // An event in the way stops any figure but the hero, who is stopped only by one with a
        // graphic.
        if (!heroFlag) return false;
        if (event.HasGraphic()) return false;
    }

    const Hero& hero = CurrentHero();
    // The hero blocks only figures that have a graphic themselves.
    if (!heroFlag && id != hero.id) {
        const bool rowHit = WrapInto(WrapAdd(hero.y, h2), h2) == ny ||
                            (hero.twoRow && WrapInto(WrapSub(WrapAdd(hero.y, h2), 1), h2) == ny);
        if (rowHit && ColumnHit(hero.x, nx, w2) && !hero.passThrough && HasGraphic()) return false;
    }
    return true;
}

bool Character::CanCharacterMove(int32_t fromX, int32_t fromY, int32_t direction) const {
    if (!CanMovePass(fromX, fromY, direction)) return false;
    // A two-row figure also holds the half row above its own.
    if (stepSize == 1 && twoRow) return CanMovePass(fromX, WrapSub(fromY, 1), direction);
    return true;
}

bool Character::IsStepPossible(int32_t fromX, int32_t fromY, int32_t direction) const {
    if (followerFlag) return true;
    const CharacterGround& g = Ground();
    const Offset o = DirectionOffset(direction, stepSize);
    int32_t tx = WrapAdd(fromX, o.dx), ty = WrapAdd(fromY, o.dy);
    const int32_t w2 = WrapAdd(g.Width(), g.Width()), h2 = WrapAdd(g.Height(), g.Height());
    // The size tests keep the remainder from dividing by zero. It keeps the sign, so with w2 = 40
    // a target of -1 stays -1, while 40 becomes 0. CanCharacterMove then makes its own bounds test
    // from the starting position.
    if (w2 > 0) tx %= w2;
    if (h2 > 0) ty %= h2;
    if (!g.IsInsideMap(tx, ty)) return false;
    return CanCharacterMove(fromX, fromY, direction);
}

}  // namespace vorn
