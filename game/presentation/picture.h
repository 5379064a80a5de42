// One numbered picture: an image file cut into cells, a text, or a 3 x 3
// window frame stretched to a size. Every command sets targets; the picture
// glides from its start values to them over a number of frames, and any
// command may wait a number of frames first.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/presentation/text_box.h"

namespace vorn {

// Marks a value that a command leaves as it is.
inline constexpr int32_t kPictureUnchanged = -1000000;
inline constexpr int32_t kPictureBlendUnchanged = 15;
inline constexpr int32_t kPictureColourUnchanged = 0x1000000;  // the bit in a packed colour
inline constexpr int32_t kPictureScrollLinkBit = 256;          // added to a show's blend
inline constexpr int32_t kPictureNoChangeColour = 0x646464;

// The packed colour 0xRRGGBB, each channel a percent, as -255..395 offsets.
std::array<int32_t, 3> UnpackPictureColour(int32_t packed);

// The five timed effects.
struct PictureFlash {
    int32_t colour = 0;  // packed, each channel 0..200 percent
    int32_t total = 0, remaining = 0;
};
struct PictureColourChange {
    int32_t target = kPictureNoChangeColour, start = kPictureNoChangeColour;
    int32_t total = 0, remaining = 0;
};
struct PictureOffset {
    int32_t targetX = 0, startX = 0, targetY = 0, startY = 0;
    int32_t total = 0, remaining = 0;
};
struct PictureShake {
    int32_t amplitudeX = 0, amplitudeY = 0;
    int32_t swingsLeft = 0, halfSwing = 0, framesLeft = 0;
};
struct PictureZoomAbout {
    int32_t targetX = 0, startX = 0, targetY = 0, startY = 0;
    int32_t targetZoom = 100, startZoom = 100;
    int32_t total = 0, remaining = 0;
};

// Kinds of a delayed command (its second integer).
enum PictureDelayedKind : int32_t {
    kDelayedShowImage = 0,
    kDelayedShowText = 1,
    kDelayedMove = 2,
    kDelayedFadeOut = 3,
    kDelayedShowWindow = 4,
};

struct Picture {
    int32_t imageHandle = 0;
    int32_t previousImageHandle = 0;
    TextBox textBox{0, 0};  // a string picture's layout; x, y its drawing position in display pixels
    std::vector<int32_t> cells;
    std::vector<int32_t> previousCells;
    std::string releaseName;
    std::string fileName;
    int32_t targetX = 0, startX = 0;
    int32_t targetY = 0, startY = 0;
    int32_t targetPattern = 1, startPattern = 1;
    int32_t targetOpacity = 0, startOpacity = 0;
    int32_t targetBlend = 0, startBlend = 0;
    int32_t remainingFrames = 0;  // -1 at rest
    int32_t totalFrames = 0;
    int32_t targetZoomX = 100, startZoomX = 100;
    int32_t targetZoomY = 100, startZoomY = 100;
    int32_t targetAngle = 0, startAngle = 0;  // tenths of a degree
    int32_t cellWidth = 0, previousCellWidth = 0;
    int32_t cellHeight = 0, previousCellHeight = 0;
    std::array<int32_t, 3> targetColour{};
    std::array<int32_t, 3> startColour{};
    int32_t loopOffsetX = 0, loopOffsetY = 0;
    std::vector<std::string> delayedTexts;
    std::vector<std::vector<int32_t>> delayedCommands;
    uint8_t stringFlag = 0;
    uint8_t windowFlag = 0;
    uint8_t scrollLinked = 0;
    int16_t anchor = 0;  // 0 top left, 1 centre, 2 bottom left, 3 top right, 4 bottom right
    int16_t previousAnchor = 0;
    int32_t number = -1;
    int32_t columns = 1;  // a window picture's width
    int32_t rows = 1;     // a window picture's height
    uint8_t erasing = 0;
    uint8_t remove = 0;
    uint8_t hidden = 1;
    PictureFlash flash;
    PictureColourChange colourChange;
    PictureOffset offset;
    PictureShake shake;
    PictureZoomAbout zoomAbout;

    void ResetPicture();

    // kind 4 for a window picture (columns and rows are then its size), else 0.
    void ShowPicture(const std::string& file, int32_t columns, int32_t rows, int32_t x, int32_t y,
                     int32_t pattern, int32_t opacity, int32_t blend, int32_t time, int32_t zoomX,
                     int32_t zoomY, int32_t angle, int32_t anchor, int32_t colour, int32_t delay,
                     bool relative, int32_t kind);
    void ShowStringPicture(const std::string& text, int32_t x, int32_t y, int32_t pattern,
                           int32_t opacity, int32_t blend, int32_t time, int32_t zoomX, int32_t zoomY,
                           int32_t angle, int32_t anchor, int32_t colour, int32_t delay, bool relative);
    void MovePicture(int32_t x, int32_t y, int32_t pattern, int32_t opacity, int32_t blend, int32_t time,
                     int32_t zoomX, int32_t zoomY, int32_t angle, int32_t colour, int32_t delay,
                     bool relative);
    void FadeOutPicture(int32_t time, int32_t delay, int32_t colour);
    void CancelDelayedCommands();
    void StepPictureTransition();
    // Property 0..7 of the variable operation; -1 for another kind.
    int32_t GetPictureValue(int32_t kind) const;

    // kind 0 flash, 1 colour change, 2 offset, 3 shake, 4 zoom about a point.
    void StartPictureEffect(int32_t kind, int32_t a, int32_t b, int32_t c, int32_t frames);
    void UpdatePicture();
    void FinishPictureErase();

    void DrawPicture();

    // The transition rule: the value shown between a start and a target.
    int32_t Shown(int32_t target, int32_t start) const;
    bool AtRest() const { return remainingFrames == -1; }
    // The effects in force now.
    std::array<int32_t, 3> ColourChangeInEffect() const;  // percents
    int32_t OffsetXInEffect() const;
    int32_t OffsetYInEffect() const;
    int32_t ZoomAboutXInEffect() const;
    int32_t ZoomAboutYInEffect() const;
    int32_t ZoomAboutZoomInEffect() const;

  private:
    void TakeStartingPoint();
    void SetTargetPosition(int32_t x, int32_t y, bool relative);
    void SetTargets(int32_t pattern, int32_t opacity, int32_t blend, int32_t zoomX, int32_t zoomY,
                    int32_t angle, int32_t colour);
    void ApplyScrollLink(int32_t& x, int32_t& y, int32_t& blend, bool relative);
    void StartAfresh(int32_t x, int32_t y, int32_t pattern, int32_t blend, int32_t zoomX, int32_t zoomY,
                     int32_t angle, int32_t colour);
    bool PatternFits();
};

}  // namespace vorn
