/*
 * Carries out the picture commands and reports the values a picture currently shows. A command
 * either joins the delayed queue or acts at once. Showing and moving follow one path: advance the
 * running glide by a tick, take the visible state as the new start, set the targets, and then set
 * the frame counts, which must wait because Shown works from the old ones. A gliding value is thus
 * a start, a target and the shared remainingFrames, where -1 means rest. A fade-out instead holds
 * the targets and runs the opacity down.
 */
#include "game/presentation/picture.h"

#include <algorithm>

#include "game/core/base_utils.h"
#include "game/core/error_box.h"
#include "game/core/game_services.h"
#include "game/core/processing_location.h"
#include "game/core/run_values.h"
#include "game/core/system_variables.h"
#include "game/map/graphic_cache.h"
#include "game/presentation/picture_image.h"
#include "game/presentation/picture_list.h"
#include "game/presentation/picture_math.h"
#include "platform/text/text.h"

namespace vorn {

using picture_math::Glide;
using picture_math::PercentToOffset;
using picture_math::Trunc;
using picture_math::Wrap;

namespace {

// ApplyScrollLink adds this term and GetPictureValue takes it off again, so both must divide
// alike; a camera value of 43 gives 10.
int32_t CameraTermX() { return Services().map->CameraX() / 4; }
int32_t CameraTermY() { return Services().map->CameraY() / 4; }

struct AnchorOffset {
    int32_t x, y;
};
// Distance from the top left corner to the anchor point: 1 is the centre, 2 bottom left, 3 top
// right, 4 bottom right, anything else the top left itself.
AnchorOffset OffsetOfAnchor(int32_t anchor, int32_t w, int32_t h) {
    switch (anchor) {
    case 1: return {w / 2, h / 2};
    case 2: return {0, h};
    case 3: return {w, 0};
    case 4: return {w, h};
    default: return {0, 0};
    }
}

void PatternNotice(int32_t number, int32_t pattern, size_t cells) {
    ShowErrorBox(FormatText(text::Sjis("ｴﾗｰ【ピクチャ】パターン番号が大きすぎます！ >ID%d パターン%d(Max%d)"), number,
                            pattern, static_cast<int>(cells)),
                 text::Sjis("※ディレイが設定されていた場合は、↓の位置とは異なります"), GetProcessingLocationText());
}

}  // namespace

// Splits three base-256 digits, highest first: 3302550 is 50, 100 and 150, each then put through
// PercentToOffset.
std::array<int32_t, 3> UnpackPictureColour(int32_t packed) {
    return {PercentToOffset(packed / 65536), PercentToOffset((packed % 65536) / 256), PercentToOffset(packed % 256)};
}

// Builds a default picture, moves the survivors into it and assigns it back. A field not carried
// over here returns to its default, so a new one that must outlast a reset has to be added.
void Picture::ResetPicture() {
    Picture fresh;
    // The text box, cells, names and delayed texts are not part of the reset.
    fresh.textBox = std::move(textBox);
    fresh.cells = std::move(cells);
    fresh.previousCells = std::move(previousCells);
    fresh.releaseName = std::move(releaseName);
    fresh.fileName = std::move(fileName);
    fresh.delayedTexts = std::move(delayedTexts);
    fresh.loopOffsetX = loopOffsetX;
    fresh.loopOffsetY = loopOffsetY;
    fresh.delayedCommands.clear();
    *this = std::move(fresh);
}

int32_t Picture::Shown(int32_t target, int32_t start) const {
    if (remainingFrames == -1) return target;
    return Glide(target, start, remainingFrames, totalFrames);
}

// The 64-bit step cannot overflow, and the floor of -1 catches an overshoot: 1 frame left at 3
// frames per tick becomes -1.
void Picture::StepPictureTransition() {
    // -1 or below is at rest.
    remainingFrames = int32_t(std::max<int64_t>(int64_t(remainingFrames) - FramesPerTick, -1));
}

// Makes what is visible now the new start, so a command given mid-glide goes on without a jump. It
// needs the old targets and frame count, hence it runs before SetTargets. Pattern and blend are
// not interpolated and keep their start while a glide runs.
void Picture::TakeStartingPoint() {
    if (remainingFrames > 0) {
        startX = Shown(targetX, startX);
        startY = Shown(targetY, startY);
        startZoomX = Shown(targetZoomX, startZoomX);
        startZoomY = Shown(targetZoomY, startZoomY);
        startAngle = Shown(targetAngle, startAngle);
        startOpacity = Shown(targetOpacity, startOpacity);
        for (int c = 0; c < 3; ++c) startColour[size_t(c)] = Shown(targetColour[size_t(c)], startColour[size_t(c)]);
        return;
    }
    startX = targetX;
    startY = targetY;
    startPattern = targetPattern;
    startOpacity = targetOpacity;
    startBlend = targetBlend;
    startZoomX = targetZoomX;
    startZoomY = targetZoomY;
    startAngle = targetAngle;
    startColour = targetColour;
}

// A relative move counts from the start TakeStartingPoint has just set, not from the old target:
// seen at 40 on the way to 100, a move of 10 ends at 50.
void Picture::SetTargetPosition(int32_t x, int32_t y, bool relative) {
    targetX = relative ? Wrap(int64_t(startX) + x) : x;
    targetY = relative ? Wrap(int64_t(startY) + y) : y;
}

void Picture::SetTargets(int32_t pattern, int32_t opacity, int32_t blend, int32_t zoomX, int32_t zoomY,
                         int32_t angle, int32_t colour) {
    if (pattern != kPictureUnchanged) targetPattern = pattern;
    if (opacity != kPictureUnchanged) targetOpacity = opacity;
    if (blend != kPictureBlendUnchanged) targetBlend = blend;
    // Zoom changes as a pair; one unchanged marker leaves both axes as they are.
    if (zoomX != kPictureUnchanged && zoomY != kPictureUnchanged) {
        targetZoomX = zoomX;
        targetZoomY = zoomY;
    }
    if (angle != kPictureUnchanged) targetAngle = angle;
    if (!(colour & kPictureColourUnchanged)) targetColour = UnpackPictureColour(colour);
}

// A linked picture is stored with the camera term included: position 100 with a camera value of 40
// is stored as 110, and GetPictureValue takes the 10 off again. A relative command on a picture
// already linked adds nothing, as its start holds the term. Unlinking by a relative command takes
// the term out, while an absolute position needs no correction.
void Picture::ApplyScrollLink(int32_t& x, int32_t& y, int32_t& blend, bool relative) {
    if (blend & kPictureScrollLinkBit) {
        if (!(relative && scrollLinked)) {
            x = Wrap(int64_t(x) + CameraTermX());
            y = Wrap(int64_t(y) + CameraTermY());
        }
        scrollLinked = 1;
    } else if (scrollLinked) {
        scrollLinked = 0;
        if (relative) {
            x = Wrap(int64_t(x) - CameraTermX());
            y = Wrap(int64_t(y) - CameraTermY());
        }
    }
    blend &= 15;
}

// A picture that had no image starts at the given values and fades in; a
// value left unchanged starts where its target stands.
void Picture::StartAfresh(int32_t x, int32_t y, int32_t pattern, int32_t blend, int32_t zoomX, int32_t zoomY,
                          int32_t angle, int32_t colour) {
    startX = x;
    startY = y;
    // SetTargets must have run, since its targets are the fallbacks here.
    startPattern = pattern != kPictureUnchanged ? pattern : targetPattern;
    startOpacity = 0;
    startBlend = blend != kPictureBlendUnchanged ? blend : targetBlend;
    const bool zoomGiven = zoomX != kPictureUnchanged && zoomY != kPictureUnchanged;
    startZoomX = zoomGiven ? zoomX : targetZoomX;
    startZoomY = zoomGiven ? zoomY : targetZoomY;
    startAngle = angle != kPictureUnchanged ? angle : targetAngle;
    if (!(colour & kPictureColourUnchanged)) startColour = UnpackPictureColour(colour);
}

bool Picture::PatternFits() {
    // With four cells pattern 4 passes and 5 is reported. Texts, windows and pictures without
    // cells are not checked.
    if (stringFlag || windowFlag || cells.empty() || int64_t(cells.size()) >= targetPattern) return true;
    PatternNotice(number, targetPattern, cells.size());
    return false;
}

void Picture::ShowPicture(const std::string& file, int32_t columnsArg, int32_t rowsArg, int32_t x, int32_t y,
                          int32_t pattern, int32_t opacity, int32_t blend, int32_t time, int32_t zoomX,
                          int32_t zoomY, int32_t angle, int32_t anchorArg, int32_t colour, int32_t delay,
                          bool relative, int32_t kind) {
    if (delay >= 1) {
        // Each delayed kind pushes one text along with its entry; a move or fade-out, having none,
        // pushes an empty one.
        delayedTexts.push_back(file);
        delayedCommands.push_back({delay, kind == kDelayedShowWindow ? kDelayedShowWindow : kDelayedShowImage,
                                   columnsArg, rowsArg, x, y, pattern, opacity, blend, time, zoomX, zoomY, angle,
                                   anchorArg, colour, relative ? 1 : 0});
        return;
    }
    hidden = erasing = remove = stringFlag = 0;
    windowFlag = kind == kDelayedShowWindow;
    if (!windowFlag && (columnsArg < 1 || rowsArg < 1)) {
        if (TestPlayFlag)
            ShowErrorBox(FormatText(text::Sjis("[ﾃｽﾄ時専用ｴﾗｰ] ﾋﾟｸﾁｬ %d が分割数(ｻｲｽﾞ)0以下です！ > 横%d 縦%d"), number,
                                    columnsArg, rowsArg),
                         text::Sjis("ディレイを使用していた場合は↓と位置が変わることがあります"),
                         GetProcessingLocationText());
        columnsArg = std::max(columnsArg, 1);
        rowsArg = std::max(rowsArg, 1);
    }
    ApplyScrollLink(x, y, blend, relative);
    // Kept before PictureControl is given the picture. 0 means there was no image, which decides
    // below between the anchor correction and StartAfresh.
    previousImageHandle = imageHandle;
    if (windowFlag) {
        // A window image is cut 3 by 3, and columns and rows then hold the window's size instead:
        // 200 columns at zoom 50 read back as a width of 100.
        if (!PictureControl(*this, file, 3, 3)) {
            remove = 1;
            return;
        }
        columns = columnsArg;
        rows = rowsArg;
    } else if (!PictureControl(*this, file, columnsArg, rowsArg)) {
        remove = 1;
        return;
    }
    // releaseName still holds the former image here, so the release comes before the names are
    // overwritten.
    if (fileName != file) ReleaseGraphicByName(releaseName, false, number);
    fileName = file;
    releaseName = fileName;
    StepPictureTransition();
    TakeStartingPoint();
    previousAnchor = anchor;
    SetTargetPosition(x, y, relative);
    if (previousImageHandle != 0) {
        // Keeps the picture's place on the screen when only its anchor changes.
        const AnchorOffset from = OffsetOfAnchor(previousAnchor, cellWidth, cellHeight);
        const AnchorOffset to = OffsetOfAnchor(anchorArg, cellWidth, cellHeight);
        // From top left to centre on a 100 by 50 cell at zoom 100, the start moves 50 right and 25
        // down, which leaves the image where it was; at zoom 200 it moves twice as far.
        startX = Wrap(int64_t(startX) - Trunc(double(int64_t(from.x) - to.x) * startZoomX / 100.0));
        startY = Wrap(int64_t(startY) - Trunc(double(int64_t(from.y) - to.y) * startZoomY / 100.0));
    }
    SetTargets(pattern, opacity, blend, zoomX, zoomY, angle, colour);
    anchor = static_cast<int16_t>(anchorArg);
    if (previousImageHandle == 0) StartAfresh(x, y, pattern, blend, zoomX, zoomY, angle, colour);
    previousAnchor = anchor;
    previousCellWidth = cellWidth;
    previousCellHeight = cellHeight;
    if (!PatternFits()) return;
    loopOffsetX = loopOffsetY = 0;
    remainingFrames = totalFrames = std::max(time, 0);
}

void Picture::ShowStringPicture(const std::string& text, int32_t x, int32_t y, int32_t pattern, int32_t opacity,
                                int32_t blend, int32_t time, int32_t zoomX, int32_t zoomY, int32_t angle,
                                int32_t anchorArg, int32_t colour, int32_t delay, bool relative) {
    if (delay >= 1) {
        delayedTexts.push_back(text);
        delayedCommands.push_back({delay, kDelayedShowText, x, y, pattern, opacity, blend, time, zoomX, zoomY, angle,
                                   anchorArg, colour, relative ? 1 : 0});
        return;
    }
    hidden = erasing = remove = windowFlag = 0;
    stringFlag = 1;
    ApplyScrollLink(x, y, blend, relative);
    // The next render resets the box and restarts the typewriter.
    textBox.showAll = false;
    textBox.pendingText = text;
    textBox.takenText.clear();
    if (!releaseName.empty()) ReleaseGraphicByName(releaseName, false, number);
    fileName.clear();
    releaseName.clear();
    imageHandle = previousImageHandle = 0;
    StepPictureTransition();
    TakeStartingPoint();
    previousAnchor = anchor;
    SetTargetPosition(x, y, relative);
    SetTargets(pattern, opacity, blend, zoomX, zoomY, angle, colour);
    anchor = static_cast<int16_t>(anchorArg);
    // Runs for each text, so a string picture fades in from opacity 0 even when it replaces
    // another; the box then takes its place from this start.
    StartAfresh(x, y, pattern, blend, zoomX, zoomY, angle, colour);
    previousAnchor = anchor;
    textBox.x = startX;
    textBox.y = startY;
    remainingFrames = totalFrames = std::max(time, 0);
    textBox.speed = GetSystemVariable(11);
    textBox.MeasureText(cellWidth, cellHeight);
    previousCellWidth = cellWidth;
    previousCellHeight = cellHeight;
    loopOffsetX = loopOffsetY = 0;
}

void Picture::MovePicture(int32_t x, int32_t y, int32_t pattern, int32_t opacity, int32_t blend, int32_t time,
                          int32_t zoomX, int32_t zoomY, int32_t angle, int32_t colour, int32_t delay,
                          bool relative) {
    if (delay >= 1) {
        delayedTexts.emplace_back();
        delayedCommands.push_back(
            {delay, kDelayedMove, x, y, pattern, opacity, blend, time, zoomX, zoomY, angle, colour, relative ? 1 : 0});
        return;
    }
    StepPictureTransition();
    TakeStartingPoint();
    previousAnchor = anchor;
    SetTargetPosition(x, y, relative);
    // The unchanged marker goes through whole, as masking could turn it into a mode that
    // SetTargets would apply.
    SetTargets(pattern, opacity, blend == kPictureBlendUnchanged ? blend : blend & 15, zoomX, zoomY, angle, colour);
    if (stringFlag) textBox.MeasureText(cellWidth, cellHeight);
    if (!PatternFits()) return;
    remainingFrames = totalFrames = std::max(time, 0);
}

void Picture::FadeOutPicture(int32_t time, int32_t delay, int32_t colour) {
    if (delay >= 1) {
        delayedTexts.emplace_back();
        delayedCommands.push_back({delay, kDelayedFadeOut, time, colour});
        return;
    }
    // A second fade-out neither restarts the count nor changes the colour.
    if (erasing) return;
    remainingFrames = totalFrames = std::max(time, 0);
    // The colour fades from its old target, in line with the values GetPictureValue reads at their
    // targets during a fade-out.
    startColour = targetColour;
    if (!(colour & kPictureColourUnchanged)) targetColour = UnpackPictureColour(colour);
    erasing = 1;
}

void Picture::CancelDelayedCommands() {
    delayedTexts.clear();
    delayedCommands.clear();
}

int32_t Picture::GetPictureValue(int32_t kind) const {
    // A picture fading out stands at its targets while its opacity runs down.
    auto shown = [&](int32_t target, int32_t start) { return erasing ? target : Shown(target, start); };
    switch (kind) {
    case 0:
        return Wrap(int64_t(shown(targetX, startX)) + loopOffsetX - (scrollLinked ? CameraTermX() : 0));
    case 1:
        return Wrap(int64_t(shown(targetY, startY)) + loopOffsetY - (scrollLinked ? CameraTermY() : 0));
    // A window's size follows the target zoom at once, without gliding.
    case 2: return windowFlag ? Wrap(int64_t(columns) * targetZoomX / 100) : cellWidth;
    case 3: return windowFlag ? Wrap(int64_t(rows) * targetZoomY / 100) : cellHeight;
    case 4: return targetPattern;
    case 5:
        // Target opacity 200 with 5 of 20 frames left gives 50.
        return erasing ? Wrap(picture_math::MulDiv(targetOpacity, std::max(remainingFrames, 0), totalFrames))
                       : Shown(targetOpacity, startOpacity);
    case 6: return shown(targetAngle, startAngle);
    case 7: {
        const int32_t zx = shown(targetZoomX, startZoomX);
        // One number stands for two axes: the horizontal zoom, or the vertical one when the
        // horizontal is exactly 100.
        return zx == 100 ? shown(targetZoomY, startZoomY) : zx;
    }
    default: return -1;
    }
}

}  // namespace vorn
