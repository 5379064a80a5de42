#include "game/core/error_box.h"
#include "media/media.h"

namespace vorn {
namespace {

class MediaErrorBoxScreen : public ErrorBoxScreen {
  public:
    void SetFontSize(int size) override { ::vorn::SetFontSize(size); }
    int StringWidth(const std::string& text) override {
        return GetDrawStringWidth(text.c_str(), static_cast<int>(text.size()), 0);
    }
    // The band needs the drawing front end's box and blend mode; until the
    // library has them the lines are drawn unbanded.
    void Box(int, int, int, int, int, int, int, int, int) override {}
    void Text(int x, int y, const std::string& text, int red, int green, int blue) override {
        DrawString(x, y, text.c_str(), static_cast<int>(GetColorCode(red, green, blue)), 0);
    }
    void Flip() override { FlipScreen(); }
    int ProcessMessage() override { return ::vorn::ProcessMessage(); }
    void Wait(int ms) override { WaitTimer(ms); }
};

}  // namespace

std::unique_ptr<ErrorBoxScreen> MakeMediaErrorBoxScreen() {
    return std::make_unique<MediaErrorBoxScreen>();
}

}  // namespace vorn
