// What the program entry wires before the start-up: the game core's seams
// and every subsystem's members of the game-module table. A subsystem that
// lands adds its installer call here.
#include "app/game_modules.h"
#include "game/commands/download_party_commands.h"
#include "game/commands/event_start_commands.h"
#include "game/commands/flow_commands.h"
#include "game/commands/map_commands.h"
#include "game/commands/message_commands.h"
#include "game/commands/route_call_commands.h"
#include "game/commands/save_commands.h"
#include "game/commands/scenario_command.h"
#include "game/core/downloader.h"
#include "game/core/game_services.h"
#include "game/core/main_interpreter.h"
#include "game/data/database.h"
#include "game/map/current_map.h"
#include "game/map/graphic_cache.h"
#include "game/map/hero.h"
#include "game/map/map_event_character.h"
#include "game/map/map_services.h"
#include "game/map/map_view.h"
#include "game/presentation/message_window_screen.h"
#include "game/presentation/picture_list.h"
#include "game/presentation/picture_services.h"
#include "game/presentation/presentation_install.h"
#include "game/save/save_loader.h"
#include "game/save/save_slot_store.h"
#include "game/scenario/dungeon.h"
#include "game/sound/map_sounds.h"
#include "game/sound/sound_channels.h"
#include "game/sound/sound_entry.h"

