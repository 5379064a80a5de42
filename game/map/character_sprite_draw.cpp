// Placing and drawing a sprite whose sheet is set up.
#include <algorithm>
#include <cmath>

#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "game/data/game_basic_data.h"
#include "game/map/character.h"
#include "game/map/character_sprite.h"
#include "game/map/current_map.h"
#include "game/map/graphic_cache.h"
#include "game/map/graphic_media.h"
#include "game/map/map_view.h"
#include "game/map/map_view_draw.h"
#include "game/map/saturate.h"

namespace vorn {

namespace {

// The blend of a character's blend value at an opacity; false leaves the
// blend mode as it was.
bool SetCharacterBlend(int32_t blend, int32_t opacity, bool translucent) {
    // Over translucent tiles the opacity is cut to a third, so 255 becomes 85. DrawAt uses this
    // for the lower strip and raises it again for the rest of the body.
    const int32_t param = opacity / (translucent ? 3 : 1);
    switch (blend) {
        case 0:
            // Only a fully opaque sprite can go without blending; a lower opacity or a translucent
            // tile needs the alpha mode.
            if (opacity == 255 && !translucent)
                Canvas().SetDrawBlendMode(0, 255);
            else
                Canvas().SetDrawBlendMode(1, param);
            return true;
        case 1:
            Canvas().SetDrawBlendMode(2, param);
            return true;
        case 2:
            Canvas().SetDrawBlendMode(3, param);
            return true;
        case 3:
            Canvas().SetDrawBlendMode(11, param);
            return true;
        default:
            return false;
    }
}

// The product is made in 64 bits before dividing and fractions are dropped: 15 at 150 percent
// gives 22.
int32_t Scale(int64_t v, int32_t percent) {
    return SaturateTo<int32_t>(v * percent / 100);
}

// The geometry of one drawing after the zoom.
struct Placed {
    int32_t x, y, baseY;       // zoomed position
    int32_t ax, ay, sax, say;  // zoomed anchors
    int32_t cw, ch;            // zoomed cell size
    int32_t tile;              // the strip unit T'
    bool scaled;
};

}  // namespace

// Works in unscaled screen pixels first: wrap on looping maps, cull, zoom, then shadow and body.
// The display scale is applied last, in the drawing calls themselves.
void CharacterSprite::DrawAt(const Character& c, bool translucent) {
    SetCharacterBlend(blend, opacity, translucent);
    const GraphicCache& cache = TheGraphicCache();
    if (graphic < 0 || static_cast<size_t>(graphic) >= cache.handles.size()) return;
    const auto& handles = cache.handles[static_cast<size_t>(graphic)];
    // Entry 0 is the whole sheet, so cell numbers below 1 are rejected along with those past the
    // end.
    if (cell < 1 || static_cast<size_t>(cell) >= handles.size()) return;
    const CurrentMap& map = TheCurrentMap();
    const int32_t t = TileSize, s = DisplayScale;
    const int64_t mapW = map.GetMapWidth(), mapH = map.GetMapHeight();
    int64_t x = screenX, y = screenY, baseY = screenBaseY;
    // On a looping map a sprite beyond the right edge may belong at the left one. With 32-pixel
    // tiles and a map 30 cells wide, x = 940 becomes -20 and shows partly at the left.
    if (map.loopX && x > 20 * t) x -= mapW * t;
    // The base line moves together with y, since their difference is the jump height used for the
    // shadow. The subtraction leaves y above 0, so the next test cannot undo it.
    if (map.loopY && y > mapH * t) {
        y -= mapH * t;
        baseY -= mapH * t;
    }
    if (map.loopY && y <= 0) {
        y += mapH * t;
        baseY += mapH * t;
    }
    // The anchor is half the cell's width, so this drops sprites lying more than a tile outside a
    // view 20 tiles wide.
    if (x + anchorX < -t || x - anchorX > 21 * t) return;
    // Far above or below the screen nothing shows; this keeps the sums below in range.
    constexpr int64_t kFar = 1 << 20;
    if (y < -kFar || y > kFar || baseY < -kFar || baseY > kFar) return;
    const ViewZoom zoom = CurrentViewZoom();
    const int32_t z = zoom.percent;
    Placed p{};
    // Moves the point away from the zoom centre: with centre 160, x = 200 and 150 percent it
    // becomes 40 * 50 / 100 + 200 = 220. At 100 percent it stays put.
    p.x = SaturateTo<int32_t>((x - zoom.centreX) * (z - 100) / 100 + x);
    p.y = SaturateTo<int32_t>((y - zoom.centreY) * (z - 100) / 100 + y);
    p.baseY = SaturateTo<int32_t>((baseY - zoom.centreY) * (z - 100) / 100 + baseY);
    p.ax = Scale(anchorX, z);
    p.ay = Scale(anchorY, z);
    p.sax = Scale(shadowAnchorX, z);
    p.say = Scale(shadowAnchorY, z);
    p.cw = Scale(cellWidth, z);
    p.ch = Scale(cellHeight, z);
    // Without zoom and display scale the pieces can be copied straight from the sheet; otherwise
    // each drawing stretches to a target rectangle.
    p.scaled = !(s == 1 && z == 100);
    p.tile = p.scaled ? Scale(t, z) : t;

    const bool shadows = BasicData().Setting(kSettingEventExtraPicture) == 1;
    if (shadowGraphic != -1 && shadows) {
        const int32_t shadowHandle = GraphicHandle(shadowGraphic, shadowCell);
        if (shadowHandle >= 0 && shadowCell >= 1) {
            // The shadow stays on the base line while the body rises, and it shrinks with the
            // height h. With h = 32 and sax = 16, a is 4 and b is 8, so the shadow spans x - 8 to
            // x + 8 instead of x - 16 to x + 16. The cap of four fifths keeps the width from
            // turning inside out.
            const int32_t h = p.baseY - p.y;
            const int32_t a = std::min(p.sax / 2, h / 8), b = std::min(p.sax * 4 / 5, h / 4);
            const int32_t m = s == 2 ? 2 : 1;
            Canvas().DrawExtendGraph((p.x - p.sax + b) * m, (p.baseY - p.say + a) * m,
                                     (p.x + p.sax - b) * m, (p.baseY - a) * m, shadowHandle, true);
        }
    }

    const int32_t cellHandle = handles[static_cast<size_t>(cell)];
    const int32_t whole = handles[0];
    const int32_t cols = std::max(columns, 1);
    // Turns the cell back into a place on the whole sheet: cell 10 with 8 columns lies in column 1
    // of row 1. Only the translucent path needs this.
    const int32_t srcX = ((cell - 1) % cols) * cellWidth, srcY = ((cell - 1) / cols) * cellHeight;
    const int32_t left = p.x - p.ax, top = p.y - p.ay;
    // The strips of a translucent sprite: the lower T / 2 rows, then the rest.
    const int32_t strip = std::min(t / 2, cellHeight);
    // Capped by the zoomed cell height, so the strip never starts above the top of a very low
    // cell.
    const int32_t stripZoomed = std::min(p.tile / 2, p.ch);
    const int32_t lowerTop = top + p.ch - stripZoomed;

    auto drawPiece = [&](int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx1, int32_t dy1,
                         int32_t dx2, int32_t dy2) {
        // A cell no taller than the strip leaves nothing for the upper piece.
        if (w <= 0 || h <= 0) return;
        if (!p.scaled) {
            Canvas().DrawRectGraph(dx1, dy1, sx, sy, w, h, whole, true);
            return;
        }
        // Stretching takes a handle of its own, so a temporary one is cut from the sheet. It must
        // be deleted after the drawing, or each frame would leave handles behind.
        const int piece = Graphics().DerivationGraph(sx, sy, w, h, whole);
        if (piece < 0) return;
        Canvas().DrawExtendGraph(dx1 * s, dy1 * s, dx2 * s, dy2 * s, piece, true);
        Graphics().DeleteGraph(piece);
    };
    // One drawing of the body; `flashPass` is the additive second pass.
    auto drawBody = [&](bool flashPass) {
        if (!translucent) {
            if (!p.scaled)
                Canvas().DrawGraph(left, top, cellHandle, true);
            else
                Canvas().DrawExtendGraph(left * s, top * s, (p.x + p.ax) * s, p.y * s, cellHandle,
                                         true);
            return;
        }
        // The lower strip uses the blend already set by the caller of this lambda, so it has to be
        // drawn before the mode changes for the upper piece.
        drawPiece(srcX, srcY + cellHeight - strip, cellWidth, strip, left, lowerTop, left + p.cw,
                  lowerTop + stripZoomed);
        if (flashPass)
            Canvas().SetDrawBlendMode(2, opacity);
        else if (blend >= 0 && blend <= 3)
            Canvas().SetDrawBlendMode(blend + 1, opacity);
        drawPiece(srcX, srcY, cellWidth, cellHeight - strip, left, top, left + p.cw, lowerTop);
    };

    if (c.effectRemaining <= 0) {
        drawBody(false);
        return;
    }
    // The part of the effect still to run, in thousandths: 10 frames left of 40 give 250. The
    // divisor is at least 1, so a total of 0 cannot divide by zero.
    const int64_t tt = int64_t{c.effectRemaining} * 1000 / std::max(c.effectTotal, 1);
    int first[3], second[3];
    for (int i = 0; i < 3; ++i) {
        // Each colour is one byte, the highest first, and 100 means no change. At half time a
        // value of 200 gives a shift of 127.5: the first pass stays at 255 and the second adds
        // 127. A value of 0 gives -127.5, so the first pass darkens to 127.
        const int64_t channel = (c.effectValue >> (16 - 8 * i)) & 0xFF;
        const double shift = 2.55 * static_cast<double>((channel - 100) * tt / 1000);
        first[i] = std::min(255, SaturateTo<int32_t>(std::trunc(255.0 + shift)));
        second[i] = std::min(255, SaturateTo<int32_t>(std::trunc(shift)));
    }
    Canvas().SetDrawBright(first[0], first[1], first[2]);
    drawBody(false);
    // Brightness above 255 cannot be had in one drawing, so the surplus is added by drawing the
    // body again in additive mode.
    Canvas().SetDrawBlendMode(2, 255);
    Canvas().SetDrawBright(second[0], second[1], second[2]);
    drawBody(true);
    // Left as it was, a tone whose three components are all positive would
    // keep the additive pass's brightness and blending on for the row tiles
    // and sprites drawn after this one.
    RestoreScreenTone(MainInterpreter());
}

}  // namespace vorn
