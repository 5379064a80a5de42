/*
 * Draws the map in layers, from the parallax up to the fog, with characters sorted in among the
 * rows of the middle tile layer. One MapView holds the sprites, tile renderer and both moving
 * layers; the free functions at the end reach it through a single slot and build it on first use.
 * ResetMapView ties the sprites to the current map's live events, so it has to follow every change
 * of that list. The camera must be set before DrawMap, which copies it into the tile renderer.
 */
#include "game/map/map_view.h"

#include <algorithm>
#include <memory>

#include "game/core/game_services.h"
#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "game/map/current_map.h"
#include "game/map/hero.h"
#include "game/map/map_view_draw.h"
#include "game/map/screen_tint.h"

namespace vorn {

MapView::MapView() {
    // Building a view reads the current map's live events, so the map should be set up first or
    // the event sprites will be missing.
    ResetMapView();
}

// Sprites name their character by kind and index and not by pointer. The camera is left as it was,
// unlike in RebuildMapView, which starts a new view.
void MapView::ResetMapView() {
    heroSprite = CharacterSprite(CharacterRef{CharacterRef::Kind::Hero, 0});
    followerSprites.clear();
    for (int i = 0; i < kFollowerCount; ++i)
        followerSprites.emplace_back(CharacterRef{CharacterRef::Kind::Follower, i});
    eventSprites.clear();
    const size_t events = TheCurrentMap().liveEvents.size();
    eventSprites.reserve(events);
    for (size_t i = 0; i < events; ++i)
        eventSprites.emplace_back(CharacterRef{CharacterRef::Kind::Event, static_cast<int32_t>(i)});
    tiles = TileLayerRenderer();
    parallax = ParallaxLayer();
    fog = FogLayer();
}

void MapView::UpdateParallaxAndFog() {
    parallax.Step();
    fog.Step();
}

void MapView::DrawEntry(const DrawOrderEntry& entry) {
    switch (entry.kind) {
        case DrawOrderEntry::Kind::Event:
            // The draw order is built from the live events of this frame but the sprites date from
            // the last reset; an event added since then has no sprite and is skipped.
            if (entry.index >= 0 && static_cast<size_t>(entry.index) < eventSprites.size())
                eventSprites[static_cast<size_t>(entry.index)].DrawCharacterSprite();
            break;
        case DrawOrderEntry::Kind::Hero:
            heroSprite.DrawCharacterSprite();
            break;
        case DrawOrderEntry::Kind::Follower:
            if (entry.index >= 0 && static_cast<size_t>(entry.index) < followerSprites.size())
                followerSprites[static_cast<size_t>(entry.index)].DrawCharacterSprite();
            break;
        case DrawOrderEntry::Kind::TileRow:
            // For this layer the index is the row to draw, while the other two layers are drawn
            // whole with -1.
            tiles.DrawTileLayer(1, entry.index);
            break;
        case DrawOrderEntry::Kind::End:
            break;
    }
}

void MapView::DrawMap() {
    const CurrentMap& map = TheCurrentMap();
    // Set at every drawing: the lower layer moves the scroll by the shake,
    // and a second drawing of one frame must not shake twice.
    tiles.scrollX = cameraX;
    tiles.scrollY = cameraY;
    DrawScreenTint(false, false);
    parallax.Draw();
    PictureServices& pictures = *Services().pictures;
    pictures.DrawPictureBand(-2);
    // Has to come before the ordering loop below, because this call adds the shake to the tiles'
    // scroll.
    tiles.DrawTileLayer(0, -1);
    Canvas().SetDrawMode(0);
    pictures.DrawPictureBand(-1);
    Canvas().SetDrawMode(0);

    std::vector<OrderedCharacter> events;
    events.reserve(map.liveEvents.size());
    // Entries go in by position in liveEvents, which is also how ResetMapView numbers the sprites;
    // leaving an event out here would shift the later ones onto the wrong sprite.
    for (const MapEventCharacter& e : map.liveEvents)
        events.push_back(
            {e.GetScreenBaseY(true), e.spriteHeight, e.passThrough != 0, e.aboveAll != 0});
    const Hero& hero = CurrentHero();
    std::vector<OrderedCharacter> followers;
    for (const Character& f : hero.followers)
        followers.push_back({f.GetScreenBaseY(true), f.spriteHeight});
    drawOrder.BuildDrawOrder(events, hero.GetScreenBaseY(true), followers, map.GetMapHeight(),
                             TileSize);
    for (;;) {
        // Uses the tiles' scroll and not cameraY, so that the order is worked out at the shaken
        // position the tiles are drawn at.
        const DrawOrderEntry entry = drawOrder.NextDrawOrderEntry(tiles.scrollY);
        if (entry.kind == DrawOrderEntry::Kind::End) break;
        DrawEntry(entry);
    }
    tiles.DrawTileLayer(2, -1);
    fog.Draw();
}

namespace {
std::unique_ptr<MapView>& ViewSlot() {
    // A static inside the function is set up at the first call, so it is ready even for code that
    // runs during program start.
    static std::unique_ptr<MapView> slot;
    return slot;
}
}  // namespace

// Does not return null: after DestroyMapView the next call simply builds a new view.
MapView& TheMapView() {
    if (!ViewSlot()) ViewSlot() = std::make_unique<MapView>();
    return *ViewSlot();
}

void RebuildMapView() {
    // The new view is complete before the old one is destroyed. A reference kept from TheMapView()
    // dangles afterwards, and the camera has to be set again.
    ViewSlot() = std::make_unique<MapView>();
}

void DestroyMapView() {
    ViewSlot().reset();
}

void ResetMapView() {
    TheMapView().ResetMapView();
}
void DrawMap() {
    TheMapView().DrawMap();
}
// Only stores the values; they show from the next DrawMap on.
void SetMapViewCamera(int32_t x, int32_t y) {
    MapView& view = TheMapView();
    view.cameraX = x;
    view.cameraY = y;
}
void BuildTileDrawFlags() {
    TheMapView().BuildTileDrawFlags();
}
void UpdateParallaxAndFog() {
    TheMapView().UpdateParallaxAndFog();
}

void DrawScreenTint(const MainInterpreterState& state, bool additive, bool reset) {
    DrawScreenTintOn(Canvas(), state.toneCurrent, additive, reset);
}

// Puts back blend mode 0 at full strength and the brightness of the current tone, whose first
// three entries are red, green and blue, so later drawing is not affected by what came before.
void RestoreScreenTone(const MainInterpreterState& state) {
    Canvas().SetDrawBlendMode(0, 255);
    const auto& tone = state.toneCurrent;
    Canvas().SetDrawBright(ToneBright(tone[0]), ToneBright(tone[1]), ToneBright(tone[2]));
}

void DrawScreenTint(bool additive, bool reset) {
    DrawScreenTint(MainInterpreter(), additive, reset);
}

}  // namespace vorn
