// The distant view behind the tiles and the fog over the map: one image
// each, chosen by an image number of the main interpreter, scrolled by its
// speed and a fraction of the camera, and drawn wrapped around.
#pragma once

#include <cstdint>

namespace vorn {

class ScrollingImageLayer {
  public:
    enum class Kind { Parallax, Fog };
    // Nothing shown; the layer's camera divisor in the main interpreter is set to 0.
    explicit ScrollingImageLayer(Kind kind);

    // Loads the image of the current number (the speeds and divisor with it).
    void ChangeImage();
    // One frame of scrolling.
    void Step();
    // Changes the image when the number differs from the shown one, then draws.
    void Draw();

    Kind kind;
    int32_t shownNumber = -1;
    int32_t graphic = -1;
    int32_t width = 0, height = 0;         // pixels
    int32_t offsetX = 0, offsetY = 0;      // eighths of a pixel
    int64_t scrolledX = 0, scrolledY = 0;  // eighths, kept below one period
};

class ParallaxLayer : public ScrollingImageLayer {
  public:
    ParallaxLayer() : ScrollingImageLayer(Kind::Parallax) {}
};

class FogLayer : public ScrollingImageLayer {
  public:
    FogLayer() : ScrollingImageLayer(Kind::Fog) {}
};

// The media blend mode of a fog blend value: alpha, add, subtract, multiply.
int FogBlendMode(int32_t fogBlend);

}  // namespace vorn
