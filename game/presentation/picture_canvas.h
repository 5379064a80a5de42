// The draw state and drawing entries a picture is drawn through. The
// program draws through the media library; tests install a recorder.
#pragma once

#include <memory>

#include "game/presentation/text_box.h"

namespace vorn {

class PictureCanvas {
  public:
    virtual ~PictureCanvas() = default;
    virtual void SetDrawBlendMode(int mode, int param) = 0;
    virtual void SetDrawBright(int red, int green, int blue) = 0;
    // Always with transparency, never turned.
    virtual void DrawExtendGraph(int x1, int y1, int x2, int y2, int graph) = 0;
    virtual void DrawRotaGraph(int x, int y, double scale, double angle, int graph) = 0;
    virtual void DrawText(TextBox& box, double scaleX, double scaleY) = 0;
};

std::unique_ptr<PictureCanvas> MakeLibraryPictureCanvas();
// The installed one (the library's until another is installed).
PictureCanvas& CurrentPictureCanvas();
// Installs a canvas (null: the library's) and returns the one it replaces.
std::unique_ptr<PictureCanvas> SetPictureCanvas(std::unique_ptr<PictureCanvas> canvas);

}  // namespace vorn
