// The core's map-view calls, answered by the run's map view.
#include "game/map/map_services.h"
#include "game/map/map_view.h"

namespace vorn {

void CurrentMapServices::ResetMapView() {
    vorn::ResetMapView();
}
void CurrentMapServices::DrawMap() {
    vorn::DrawMap();
}
void CurrentMapServices::DrawScreenTint(bool additive, bool reset) {
    vorn::DrawScreenTint(additive, reset);
}
void CurrentMapServices::BuildTileDrawFlags() {
    vorn::BuildTileDrawFlags();
}
void CurrentMapServices::UpdateParallaxAndFog() {
    vorn::UpdateParallaxAndFog();
}

}  // namespace vorn
