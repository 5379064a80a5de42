#include "game/core/game_services.h"

#include <vector>

#include "media/media.h"

namespace vorn {
namespace {

// The longest text a key input can hold (the library's limit).
constexpr size_t kKeyInputBuffer = size_t(1) << 20;

class MediaKeyStringInput final : public KeyStringInput {
public:
    int Check(int handle) override { return CheckKeyInput(handle); }
    std::string Text(int handle) override {
        std::vector<char> buffer(kKeyInputBuffer + 1, 0);
        if (GetKeyInputString(buffer.data(), handle) != 0) return {};
        buffer.back() = 0;
        return std::string(buffer.data());
    }
    void Delete(int handle) override { DeleteKeyInput(handle); }
};

class MediaPlatformServices final : public PlatformServices {
public:
    double WindowSizeExtendRate() const override { return GetWindowSizeExtendRate(); }
    void SetMousePoint(int x, int y) override { vorn::SetMousePoint(x, y); }
    bool MouseVisible() const override { return GetMouseVisibleFlag() != 0; }
    void SetMouseVisible(bool visible) override { SetMouseVisibleFlag(visible ? 1 : 0); }
    int MakeGraph(int width, int height) override { return vorn::MakeGraph(width, height, 0); }
};

}  // namespace

std::unique_ptr<PlatformServices> MakeMediaPlatformServices() { return std::make_unique<MediaPlatformServices>(); }

void PresentationServices::RePictureControl() { Services().pictures->RestorePictureImages(); }

GameServices& Services() {
    static GameServices services;
    return services;
}

KeyStringInput& KeyInput() {
    GameServices& s = Services();
    if (!s.keyInput) s.keyInput = MakeMediaKeyStringInput();
    return *s.keyInput;
}

std::unique_ptr<KeyStringInput> MakeMediaKeyStringInput() { return std::make_unique<MediaKeyStringInput>(); }

}  // namespace vorn
