// Commands 280 (shake the screen), 281 (scroll, fix or free the view) and
// 290 (effects on pictures, a character or the map view). They decode their
// arguments; the map and the pictures run the effects frame by frame.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "game/commands/map_commands.h"
#include "game/core/game_services.h"
#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "game/core/system_state.h"

namespace vorn {
namespace {

// The view's size in cells, used to find the furthest corner that still keeps the view inside the
// map.
constexpr int32_t kViewCellsAcross = 20;
constexpr int32_t kViewCellsDown = 15;

// Pins an oversized distance at the int32 limit; a plain narrowing could wrap it and scroll the
// opposite way.
int32_t Saturate(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int32_t Nibble(int32_t value, int shift) { return (value >> shift) & 0x0F; }

// Camera units of a distance: cells, or pixels with the pixel flag.
int64_t ScrollDistance(int32_t distance, bool pixels) {
    const int64_t unit = pixels ? TileSize : 1;
    // A cell is 4 * TileSize camera units and a pixel is 4, so 3 cells give 12 * TileSize and 3
    // pixels give 12. Multiplying before dividing keeps the pixel case exact, and 64 bits leave
    // room for large variable values.
    return int64_t{distance} * 2 * TileSize / unit * 2;
}

// The view's corner that puts the hero 9.5 cells from the left and 7 from
// the top, held inside a map that does not loop.
int64_t HeroViewTarget(int32_t halfCells, int32_t factor, int32_t mapCells, int32_t viewCells, bool loops) {
    // Half a cell is 2 * TileSize units, and the factor counts quarter cells: 38 is 9.5 cells, 28
    // is 7. A hero at half-cell 30 gives 60 - 38 = 22 times TileSize, a corner 5.5 cells in.
    int64_t target = int64_t{halfCells} * 2 * TileSize - int64_t{factor} * TileSize;
    if (!loops) {
        target = std::min(target, (int64_t{mapCells} - viewCells) * 4 * TileSize);
        // The lower bound comes last on purpose. A map 15 cells wide has an upper limit of -20 *
        // TileSize, and this step brings the corner back to 0.
        target = std::max<int64_t>(target, 0);
    }
    return target;
}

// A colour-effect component: -100 to 100.
int32_t EffectComponent(int32_t v) { return std::clamp(v, -100, 100) + 100; }

}  // namespace

// The frame count is read even for a stop, so a variable operand is evaluated whichever kind
// follows. Kinds past 2 do nothing.
bool DoShakeScreen(EventInterpreter& it) {
    const int32_t flags = it.Argument(1);
    const int32_t frames = it.GetVariableValue(it.Argument(2));
    MapServices& map = *Services().map;
    const int32_t kind = Nibble(flags, 8);
    if (kind == 0 || kind == 1)
        map.StartMapShake(Nibble(flags, 0), Nibble(flags, 4), kind, frames);
    else if (kind == 2)
        map.StopMapShake();
    return true;
}

// The low four bits of the flags choose the action, bits 4 to 7 the speed, bit 8 whether to wait
// and bit 9 pixel distances. Only the two scrolling actions touch scrollWait; fixing or freeing
// the view leaves it as it was.
bool DoScrollScreen(EventInterpreter& it) {
    const int32_t flags = it.Argument(1);
    const int32_t speed = Nibble(flags, 4);
    const uint8_t wait = uint8_t((flags >> 8) & 1);
    MapServices& map = *Services().map;
    switch (Nibble(flags, 0)) {
        case 0: {
            const bool pixels = (flags & 0x200) != 0;
            const int64_t dx = ScrollDistance(it.GetVariableValue(it.Argument(2)), pixels);
            const int64_t dy = ScrollDistance(it.GetVariableValue(it.Argument(3)), pixels);
            map.StartMapScroll(Saturate(dx), Saturate(dy), speed);
            System().scrollWait = wait;
            break;
        }
        case 1: {
            // If the map has no position for the hero, a default one is used and the scroll still
            // starts.
            const CharacterPosition hero = map.GetCharacterPosition(kHeroId).value_or(CharacterPosition{});
            const int64_t x =
                HeroViewTarget(hero.halfX, 38, map.MapWidth(), kViewCellsAcross, map.LoopsHorizontally());
            const int64_t y = HeroViewTarget(hero.halfY, 28, map.MapHeight(), kViewCellsDown, map.LoopsVertically());
            // The target is an absolute corner but a scroll takes a distance, so the camera's
            // position is subtracted: from 10 to 22 times TileSize is a scroll of 12 times
            // TileSize.
            map.StartMapScroll(Saturate(x - map.CameraX()), Saturate(y - map.CameraY()), speed);
            System().scrollWait = wait;
            break;
        }
        case 2:
            MainInterpreter().scrollValue = 1;  // the view stops following the hero
            break;
        case 3:
            MainInterpreter().scrollValue = 0;
            break;
        default:
            break;
    }
    return true;
}

// The low four bits choose the target and the next four the kind. Argument 2 is the duration and
// arguments 5 to 7 are the parameters for every target; arguments 3 and 4 name a picture range, or
// argument 3 alone a character.
bool DoEffect(EventInterpreter& it) {
    const int32_t flags = it.Argument(1);
    const int32_t kind = Nibble(flags, 4);
    const int32_t frames = it.GetVariableValue(it.Argument(2));
    switch (Nibble(flags, 0)) {
        case 0: {
            const int32_t first = it.GetVariableValue(it.Argument(3));
            const int32_t last = it.GetVariableValue(it.Argument(4));
            const int32_t p1 = it.GetVariableValue(it.Argument(5));
            const int32_t p2 = it.GetVariableValue(it.Argument(6));
            const int32_t p3 = it.GetVariableValue(it.Argument(7));
            // A reversed range starts nothing, though its operands have been read by then. Equal
            // ends name a single picture.
            if (first <= last) Services().pictures->StartPictureEffectRange(first, last, kind, p1, p2, p3, frames);
            break;
        }
        case 1: {
            const std::optional<int32_t> id = it.ResolveCharacterOperand(it.Argument(3));
            // An operand that resolves to no character ends the command before the parameters are
            // read.
            if (!id) break;
            const int32_t p1 = it.GetVariableValue(it.Argument(5));
            const int32_t p2 = it.GetVariableValue(it.Argument(6));
            const int32_t p3 = it.GetVariableValue(it.Argument(7));
            MapServices& map = *Services().map;
            if (kind == 0) {
                // Each component is shifted to 0 to 200, so it fits its own byte and the sum
                // cannot carry into the next. For -100, 0 and 100 the bytes are 0, 100 and 200,
                // packed as 0x0064C8; no change at all is 0x646464.
                const int32_t packed = (EffectComponent(p1) << 16) + (EffectComponent(p2) << 8) + EffectComponent(p3);
                map.SetCharacterEffect(*id, packed, frames);
            } else if (kind == 1) {
                // Unlike the colour components, the shake values are handed on without clamping.
                map.SetCharacterShake(*id, p1, p2, p3, frames);
            }
            break;
        }
        case 2:
            // The view has only kind 0, a zoom; for other kinds the three parameters are not even
            // read.
            if (kind == 0) {
                const int32_t x = it.GetVariableValue(it.Argument(5));
                const int32_t y = it.GetVariableValue(it.Argument(6));
                const int32_t percent = it.GetVariableValue(it.Argument(7));
                Services().map->StartMapZoom(x, y, percent, frames);
            }
            break;
        default:
            break;
    }
    return true;
}

}  // namespace vorn
