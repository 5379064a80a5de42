/*
 * Registers the map, database and effect handlers from one constant table, so a new command of
 * this group needs a row here besides its declaration.
 */
#include "game/commands/map_commands.h"

namespace vorn {

void InstallMapAndDatabaseCommands() {
    static constexpr struct {
        int32_t code;
        CommandHandler handler;
    } kHandlers[] = {
        {230, DoSetMoveFlag},   {231, DoClearMoveFlag},     {240, DoChangeTileSetting},
        {241, DoChangeTileset}, {242, DoPaintMapTiles},     {250, DoDatabaseOperation},
        {280, DoShakeScreen},   {281, DoScrollScreen},      {290, DoEffect},
    };
    for (const auto& h : kHandlers) RegisterCommandHandler(h.code, h.handler);
}

}  // namespace vorn
