/*
 * Draws the tiles of the current map in three passes. DrawTileLayer first reloads the graphics if
 * the map's file names changed, then walks the visible squares of all three layers and hands each
 * value to DrawCell, which drops those whose draw class is not the current pass. Pass 0 has to run
 * first in a frame, because it applies the screen shake to the scroll position that passes 1 and 2
 * reuse. The draw classes are a snapshot, so BuildTileDrawFlags must run again after the map's
 * tile attributes change.
 */
#include "game/map/tile_layer.h"

#include "game/core/base_utils.h"
#include "game/core/message_box.h"
#include "game/core/program_end.h"
#include "game/core/run_values.h"
#include "game/map/current_map.h"
#include "game/map/graphic_cache.h"
#include "game/map/graphic_media.h"
#include "game/map/map_view_draw.h"
#include "platform/text/text.h"

namespace vorn {

namespace {

// Holds the installed handler, created on first use. An empty one means the default program end in
// Fatal.
TileFatalHandler& FatalSlot() {
    static TileFatalHandler slot;
    return slot;
}

// An installed handler replaces the program end and may return, so callers must stop by themselves
// afterwards.
void Fatal(int code) {
    const std::string why = "the game ended: a map holds a tile number below 0";
    if (FatalSlot())
        FatalSlot()(code, why);
    else
        EndProgramAfterFatalError(code, why);
}

// Draws one square of `size` pixels at (x, y), stretched when the view is.
void DrawSquare(int32_t handle, int32_t x, int32_t y, int32_t size, const ViewZoom& zoom) {
    if (handle < 0) return;
    if (!ViewScaled(zoom)) {
        Canvas().DrawGraph(x, y, handle, true);
        return;
    }
    // Both corners are scaled instead of the size: the right edge of one square and the left edge
    // of the next come from the same coordinate, so rounding opens no gap between them.
    Canvas().DrawExtendGraph(ScaleCoord(x, zoom.centreX, zoom), ScaleCoord(y, zoom.centreY, zoom),
                             ScaleCoord(x + size, zoom.centreX, zoom),
                             ScaleCoord(y + size, zoom.centreY, zoom), handle, true);
}

}  // namespace

// Hands back the previous handler so that a caller can put it back later.
TileFatalHandler SetTileFatalHandler(TileFatalHandler handler) {
    TileFatalHandler previous = std::move(FatalSlot());
    FatalSlot() = std::move(handler);
    return previous;
}

TileLayerRenderer::TileLayerRenderer() {
    BuildTileDrawFlags();
}

void TileLayerRenderer::BuildTileDrawFlags() {
    const std::vector<int32_t>& attributes = TheCurrentMap().tileAttributes;
    drawClasses.assign(attributes.size(), kDrawLower);
    for (size_t t = 0; t < attributes.size(); ++t) {
        const int32_t a = attributes[t];
        // The row bit wins when a tile has both the row and the upper bit.
        drawClasses[t] = (a & kTileRow) ? kDrawRow : (a & kTileUpper) ? kDrawUpper : kDrawLower;
    }
}

uint8_t TileLayerRenderer::DrawClassOf(int64_t tileNumber) const {
    if (tileNumber < 0 || static_cast<uint64_t>(tileNumber) >= drawClasses.size())
        return kDrawLower;
    return drawClasses[static_cast<size_t>(tileNumber)];
}

void TileLayerRenderer::ReloadGraphicsOnNameChange() {
    const CurrentMap& map = TheCurrentMap();
    // Compares names alone, so an unchanged name costs nothing per pass and keeps the handles
    // already found.
    if (baseFile == map.baseTileFile && autotileFiles == map.autotileFiles) return;
    baseFile = map.baseTileFile;
    autotileFiles = map.autotileFiles;
    const int32_t t = TileSize;
    LoadGraphic(baseFile, t, t, 1);
    baseGraphic = FindGraphic(baseFile);
    for (size_t i = 0; i < autotileFiles.size(); ++i) {
        if (autotileFiles[i].empty()) continue;
        autotilePresent[i] = 1;
        // Autotiles are cut into cells of half a tile, because DrawCell puts each square together
        // from four quarters.
        LoadGraphic(autotileFiles[i], t / 2, t / 2, 1);
        autotileGraphics[i] = FindGraphic(autotileFiles[i]);
        int w = 0, h = 0;
        if (!Graphics().GetGraphSize(GraphicHandle(autotileGraphics[i], 0), w, h)) w = 0;
        // The width of entry 0 in whole tiles is the number of animation frames: 96 pixels at a
        // tile size of 32 give 3. A failed size query gives 0, which DrawCell skips.
        autotileFrames[i] = t > 0 ? w / t : 0;
    }
}

void TileLayerRenderer::DrawTileLayer(int pass, int32_t row) {
    ReloadGraphicsOnNameChange();
    const CurrentMap& map = TheCurrentMap();
    if (pass == 0) {
        scrollX -= map.shakeOffsetX;
        scrollY -= map.shakeOffsetY;
    }
    // One animation step lasts 20 counts: 0 to 19 give step 0, 20 to 39 step 1.
    animationFrame = map.frameCounter / 20;
    Canvas().SetDrawBlendMode(0, 255);
    const int32_t t = TileSize;
    const int32_t w = map.GetMapWidth(), h = map.GetMapHeight();
    if (t <= 0 || w <= 0 || h <= 0) return;
    // One square beyond the left and top edges is needed when the scroll is negative: with
    // 32-pixel tiles and scrollX -10, column -1 lands at x = -22 and fills the gap before column
    // 0.
    int32_t firstRow = -1, lastRow = 15;
    if (pass == 1) {
        // Turns the map row into a screen row: row 12 with scrollY 160 and 32-pixel tiles is
        // screen row 7.
        firstRow = lastRow = row - scrollY / t;
        if (firstRow > 15) return;
    }
    const ViewZoom zoom = CurrentViewZoom();
    for (int32_t r = firstRow; r <= lastRow; ++r) {
        for (int layer = 0; layer < 3; ++layer) {
            for (int32_t c = -1; c <= 20; ++c) {
                const int64_t mx = int64_t{scrollX / t} + c, my = int64_t{scrollY / t} + r;
                if (!map.loopX && (mx < 0 || mx >= w)) continue;
                // PositiveMod wraps coordinates into the map, so on a map that loops sideways
                // column -1 reads column w - 1.
                const int32_t value =
                    map.mapData.layers.Cell(layer, static_cast<int32_t>(PositiveMod(mx, w)),
                                            static_cast<int32_t>(PositiveMod(my, h)));
                const int32_t x = c * t - scrollX % t, y = r * t - scrollY % t;
                if (value < 0) {
                    // The coordinates reported are those before wrapping.
                    ShowMessageBox(
                        FormatText(text::Sjis("タイル番号が異常です=>%d 位置(Layer%d X:%d Y:%d)"),
                                   value, layer, static_cast<int>(mx), static_cast<int>(my)),
                        "Error!", MessageBoxButtons::OkCancel);
                    Fatal(1);
                    return;
                }
                DrawCell(pass, value, x, y, zoom);
            }
        }
    }
}

void TileLayerRenderer::DrawCell(int pass, int32_t value, int32_t x, int32_t y, const ViewZoom& zoom) {
    const int32_t t = TileSize;
    if (value < kBlankCell) {
        // The class list begins with the blank cell at 0 and the seven autotiles at 1 to 7, so
        // base tile 0 has class entry 8. In the base graphic the same tile is entry 1.
        if (DrawClassOf(int64_t{value} + 8) != pass) return;
        DrawSquare(GraphicHandle(baseGraphic, value + 1), x, y, t, zoom);
        return;
    }
    const int32_t n = value / kBlankCell;
    // A quotient of 1 is the blank cell and draws nothing; 2 to 8 select autotiles 0 to 6.
    if (DrawClassOf(n - 1) != pass || n < 2 || n > 8) return;
    const size_t i = static_cast<size_t>(n - 2);
    const int64_t f = autotileFrames[i];
    // The frame count must be above 0 before it serves as the modulus below.
    if (!autotilePresent[i] || f <= 0) return;
    const int64_t a = PositiveMod(animationFrame, f);
    const int64_t s = value % kBlankCell;
    const int32_t g = autotileGraphics[i];
    const int32_t half = t / 2;
    auto quarter = [&](int64_t entry, int32_t qx, int32_t qy) {
        if (entry > INT32_MAX) return;
        DrawSquare(GraphicHandle(g, static_cast<int32_t>(entry)), qx, qy, half, zoom);
    };
    // The digits of s pick a shape for each quarter: thousands top left, hundreds top right, tens
    // bottom left, units bottom right. A row of the graphic has 2 * f half-tile cells and a shape
    // takes two rows, hence 4 * f per shape. With f = 3, a = 1 and s = 4321 the entries are 51,
    // 40, 33 and 22.
    quarter(1 + 2 * a + 4 * f * (s / 1000), x, y);
    quarter(2 + 2 * a + 4 * f * ((s % 1000) / 100), x + half, y);
    quarter(1 + 2 * a + 2 * f * (2 * ((s % 100) / 10) + 1), x, y + half);
    quarter(2 + 2 * a + 2 * f * (2 * (s % 10) + 1), x + half, y + half);
}

}  // namespace vorn
