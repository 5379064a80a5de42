// Commands 230 and 231 (moves go on during events, or pause), 240 (one tile
// attribute, or all restored), 241 (swap the map's tileset) and 242 (paint a
// rectangle of one layer).
#include "game/commands/map_commands.h"
#include "game/core/game_services.h"
#include "game/core/main_interpreter.h"
#include "game/core/system_state.h"

namespace vorn {

namespace {
// Command 240's first argument, exactly, restores every attribute.
constexpr int32_t kRestoreAllAttributes = -1000000;
}  // namespace

bool DoSetMoveFlag(EventInterpreter&) {
    MainInterpreter().moveFlag = 1;
    return true;
}

bool DoClearMoveFlag(EventInterpreter&) {
    MainInterpreter().moveFlag = 0;
    return true;
}

bool DoChangeTileSetting(EventInterpreter& it) {
    MapServices& map = *Services().map;
    if (it.Argument(1) == kRestoreAllAttributes) {
        map.RestoreTileAttributes();
        System().attributesChanged = 1;
        return true;
    }
    const int32_t tile = it.GetVariableValue(it.Argument(1));
    if (tile >= 0 && tile < map.TileAttributeCount()) {
        // The attribute is taken as written, never as a variable.
        map.SetTileAttribute(tile, it.Argument(2));
        System().attributesChanged = 1;
    }
    return true;
}

bool DoChangeTileset(EventInterpreter& it) {
    if (Services().map->ChangeTileset(it.GetVariableValue(it.Argument(1)))) System().tilesetChanged = 1;
    return true;
}

bool DoPaintMapTiles(EventInterpreter& it) {
    // Read in argument order: a random-number operand draws in this order.
    const int32_t layer = it.GetVariableValue(it.Argument(1));
    const int32_t x = it.GetVariableValue(it.Argument(2));
    const int32_t y = it.GetVariableValue(it.Argument(3));
    const int32_t width = it.GetVariableValue(it.Argument(4));
    const int32_t height = it.GetVariableValue(it.Argument(5));
    const int32_t tile = it.GetVariableValue(it.Argument(6));
    // Layer 1 to 3 as written; a far negative one must not wrap.
    if (layer >= 1 && layer <= 3) Services().map->PaintMapTiles(layer - 1, x, y, width, height, tile);
    return true;
}

}  // namespace vorn
