/*
 * Connects the game core's picture service to the run's one picture list. Each call fetches that
 * list and passes it to the matching list function, so the adapter holds no state of its own.
 * Installing also hands over the image source made from the picture list and cache.
 */
#include "game/presentation/picture_services.h"

#include "game/core/game_services.h"
#include "game/map/graphic_cache.h"
#include "game/presentation/picture_image.h"
#include "game/presentation/picture_list.h"

namespace vorn {

namespace {

class RunPictureServices final : public PictureServices {
  public:
    // The vorn:: is needed, because the member of the same name would otherwise hide the free
    // function.
    void UpdatePictures() override { vorn::UpdatePictures(Pictures()); }
    void DrawPictureBand(int32_t band) override { vorn::DrawPictureBand(Pictures(), band); }
    int32_t GetPictureProperty(int32_t number, int32_t kind) override {
        return vorn::GetPictureProperty(Pictures(), number, kind);
    }
    void ClearPictures(bool releaseImages) override { ClearPictureList(Pictures(), releaseImages); }
    void RestorePictureImages() override { RePictureControl(Pictures()); }
    void StartPictureEffectRange(int32_t first, int32_t last, int32_t kind, int32_t p1, int32_t p2, int32_t p3,
                                 int32_t frames) override {
        vorn::StartPictureEffectRange(Pictures(), first, last, kind, p1, p2, p3, frames);
    }
};

}  // namespace

void InstallPictureServices() {
    Services().pictures = std::make_unique<RunPictureServices>();
    SetPictureImageSource(MakePictureImageSource());
}

}  // namespace vorn
