// The text of a string picture: laid out and revealed by a text box. The
// picture code reaches the box only through these functions.
#pragma once

#include <cstdint>
#include <string>

namespace vorn {

// The fields of a text box that a picture sets and reads.
struct PictureTextBox {
    int x = 0, y = 0;  // display pixels
    std::string pendingText;
    std::string takenText;
    bool showAll = false;
    double speed = 240.0;
};

// A new text: the next render starts its typewriter afresh.
void SetPictureText(PictureTextBox& box, const std::string& text, double speed);
void MeasurePictureText(PictureTextBox& box, int32_t* width, int32_t* height);
void AdvancePictureText(PictureTextBox& box);
void RenderPictureText(PictureTextBox& box, double scaleX, double scaleY);

}  // namespace vorn
