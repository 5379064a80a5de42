/*
 * Holds the one canvas the windows draw through, creating the media library's version on first use
 * and letting SetWindowCanvas swap in another.
 */
#include "game/presentation/message_window_canvas.h"

#include "media/media.h"

namespace vorn {
namespace {

class LibraryWindowCanvas final : public WindowCanvas {
  public:
    // The vorn:: qualifier is needed: the bare name would find this member, which would call
    // itself without end.
    void SetDrawBlendMode(int mode, int param) override { vorn::SetDrawBlendMode(mode, param); }
    void DrawExtendGraph(int x1, int y1, int x2, int y2, int graph) override {
        vorn::DrawExtendGraph(x1, y1, x2, y2, graph, 1);
    }
    void DrawRectGraph(int x, int y, int srcX, int srcY, int width, int height, int graph) override {
        vorn::DrawRectGraph(x, y, srcX, srcY, width, height, graph, 1, 0);
    }
};

std::unique_ptr<WindowCanvas>& Slot() {
    static std::unique_ptr<WindowCanvas> canvas;
    return canvas;
}

}  // namespace

WindowCanvas& CurrentWindowCanvas() {
    if (!Slot()) Slot() = std::make_unique<LibraryWindowCanvas>();
    return *Slot();
}

std::unique_ptr<WindowCanvas> SetWindowCanvas(std::unique_ptr<WindowCanvas> canvas) {
    // Null when no canvas was used before. A reference from CurrentWindowCanvas lasts only as long
    // as the canvas handed back here.
    std::unique_ptr<WindowCanvas> old = std::move(Slot());
    Slot() = canvas ? std::move(canvas) : std::make_unique<LibraryWindowCanvas>();
    return old;
}

}  // namespace vorn
