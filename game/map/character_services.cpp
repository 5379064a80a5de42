// The characters' answers to the interpreter core's map seam. Characters are
// looked up by id on every call; nothing keeps a pointer to one.
#include <algorithm>
#include <optional>

#include "game/map/character_ground.h"
#include "game/map/current_map.h"
#include "game/map/hero.h"
#include "game/map/map_event_character.h"
#include "game/map/map_services.h"
#include "game/map/move_route.h"

namespace vorn {
namespace {

// Searches the live events only, so unlike FindCharacter it does not look at the hero or the
// followers. The pointer leads into the Events() vector and holds only until that list changes, so
// callers here use it within one call.
MapEventCharacter* FindLiveEvent(int32_t id) {
    const int index = FindLiveEventIndex(id);
    return index < 0 ? nullptr : &Ground().Events()[size_t(index)];
}

}  // namespace

bool CurrentMapServices::CharacterExists(int32_t id) const {
    return FindCharacter(id) != nullptr;
}

std::optional<CharacterPosition> CurrentMapServices::GetCharacterPosition(int32_t id) const {
    const Character* c = FindCharacter(id);
    if (!c) return std::nullopt;
    return CharacterPosition{c->x, c->y, c->heightOffset};
}

// Sets the target and the height without testing tiles or other characters; a missing id is
// ignored.
void CurrentMapServices::SetCharacterPosition(int32_t id, const CharacterPosition& pos) {
    Character* c = FindCharacter(id);
    if (!c) return;
    // The drawn position glides to the new half cell.
    c->x = pos.halfX;
    c->y = pos.halfY;
    c->heightOffset = pos.height;
}

// An empty string stands both for a missing character and for one without a sheet; CharacterExists
// tells them apart.
std::string CurrentMapServices::CharacterGraphic(int32_t id) const {
    const Character* c = FindCharacter(id);
    return c ? c->graphicFile : std::string();
}

void CurrentMapServices::SetCharacterGraphic(int32_t id, const std::string& file) {
    if (Character* c = FindCharacter(id)) c->graphicFile = file;
}

bool CurrentMapServices::HeroMoving() const {
    return CurrentHero().UpdateMovingFlag();
}

// One set forcedRoute byte is enough: the hero is asked first, then the followers, then the live
// events, and the search ends at the first hit.
bool CurrentMapServices::AnyForcedRouteRunning() const {
    const Hero& hero = CurrentHero();
    if (hero.forcedRoute) return true;
    for (const Character& f : hero.followers)
        if (f.forcedRoute) return true;
    for (const MapEventCharacter& e : Ground().Events())
        if (e.forcedRoute) return true;
    return false;
}

void CurrentMapServices::RestoreFacingAfterEvent(int32_t eventId) {
    if (MapEventCharacter* e = FindLiveEvent(eventId)) e->RestoreFacingAfterEvent();
}

void CurrentMapServices::PlaceCharacter(int32_t id, int32_t x, int32_t y) {
    if (Character* c = FindCharacter(id)) c->PlaceCharacter(x, y);
}

int32_t CurrentMapServices::HeroFacing() const {
    return CurrentHero().facing;
}

// The pointer leads into the event's own record, so it holds only while the event list and its
// pages stay unchanged. Pages count from 0: with two pages, 0 and 1 are found, while 2 and -1 give
// null.
const std::vector<EventCommand>* CurrentMapServices::PageCommands(int32_t eventId,
                                                                  int32_t page) const {
    const MapEventCharacter* e = FindLiveEvent(eventId);
    if (!e || page < 0 || size_t(page) >= e->eventRecord.pages.size()) return nullptr;
    return &e->eventRecord.pages[size_t(page)].commands;
}

int32_t CurrentMapServices::CharacterFacing(int32_t id) const {
    const Character* c = FindCharacter(id);
    // 0 is not a keypad direction and stands here for a missing character.
    return c ? c->facing : 0;
}

std::optional<CharacterScreen> CurrentMapServices::GetCharacterScreen(int32_t id, bool wrap) const {
    const Character* c = FindCharacter(id);
    if (!c) return std::nullopt;
    return CharacterScreen{c->GetScreenX(wrap), c->GetScreenY(wrap), c->GetScreenBaseY(wrap)};
}

int32_t CurrentMapServices::CharacterFirstByte(int32_t id) const {
    const Character* c = FindCharacter(id);
    // The option list may be empty, which gives 0 just as a missing character does.
    return c && !c->optionBytes.empty() ? c->optionBytes[0] : 0;
}

int32_t CurrentMapServices::GetTileTagUnder(int32_t id) const {
    const Character* c = FindCharacter(id);
    return c ? c->GetTileTagUnder() : 0;
}

// The step is tried from the position passed in, which need not be the hero's own, and the hero
// does not move.
bool CurrentMapServices::CanHeroMove(int32_t x, int32_t y, int32_t direction) const {
    return CurrentHero().IsStepPossible(x, y, direction);
}

void CurrentMapServices::SetCharacterEffect(int32_t id, int32_t packedColour, int32_t frames) {
    if (Character* c = FindCharacter(id)) c->SetCharacterEffect(packedColour, frames);
}

void CurrentMapServices::SetCharacterShake(int32_t id, int32_t amplitudeX, int32_t amplitudeY,
                                           int32_t count, int32_t period) {
    if (Character* c = FindCharacter(id))
        c->SetCharacterShake(amplitudeX, amplitudeY, count, period);
}

void CurrentMapServices::ResetAnimation(int32_t id) {
    if (Character* c = FindCharacter(id)) c->ResetAnimation();
}

void CurrentMapServices::UpdateHero() {
    CurrentHero().UpdateHero();
}
void CurrentMapServices::PlaceHero(int32_t cellX, int32_t cellY) {
    CurrentHero().PlaceHero(cellX, cellY);
}
void CurrentMapServices::ResetFollowerTrail() {
    CurrentHero().ResetFollowerTrail();
}

// The trail is reset last, when the new mode and the cleared formation direction are already in
// place. Setting appliedShadow to -1 makes the followers' sprites take their shadows anew.
void CurrentMapServices::SetFormationMode(bool on) {
    Hero& hero = CurrentHero();
    hero.formationMode = on ? 1 : 0;
    hero.formationDirection = 0;
    for (Character& f : hero.followers) f.appliedShadow = -1;
    hero.ResetFollowerTrail();
}

void CurrentMapServices::SetCharacterOpacity(int32_t id, int32_t opacity) {
    // The clamp comes before the narrowing: 70000 becomes 255 and -5 becomes 0, while a bare cast
    // to 16 bits would turn 70000 into 4464.
    if (Character* c = FindCharacter(id)) c->opacity = static_cast<int16_t>(std::clamp(opacity, 0, 255));
}

void CurrentMapServices::SetFollowerGraphicSelection(int32_t selection) {
    for (Character& f : CurrentHero().followers) {
        // The byte written next must exist, so an empty list first grows to one entry. The cast
        // keeps the low eight bits, so a selection of 256 would be stored as 0.
        if (f.optionBytes.empty()) f.optionBytes.resize(1);
        f.optionBytes[0] = static_cast<uint8_t>(selection);
        f.appliedShadow = -1;  // the sprite takes the shadow anew
    }
}

void CurrentMapServices::RebuildHero() {
    // The new hero is assigned over the old one, so references to it stay valid while its
    // contents, followers included, are replaced. The settings are applied afterwards because the
    // assignment would overwrite them.
    CurrentHero() = Hero();
    CurrentHero().ApplyCharacterSettings();
}

// Returns a copy of the ids in list order, so a caller can go through them and look each event up
// again even if the list changes meanwhile.
std::vector<int32_t> CurrentMapServices::LiveEventIds() const {
    std::vector<int32_t> ids;
    for (const MapEventCharacter& e : Ground().Events()) ids.push_back(e.id);
    return ids;
}

std::optional<CharacterDrawn> CurrentMapServices::GetCharacterDrawn(int32_t id) const {
    const Character* c = FindCharacter(id);
    if (!c) return std::nullopt;
    // This is the gliding position in quarter pixels; during a motion it differs from the
    // half-cell target that GetCharacterPosition returns.
    return CharacterDrawn{c->drawnX, c->drawnY, c->twoRow != 0};
}

// The earliest event in list order wins. Its request is left standing, so asking again gives the
// same event until startRequested is cleared or an earlier event asks.
std::optional<int32_t> CurrentMapServices::FirstRequestedEvent() const {
    for (const MapEventCharacter& e : Ground().Events())
        if (e.startRequested) return e.id;
    return std::nullopt;
}

int32_t CurrentMapServices::EventTriggerKind(int32_t eventId) const {
    const MapEventCharacter* e = FindLiveEvent(eventId);
    return e ? e->triggerKind : 0;
}

// Returns a copy, unlike PageCommands, so the list stays usable when the event changes or goes
// away. A missing event gives an empty list.
std::vector<EventCommand> CurrentMapServices::EventCommandList(int32_t eventId) const {
    const MapEventCharacter* e = FindLiveEvent(eventId);
    return e ? e->commandList : std::vector<EventCommand>();
}

void CurrentMapServices::RequestEventStart(int32_t eventId) {
    if (MapEventCharacter* e = FindLiveEvent(eventId)) e->RequestEventStart();
}

void CurrentMapServices::StartEraseEvent(int32_t eventId, int32_t frames) {
    if (MapEventCharacter* e = FindLiveEvent(eventId)) e->StartEraseEvent(frames);
}

void CurrentMapServices::SetMoveRoute(int32_t id, const MoveRoute& route) {
    // The qualifier is needed: inside this member the plain name would find the member itself and
    // hide the free function that takes a character.
    if (Character* c = FindCharacter(id)) vorn::SetMoveRoute(*c, route);
}

void CurrentMapServices::ClearEventStartRequest(int32_t eventId) {
    if (MapEventCharacter* e = FindLiveEvent(eventId)) e->ClearEventStartRequest();
}

// Only live events are looked up, so an id that belongs to none of them does nothing.
void CurrentMapServices::TurnToHeroForEvent(int32_t eventId) {
    if (MapEventCharacter* e = FindLiveEvent(eventId)) e->TurnToHeroForEvent();
}

}  // namespace vorn
