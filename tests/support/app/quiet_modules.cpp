/*
 * Builds a complete callback table and moves it over the program's shared one, replacing whatever
 * was installed. The map callbacks work together through one static id: setUpMap stores it,
 * currentMapId returns it and rebuildCurrentMap sets it back to -1. Queries for lists and counts
 * answer empty or zero, so callers that loop over them do nothing.
 */
#include "tests/support/app/quiet_modules.h"

#include <string>
#include <vector>

#include "app/game_modules.h"

namespace vorn::test {

void InstallQuietModules() {
    // Static, so the callbacks can use it without capturing and after this function returns. Its
    // initializer runs once only; the assignment below clears the id a previous test left.
    static int32_t mapId = -1;
    mapId = -1;
    auto none = [] {};
    app::GameModules m;
    m.constructScreenParts = none;
    m.destroyScreenParts = none;
    m.loadIconList = none;
    m.restoreGraphicsAfterDeviceLoss = none;
    m.rebuildScenarioStates = none;
    m.playGameSound = [](int, int32_t, int32_t, int32_t) {};
    m.updateSoundChannels = none;
    m.rebuildSoundChannels = none;
    m.setupMessageFonts = none;
    m.rebuildHero = [](const std::string&) {};
    m.rebuildCurrentMap = [] { mapId = -1; };
    m.rebuildPictureList = none;
    m.applyHeroCharacterSettings = none;
    m.rebuildSaveSlotStore = none;
    m.currentMapId = [] { return mapId; };
    m.setUpMap = [](int32_t id) { mapId = id; };
    m.playMapSounds = none;
    m.stopMapSounds = none;
    m.placeHero = [](int32_t, int32_t) {};
    m.resetHeroAnimation = none;
    m.requestPageRefresh = none;
    m.resetFollowerTrail = none;
    m.updateMap = none;
    m.updateHero = none;
    m.buildTileDrawFlags = none;
    m.releaseAllGraphics = none;
    m.resetMapView = none;
    m.updateParallaxAndFog = none;
    // Writes through both pointers, so a caller has to pass two valid ones.
    m.camera = [](int32_t* x, int32_t* y) { *x = *y = 0; };
    m.setViewCamera = [](int32_t, int32_t) {};
    m.drawMap = none;
    m.loadWindowImages = none;
    m.updateMessageWindow = none;
    m.updateChoiceWindow = none;
    m.drawMessageWindow = none;
    m.drawChoiceWindow = none;
    m.closeMessageWindow = none;
    m.closeChoiceWindow = none;
    m.updatePictures = none;
    m.drawPictureBand = [](int) {};
    m.continueDownload = none;
    m.drawTextInputBox = [](EventInterpreter&) {};
    // Never calls the function it is given, so the caller sees no interpreters.
    m.forEachRunnerInterpreter = [](const std::function<void(EventInterpreter&)>&) {};
    m.pictureNumbers = [] { return std::vector<int32_t>{}; };
    m.pictureImageFiles = [] { return std::vector<std::string>{}; };
    m.countLoadedSounds = [] { return 0; };
    m.loadedSoundNames = [] { return std::vector<std::string>{}; };
    m.graphicCacheFiles = [] { return std::vector<std::string>{}; };
    app::Modules() = std::move(m);
}

}  // namespace vorn::test
