// The draw state and graph drawing the message and choice windows use. The
// program draws through the media library; tests install a recorder.
#pragma once

#include <memory>

namespace vorn {

class WindowCanvas {
  public:
    virtual ~WindowCanvas() = default;
    virtual void SetDrawBlendMode(int mode, int param) = 0;
    // Both with transparency.
    virtual void DrawExtendGraph(int x1, int y1, int x2, int y2, int graph) = 0;
    virtual void DrawRectGraph(int x, int y, int srcX, int srcY, int width, int height, int graph) = 0;
};

// The installed one (the library's until another is installed).
WindowCanvas& CurrentWindowCanvas();
// Installs a canvas (null: the library's) and returns the one it replaces.
std::unique_ptr<WindowCanvas> SetWindowCanvas(std::unique_ptr<WindowCanvas> canvas);

// Blend modes as the draw state numbers them.
inline constexpr int kBlendNone = 0;
inline constexpr int kBlendAlpha = 1;

}  // namespace vorn
