/*
 * Holds the single table of std::function members that the frame code calls instead of the
 * subsystems themselves. InstallGameModules fills the table behind Modules(), and EmptyModuleSlots
 * walks kSlots to name what is still empty. Calling an empty std::function throws
 * std::bad_function_call, so the filling must come before the first GameScreen is built.
 */
#include "app/game_modules.h"

#include <iterator>
#include <utility>

namespace vorn::app {
namespace {

// Whether a member of the table is filled, by name.
struct Slot {
    const char* name;
    bool (*filled)(const GameModules&);
};

// The lambda captures nothing and so converts to the plain function pointer in Slot, which lets
// the table be constexpr. The cast is needed because the bool conversion of std::function is
// explicit.
#define VORN_MODULE_SLOT(member) \
    Slot { #member, [](const GameModules& m) { return static_cast<bool>(m.member); } }

// Kept in the order of the struct, which is the order EmptyModuleSlots reports. The size check
// below compares counts only, so the order has to be kept by hand.
constexpr Slot kSlots[] = {
    VORN_MODULE_SLOT(constructScreenParts),
    VORN_MODULE_SLOT(destroyScreenParts),
    VORN_MODULE_SLOT(loadIconList),
    VORN_MODULE_SLOT(restoreGraphicsAfterDeviceLoss),
    VORN_MODULE_SLOT(rebuildScenarioStates),
    VORN_MODULE_SLOT(playGameSound),
    VORN_MODULE_SLOT(updateSoundChannels),
    VORN_MODULE_SLOT(rebuildSoundChannels),
    VORN_MODULE_SLOT(setupMessageFonts),
    VORN_MODULE_SLOT(rebuildHero),
    VORN_MODULE_SLOT(rebuildCurrentMap),
    VORN_MODULE_SLOT(rebuildPictureList),
    VORN_MODULE_SLOT(applyHeroCharacterSettings),
    VORN_MODULE_SLOT(rebuildSaveSlotStore),
    VORN_MODULE_SLOT(currentMapId),
    VORN_MODULE_SLOT(setUpMap),
    VORN_MODULE_SLOT(playMapSounds),
    VORN_MODULE_SLOT(stopMapSounds),
    VORN_MODULE_SLOT(placeHero),
    VORN_MODULE_SLOT(resetHeroAnimation),
    VORN_MODULE_SLOT(requestPageRefresh),
    VORN_MODULE_SLOT(resetFollowerTrail),
    VORN_MODULE_SLOT(updateMap),
    VORN_MODULE_SLOT(updateHero),
    VORN_MODULE_SLOT(buildTileDrawFlags),
    VORN_MODULE_SLOT(releaseAllGraphics),
    VORN_MODULE_SLOT(resetMapView),
    VORN_MODULE_SLOT(updateParallaxAndFog),
    VORN_MODULE_SLOT(camera),
    VORN_MODULE_SLOT(setViewCamera),
    VORN_MODULE_SLOT(drawMap),
    VORN_MODULE_SLOT(loadWindowImages),
    VORN_MODULE_SLOT(updateMessageWindow),
    VORN_MODULE_SLOT(updateChoiceWindow),
    VORN_MODULE_SLOT(drawMessageWindow),
    VORN_MODULE_SLOT(drawChoiceWindow),
    VORN_MODULE_SLOT(closeMessageWindow),
    VORN_MODULE_SLOT(closeChoiceWindow),
    VORN_MODULE_SLOT(updatePictures),
    VORN_MODULE_SLOT(drawPictureBand),
    VORN_MODULE_SLOT(continueDownload),
    VORN_MODULE_SLOT(drawTextInputBox),
    VORN_MODULE_SLOT(forEachRunnerInterpreter),
    VORN_MODULE_SLOT(pictureNumbers),
    VORN_MODULE_SLOT(pictureImageFiles),
    VORN_MODULE_SLOT(countLoadedSounds),
    VORN_MODULE_SLOT(loadedSoundNames),
    VORN_MODULE_SLOT(graphicCacheFiles),
};

#undef VORN_MODULE_SLOT

// Every member is a std::function of the same size: a member added to the
// table without a line above fails here.
static_assert(sizeof(GameModules) == std::size(kSlots) * sizeof(std::function<void()>),
              "every member of GameModules is listed in kSlots");

}  // namespace

// Built on the first call, so its use does not depend on the order in which static objects start.
GameModules& Modules() {
    static GameModules modules;
    return modules;
}

// An unfilled drawMap, for example, is reported as "game modules: drawMap"; an empty result means
// the table is complete.
std::vector<std::string> EmptyModuleSlots() {
    std::vector<std::string> empty;
    const GameModules& m = Modules();
    for (const Slot& slot : kSlots)
        if (!slot.filled(m)) empty.push_back(std::string("game modules: ") + slot.name);
    return empty;
}

}  // namespace vorn::app
