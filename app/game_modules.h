// The calls of the start-up, the title restart, the frame step and the
// shutdown into the subsystems that own the map, the characters, the
// windows, the pictures and the game sound. Each subsystem installs its
// members (InstallGameModules); a member left empty keeps the program from
// starting (EmptyModuleSlots).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vorn {
class EventInterpreter;
}

namespace vorn::app {

struct GameModules {
    // ---- start-up, title restart, shutdown ----
    // The map view, the message window and the choice window of the game
    // screen, built and destroyed with it (in that order, destroyed backwards).
    std::function<void()> constructScreenParts;
    std::function<void()> destroyScreenParts;
    // The message icon list (BasicData "EncodedIconList" or "icon???.png").
    std::function<void()> loadIconList;
    // Called when the display device was lost and is back.
    std::function<void()> restoreGraphicsAfterDeviceLoss;
    // The scenario and dungeon states back to their start.
    std::function<void()> rebuildScenarioStates;
    // kind 0 BGM, 1 BGS, 2 SE; number -1 stops.
    std::function<void(int kind, int32_t number, int32_t fadeFrames, int32_t startMs)> playGameSound;
    std::function<void()> updateSoundChannels;
    // A fresh set of sound channels over the old one.
    std::function<void()> rebuildSoundChannels;
    std::function<void()> setupMessageFonts;
    // A fresh hero whose graphic is the file given (CP932).
    std::function<void(const std::string& heroGraphic)> rebuildHero;
    // A fresh current map (no map loaded: id -1) and a fresh picture list.
    std::function<void()> rebuildCurrentMap;
    std::function<void()> rebuildPictureList;
    std::function<void()> applyHeroCharacterSettings;
    // A fresh save slot store.
    std::function<void()> rebuildSaveSlotStore;

    // ---- frame step ----
    // -1 while no map is loaded.
    std::function<int32_t()> currentMapId;
    // Loads the map; on failure it reports and sets SceneNumber to -1.
    std::function<void(int32_t mapId)> setUpMap;
    std::function<void()> playMapSounds;
    // Releases the loaded sounds that no longer play.
    std::function<void()> stopMapSounds;
    // Puts the hero on the cell and centres the camera.
    std::function<void(int32_t x, int32_t y)> placeHero;
    // Resets the hero's animation and its cached copy of the main state's
    // setting, so that the next hero update applies it anew.
    std::function<void()> resetHeroAnimation;
    // Raises the current map's page-refresh request.
    std::function<void()> requestPageRefresh;
    std::function<void()> resetFollowerTrail;
    std::function<void()> updateMap;
    std::function<void()> updateHero;
    std::function<void()> buildTileDrawFlags;
    std::function<void()> releaseAllGraphics;
    std::function<void()> resetMapView;
    std::function<void()> updateParallaxAndFog;
    // Camera in quarter pixels.
    std::function<void(int32_t* x, int32_t* y)> camera;
    // The map view's camera in pixels, as the frame step hands it over.
    std::function<void(int32_t x, int32_t y)> setViewCamera;
    std::function<void()> drawMap;
    std::function<void()> loadWindowImages;
    std::function<void()> updateMessageWindow;
    std::function<void()> updateChoiceWindow;
    std::function<void()> drawMessageWindow;
    std::function<void()> drawChoiceWindow;
    // Close, releasing a waiting interpreter.
    std::function<void()> closeMessageWindow;
    std::function<void()> closeChoiceWindow;
    std::function<void()> updatePictures;
    // Band 0: pictures 0 .. 99999; band 1: 100000 and above.
    std::function<void(int band)> drawPictureBand;
    std::function<void()> continueDownload;
    std::function<void(EventInterpreter&)> drawTextInputBox;
    // For every common-event runner of the current map in list order: its
    // first interpreter, when it has one.
    std::function<void(const std::function<void(EventInterpreter&)>&)> forEachRunnerInterpreter;

    // ---- test-play overlay ----
    std::function<std::vector<int32_t>()> pictureNumbers;
    std::function<std::vector<std::string>()> pictureImageFiles;
    std::function<int()> countLoadedSounds;
    // The names of the loaded BGM, BGS and SE, in that order.
    std::function<std::vector<std::string>()> loadedSoundNames;
    // The graphic cache's file names in ascending order.
    std::function<std::vector<std::string>()> graphicCacheFiles;
};

// The run's table; empty until installed.
GameModules& Modules();
// The names of the members nobody filled, in member order.
std::vector<std::string> EmptyModuleSlots();

// Installs every subsystem that exists into the table, and the command
// handlers and seams of the game core the program entry wires.
void InstallGameModules();

}  // namespace vorn::app
