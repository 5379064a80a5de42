#include "game/core/input_devices.h"
#include "media/media.h"

namespace vorn {
namespace {

class MediaInputDevices : public InputDevices {
public:
    bool Active() override { return GetActiveFlag() != 0; }
    // The keyboard, pad and mouse-button entries come with the library's
    // input; until then nothing is down.
    void ReadKeys(KeyBuffer& keys) override { keys.fill(0); }
    int PadAndKeys() override { return 0; }
    int Pad() override { return 0; }
    void MousePoint(int& x, int& y) override { GetMousePoint(&x, &y); }
    int MouseButtons() override { return 0; }
    int MouseWheel() override { return GetMouseWheelDelta(); }
    double WindowRate() override { return GetWindowSizeExtendRate(); }
};

}  // namespace

std::unique_ptr<InputDevices> MakeMediaInputDevices() { return std::make_unique<MediaInputDevices>(); }

}  // namespace vorn
