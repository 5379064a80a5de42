#include "game/core/error_box.h"

#include <vector>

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
    bool KeepPicture() override {
        int width = 0, height = 0;
        if (GetGraphSize(GetDrawScreen(), &width, &height) != 0 || width <= 0 || height <= 0) return false;
        // A graph past the table's room would end the program: the box then
        // draws over what it finds, as it always did.
        if (GetGraphNum() >= kMaxGraphCount) return false;
        const int graph = MakeGraph(width, height, 0);
        if (graph < 0) return false;
        if (GetDrawScreenGraph(0, 0, width, height, graph) != 0) {
            DeleteGraph(graph, 0);
            return false;
        }
        kept_.push_back(graph);
        return true;
    }
    void PutPictureBack() override {
        if (kept_.empty()) return;
        const int graph = kept_.back();
        kept_.pop_back();
        // Copied back as it was taken, whatever the game's draw settings.
        int mode = 0, param = 255, red = 255, green = 255, blue = 255;
        GetDrawBlendMode(&mode, &param);
        GetDrawBright(&red, &green, &blue);
        const int filter = GetDrawMode();
        SetDrawBlendMode(0, 255);
        SetDrawBright(255, 255, 255);
        SetDrawMode(0);
        DrawGraph(0, 0, graph, 0);
        SetDrawMode(filter);
        SetDrawBright(red, green, blue);
        SetDrawBlendMode(mode, param);
        DeleteGraph(graph, 0);
    }
    bool Seen() override { return window::Current().ShowsWindows(); }
    int ProcessMessage() override { return ::vorn::ProcessMessage(); }
    void Wait(int ms) override { WaitTimer(ms); }

  private:
    // A box can open while another waits (a replay's report): one per box.
    std::vector<int> kept_;
};

}  // namespace

std::unique_ptr<ErrorBoxScreen> MakeMediaErrorBoxScreen() {
    return std::make_unique<MediaErrorBoxScreen>();
}

}  // namespace vorn
