// The hero's side of the map events' triggers: what it stands on, what it
// walks into and what lies in front of it when the decision key is pressed.
#include <cstdint>

#include "game/core/main_interpreter.h"
#include "game/map/character_ground.h"
#include "game/map/hero.h"
#include "game/map/map_event_character.h"

namespace vorn {
namespace {

bool Accepts(const TriggerAccept& accept, int32_t kind) {
    // A kind outside 0 to 4 is refused before it can index the table.
    return kind >= 0 && kind < int32_t(accept.size()) && accept[size_t(kind)] != 0;
}

// The event's row lies within the reach of row y; a two-row event reaches one further down.
bool RowHit(const MapEventCharacter& e, int64_t y, int64_t reach) {
    // With reach 0 and row 10, a one-row event must be at 10, while a two-row event may also be at
    // 11. The 64-bit sums cannot overflow near the ends of the coordinate range.
    return y - reach <= e.y && e.y <= y + reach + (e.twoRow ? 1 : 0);
}

bool ColumnHit(const MapEventCharacter& e, int64_t x, int64_t reach, int64_t spread) {
    // Spread widens the match on both sides: with x 10, reach 0 and spread 1, events at 9 to 11
    // match.
    return x - spread - reach <= e.x && e.x <= x + spread + reach;
}

bool CanStart(const MapEventCharacter& e) {
    return !e.IsJumping();
}

int32_t Sign(int32_t v) {
    return (v > 0) - (v < 0);
}

}  // namespace

// Requests a start from every matching event the hero stands on, not just the first. True means
// that at least one start was requested, not that an event is running.
bool Hero::CheckTouchTriggers(const TriggerAccept& accept) {
    if (MainInterpreter().IsInterpreterRunning()) return false;
    bool found = false;
    std::vector<MapEventCharacter>& events = Ground().Events();
    for (size_t i = 0; i < events.size(); ++i) {
        MapEventCharacter& e = events[i];
        if (!Accepts(accept, e.triggerKind)) continue;
        // Event-touch events match half a cell to either side; the other kinds need the hero's
        // column within their own reach.
        const int64_t spread = e.triggerKind == kTriggerEventTouch ? 1 : 0;
        if (!RowHit(e, y, e.GetTriggerReach(true)) ||
            !ColumnHit(e, x, e.GetTriggerReach(false), spread))
            continue;
        // Only events underfoot count here; ConfirmPass and CheckHeroTouchAt skip exactly those,
        // so one event never answers to both tests at the same spot.
        if (!e.IsEventUnderfoot() || !CanStart(e)) continue;
        e.RequestEventStart();
        found = true;
    }
    return found;
}

// Looks for one event around the given half cell; when several match, the one earliest in the
// event list wins.
bool Hero::ConfirmPass(const TriggerAccept& accept, int32_t tx, int32_t ty) {
    std::vector<MapEventCharacter>& events = Ground().Events();
    for (size_t i = 0; i < events.size(); ++i) {
        MapEventCharacter& e = events[i];
        if (!Accepts(accept, e.triggerKind)) continue;
        if (!RowHit(e, ty, e.GetTriggerReach(true)) ||
            !ColumnHit(e, tx, e.GetTriggerReach(false), 1))
            continue;
        if (e.IsEventUnderfoot() || !CanStart(e)) continue;
        // The first match ends the search, also when it then refuses to start.
        e.RequestEventStart();
        return true;
    }
    return false;
}

// Tests the spot in front of the hero, then, if that spot is a counter, two spots beyond it. It
// stops at the first pass that finds an event.
bool Hero::CheckConfirmTriggers(const TriggerAccept& accept) {
    if (MainInterpreter().IsInterpreterRunning()) return false;
    const int32_t f = facing, s = stepSize;
    // Facing is a keypad digit: 3, 6 and 9 look right, 1, 4 and 7 left, 1 to 3 down and 7 to 9 up.
    // Facing 9 with step size 1 and a two-row hero gives dx 1 and dy -2.
    const int32_t dx = (f > 0 && f % 3 == 0) ? s : ((f + 2) % 3 == 0) ? -s : 0;
    const bool up = f / 7 == 1;
    const int32_t dy = (f > 0 && f / 4 == 0) ? s : up ? (twoRow ? -2 : -s) : 0;
    const CharacterGround& g = Ground();
    const int32_t w2 = WrapAdd(g.Width(), g.Width()), h2 = WrapAdd(g.Height(), g.Height());
    int32_t tx = WrapAdd(x, dx), ty = WrapAdd(y, dy);
    // The front wraps on every map, looping or not.
    if (tx >= w2 - 1) tx = WrapSub(tx, w2 - 1);
    if (ty >= h2 - 1) ty = WrapSub(ty, h2 - 1);
    if (tx <= -1) tx = WrapAdd(tx, w2);
    if (ty <= -1) ty = WrapAdd(ty, h2);
    if (tx < 0) tx = 0;
    if (ty < 0) ty = 0;
    if (ConfirmPass(accept, tx, ty)) return true;
    // Without a counter the search ends here, so events further away cannot be reached.
    if (!g.IsCounterTile(tx, ty)) return false;
    // Across a counter: one step further, then half a cell more.
    const int32_t dy2 = up ? -s : dy;
    const int32_t x2 = WrapAdd(tx, dx), y2 = WrapAdd(ty, dy2);
    if (ConfirmPass(accept, x2, y2)) return true;
    // With x 10, facing 6 and step size 1, the passes look at 11, 12 and 13; with step size 2 they
    // look at 12, 14 and 15.
    return ConfirmPass(accept, WrapAdd(x2, Sign(dx)), WrapAdd(y2, Sign(dy2)));
}

// Tests the spot the hero is about to step to and requests a start from every matching event, of
// the two touch kinds only. Events already underfoot are left to CheckTouchTriggers.
bool Hero::CheckHeroTouchAt(int32_t tx, int32_t ty) {
    if (MainInterpreter().IsInterpreterRunning()) return false;
    bool found = false;
    std::vector<MapEventCharacter>& events = Ground().Events();
    for (size_t i = 0; i < events.size(); ++i) {
        MapEventCharacter& e = events[i];
        if (e.triggerKind != kTriggerHeroTouch && e.triggerKind != kTriggerEventTouch) continue;
        if (!RowHit(e, ty, e.GetTriggerReach(true)) ||
            !ColumnHit(e, tx, e.GetTriggerReach(false), 1))
            continue;
        if (e.IsEventUnderfoot() || !CanStart(e)) continue;
        e.RequestEventStart();
        found = true;
    }
    return found;
}

// Turns a keypad direction into a target half cell, tests it for touch events and then asks for
// the step.
void Hero::HeroStep(int32_t direction, bool turnFirst) {
    const int32_t s = stepSize;
    // A two-row hero with half-cell steps tests one row further up: from y 10 it looks at 8, not
    // 9. This changes only the tested spot, not the step asked for below.
    const int32_t e = (s == 1 && twoRow) ? 1 : 0;
    int32_t tx = x, ty = y;
    switch (direction) {
        case 1:
            tx = WrapSub(x, s);
            ty = WrapAdd(y, s);
            break;
        case 2:
            ty = WrapAdd(y, s);
            break;
        case 3:
            tx = WrapAdd(x, s);
            ty = WrapAdd(y, s);
            break;
        case 4:
            tx = WrapSub(x, s);
            break;
        case 6:
            tx = WrapAdd(x, s);
            break;
        case 7:
            tx = WrapSub(x, s);
            ty = WrapSub(y, s + e);
            break;
        case 8:
            ty = WrapSub(y, s + e);
            break;
        case 9:
            tx = WrapAdd(x, s);
            ty = WrapSub(y, s + e);
            break;
        default:
            // 0, 5 and other values cause neither a touch test nor a step.
            return;
    }
    // The touch test runs whether or not the step is then taken.
    CheckHeroTouchAt(tx, ty);
    StepInDirection(direction, turnFirst);
}

// The eight named steps differ only in the keypad digit they pass on, so the touch test is the
// same for all of them.
void Hero::HeroStepDown(bool turnFirst) {
    HeroStep(2, turnFirst);
}
void Hero::HeroStepLeft(bool turnFirst) {
    HeroStep(4, turnFirst);
}
void Hero::HeroStepRight(bool turnFirst) {
    HeroStep(6, turnFirst);
}
void Hero::HeroStepUp(bool turnFirst) {
    HeroStep(8, turnFirst);
}
void Hero::HeroStepDownLeft(bool turnFirst) {
    HeroStep(1, turnFirst);
}
void Hero::HeroStepDownRight(bool turnFirst) {
    HeroStep(3, turnFirst);
}
void Hero::HeroStepUpLeft(bool turnFirst) {
    HeroStep(7, turnFirst);
}
void Hero::HeroStepUpRight(bool turnFirst) {
    HeroStep(9, turnFirst);
}

}  // namespace vorn
