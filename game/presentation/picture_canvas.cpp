/*
 * Hands a picture's draw state and draw calls to the media library, behind an interface that lets
 * another canvas take its place. One static slot owns the canvas in use: asking for it fills an
 * empty slot with the library's, and installing another swaps the slot.
 */
#include "game/presentation/picture_canvas.h"

#include "media/media.h"

namespace vorn {

namespace {

class LibraryPictureCanvas final : public PictureCanvas {
  public:
    void SetDrawBlendMode(int mode, int param) override { vorn::SetDrawBlendMode(mode, param); }
    void SetDrawBright(int red, int green, int blue) override { vorn::SetDrawBright(red, green, blue); }
    void DrawExtendGraph(int x1, int y1, int x2, int y2, int graph) override {
        vorn::DrawExtendGraph(x1, y1, x2, y2, graph, 1);
    }
    void DrawRotaGraph(int x, int y, double scale, double angle, int graph) override {
        vorn::DrawRotaGraph(x, y, scale, angle, graph, 1, 0);
    }
    void DrawText(TextBox& box, double scaleX, double scaleY) override { box.RenderTextBox(true, scaleX, scaleY); }
};

std::unique_ptr<PictureCanvas>& PictureSlot() {
    static std::unique_ptr<PictureCanvas> canvas;
    return canvas;
}

}  // namespace

std::unique_ptr<PictureCanvas> MakeLibraryPictureCanvas() { return std::make_unique<LibraryPictureCanvas>(); }

PictureCanvas& CurrentPictureCanvas() {
    if (!PictureSlot()) PictureSlot() = MakeLibraryPictureCanvas();
    return *PictureSlot();
}

std::unique_ptr<PictureCanvas> SetPictureCanvas(std::unique_ptr<PictureCanvas> canvas) {
    // Null if the slot was never filled. A reference got earlier from CurrentPictureCanvas stays
    // valid only while the caller keeps this returned owner.
    std::unique_ptr<PictureCanvas> old = std::move(PictureSlot());
    PictureSlot() = canvas ? std::move(canvas) : MakeLibraryPictureCanvas();
    return old;
}

}  // namespace vorn
