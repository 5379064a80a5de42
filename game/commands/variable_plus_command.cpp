// Command 124: a value read from the game world (a character, a position on
// the map, a game value, a picture) stored with the assignment operators.
#include <optional>

#include "game/commands/event_start_commands.h"
#include "game/commands/variable_math.h"
#include "game/core/event_interpreter.h"
#include "game/core/game_services.h"
#include "game/core/input_state.h"
#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "game/core/system_state.h"

namespace vorn {
namespace {

// Multiplies as unsigned because signed overflow is undefined; coordinates come from variables and
// can be any int32.
int32_t WrapMul(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }

// Gives 1 while the position lies less than one tile outside the left or top edge, and before 21
// tiles across and 17 down. With 32-pixel tiles that is x from -31 to 671 and y from -31 to 543.
// No screen position gives 0.
int32_t OnScreen(const std::optional<CharacterScreen>& screen) {
    if (!screen) return 0;
    const int32_t tile = TileSize;
    return screen->x > -tile && screen->x < tile * 21 && screen->y > -tile && screen->y < tile * 17;
}

// Gives -1 when the operand names no character or the character has no position, but 0 for an
// unknown item, so callers can tell the two apart only for items that never yield these values
// themselves.
int32_t CharacterValue(EventInterpreter& it, int32_t operand, int32_t item) {
    const std::optional<int32_t> id = it.ResolveCharacterOperand(operand);
    if (!id) return -1;
    MapServices& map = *Services().map;
    const std::optional<CharacterPosition> p = map.GetCharacterPosition(*id);
    if (!p) return -1;
    switch (item) {
        // Positions are kept in half cells; the division drops the half, so 7 becomes cell 3.
        case 0: return p->halfX / 2;
        case 1: return p->halfY / 2;
        case 2: return p->halfX;
        case 3: return p->halfY;
        case 4: return p->height;
        case 5: return map.CharacterFacing(*id);
        case 6: return map.GetCharacterScreen(*id, false).value_or(CharacterScreen{}).x;
        case 7: return map.GetCharacterScreen(*id, false).value_or(CharacterScreen{}).baseY;
        case 8: return map.CharacterFirstByte(*id);
        case 9: return map.GetTileTagUnder(*id);
        // The resolved id, which can differ from the operand passed in.
        case 10: return *id;
        case 11: return OnScreen(map.GetCharacterScreen(*id, true));
        default: return 0;
    }
}

// Arguments 3 and 4 are read through GetVariableValue and taken as half cells or whole cells
// according to halfCells. The map is asked in half cells, so whole cell 5 is passed on as 10.
int32_t PositionQuery(EventInterpreter& it, int kind, bool halfCells) {
    MapServices& map = *Services().map;
    const int32_t x = it.GetVariableValue(it.Argument(3));
    const int32_t y = it.GetVariableValue(it.Argument(4));
    const int32_t hx = halfCells ? x : WrapMul(x, 2);
    const int32_t hy = halfCells ? y : WrapMul(y, 2);
    switch (kind) {
        case 0: return map.GetTopTileTag(hx, hy);
        case 1:
            // The first match in the order of LiveEventIds wins; no lowest id is sought here,
            // unlike in EventUnderMouse.
            for (int32_t id : map.LiveEventIds()) {
                const std::optional<CharacterPosition> c = map.GetCharacterPosition(id);
                if (!c) continue;
                // In whole cells an event at half position 11 counts as being in cell 5; in half
                // cells only 11 itself matches.
                const int32_t ex = halfCells ? c->halfX : c->halfX / 2;
                const int32_t ey = halfCells ? c->halfY : c->halfY / 2;
                if (ex == x && ey == y) return id;
            }
            return -1;
        // The answer is inverted: 0 means passable and 1 blocked, as in the next case.
        case 2: return map.IsPassable(hx, hy, 0) ? 0 : 1;
        case 3: return map.CanHeroMove(hx, hy, 0) ? 0 : 1;
        case 4:
            // Searches from the top layer down for a tile other than 0; layer 0 is returned
            // whatever it holds.
            for (int layer = 2; layer >= 0; --layer) {
                const int32_t tile = map.GetTileAt(hx, hy, layer);
                if (tile != 0 || layer == 0) return tile;
            }
            return 0;
        default: return 0;
    }
}

// The lowest id of the live events the mouse cursor is over.
int32_t EventUnderMouse() {
    MapServices& map = *Services().map;
    const InputState& input = CurrentInputState();
    const int64_t tile = TileSize;
    const int64_t spanX = int64_t(map.MapWidth()) * tile;
    const int64_t spanY = int64_t(map.MapHeight()) * tile;
    // The spans are divisors below, so an empty map must leave here.
    if (spanX <= 0 || spanY <= 0) return -1;
    int32_t found = -1;
    for (int32_t id : map.LiveEventIds()) {
        const std::optional<CharacterDrawn> c = map.GetCharacterDrawn(id);
        if (!c) continue;
        // Adding the span before the remainder lets a slightly negative sum wrap to the far edge.
        // With a span of 640, a camera at 600 pixels and the mouse at 100, the pointer is at map
        // pixel 60.
        const int64_t dx = (map.CameraX() / 4 + int64_t(input.mouseX) + spanX) % spanX - c->quarterX / 4;
        const int64_t dy = (map.CameraY() / 4 + int64_t(input.mouseY) + spanY) % spanY - c->quarterY / 4;
        const int64_t e = c->twoRow ? tile / 2 : 0;
        // With 32-pixel tiles the hit area is 1 to 31 across and 16 to 32 down, or 0 to 32 down
        // for a two-row character.
        if (dx > 0 && dx < tile && dy >= tile / 2 - e && dy <= tile && (found < 0 || id < found)) found = id;
    }
    return found;
}

// A press takes precedence over a hold: 2 for pressed, 1 for held only, 0 otherwise. The button is
// used as an index unchecked, so it must be one of the mouse constants.
int32_t MouseButtonValue(int button) {
    const InputState& input = CurrentInputState();
    if (input.mousePressed[size_t(button)]) return 2;
    return input.mouseHeld[size_t(button)] ? 1 : 0;
}

int32_t GameValue(EventInterpreter& it, int32_t which) {
    const MainInterpreterState& main = MainInterpreter();
    SoundServices& sound = *Services().sound;
    // MIDI music counts as no music here, so its time and length both read 0.
    const bool bgm = !sound.CurrentBgmIsMidi() && main.currentBgm != -1;
    const bool bgs = main.currentBgs != -1;
    const InputState& input = CurrentInputState();
    switch (which) {
        // While a map change is waiting, the destination is reported instead of the map still
        // loaded.
        case 0: return System().mapChangeRequest ? System().pendingMap : Services().map->CurrentMapNumber();
        case 1: return main.currentBgm;
        case 2: return main.currentBgs;
        case 3: return bgm ? sound.CurrentSoundTime(0) : 0;
        case 4: return bgs ? sound.CurrentSoundTime(1) : 0;
        case 5: return bgm ? Low32(int64_t(sound.SoundTotalTime(0)) + sound.CurrentBgmFlagValue(0)) : 0;
        case 6: return bgs ? Low32(int64_t(sound.SoundTotalTime(1)) + sound.CurrentBgmFlagValue(1)) : 0;
        case 7: return MouseButtonValue(kMouseLeft);
        case 8: return MouseButtonValue(kMouseRight);
        case 9: return MouseButtonValue(kMouseMiddle);
        case 10: return input.mouseWheel;
        case 11: return input.mouseMoveX;
        case 12: return input.mouseMoveY;
        case 13: return EventUnderMouse();
        case 14: return it.eventNumber;
        case 15: return Services().map->MapWidth();
        case 16: return Services().map->MapHeight();
        default: return 0;
    }
}

}  // namespace

// Bit 0 of the flags asks for the million limit, 0x10 for an indirect target and 0x20 for half
// cells; bits 8 to 11 hold the assignment operator, 12 to 15 the source and 16 to 19 the position
// query. Flags of 0x12120 thus add to the target the id of the event at a half-cell position.
bool DoVariableOperationPlus(EventInterpreter& it) {
    const int32_t flags = it.Argument(2);
    int32_t realTarget = it.Argument(1);
    int32_t current = it.GetVariableValue(realTarget);
    if (flags & 0x10) {
        realTarget = IndirectCode(current);
        // The operators combine with the old value of the real target, so it must be read again
        // after the redirection.
        current = it.GetVariableValue(realTarget);
    }
    int32_t value = 0;
    switch ((flags >> 12) & 0x0F) {
        case 1: value = CharacterValue(it, it.Argument(3), it.Argument(4)); break;
        case 2: value = PositionQuery(it, (flags >> 16) & 0x0F, flags & 0x20); break;
        case 3: value = GameValue(it, it.Argument(3)); break;
        case 4:
            value = Services().pictures->GetPictureProperty(it.GetVariableValue(it.Argument(3)), it.Argument(4));
            break;
        default: break;
    }
    Services().map->RequestPageRefresh();
    const std::optional<int32_t> stored = IntegerAssignment((flags >> 8) & 0x0F, current, value);
    // Operators 9 to 15 yield no value and leave the target untouched, although the page refresh
    // has been requested by then.
    if (stored) it.SetVariableValue(realTarget, ClampToMillion(flags & 1, *stored));
    return true;
}

}  // namespace vorn
