/*
 * Implements the input device interface by forwarding each query to the media library, and hands
 * it out through a factory.
 */
#include "game/core/input_devices.h"
#include "media/media.h"

namespace vorn {
namespace {

constexpr int kPad1 = 1;
constexpr int kWithKeyboard = 0x1000;

class MediaInputDevices : public InputDevices {
  public:
    bool Active() override { return GetActiveFlag() != 0; }
    void ReadKeys(KeyBuffer& keys) override {
        // The library fills 256 entries, one per key code, so the buffer must be this long and
        // KeyBuffer no longer.
        char buffer[256] = {};
        GetHitKeyStateAll(buffer);
        for (size_t i = 0; i < keys.size(); ++i) keys[i] = buffer[i] != 0;
    }
    // Merges the keyboard into pad 1's bits, whereas Pad below reads the pad alone.
    int PadAndKeys() override { return GetJoypadInputState(kWithKeyboard | kPad1); }
    int Pad() override { return GetJoypadInputState(kPad1); }
    void MousePoint(int& x, int& y) override { GetMousePoint(&x, &y); }
    int MouseButtons() override { return GetMouseInput(); }
    int MouseWheel() override { return GetMouseWheelDelta(); }
    double WindowRate() override { return GetWindowSizeExtendRate(); }
};

}  // namespace

std::unique_ptr<InputDevices> MakeMediaInputDevices() {
    return std::make_unique<MediaInputDevices>();
}

}  // namespace vorn
