// The drawing side of the map: a sprite for the hero, each follower and each
// live map event, the tile layers, the distant view and the fog, and the
// order in which characters and row tiles are drawn. One run-wide view,
// rebuilt by ResetMapView at every map change and save load.
#pragma once

#include <cstdint>
#include <vector>

#include "game/map/character_sprite.h"
#include "game/map/draw_order.h"
#include "game/map/parallax_fog.h"
#include "game/map/tile_layer.h"

namespace vorn {

struct MainInterpreterState;

class MapView {
  public:
    // Empty members, then ResetMapView.
    MapView();

    // Sprites for the current hero, followers and live events; fresh tile
    // renderer, distant view and fog.
    void ResetMapView();
    // The whole map screen, back to front.
    void DrawMap();
    // One frame of the distant view's and the fog's scrolling.
    void UpdateParallaxAndFog();
    void BuildTileDrawFlags() { tiles.BuildTileDrawFlags(); }

    CharacterSprite heroSprite;
    std::vector<CharacterSprite> followerSprites;
    TileLayerRenderer tiles;
    ParallaxLayer parallax;
    FogLayer fog;
    std::vector<CharacterSprite> eventSprites;
    DrawOrderList drawOrder;
    // Pixels: the current map's camera as the frame step hands it over
    // after the frame's update; the tiles are drawn from it.
    int32_t cameraX = 0, cameraY = 0;

  private:
    void DrawEntry(const DrawOrderEntry& entry);
};

// The run's one view, built on first use (after the start-up has loaded the
// data it draws); tests and the title restart rebuild it with RebuildMapView.
MapView& TheMapView();
void RebuildMapView();
// The view goes with the game screen; a later use builds a fresh one.
void DestroyMapView();

// The program entry's calls on the run's view.
void ResetMapView();
void DrawMap();
void SetMapViewCamera(int32_t x, int32_t y);
void BuildTileDrawFlags();
void UpdateParallaxAndFog();

// The screen tone through the draw brightness (negative components) and an
// added box (positive ones): `reset` back to full brightness, `additive` the
// box after the map, neither the brightness before it.
void DrawScreenTint(const MainInterpreterState& state, bool additive, bool reset);
void DrawScreenTint(bool additive, bool reset);
// After a sprite's own brightness and blending: no blending, and the
// brightness the tone gives the map (full where a component is positive).
void RestoreScreenTone(const MainInterpreterState& state);

}  // namespace vorn
