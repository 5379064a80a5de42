// What the program entry wires before the start-up: the game core's seams
// and every subsystem's members of the game-module table. A subsystem that
// lands adds its installer call here.
#include "app/game_modules.h"
#include "game/commands/message_commands.h"
#include "game/commands/scenario_command.h"
#include "game/core/game_services.h"
#include "game/core/main_interpreter.h"
#include "game/core/variable_store.h"
#include "game/presentation/message_window_screen.h"
#include "game/presentation/presentation_install.h"
#include "game/scenario/dungeon.h"
#include "game/scenario/scenario_library.h"
#include "game/scenario/scenario_services.h"

namespace vorn::app {

void InstallGameModules() {
    InstallInterpreterSources();
    Services().platform = MakeMediaPlatformServices();
    // The scenario engine reads and writes the variables and calls common
    // events through the interpreter.
    InstallScenarioCommand();

    GameModules& m = Modules();
    m.rebuildScenarioStates = [] { RestartScenarioEngine(); };

    // The message and choice windows: built with the game screen after the
    // parts before them, destroyed before those.
    InstallPresentationServices();
    InstallMessageCommands();
    m.constructScreenParts = [before = m.constructScreenParts] {
        before();
        TheMessageWindow();
        TheChoiceWindow();
    };
    m.destroyScreenParts = [before = m.destroyScreenParts] {
        DestroyDialogueWindows();
        before();
    };
    m.loadWindowImages = [] {
        LoadChoiceWindowImages();
        LoadMessageWindowImage();
    };
    m.updateChoiceWindow = UpdateChoiceWindow;
    m.updateMessageWindow = UpdateMessageWindow;
    m.drawMessageWindow = DrawMessageWindow;
    m.drawChoiceWindow = DrawChoiceWindow;
    m.closeMessageWindow = [] { TheMessageWindow().CloseMessageWindow(); };
    m.closeChoiceWindow = [] { TheChoiceWindow().CloseChoiceWindow(); };
}

}  // namespace vorn::app
