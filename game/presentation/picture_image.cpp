/*
 * Keeps the image files that pictures show as graphs cut into cells, one cache entry for each file
 * name and requested division. PictureControl finds or loads an entry and copies its handles into
 * the picture, so pictures with the same request share graphs that belong to the cache.
 * RePictureControl reloads the entries in place and must then bind the pictures again, since their
 * copied handles are stale. The image source lists the files and lets a caller take an entry out
 * together with its graphs.
 */
#include "game/presentation/picture_image.h"

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>

#include "game/core/base_utils.h"
#include "game/core/error_box.h"
#include "game/core/message_box.h"
#include "game/core/processing_location.h"
#include "game/core/run_values.h"
#include "game/presentation/picture.h"
#include "game/presentation/picture_list.h"
#include "game/map/graphic_cache.h"
#include "game/map/graphic_media.h"
#include "media/base/load_report.h"
#include "platform/fs/fs.h"
#include "platform/text/text.h"

namespace vorn {

namespace {

// More cells than this in one image are not made: the graph table could
// not hold many such images.
constexpr int64_t kMaxCells = 16384;

// No box for an empty name nor for "<<ERROR>>", the text a failed string
// read gives.
bool ShowsFileBox(const std::string& fileName) { return !fileName.empty() && fileName != "<<ERROR>>"; }

// The whole file as a graph; -1 when it cannot be read whole or decoded (a
// name climbing out of the data folder is not read).
int32_t LoadImageGraph(const std::string& fileName, const char* notFound) {
    // Without a box, a show the game repeats at every frame is named once.
    LoadReportOnce once(!ShowsFileBox(fileName));
    const int32_t graph = LoadPictureGraph(fileName).graph;
    if (graph < 0 && ShowsFileBox(fileName))
        ShowMessageBox(FormatText(notFound, (DataFolderPath + fileName).c_str()), text::Sjis("ファイル読み込みエラー"),
                       MessageBoxButtons::OkCancel);
    return graph;
}

// Cuts the entry's image into its cells; a division finer than the image,
// into more cells than are made, or into more than the graph table has room
// for, gives one cell. Answers the columns and rows used.
std::pair<int32_t, int32_t> CutCells(PictureImageEntry& e, bool notice) {
    int w = 0, h = 0;
    // An unknown size counts as 0 x 0, which makes every division finer than the image and so
    // leads to a single cell.
    if (!Graphics().GetGraphSize(e.image, w, h)) w = h = 0;
    int32_t columns = std::max(e.requestedColumns, 1), rows = std::max(e.requestedRows, 1);
    const bool finer = columns > w || rows > h;
    // Multiplied in 64 bits, as 100000 x 100000 would overflow an int32_t before the limit is
    // tested.
    const int64_t cells = int64_t(columns) * rows;
    const int32_t room = CellRoom();
    // The room test spares a single cell, which is still tried in a full table because there is
    // nothing smaller to fall back to.
    if (finer || cells > kMaxCells || (cells > 1 && cells > room)) {
        if (notice && finer)
            ShowErrorBox(FormatText(text::Sjis("分割数が画像サイズより大きすぎます！ 横%d分割 縦%d分割  サイズX=%d Y=%d"),
                                    e.requestedColumns, e.requestedRows, w, h),
                         GetProcessingLocationText(), "");
        else if (notice)
            ReportLoadFailure(LoadedKind::kPicture, DataFolderPath + e.fileName,
                              (cells > kMaxCells ? std::to_string(columns) + " x " + std::to_string(rows) +
                                                       " cells, more than the " + std::to_string(kMaxCells) +
                                                       " the player cuts a picture into"
                                                 : CellsOverRoom(columns, rows, room)) +
                                  "; shown as one cell");
        // Only the used division changes. The requested one stays in the entry as part of its
        // lookup key, so the same request finds this entry again.
        columns = rows = 1;
    }
    // The remainder is dropped: an image 100 wide in 3 columns has cells of 33, and its last pixel
    // column is not shown.
    e.cellWidth = w / columns;
    e.cellHeight = h / rows;
    e.cells.clear();
    // Cells are stored row by row, and a picture's pattern counts them from 1: with 5 columns,
    // pattern 7 is index 6, the second cell of the second row.
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c)
            e.cells.push_back(Graphics().DerivationGraph(c * e.cellWidth, r * e.cellHeight, e.cellWidth, e.cellHeight, e.image));
    return {columns, rows};
}

// Cells have handles of their own, so deleting the image alone would leave them in the graph
// table.
void DeleteEntryGraphs(const PictureImageEntry& e) {
    Graphics().DeleteGraph(e.image);
    for (int32_t cell : e.cells) Graphics().DeleteGraph(cell);
}

}  // namespace

