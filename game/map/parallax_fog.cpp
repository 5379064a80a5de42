/*
 * Loads, scrolls and draws the two wrapped images of the map screen, the distant view and the fog.
 * Both run the same code, and the kind selects their settings in the main interpreter, how speed
 * depends on the frame rate, and the blending. Draw notices a changed image number and calls
 * ChangeImage, which loads the picture with its speeds and takes a first step. Step turns
 * accumulated scrolling, camera and shake into an offset in eighths of a pixel, and Draw cuts the
 * image at that offset into up to four pieces.
 */
#include "game/map/parallax_fog.h"

#include <algorithm>

#include "game/core/base_utils.h"
#include "game/core/error_box.h"
#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "game/data/database.h"
#include "game/map/current_map.h"
#include "game/map/graphic_cache.h"
#include "game/map/graphic_media.h"
#include "game/map/map_view_draw.h"
#include "game/map/saturate.h"
#include "platform/text/text.h"

namespace vorn {

namespace {

constexpr int32_t kBackdropTable = 13;

// References into the main interpreter, so assigning a member changes the interpreter's own
// setting, even through a temporary.
struct LayerSettings {
    int32_t& number;
    int32_t& speedX;
    int32_t& speedY;
    int32_t& divisor;
};

LayerSettings SettingsOf(ScrollingImageLayer::Kind kind) {
    MainInterpreterState& m = MainInterpreter();
    if (kind == ScrollingImageLayer::Kind::Parallax)
        return {m.parallaxSettings[0], m.parallaxSettings[1], m.parallaxSettings[2],
                m.parallaxScroll};
    return {m.fogSettings[0], m.fogSettings[1], m.fogSettings[2], m.fogScroll};
}

}  // namespace

int FogBlendMode(int32_t fogBlend) {
    if (fogBlend <= 0) return 1;
    if (fogBlend == 1) return 2;
    if (fogBlend == 2) return 3;
    return 4;
}

ScrollingImageLayer::ScrollingImageLayer(Kind k) : kind(k) {
    SettingsOf(kind).divisor = 0;
}

// Scrolling restarts from zero with a new image. Number -1 shows nothing and leaves the
// interpreter's speeds and divisor as they were.
void ScrollingImageLayer::ChangeImage() {
    LayerSettings settings = SettingsOf(kind);
    offsetX = offsetY = 0;
    scrolledX = scrolledY = 0;
    graphic = -1;
    width = height = 2;
    const int32_t number = settings.number;
    if (number != -1) {
        Database& db = SystemDatabase();
        // Other negative numbers name no row and so no file.
        const std::string file =
            number >= 0 ? db.GetDbStringValue(kBackdropTable, number, 0) : std::string();
        if (!file.empty()) {
            if (!LoadGraphic(file, 1, 1, 0)) {
                ShowErrorBox(
                    FormatText(
                        kind == Kind::Parallax
                            ? text::Sjis("遠景画像%d番に変更されましたが、画像がありません！")
                            : text::Sjis("フォグ画像%d番に変更されましたが、画像がありません！"),
                        number),
                    file, "");
            } else {
                graphic = FindGraphic(file);
                int w = 0, h = 0;
                Graphics().GetGraphSize(GraphicHandle(graphic, 0), w, h);
                width = w;
                height = h;
            }
        }
        settings.speedX = db.GetDbIntValue(kBackdropTable, number, 1);
        settings.speedY = db.GetDbIntValue(kBackdropTable, number, 2);
        // The divisor is the fourth column, so a table with three or fewer leaves the present
        // divisor in place.
        if (db.GetDbContentCount(kBackdropTable) > 3)
            settings.divisor = db.GetDbIntValue(kBackdropTable, number, 3);
    }
    // Recorded even when loading failed, so Draw does not try again and show the error box at
    // every frame.
    shownNumber = number;
    // Computes the offsets at once, so the first drawing already includes the camera and the
    // shake.
    Step();
}

void ScrollingImageLayer::Step() {
    const LayerSettings settings = SettingsOf(kind);
    if (settings.number < 0 || graphic == -1) return;
    // One image length in eighths of a pixel: a width of 640 gives a period of 5120.
    const int64_t periodX = int64_t{width} * 8, periodY = int64_t{height} * 8;
    if (periodX <= 0 || periodY <= 0) return;
    // At least 1, because the fog divides by it.
    const int64_t fpt = std::max(FramesPerTick, 1);
    // With speed 8 and two frames per tick, the distant view moves 16 eighths per step and the fog
    // 4.
    const int64_t stepX = kind == Kind::Parallax ? settings.speedX * fpt : settings.speedX / fpt;
    const int64_t stepY = kind == Kind::Parallax ? settings.speedY * fpt : settings.speedY / fpt;
    // Reduced by the period every step: the offsets only use it modulo the period.
    scrolledX = PositiveMod(scrolledX + stepX, periodX);
    scrolledY = PositiveMod(scrolledY + stepY, periodY);
    const CurrentMap& map = TheCurrentMap();
    // Computed afresh from the camera and not accumulated. With divisor 1 a camera at 100 gives
    // -200 eighths, so the image shifts 25 pixels against it; a divisor of 0 detaches the layer
    // from the camera.
    const int64_t followX =
        settings.divisor == 0 ? 0 : int64_t{map.cameraX} * -2 / settings.divisor;
    const int64_t followY =
        settings.divisor == 0 ? 0 : int64_t{map.cameraY} * -2 / settings.divisor;
    offsetX = static_cast<int32_t>(PositiveMod(scrolledX + followX + map.shakeOffsetX, periodX));
    offsetY = static_cast<int32_t>(PositiveMod(scrolledY + followY + map.shakeOffsetY, periodY));
}

void ScrollingImageLayer::Draw() {
    const LayerSettings settings = SettingsOf(kind);
    if (shownNumber != settings.number) ChangeImage();
    if (settings.number < 0 || graphic == -1) return;
    const int32_t handle = GraphicHandle(graphic, 0);
    const int32_t w = width, h = height;
    if (handle < 0 || w <= 0 || h <= 0) return;
    const bool trans = kind == Kind::Fog;
    if (kind == Kind::Fog) {
        const int32_t opacity = std::clamp(MainInterpreter().fogSettings[4], 0, 255);
        Canvas().SetDrawBlendMode(FogBlendMode(MainInterpreter().fogSettings[3]), opacity);
    } else {
        Canvas().SetDrawBlendMode(0, 255);
    }
    const ViewZoom zoom = CurrentViewZoom();
    const bool scaled = int64_t{DisplayScale} * zoom.percent != 100;
    int32_t offX = offsetX, offY = offsetY;
    if (scaled) {
        // Half a pixel and more counts as a whole one when stretched.
        if (offX >= 4 && offX <= 7) offX = 8;
        if (offY >= 4 && offY <= 7) offY = 8;
    }
    // Whole pixels, limited to the image size so that the piece sizes below cannot turn negative.
    const int32_t ox = std::min(offX / 8, w), oy = std::min(offY / 8, h);
    struct Piece {
        int32_t sx, sy, pw, ph, dx, dy;
    };
    // The image is split at the offset and its parts swap sides. With w = 640 and ox = 100, the
    // first 540 columns are drawn from x = 100 and the last 100 columns from x = 0.
    const Piece pieces[4] = {{0, 0, w - ox, h - oy, ox, oy},
                             {w - ox, h - oy, ox, oy, 0, 0},
                             {w - ox, 0, ox, h - oy, 0, oy},
                             {0, h - oy, w - ox, oy, ox, 0}};
    for (const Piece& p : pieces) {
        // An offset of zero on an axis leaves pieces without area, which are skipped.
        if (p.pw <= 0 || p.ph <= 0) continue;
        if (!scaled) {
            Canvas().DrawRectGraph(p.dx, p.dy, p.sx, p.sy, p.pw, p.ph, handle, trans);
            continue;
        }
        // The stretching call takes a whole graph and no source rectangle, so the piece is cut out
        // as a temporary graph and deleted after drawing.
        const int cut = Graphics().DerivationGraph(p.sx, p.sy, p.pw, p.ph, handle);
        if (cut < 0) continue;
        // Both corners are scaled from unscaled positions, and not the size, so neighbouring
        // pieces land on the same shared edge without a gap from rounding.
        Canvas().DrawExtendGraph(ScaleCoord(p.dx, zoom.centreX, zoom),
                                 ScaleCoord(p.dy, zoom.centreY, zoom),
                                 ScaleCoord(p.dx + p.pw, zoom.centreX, zoom),
                                 ScaleCoord(p.dy + p.ph, zoom.centreY, zoom), cut, trans);
        Graphics().DeleteGraph(cut);
    }
}

}  // namespace vorn
