// The choice window's images and drawing.
#include <algorithm>

#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "game/core/system_variables.h"
#include "game/map/graphic_cache.h"
#include "game/map/graphic_media.h"
#include "game/presentation/choice_window.h"
#include "game/presentation/message_window.h"
#include "game/presentation/message_window_canvas.h"

namespace vorn {
namespace {

// Two opposite corners in unscaled pixels; DrawScaled applies the display scale.
struct Rect {
    int32_t x1, y1, x2, y2;
};

// A missing cell gives -1, which DrawScaled skips, so an image with too few cells loses just those
// parts.
int32_t Cell(const std::vector<int32_t>& cells, int32_t index) {
    return index >= 0 && size_t(index) < cells.size() ? cells[size_t(index)] : -1;
}

void DrawScaled(WindowCanvas& canvas, const Rect& r, int32_t graph) {
    if (graph == -1) return;
    const int32_t s = DisplayScale;
    canvas.DrawExtendGraph(r.x1 * s, r.y1 * s, r.x2 * s, r.y2 * s, graph);
}

// Corners at their size, edges stretched along, the middle over the inside,
// in the order 1, 3, 2, 4, 6, 5, 7, 9, 8 of the cells (entry 0 is the whole
// image).
void DrawNineSlice(WindowCanvas& canvas, const std::vector<int32_t>& cells, int32_t cw, int32_t ch, const Rect& r) {
    // The four column borders: from 100 to 226 with cells 16 wide they are 100, 116, 210 and 226,
    // which leaves 94 pixels for the stretched middle.
    const int32_t xs[4] = {r.x1, r.x1 + cw, r.x2 - cw, r.x2};
    const int32_t ys[4] = {r.y1, r.y1 + ch, r.y2 - ch, r.y2};
    static constexpr int kOrder[9] = {1, 3, 2, 4, 6, 5, 7, 9, 8};
    for (int cell : kOrder) {
        // Cells count from 1 along the rows, so cell 6 is column 2, row 1.
        const int column = (cell - 1) % 3, row = (cell - 1) / 3;
        DrawScaled(canvas, {xs[column], ys[row], xs[column + 1], ys[row + 1]}, Cell(cells, cell));
    }
}

// Loads a 3 x 3 (or columns x rows) image into `cells`; the cell size is a
// third of the whole image.
bool LoadCells(const std::string& file, int32_t columns, int32_t rows, std::vector<int32_t>& cells,
               int32_t& cellWidth, int32_t& cellHeight) {
    cells.clear();
    cellWidth = cellHeight = 0;
    const int32_t whole = LoadGraphicSP(file, columns, rows, &cells);
    if (whole == -1) {
        cells.clear();
        return false;
    }
    // Keeps the whole image's handle in the list when the loader filled in nothing, so that
    // ReleaseImages can delete it.
    if (cells.empty()) cells.push_back(whole);
    int width = 0, height = 0;
    Graphics().GetGraphSize(whole, width, height);
    // Thirds are right for the nine-slice images; a cursor made of animation frames is drawn
    // without these sizes.
    cellWidth = width / 3;
    cellHeight = height / 3;
    return true;
}

}  // namespace

// The two lists own their handles. Clearing them after deletion makes a repeated call harmless.
void ChoiceWindow::ReleaseImages() {
    for (std::vector<int32_t>* cells : {&skinCells, &cursorCells}) {
        for (int32_t graph : *cells)
            if (graph != -1) Graphics().DeleteGraph(graph);
        cells->clear();
    }
    hasSkin = hasCursor = false;
}

void ChoiceWindow::LoadChoiceWindowImages() {
    // The old images must go first, because LoadCells clears the lists and their handles would be
    // lost.
    ReleaseImages();
    const WindowGraphicEntry skin = ReadWindowGraphicEntry(1);
    const WindowGraphicEntry cursorEntry = ReadWindowGraphicEntry(2);
    cursorFrames = cursorEntry.frames;
    hasSkin = LoadCells(skin.file, 3, 3, skinCells, skinCellWidth, skinCellHeight);
    // An animated cursor is a single column with one row per frame; a still one is a 3 x 3
    // nine-slice.
    const bool framed = cursorFrames > 1;
    hasCursor = LoadCells(cursorEntry.file, framed ? 1 : 3, framed ? cursorFrames : 3, cursorCells, cursorCellWidth,
                          cursorCellHeight);
}

void ChoiceWindow::DrawChoiceWindow() {
    if (!placed) return;
    WindowCanvas& canvas = CurrentWindowCanvas();
    const bool small = TileSize == 16;
    if (skinAlpha != 0 && hasSkin) {
        if (skinAlpha == 255) {
            canvas.SetDrawBlendMode(kBlendNone, 255);
        } else {
            canvas.SetDrawBlendMode(kBlendAlpha, skinAlpha);
        }
        // The drawn frame differs slightly from the measured box: at tile sizes other than 16, a
        // box 126 wide gets a frame 129 wide.
        const Rect frame = small ? Rect{boxX - 1, boxY, boxX + boxWidth - 8, boxY + boxHeight - 10}
                                 : Rect{boxX, boxY, boxX + boxWidth + 3, boxY + boxHeight + 2};
        DrawNineSlice(canvas, skinCells, skinCellWidth, skinCellHeight, frame);
    }
    // With a frame the cursor waits until the frame is fully opaque; without one it shows at once.
    // A negative cursor has no line to mark.
    if ((frameShown == 0 || skinAlpha == 255) && cursor >= 0 && hasCursor) {
        const int32_t p = TileSize * 4 / 10;
        const int32_t t = boxY + LineTop(cursor);
        const int32_t h = LineHeight(cursor);
        const int32_t blend = MainInterpreter().choiceDrawing + 1;
        if (cursorFrames > 1) {
            canvas.SetDrawBlendMode(blend, 255);
            const Rect r{boxX + p - 3, t + p + (small ? 1 : -1), boxX + boxWidth - p + (small ? -9 : 14),
                         t + h + p + 2 + (small ? 1 : 0)};
            // Entry 0 is the whole image, so the frames start at 1: a counter of 12 shows cell 3.
            DrawScaled(canvas, r, Cell(cursorCells, cursorCounter / 5 + 1));
        } else {
            // The still cursor pulses through its alpha, while the animated one above is drawn at
            // full strength.
            canvas.SetDrawBlendMode(blend, cursorAlpha);
            const Rect r{boxX + TileSize * 2 / 10 + p + (small ? -3 : -8), t + p + (small ? 1 : 0),
                         boxX + boxWidth - p + (small ? -9 : 3), t + h + p + 3};
            DrawNineSlice(canvas, cursorCells, cursorCellWidth, cursorCellHeight, r);
        }
    }
    // Reset so that the cursor's blend mode does not carry over to the text.
    canvas.SetDrawBlendMode(kBlendNone, 255);
    // The text stays hidden during the input delay, although the frame may already be fading in.
    if (inputDelay <= 0) textBox.RenderTextBox(true, 1.0, 1.0);
}

}  // namespace vorn