namespace vorn::app {
namespace {

// Sets up what the table's members rely on. Several of those members go through Services() for
// sound, presentation and pictures, so these must be in place before such a member is called,
// though not before it is assigned.
void InstallServicesAndCommands() {
    InstallInterpreterSources();
    Services().platform = MakeMediaPlatformServices();
    Services().keyInput = MakeMediaKeyStringInput();
    // The scenario engine reads and writes the variables and calls common
    // events through the interpreter.
    InstallScenarioCommand();
    InstallMapServices();
    // The live events with their pages, routes and parallel pages.
    InstallMapEvents();
    InstallGameSound();
    InstallPresentationServices();
    InstallPictureServices();
    InstallEventStartCommands();
    InstallFlowAndMediaCommands();
    InstallMapAndDatabaseCommands();
    InstallDownloadAndPartyCommands();
    InstallMessageCommands();
    InstallRouteCallCommands();
    InstallSaveCommands();
    LoadMedia().releaseGraphics = ReleaseMediaForLoad;
}

// Fills the members that build, tear down and renew the parts of the game. The rebuild members for
// sound channels, hero, map, pictures and save slots assign a fresh object over the old one: the
// object behind the accessor stays the same, but pointers into its former contents must not be
// kept across the call.
void InstallRestartMembers(GameModules& m) {
    // The map view, the message window and the choice window are built with
    // the game screen, after the databases; destroyed backwards.
    m.constructScreenParts = [] {
        RebuildMapView();
        // The returned windows are not used here; the calls are made for their effect and in this
        // order.
        TheMessageWindow();
        TheChoiceWindow();
    };
    m.destroyScreenParts = [] {
        DestroyDialogueWindows();
        DestroyMapView();
    };
    m.rebuildScenarioStates = [] { RestartScenarioEngine(); };
    m.loadIconList = [] { Services().presentation->LoadIconList(); };
    m.restoreGraphicsAfterDeviceLoss = [] { RestoreGraphicsAfterDeviceLoss(); };
    m.playGameSound = [](int kind, int32_t number, int32_t fade, int32_t start) {
        Services().sound->PlayGameSound(kind, number, fade, start);
    };
    m.updateSoundChannels = [] { Services().sound->UpdateSoundChannels(); };
    // The restart has stopped and deleted every sound already.
    m.rebuildSoundChannels = [] { GameSoundChannels() = SoundChannels(); };
    m.setupMessageFonts = [] { Services().presentation->SetupMessageFonts(); };
    m.rebuildHero = [](const std::string& graphic) {
        CurrentHero() = Hero();
        // Set after the assignment, which would otherwise overwrite the name with that of the
        // fresh hero.
        CurrentHero().graphicFile = graphic;
    };
    // The fresh map has id -1, and on that value the next StepFrame calls ChangeMap to load the
    // pending one.
    m.rebuildCurrentMap = [] { TheCurrentMap() = CurrentMap(); };
    m.rebuildPictureList = [] { Pictures() = PictureList(); };
    m.applyHeroCharacterSettings = [] { CurrentHero().ApplyCharacterSettings(); };
    m.rebuildSaveSlotStore = [] { SlotStore() = SaveSlotStore(); };
}

// Fills the members that StepFrame, Draw and ChangeMap call. The lambdas capture nothing and look
// up the hero, the map or the service on each call, so they stay right after a rebuild member has
// renewed the object.
void InstallFrameMembers(GameModules& m) {
    m.currentMapId = [] { return TheCurrentMap().mapId; };
    // Returns nothing to the caller; ChangeMap learns of a failure by finding SceneNumber at -1
    // afterwards.
    m.setUpMap = [](int32_t id) { TheCurrentMap().SetUpMap(id); };
    m.playMapSounds = [] { TheCurrentMap().PlayMapSounds(); };
    m.stopMapSounds = [] { StopMapSounds(GameSoundChannels()); };
    m.placeHero = [](int32_t x, int32_t y) { CurrentHero().PlaceHero(x, y); };
    m.resetHeroAnimation = [] {
        Hero& hero = CurrentHero();
        hero.ResetAnimation();
        hero.appliedShadow = -1;
    };
    // Only raises the flag and refreshes nothing itself, which is why ChangeMap runs updateMap
    // straight after it.
    m.requestPageRefresh = [] { TheCurrentMap().pageRefreshRequest = 1; };
    m.resetFollowerTrail = [] { CurrentHero().ResetFollowerTrail(); };
    m.updateMap = [] { TheCurrentMap().UpdateMap(); };
    m.updateHero = [] { CurrentHero().UpdateHero(); };
    m.releaseAllGraphics = [] { ReleaseAllGraphics(); };
    m.resetMapView = [] { ResetMapView(); };
    m.buildTileDrawFlags = [] { BuildTileDrawFlags(); };
    m.updateParallaxAndFog = [] { UpdateParallaxAndFog(); };
    m.drawMap = [] { DrawMap(); };
    m.setViewCamera = SetMapViewCamera;
    // Writes through both pointers without a check, so the caller must pass two valid ones. The
    // values are quarter pixels; StepFrame divides them by 4 before setViewCamera.
    m.camera = [](int32_t* x, int32_t* y) {
        *x = TheCurrentMap().cameraX;
        *y = TheCurrentMap().cameraY;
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
    m.updatePictures = [] { Services().pictures->UpdatePictures(); };
    m.drawPictureBand = [](int band) { Services().pictures->DrawPictureBand(band); };
    m.continueDownload = [] { TheDownloader().ContinueDownload(); };
    m.drawTextInputBox = [](EventInterpreter& it) { DrawTextInputBox(it); };
    // Hands over the live interpreter, not a copy. Runners with 2, 0 and 1 interpreters lead to
    // two calls, for the first and the third. The callback must not change the runner list while
    // this loop walks it.
    m.forEachRunnerInterpreter = [](const std::function<void(EventInterpreter&)>& fn) {
        for (CommonEventRunner& runner : TheCurrentMap().commonEventRunners.runners)
            if (!runner.interpreters.empty()) fn(runner.interpreters.front());
    };
}

// Fills the members that the test-play overlay reads. Each returns its result by value, so the
// overlay can keep a list while the game goes on changing its source.
void InstallOverlayMembers(GameModules& m) {
    m.pictureNumbers = [] {
        std::vector<int32_t> numbers;
        for (const Picture& p : Pictures().pictures) numbers.push_back(p.number);
        return numbers;
    };
    m.pictureImageFiles = [] { return PictureImages().CachedImageFiles(); };
    m.countLoadedSounds = [] { return static_cast<int>(Services().sound->CountLoadedSounds()); };
    m.loadedSoundNames = [] {
        std::vector<std::string> names;
        const SoundChannels& channels = GameSoundChannels();
        // Relies on the kinds being consecutive from BGM to SE: the number both indexes
        // entryHandles and fixes the order of the names.
        for (int kind = kSoundBgm; kind <= kSoundSe; ++kind) {
            for (const auto& [id, handle] : channels.entryHandles[size_t(kind)]) {
                // A handle of 0 stands for no loaded sound. An id below 0 or at or above the entry
                // count is left out before it can be used for the database lookup.
                if (handle == 0 || id < 0 || id >= SoundEntryCount(kind)) continue;
                // The first argument is one above the kind, so BGM as kind 0 asks with 1 and SE as
                // kind 2 with 3.
                names.push_back(SystemDatabase().GetDbStringValue(kind + 1, id, 0));
            }
        }
        return names;
    };
    m.graphicCacheFiles = [] {
        std::vector<std::string> files;
        // Nothing is sorted here: the ascending order the table promises is the order in which
        // names is walked, so a container without that order would need a sort.
        for (const auto& entry : TheGraphicCache().names) files.push_back(entry.first);
        return files;
    };
}

}  // namespace

// Must run before a GameScreen is built, whose constructor already calls constructScreenParts.
// Together the three member installers fill every slot of the table; a new member needs an
// assignment in one of them as well as its line in kSlots.
void InstallGameModules() {
    InstallServicesAndCommands();
    GameModules& m = Modules();
    InstallRestartMembers(m);
    InstallFrameMembers(m);
    InstallOverlayMembers(m);
}

}  // namespace vorn::app
