/*
 * Binds the codes of the place, media, loop and event-control commands to their handlers by
 * walking one constant table. A handler without a row in the table is not registered by this call,
 * even if the header declares it.
 */
#include "game/commands/flow_commands.h"

namespace vorn {

void InstallFlowAndMediaCommands() {
    static constexpr struct {
        int32_t code;
        CommandHandler handler;
    } kHandlers[] = {
        {130, DoMoveLocation},   {140, DoSound},        {150, DoPicture},         {151, DoScreenColorTone},
        {160, DoTransitionSettings}, {161, DoHideScreen}, {162, DoShowScreen},    {170, DoLoopStart},
        {171, DoBreakLoop},      {172, DoEndEvent},     {173, DoEraseEvent},      {174, DoReturnToTitle},
        {175, DoQuitGame},       {176, DoContinueLoop}, {177, DoFreezeScreen},    {178, DoUnfreezeScreen},
        {179, DoLoopCount},      {180, DoWait},         {498, DoLoopEnd},
    };
    for (const auto& h : kHandlers) RegisterCommandHandler(h.code, h.handler);
}

}  // namespace vorn
