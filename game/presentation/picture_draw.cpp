// A picture with its transition and effects turned into draw calls.
#include <algorithm>

#include "game/core/game_services.h"
#include "game/core/run_values.h"
#include "game/presentation/picture.h"
#include "game/presentation/picture_canvas.h"
#include "game/presentation/picture_math.h"

namespace vorn {

using picture_math::MulDiv;
using picture_math::Trunc;
using picture_math::Wrap;

namespace {

struct Fraction {
    double x, y;
};
// Share of the width and height that lies left of and above the picture's position: anchor 4 gives
// 1 and 1, so the whole picture extends up and left from the point. An unlisted anchor counts as
// top left.
Fraction AnchorFraction(int32_t anchor) {
    switch (anchor) {
    case 1: return {0.5, 0.5};
    case 2: return {0.0, 1.0};
    case 3: return {1.0, 0.0};
    case 4: return {1.0, 1.0};
    default: return {0.0, 0.0};
    }
}

// The mode while a picture moves or fades: multiply would darken the fade.
int TransitionMode(int32_t blend) {
    // At rest the mode is blend + 1, so among the listed blends only 3 differs by more than
    // opacity: 4 at rest, 11 here.
    switch (blend) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 3;
    case 3: return 11;
    default: return Wrap(int64_t(blend) + 1);
    }
}

// The zoom that turns a rotated picture: x, or y when x is exactly 100.
int32_t TurnZoom(int32_t zx, int32_t zy) { return zx == 100 ? zy : zx; }

int ClampInt(int64_t v) { return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

enum class DrawState { Rest, FadingOut, Transition };

}  // namespace

// Works out colour, offsets, geometry and blend first, mostly in 64 bits, and only then sends
// state and shape to the canvas. It also writes to the picture: a zero totalFrames becomes 1, and
// the loop offsets and the text box position are set here.
void Picture::DrawPicture() {
    if (hidden) return;
    if (totalFrames == 0) totalFrames = 1;
    PictureCanvas& canvas = CurrentPictureCanvas();
    const int64_t total = std::max(totalFrames, 1);
    const int64_t rem = std::max(remainingFrames, 0);
    // Share of the glide still to come. A move from 100 to 200 with 5 of 20 frames left has r =
    // 0.25 and stands at 200 + (100 - 200) * 0.25 = 175. The -1 of a picture at rest counts as 0.
    const double r = double(rem) / double(total);
    // While erasing, remainingFrames counts the fade and not a move, so position, zoom and angle
    // are taken from the targets alone.
    const bool targetOnly = erasing || remainingFrames == -1;
    // An erasing window picture falls through to Transition while frames are left; its fade is
    // handled by the windowFlag case there.
    const DrawState state = erasing && !remove && !windowFlag ? DrawState::FadingOut
                            : remainingFrames == -1           ? DrawState::Rest
                                                              : DrawState::Transition;
    const int s = DisplayScale;

    // Effect colour.
    std::array<int64_t, 3> e{};
    const auto flashCh = picture_math::PackedChannels(flash.colour);
    const auto changeCh = ColourChangeInEffect();
    // 100 percent is neutral. A flash channel of 200 with 2 of 10 frames left adds 100 * 255 * 2 /
    // 1000 = 51, and a colour change at 20 adds -80 * 255 / 100 = -204. Both go on top of the
    // picture's own colour.
    for (size_t c = 0; c < 3; ++c) {
        if (flash.remaining > 0)
            e[c] += MulDiv((int64_t(flashCh[c]) - 100) * 255, flash.remaining, int64_t(std::max(flash.total, 1)) * 100);
        e[c] += (int64_t(changeCh[c]) - 100) * 255 / 100;
    }

    // Effect offset with the shake.
    int64_t ex = OffsetXInEffect(), ey = OffsetYInEffect();
    // framesLeft runs from 2 * L down: the picture moves out until p reaches L, then back. With a
    // = 8 and L = 4 the swing goes 0, 2, 4, 6, 8, 6, 4, 2. An odd swingsLeft swings towards the
    // sign of a, an even one the other way.
    if (shake.swingsLeft > 0 && shake.halfSwing > 0) {
        const int64_t sign = shake.swingsLeft % 2 == 1 ? 1 : -1, p = shake.framesLeft, L = shake.halfSwing;
        auto swing = [&](int64_t a) { return p >= L ? sign * (a - (p - L) * a / L) : sign * (a * p / L); };
        ex += swing(shake.amplitudeX);
        ey += swing(shake.amplitudeY);
    }

    // Zoom about a point.
    int64_t cx = 0, cy = 0, z = 100;
    if (!(zoomAbout.targetZoom == 100 && zoomAbout.startZoom == 100)) {
        cx = ZoomAboutXInEffect();
        cy = ZoomAboutYInEffect();
        z = ZoomAboutZoomInEffect();
    }

    // Geometry in logical pixels.
    const Fraction f = AnchorFraction(anchor), pf = AnchorFraction(previousAnchor);
    // A window frame's columns and rows are its drawn size; its cell size matters only for the
    // border.
    const double w = windowFlag ? columns : cellWidth, h = windowFlag ? rows : cellHeight;
    const double pw = windowFlag ? columns : previousCellWidth, ph = windowFlag ? rows : previousCellHeight;
    // Equal angles at a full turn count as unturned, but a glide from 0 to 3600 still has to spin
    // and takes the rotated path.
    const bool rotated = !windowFlag && !stringFlag && !(targetAngle == startAngle && targetAngle % 3600 == 0);
    auto combine = [&](double target, double start) { return targetOnly ? target : target + (start - target) * r; };
    const int32_t zoomX = targetOnly ? targetZoomX : Shown(targetZoomX, startZoomX);
    const int32_t zoomY = targetOnly ? targetZoomY : Shown(targetZoomY, startZoomY);
    int64_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (rotated) {
        const double kt = TurnZoom(targetZoomX, targetZoomY), ks = TurnZoom(startZoomX, startZoomY);
        // Here x1, y1 is the picture's centre, as DrawRotaGraph needs. A cell 100 wide at zoom 50,
        // anchored top left at x 10, has its centre at 10 + 0.5 * 100 * 50 / 100 = 35.
        x1 = Trunc(combine(targetX + (0.5 - f.x) * w * kt / 100.0, startX + (0.5 - pf.x) * pw * ks / 100.0));
        y1 = Trunc(combine(targetY + (0.5 - f.y) * h * kt / 100.0, startY + (0.5 - pf.y) * ph * ks / 100.0));
    } else {
        // The start corner uses the previous cell size and anchor, so an image swapped for one of
        // another size glides from where the old one stood.
        const double rx = combine(targetX - f.x * w * targetZoomX / 100.0, startX - pf.x * pw * startZoomX / 100.0);
        const double ry = combine(targetY - f.y * h * targetZoomY / 100.0, startY - pf.y * ph * startZoomY / 100.0);
        x1 = Trunc(rx);
        y1 = Trunc(ry);
        x2 = Trunc(rx + double(int64_t(zoomX) * int64_t(w) / 100));
        y2 = Trunc(ry + double(int64_t(zoomY) * int64_t(h) / 100));
    }
    int64_t textX = x1 * s, textY = y1 * s;

    // Scroll link and the wrap of a looping map.
    if (scrollLinked) {
        loopOffsetX = loopOffsetY = 0;
        const MapServices& map = *Services().map;
        if (stringFlag) {
            // Multiplying before the division keeps the part of a logical pixel that the image
            // path drops: with camera 6 and s = 2 the text moves 3 display pixels, an image 6 / 4
            // = 1 logical pixel, drawn as 2.
            textX -= int64_t(map.CameraX()) * s / 4;
            textY -= int64_t(map.CameraY()) * s / 4;
        } else {
            const int64_t camX = map.CameraX() / 4, camY = map.CameraY() / 4;
            x1 -= camX, x2 -= camX, y1 -= camY, y2 -= camY;
            // Both tests run in turn. With a map 2000 wide and a screen of 640, an edge at -1500
            // goes to 500 and stays, loop 2000; one at -40 goes to 1960 and straight back to -40,
            // loop 0.
            auto wrap = [](int64_t& a, int64_t& b, int32_t& loop, int64_t size, int64_t screen) {
                if (a < 0) a += size, b += size, loop = Wrap(loop + size);
                if (a > screen) a -= size, b -= size, loop = Wrap(loop - size);
            };
            if (map.LoopsHorizontally())
                wrap(x1, x2, loopOffsetX, int64_t(map.MapWidth()) * TileSize, 20 * int64_t(TileSize));
            if (map.LoopsVertically())
                wrap(y1, y2, loopOffsetY, int64_t(map.MapHeight()) * TileSize, 15 * int64_t(TileSize));
        }
    }

    // Zoom about a point and the offsets.
    auto about = [&](int64_t v, int64_t centre, int64_t off) { return (v - centre) * (z - 100) / 100 + v + off; };
    // Text coordinates are already in display pixels, so centre and offset are scaled by s; the
    // others stay logical until they are drawn.
    if (stringFlag) {
        textBox.x = Wrap(about(textX, cx * s, ex * s));
        textBox.y = Wrap(about(textY, cy * s, ey * s));
    } else {
        // With z = 150 and a centre of 100, corners at 80 and 120 move to 70 and 130, which
        // enlarges the box by itself. A turned picture has only its centre moved here and takes z
        // into its scale later.
        x1 = about(x1, cx, ex), x2 = about(x2, cx, ex);
        y1 = about(y1, cy, ey), y2 = about(y2, cy, ey);
    }

    // Blend and brightness by state.
    int mode = 0;
    int64_t param = 255;
    std::array<int64_t, 3> colour{};
    bool brighter = false;
    for (size_t c = 0; c < 3; ++c) {
        const int64_t t = e[c] + targetColour[c], st = e[c] + startColour[c];
        colour[c] = state == DrawState::Rest ? t : Trunc(double(t) + double(startColour[c] - targetColour[c]) * r);
        // Tests both ends of the glide rather than the mixed value, so the second pass does not
        // switch on or off midway.
        brighter = brighter || t > 0 || (state != DrawState::Rest && st > 0);
    }
    switch (state) {
    case DrawState::FadingOut:
        mode = TransitionMode(targetBlend);
        param = MulDiv(targetOpacity, rem, total);
        break;
    case DrawState::Rest:
        if (targetOpacity == 255 && targetBlend == 0) {
            mode = 0;
            param = 255;
        } else {
            mode = Wrap(int64_t(targetBlend) + 1);
            param = targetOpacity;
        }
        break;
    case DrawState::Transition:
        if (windowFlag && erasing) {
            mode = Wrap(int64_t(targetBlend) + 1);
            param = MulDiv(targetOpacity, rem, total);
        } else {
            mode = TransitionMode(targetBlend);
            param = Shown(targetOpacity, startOpacity);
        }
        break;
    }
    canvas.SetDrawBlendMode(mode, ClampInt(param));
    // Offsets above 0 are cut off at 255 here and made up by the second pass: +60 draws at 255 and
    // then again at 60, while -40 draws at 215 and adds 0.
    canvas.SetDrawBright(ClampInt(std::min<int64_t>(255, 255 + colour[0])),
                         ClampInt(std::min<int64_t>(255, 255 + colour[1])),
                         ClampInt(std::min<int64_t>(255, 255 + colour[2])));

    auto shape = [&] {
        if (stringFlag) {
            canvas.DrawText(textBox, zoomX * 0.01 * double(z) / 100, zoomY * 0.01 * double(z) / 100);
            return;
        }
        if (windowFlag) {
            // A frame needs all nine cells.
            if (cells.size() < 9) return;
            // Corners keep their cell size while edges and middle stretch: with cells 16 wide and
            // a frame from 0 to 100, the middle column spans 16 to 84.
            const int64_t cw = cellWidth, ch = cellHeight;
            auto put = [&](size_t cell, int64_t a, int64_t b, int64_t c, int64_t d) {
                canvas.DrawExtendGraph(Wrap(a * s), Wrap(b * s), Wrap(c * s), Wrap(d * s), cells[cell]);
            };
            put(0, x1, y1, x1 + cw, y1 + ch);
            put(2, x2 - cw, y1, x2, y1 + ch);
            put(1, x1 + cw, y1, x2 - cw, y1 + ch);
            put(3, x1, y1 + ch, x1 + cw, y2 - ch);
            put(5, x2 - cw, y1 + ch, x2, y2 - ch);
            put(4, x1 + cw, y1 + ch, x2 - cw, y2 - ch);
            put(6, x1, y2 - ch, x1 + cw, y2);
            put(8, x2 - cw, y2 - ch, x2, y2);
            put(7, x1 + cw, y2 - ch, x2 - cw, y2);
            return;
        }
        // A pattern outside the cells names none.
        if (targetPattern < 1 || int64_t(targetPattern) > int64_t(cells.size())) return;
        const int32_t cell = cells[size_t(targetPattern - 1)];
        if (!rotated) {
            canvas.DrawExtendGraph(Wrap(x1 * s), Wrap(y1 * s), Wrap(x2 * s), Wrap(y2 * s), cell);
            return;
        }
        const int64_t kt = TurnZoom(targetZoomX, targetZoomY) * z / 100;
        double scale = 0, angle = 0;
        if (targetOnly) {
            scale = double(Wrap(kt)) * 0.01 * s;
            angle = targetAngle * 3.1415926535 / 1800;
        } else {
            // A glide goes through whole percents and whole tenths of a degree: from 900 to 0 with
            // 5 of 10 frames left the angle is 450, about 0.785 radians.
            const int64_t ks = TurnZoom(startZoomX, startZoomY) * z / 100;
            scale = double(Wrap(MulDiv(ks - kt, rem, total) + kt)) * 0.01 * s;
            angle = double(Wrap(MulDiv(int64_t(startAngle) - targetAngle, rem, total) + targetAngle)) *
                    0.0017453292519444446;
        }
        canvas.DrawRotaGraph(Wrap(x1 * s), Wrap(y1 * s), scale, angle, cell);
    };

    if (!(state == DrawState::Rest && targetOpacity == 0)) {
        shape();
        if (brighter) {
            canvas.SetDrawBright(ClampInt(std::max<int64_t>(0, colour[0])), ClampInt(std::max<int64_t>(0, colour[1])),
                                 ClampInt(std::max<int64_t>(0, colour[2])));
            canvas.SetDrawBlendMode(2, ClampInt(param));
            shape();
        }
    }
    // The draw state outlives this call, so it is put back to neutral even when nothing was drawn;
    // otherwise the next drawing would take on this picture's blend and tint.
    canvas.SetDrawBlendMode(0, 255);
    canvas.SetDrawBright(255, 255, 255);
}

}  // namespace vorn
