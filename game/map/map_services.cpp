/*
 * Lets the interpreter core reach the running map through the MapServices interface. Most calls
 * look up the current map and pass straight on to it, so no map pointer is held that could go
 * stale. Tone and flash go to the main interpreter's state instead, while transitions and work
 * images go to the system state. InstallMapServices has to run before the core asks its first map
 * question.
 */
#include "game/map/map_services.h"

#include "game/core/main_interpreter.h"
#include "game/core/system_state.h"
#include "game/map/current_map.h"
#include "game/map/graphic_cache.h"
#include "game/map/screen_effects.h"

namespace vorn {

int32_t CurrentMapServices::CurrentMapNumber() const {
    return TheCurrentMap().mapId;
}
int32_t CurrentMapServices::MapWidth() const {
    return TheCurrentMap().GetMapWidth();
}
int32_t CurrentMapServices::MapHeight() const {
    return TheCurrentMap().GetMapHeight();
}
bool CurrentMapServices::LoopsHorizontally() const {
    // The loop flags are stored as numbers, and a value other than 0 counts as looping.
    return TheCurrentMap().loopX != 0;
}
bool CurrentMapServices::LoopsVertically() const {
    return TheCurrentMap().loopY != 0;
}
int32_t CurrentMapServices::CameraX() const {
    return TheCurrentMap().cameraX;
}
int32_t CurrentMapServices::CameraY() const {
    return TheCurrentMap().cameraY;
}

// Moves only the map's camera. The map view draws from its own cameraX and cameraY, which
// SetMapViewCamera sets.
void CurrentMapServices::SetCamera(int32_t x, int32_t y) {
    TheCurrentMap().cameraX = x;
    TheCurrentMap().cameraY = y;
}

bool CurrentMapServices::IsMapScrolling() const {
    return TheCurrentMap().IsMapScrolling();
}
bool CurrentMapServices::SetUpMap(int32_t mapId) {
    return TheCurrentMap().SetUpMap(mapId);
}
void CurrentMapServices::RebuildCurrentMap() {
    // Assigns a blank map into the existing object, so a reference to the map itself stays valid,
    // but pointers and references to its former live events do not.
    TheCurrentMap() = CurrentMap();
}

int32_t CurrentMapServices::GetTileAt(int32_t x, int32_t y, int layer) const {
    return TheCurrentMap().GetTileAt(x, y, layer);
}

bool CurrentMapServices::IsPassable(int32_t x, int32_t y, int32_t direction) const {
    return TheCurrentMap().IsPassable(x, y, direction);
}

int32_t CurrentMapServices::GetTopTileTag(int32_t x, int32_t y) const {
    return TheCurrentMap().GetTopTileTag(x, y);
}

void CurrentMapServices::StartMapScroll(int32_t dx, int32_t dy, int32_t speed) {
    TheCurrentMap().StartMapScroll(dx, dy, speed);
}

void CurrentMapServices::StartMapShake(int32_t amplitudeExponent, int32_t speedExponent,
                                       int32_t channel, int32_t frames) {
    TheCurrentMap().StartMapShake(amplitudeExponent, speedExponent, channel, frames);
}

void CurrentMapServices::StopMapShake() {
    TheCurrentMap().StopMapShake();
}

void CurrentMapServices::StartMapZoom(int32_t x, int32_t y, int32_t percent, int32_t frames) {
    TheCurrentMap().StartMapZoom(x, y, percent, frames);
}

void CurrentMapServices::StartScreenTone(int32_t red, int32_t green, int32_t blue, int32_t frames) {
    // The vorn:: prefix is needed: inside the class the bare name finds this member, which hides
    // the free function.
    vorn::StartScreenTone(MainInterpreter(), red, green, blue, frames);
}

void CurrentMapServices::StartScreenFlash(int32_t red, int32_t green, int32_t blue,
                                          int32_t frames) {
    vorn::StartScreenFlash(MainInterpreter(), red, green, blue, frames);
}

void CurrentMapServices::SetTransitionGraphic(int32_t number, int32_t time, int32_t flag) {
    vorn::SetTransitionGraphic(System(), number, time, flag);
}

void CurrentMapServices::CreateScreenWorkImages() {
    vorn::CreateScreenWorkImages(System());
}
void CurrentMapServices::UpdateMap() {
    TheCurrentMap().UpdateMap();
}
void CurrentMapServices::RequestPageRefresh() {
    // Only raises a flag, so several requests made before the refresh count as one.
    TheCurrentMap().pageRefreshRequest = 1;
}
bool CurrentMapServices::PageRefreshRequested() const {
    return TheCurrentMap().pageRefreshRequest != 0;
}
void CurrentMapServices::RefreshEventPages() {
    TheCurrentMap().RefreshEventPages();
}
void CurrentMapServices::PlayMapSounds() {
    TheCurrentMap().PlayMapSounds();
}
void CurrentMapServices::ReleaseAllGraphics() {
    // Without the vorn:: prefix this would call itself without end, as both functions take no
    // arguments.
    vorn::ReleaseAllGraphics();
}
int32_t CurrentMapServices::TileAttributeCount() const {
    return static_cast<int32_t>(TheCurrentMap().tileAttributes.size());
}
void CurrentMapServices::SetTileAttribute(int32_t tile, int32_t value) {
    // A tile outside 0 to TileAttributeCount() - 1 changes nothing, and the map's false answer is
    // dropped here.
    TheCurrentMap().SetTileAttribute(tile, value);
}
void CurrentMapServices::RestoreTileAttributes() {
    TheCurrentMap().RestoreTileAttributes();
}
bool CurrentMapServices::ChangeTileset(int32_t number) {
    // An unknown number returns false and leaves the map as it was. Success also replaces the
    // attributes and their backup, so earlier SetTileAttribute changes are lost.
    return TheCurrentMap().ChangeTileset(number);
}
bool CurrentMapServices::PaintMapTiles(int layer, int32_t x, int32_t y, int32_t width, int32_t height,
                                       int32_t tile) {
    // The first cell must lie on the map, but the size is cut at the edges: on a map 20 wide, x 18
    // with width 5 paints columns 18 and 19.
    return TheCurrentMap().PaintTiles(layer, x, y, width, height, tile);
}

void InstallMapServices() {
    // Services().map owns the object; installing again destroys the former one, so callers should
    // not keep a pointer to it.
    Services().map = std::make_unique<CurrentMapServices>();
}

}  // namespace vorn
