// Page selection of a live map event, its start requests by itself and the
// erase fade.
#include <algorithm>

#include "game/core/event_starts.h"
#include "game/core/run_values.h"
#include "game/data/game_basic_data.h"
#include "game/map/character_ground.h"
#include "game/map/hero.h"
#include "game/map/map_event_character.h"
#include "game/map/saturate.h"

namespace vorn {
namespace {

// Move option bits of a page.
constexpr uint8_t kOptionStepping = 0x01;
constexpr uint8_t kOptionWalking = 0x02;
constexpr uint8_t kOptionFacingLock = 0x04;
constexpr uint8_t kOptionPassThrough = 0x08;
constexpr uint8_t kOptionAboveAll = 0x10;
constexpr uint8_t kOptionTwoRow = 0x20;
constexpr uint8_t kOptionHalfRowUp = 0x40;

uint8_t Bit(uint8_t options, uint8_t bit) {
    return (options & bit) ? 1 : 0;
}

}  // namespace

// Counts down from the last page, so of several pages whose conditions hold the highest-numbered
// one wins. -1 means no page, which is also the answer for an erased event or one without pages.
int32_t MapEventCharacter::FindActivePage() const {
    if (erased) return -1;
    for (size_t i = eventRecord.pages.size(); i-- > 0;)
        if (CheckPageConditions(eventRecord.pages[i].conditions, id)) return int32_t(i);
    return -1;
}

void MapEventCharacter::SelectEventPage() {
    const int32_t n = FindActivePage();
    // The same page keeps position, facing, route and interpreter.
    if (n == activePage) return;
    if (n >= 0) activePageCopy = eventRecord.pages[size_t(n)];
    activePage = n;
    // Cleared before ApplyPage, whose self-start check may set a new request that a later clear
    // would lose.
    ClearEventStartRequest();
    if (n < 0) {
        // Without a page the graphic, commands and interpreters go and passThrough is set, while
        // position and facing stay as they are.
        graphicId = -1;
        graphicFile.clear();
        moveType = 0;
        passThrough = 1;
        triggerKind = kTriggerConfirmKey;
        commandList.clear();
        interpreters.clear();
        return;
    }
    ApplyPage(activePageCopy);
}

void MapEventCharacter::ApplyPage(const EventPage& page) {
    graphicId = page.graphic.graphicId;
    graphicFile = page.graphic.fileName;
    // The event turns only when the page's facing differs from the last one applied. If two pages
    // both face 2 and the event has meanwhile turned to 4, the change of page leaves it at 4. The
    // pattern below follows the same rule.
    if (page.graphic.facing != pageFacing) {
        facing = pageFacing = page.graphic.facing;
        facingBeforeEvent = 0;
    }
    if (page.graphic.pattern != restPattern) pattern = restPattern = page.graphic.pattern;
    opacity = page.graphic.opacity;
    blendMode = page.graphic.blendMode;
    const MoveRoute& settings = page.route;
    moveType = settings.moveType;
    moveSpeed = settings.moveSpeed;
    moveFrequency = settings.moveFrequency;
    animationSpeed = settings.animationSpeed;
    // A forced route goes on; the page's route waits behind it.
    if (forcedRoute) {
        savedRoute = settings;
        savedRouteIndex = 0;
    } else {
        route = settings;
        routeIndex = 0;
    }
    eraseRemaining = eraseTotal = -1;
    const uint8_t options = settings.options;
    walkingAnimation = Bit(options, kOptionWalking);
    steppingAnimation = Bit(options, kOptionStepping);
    twoRow = Bit(options, kOptionTwoRow);
    facingLock = Bit(options, kOptionFacingLock);
    passThrough = Bit(options, kOptionPassThrough);
    aboveAll = Bit(options, kOptionAboveAll);
    triggerKind = page.conditions.trigger;
    commandList = page.commands;
    optionBytes = page.extraBytes;
    // Counted in half cells, so 2 is a whole cell per step.
    stepSize = BasicData().Setting(kSettingWholeCellSteps) == 1 ? 2 : 1;
    interpreters.clear();
    // The list was just emptied, so a parallel page starts with one fresh interpreter and the
    // other kinds with none.
    if (triggerKind == kTriggerParallel) {
        interpreters.emplace_back().InitInterpreter(0, 0);
    }
    // Comes last because it reads the trigger set above and may request a start of the new
    // commands.
    CheckEventSelfStart();
}

void MapEventCharacter::StartEraseEvent(int32_t frames) {
    eraseRemaining = eraseTotal = frames;
    eraseOpacity = opacity;
}

void MapEventCharacter::CheckEventSelfStart() {
    const Hero& hero = CurrentHero();
    // Catches the hero already standing on the event's exact half cell when the page is applied.
    if (triggerKind == kTriggerEventTouch && x == hero.x && y == hero.y && !IsJumping() &&
        IsEventUnderfoot())
        RequestEventStart();
    if (triggerKind == kTriggerAutoRun) RequestEventStart();
}

MapEventCharacter BuildLiveEvent(int32_t mapId, const MapEvent& event) {
    MapEventCharacter live(mapId, event);
    // A page with bit 0x40 stands half a row higher, between two cells.
    if (!event.pages.empty()) {
        // When no page is active, the options of the first page decide.
        const size_t first = size_t(std::max(live.FindActivePage(), 0));
        if (event.pages[first].route.options & kOptionHalfRowUp) {
            // Moved before SelectEventPage, because the self-start check there compares y with the
            // hero's. From y 10 the event goes to 9, and drawnY follows at 2 x TileSize units per
            // half cell. ApplyPage does not read this bit, so later page changes do not shift the
            // event.
            live.y = WrapSub(live.y, 1);
            live.drawnY = SaturateTo<int32_t>(int64_t(2) * TileSize * live.y);
        }
    }
    live.SelectEventPage();
    return live;
}

}  // namespace vorn
