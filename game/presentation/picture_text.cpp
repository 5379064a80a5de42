// Until the coded-text box is here, a string picture shows its text line by
// line in the library's default font, revealed at once.
#include "game/presentation/picture_text.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "media/media.h"

namespace vorn {

namespace {

constexpr int kLineHeight = 16;

// A final newline adds no line, but an empty line between two others counts as one. An empty text
// gives no lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

}  // namespace

void SetPictureText(PictureTextBox& box, const std::string& text, double speed) {
    box.showAll = false;
    box.pendingText = text;
    box.takenText.clear();
    box.speed = speed;
}

// Width is that of the widest line and height is 16 per line, so three lines measure 48 high. An
// empty text measures 0 by 0.
void MeasurePictureText(PictureTextBox& box, int32_t* width, int32_t* height) {
    box.takenText = box.pendingText;
    const std::vector<std::string> lines = Lines(box.takenText);
    int32_t w = 0;
    for (const std::string& l : lines) w = std::max(w, int32_t(GetDrawStringWidth(l.c_str(), int(l.size()), 0)));
    *width = std::max(w, 0);
    *height = int32_t(lines.size()) * kLineHeight;
}

void AdvancePictureText(PictureTextBox&) {}

void RenderPictureText(PictureTextBox& box, double, double scaleY) {
    int y = box.y;
    // Read from pendingText, so a text shows even if it was never measured.
    for (const std::string& l : Lines(box.pendingText)) {
        DrawString(box.x, y, l.c_str(), int(GetColorCode(255, 255, 255)), 0);
        // The step is cut to whole pixels: at scaleY 1.55 each line moves down 24, not 24.8.
        y += int(kLineHeight * scaleY);
    }
}

}  // namespace vorn
