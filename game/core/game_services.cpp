/*
 * Adapts the media library to the key-input and platform interfaces and holds the run's one set of
 * services. The adapters forward each call, turning bools into the library's int flags. The
 * factories only build them; the caller puts them into the slots, which start out null.
 */
#include "game/core/game_services.h"

#include <vector>

#include "media/media.h"

namespace vorn {
namespace {

constexpr size_t kKeyInputBuffer = size_t(kKeyInputLimit);

class MediaKeyStringInput final : public KeyStringInput {
public:
    int Check(int handle) override { return CheckKeyInput(handle); }
    std::string Text(int handle) override {
        // The read call takes no buffer length, so the buffer covers the largest input allowed
        // plus a terminator: 1048577 bytes, on the heap.
        std::vector<char> buffer(kKeyInputBuffer + 1, 0);
        // A failed read gives the same empty string as an input with nothing typed.
        if (GetKeyInputString(buffer.data(), handle) != 0) return {};
        buffer.back() = 0;
        return std::string(buffer.data());
    }
    void Delete(int handle) override { DeleteKeyInput(handle); }
    int Make(int maxLength, bool cancelAllowed) override { return MakeKeyInput(maxLength, cancelAllowed ? 1 : 0, 0, 0); }
    void SetActive(int handle) override { SetActiveKeyInput(handle); }
    // Without the qualifier the name would find this member and call itself without end.
    void SetFontSize(int size) override { vorn::SetFontSize(size); }
};

class MediaPlatformServices final : public PlatformServices {
public:
    double WindowSizeExtendRate() const override { return GetWindowSizeExtendRate(); }
    void SetMousePoint(int x, int y) override { vorn::SetMousePoint(x, y); }
    bool MouseVisible() const override { return GetMouseVisibleFlag() != 0; }
    void SetMouseVisible(bool visible) override { SetMouseVisibleFlag(visible ? 1 : 0); }
    int MakeGraph(int width, int height) override { return vorn::MakeGraph(width, height, 0); }
    void CopyDrawScreen(int x1, int y1, int x2, int y2, int graph) override {
        GetDrawScreenGraph(x1, y1, x2, y2, graph);
    }
};

}  // namespace

std::unique_ptr<PlatformServices> MakeMediaPlatformServices() { return std::make_unique<MediaPlatformServices>(); }

GameServices& Services() {
    // Built at the first call, so it is ready even for code that runs during static
    // initialisation.
    static GameServices services;
    return services;
}

std::vector<std::string> EmptyServiceSlots() {
    const GameServices& s = Services();
    std::vector<std::string> empty;
    if (!s.map) empty.push_back("game services: map");
    if (!s.sound) empty.push_back("game services: sound");
    if (!s.presentation) empty.push_back("game services: presentation");
    if (!s.pictures) empty.push_back("game services: pictures");
    if (!s.keyInput) empty.push_back("game services: keyInput");
    if (!s.platform) empty.push_back("game services: platform");
    return empty;
}

// The slot must be filled before this is called, as the pointer is not checked.
KeyStringInput& KeyInput() { return *Services().keyInput; }

std::unique_ptr<KeyStringInput> MakeMediaKeyStringInput() { return std::make_unique<MediaKeyStringInput>(); }

}  // namespace vorn