PictureImageCache& ThePictureImageCache() {
    static PictureImageCache cache;
    return cache;
}

// Returns false before touching the picture if the file cannot be loaded. A match needs the same
// name and the same requested numbers: one file asked for as 2 x 2 and as 4 x 1 is loaded twice,
// into two entries.
bool PictureControl(Picture& picture, const std::string& fileName, int32_t columns, int32_t rows) {
    std::vector<PictureImageEntry>& entries = ThePictureImageCache().entries;
    auto found = std::find_if(entries.begin(), entries.end(), [&](const PictureImageEntry& e) {
        return e.fileName == fileName && e.requestedColumns == columns && e.requestedRows == rows;
    });
    size_t index = size_t(found - entries.begin());
    int32_t usedColumns = columns, usedRows = rows;
    if (found == entries.end()) {
        const int32_t graph = LoadImageGraph(fileName, text::Sjis("■PictureControl error:ファイル %s が見つかりません\n"));
        if (graph < 0) return false;
        PictureImageEntry e;
        e.fileName = fileName;
        e.image = graph;
        e.requestedColumns = columns;
        e.requestedRows = rows;
        std::tie(usedColumns, usedRows) = CutCells(e, true);
        entries.push_back(std::move(e));
        index = entries.size() - 1;
    }
    const PictureImageEntry& e = entries[index];
    picture.imageHandle = e.image;
    // The old cells and sizes must be saved before they are overwritten: DrawPicture takes the
    // previous size as the start of a glide.
    picture.previousCells = std::move(picture.cells);
    picture.cells = e.cells;
    picture.previousCellWidth = picture.cellWidth;
    picture.previousCellHeight = picture.cellHeight;
    picture.cellWidth = e.cellWidth;
    picture.cellHeight = e.cellHeight;
    picture.columns = usedColumns;
    picture.rows = usedRows;
    return true;
}

void RePictureControl(PictureList& list) {
    for (PictureImageEntry& e : ThePictureImageCache().entries) {
        const int32_t graph = LoadImageGraph(e.fileName, text::Sjis("■RePictureControl error:ファイル %s が見つかりません\n"));
        if (graph < 0) return;
        // The old graphs go only after the new one has loaded, so a failed load leaves this entry
        // as it was.
        DeleteEntryGraphs(e);
        e.image = graph;
        // Cutting without notice: a division that does not fit becomes one cell with no box or
        // report.
        CutCells(e, false);
    }
    for (Picture& p : list.pictures) {
        if (p.fileName.empty()) continue;
        if (p.windowFlag) {
            // A window's columns and rows are its size on the screen, while PictureControl
            // overwrites them with the 3 x 3 division; they are saved and put back so the frame
            // keeps its size.
            const int32_t width = p.columns, height = p.rows;
            PictureControl(p, p.fileName, 3, 3);
            p.columns = width;
            p.rows = height;
        } else {
            PictureControl(p, p.fileName, p.columns, p.rows);
        }
    }
}

// Pictures still hold copies of the deleted handles, so they have to be bound to images again
// before they are drawn.
void ReleaseAllPictureImages() {
    for (const PictureImageEntry& e : ThePictureImageCache().entries) DeleteEntryGraphs(e);
    ThePictureImageCache().entries.clear();
}

namespace {

class RunPictureImages final : public PictureImageSource {
  public:
    std::vector<PictureFile> PictureFiles() const override {
        std::vector<PictureFile> files;
        for (const Picture& p : Pictures().pictures) files.push_back({p.number, p.fileName});
        return files;
    }
    std::vector<std::string> CachedImageFiles() const override {
        std::vector<std::string> files;
        for (const PictureImageEntry& e : ThePictureImageCache().entries) files.push_back(e.fileName);
        return files;
    }
    // Hands over the graphs without deleting them, the whole image first and then its cells; from
    // here on the caller must free them. Later entries move down by one, so an index taken from
    // CachedImageFiles is good only until the next take. An index past the end gives an empty
    // list.
    std::vector<int32_t> TakeCachedImage(size_t index) override {
        std::vector<PictureImageEntry>& entries = ThePictureImageCache().entries;
        if (index >= entries.size()) return {};
        std::vector<int32_t> handles{entries[index].image};
        handles.insert(handles.end(), entries[index].cells.begin(), entries[index].cells.end());
        entries.erase(entries.begin() + ptrdiff_t(index));
        return handles;
    }
};

}  // namespace

std::unique_ptr<PictureImageSource> MakePictureImageSource() { return std::make_unique<RunPictureImages>(); }

}  // namespace vorn
