#include "game/presentation/picture_services.h"

#include "game/core/game_services.h"
#include "game/map/graphic_cache.h"
#include "game/presentation/picture_image.h"
#include "game/presentation/picture_list.h"

namespace vorn {

namespace {

class RunPictureServices final : public PictureServices {
  public:
    void UpdatePictures() override { vorn::UpdatePictures(Pictures()); }
    void DrawPictureBand(int32_t band) override { vorn::DrawPictureBand(Pictures(), band); }
    int32_t GetPictureProperty(int32_t number, int32_t kind) override {
        return vorn::GetPictureProperty(Pictures(), number, kind);
    }
    void ClearPictures(bool releaseImages) override { ClearPictureList(Pictures(), releaseImages); }
    void RestorePictureImages() override { RePictureControl(Pictures()); }
};

}  // namespace

void InstallPictureServices() {
    Services().pictures = std::make_unique<RunPictureServices>();
    SetPictureImageSource(MakePictureImageSource());
}

}  // namespace vorn
