// The interpreter core's view of the map, answered by the run's current map.
// The character modules add their answers to this class.
#pragma once

#include "game/core/game_services.h"

namespace vorn {

class CurrentMapServices : public MapServices {
  public:
    int32_t CurrentMapNumber() const override;
    int32_t MapWidth() const override;
    int32_t MapHeight() const override;
    bool LoopsHorizontally() const override;
    bool LoopsVertically() const override;
    int32_t CameraX() const override;
    int32_t CameraY() const override;
    void SetCamera(int32_t x, int32_t y) override;
    bool IsMapScrolling() const override;

    bool SetUpMap(int32_t mapId) override;
    void RebuildCurrentMap() override;
    int32_t GetTileAt(int32_t x, int32_t y, int layer) const override;
    bool IsPassable(int32_t x, int32_t y, int32_t direction) const override;
    int32_t GetTopTileTag(int32_t x, int32_t y) const override;
    void StartMapScroll(int32_t dx, int32_t dy, int32_t speed) override;
    void StartMapShake(int32_t amplitudeExponent, int32_t speedExponent, int32_t channel,
                       int32_t frames) override;
    void StopMapShake() override;
    void StartMapZoom(int32_t x, int32_t y, int32_t percent, int32_t frames) override;
    void StartScreenTone(int32_t red, int32_t green, int32_t blue, int32_t frames) override;
    void StartScreenFlash(int32_t red, int32_t green, int32_t blue, int32_t frames) override;
    void SetTransitionGraphic(int32_t number, int32_t time, int32_t flag) override;
    void CreateScreenWorkImages() override;
    void UpdateMap() override;
    void RequestPageRefresh() override;
    bool PageRefreshRequested() const override;
    void RefreshEventPages() override;
    void PlayMapSounds() override;
    void ReleaseAllGraphics() override;
};

// Makes the current map answer the core's map queries.
void InstallMapServices();

}  // namespace vorn
