// The interpreter core's view of the map, answered by the run's current map.
// The character modules add their answers to this class.
#pragma once

#include "game/core/game_services.h"

namespace vorn {

// Has no data members, so replacing the current map needs no update here. A method that forwards
// to a free function of the same name must write vorn:: before it, or the call resolves to the
// member.
class CurrentMapServices : public MapServices {
  public:
    int32_t CurrentMapNumber() const override;
    int32_t MapWidth() const override;
    int32_t MapHeight() const override;
    bool LoopsHorizontally() const override;
    bool LoopsVertically() const override;
    int32_t CameraX() const override;
    int32_t CameraY() const override;
    // Takes effect on the map's stored camera at once, with no clipping to the map's size.
    void SetCamera(int32_t x, int32_t y) override;
    bool IsMapScrolling() const override;

    // Passes on the map's own result, so callers can tell whether the set-up worked.
    bool SetUpMap(int32_t mapId) override;
    // Leaves a default map behind; a SetUpMap call is needed before there is a map to play on.
    void RebuildCurrentMap() override;
    int32_t GetTileAt(int32_t x, int32_t y, int layer) const override;
    bool IsPassable(int32_t x, int32_t y, int32_t direction) const override;
    int32_t GetTopTileTag(int32_t x, int32_t y) const override;
    void StartMapScroll(int32_t dx, int32_t dy, int32_t speed) override;
    void StartMapShake(int32_t amplitudeExponent, int32_t speedExponent, int32_t channel,
                       int32_t frames) override;
    void StopMapShake() override;
    void StartMapZoom(int32_t x, int32_t y, int32_t percent, int32_t frames) override;
    // Tone and flash are given to the main interpreter's state and not to the map, so
    // RebuildCurrentMap does not touch them.
    void StartScreenTone(int32_t red, int32_t green, int32_t blue, int32_t frames) override;
    void StartScreenFlash(int32_t red, int32_t green, int32_t blue, int32_t frames) override;
    void SetTransitionGraphic(int32_t number, int32_t time, int32_t flag) override;
    void CreateScreenWorkImages() override;
    void UpdateMap() override;
    // Sets the request that PageRefreshRequested reports. The pages themselves are chosen again
    // through RefreshEventPages, so a caller can change many values first and pay for one refresh.
    void RequestPageRefresh() override;
    bool PageRefreshRequested() const override;
    void RefreshEventPages() override;
    void PlayMapSounds() override;
    void ReleaseAllGraphics() override;
    int32_t TileAttributeCount() const override;
    // Returns nothing, so a caller that must know whether the tile exists compares it with
    // TileAttributeCount() first.
    void SetTileAttribute(int32_t tile, int32_t value) override;
    void RestoreTileAttributes() override;
    bool ChangeTileset(int32_t number) override;
    // Tiles 0 to 7 are autotiles and plain tiles count from 8: tile 2 is stored as 304444 and tile
    // 10 as 2. Autotiles 1 to 7 on the border of the block and in the ring around it are then
    // re-shaped to fit their neighbours; tile 0 is not.
    bool PaintMapTiles(int layer, int32_t x, int32_t y, int32_t width, int32_t height, int32_t tile) override;

    // The characters' answers (character_services.cpp).
    bool CharacterExists(int32_t id) const override;
    // The optional keeps "no position" apart from a real position at (0, 0), so test it before
    // use.
    std::optional<CharacterPosition> GetCharacterPosition(int32_t id) const override;
    void SetCharacterPosition(int32_t id, const CharacterPosition& pos) override;
    std::string CharacterGraphic(int32_t id) const override;
    void SetCharacterGraphic(int32_t id, const std::string& file) override;
    bool HeroMoving() const override;
    bool AnyForcedRouteRunning() const override;
    void RestoreFacingAfterEvent(int32_t eventId) override;
    void PlaceCharacter(int32_t id, int32_t x, int32_t y) override;
    int32_t HeroFacing() const override;
    // Hands out a pointer the caller does not own and must test for null. Do not hold it across a
    // call that may rebuild the map, such as SetUpMap or RebuildCurrentMap; EventCommandList
    // returns a list of its own for that purpose.
    const std::vector<EventCommand>* PageCommands(int32_t eventId, int32_t page) const override;
    int32_t CharacterFacing(int32_t id) const override;
    std::optional<CharacterScreen> GetCharacterScreen(int32_t id, bool wrap) const override;
    int32_t CharacterFirstByte(int32_t id) const override;
    int32_t GetTileTagUnder(int32_t id) const override;
    bool CanHeroMove(int32_t x, int32_t y, int32_t direction) const override;
    void SetCharacterEffect(int32_t id, int32_t packedColour, int32_t frames) override;
    void SetCharacterShake(int32_t id, int32_t amplitudeX, int32_t amplitudeY, int32_t count, int32_t period) override;
    void ResetAnimation(int32_t id) override;
    void UpdateHero() override;
    void PlaceHero(int32_t cellX, int32_t cellY) override;
    void ResetFollowerTrail() override;
    void SetFormationMode(bool on) override;
    void SetCharacterOpacity(int32_t id, int32_t opacity) override;
    void SetFollowerGraphicSelection(int32_t selection) override;
    void RebuildHero() override;
    // An empty optional stands for no event, so no event number has to be set aside for that
    // meaning.
    std::optional<int32_t> FirstRequestedEvent() const override;
    int32_t EventTriggerKind(int32_t eventId) const override;
    // Returned by value, so the commands stay usable even if the event changes its page or
    // vanishes while they run.
    std::vector<EventCommand> EventCommandList(int32_t eventId) const override;
    void RequestEventStart(int32_t eventId) override;
    void StartEraseEvent(int32_t eventId, int32_t frames) override;
    void SetMoveRoute(int32_t id, const MoveRoute& route) override;
    void ClearEventStartRequest(int32_t eventId) override;
    void TurnToHeroForEvent(int32_t eventId) override;
    // A list of its own, taken at the time of the call; events rebuilt later do not change it.
    std::vector<int32_t> LiveEventIds() const override;
    std::optional<CharacterDrawn> GetCharacterDrawn(int32_t id) const override;

    // The map view's answers (map_view_services.cpp).
    void ResetMapView() override;
    // Drawing and the step of parallax and fog are separate calls, so a frame can be drawn twice
    // without moving them twice.
    void DrawMap() override;
    void DrawScreenTint(bool additive, bool reset) override;
    void BuildTileDrawFlags() override;
    void UpdateParallaxAndFog() override;
};

// Makes the current map answer the core's map queries.
void InstallMapServices();

}  // namespace vorn
