#include "game/core/error_box.h"
#include "media/media.h"
#include "platform/window/window.h"

namespace vorn {
namespace {

class MediaErrorBoxScreen : public ErrorBoxScreen {
  public:
    void SetFontSize(int size) override { ::vorn::SetFontSize(size); }
    int StringWidth(const std::string& text) override {
        return GetDrawStringWidth(text.c_str(), static_cast<int>(text.size()), 0);
    }
    void Box(int x1, int y1, int x2, int y2, int red, int green, int blue, int blendMode,
             int blendParam) override {
        SetDrawBlendMode(blendMode, blendParam);
        DrawBox(x1, y1, x2, y2, static_cast<int>(GetColorCode(red, green, blue)), 1);
        SetDrawBlendMode(0, 255);
    }
    void Text(int x, int y, const std::string& text, int red, int green, int blue) override {
        DrawString(x, y, text.c_str(), static_cast<int>(GetColorCode(red, green, blue)), 0);
    }
    void Flip() override { FlipScreen(); }
    bool Seen() override { return window::Current().ShowsWindows(); }
    int ProcessMessage() override { return ::vorn::ProcessMessage(); }
    void Wait(int ms) override { WaitTimer(ms); }
};

}  // namespace

std::unique_ptr<ErrorBoxScreen> MakeMediaErrorBoxScreen() {
    return std::make_unique<MediaErrorBoxScreen>();
}

}  // namespace vorn
