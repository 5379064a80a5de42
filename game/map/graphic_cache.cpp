/*
 * Loads picture files from the data folder, cuts them into cells and keeps the resulting graph
 * handles. LoadGraphic stores a file once under its name; FindGraphic turns the name into a number
 * and GraphicHandle turns number and cell index into a handle. LoadGraphicSP loads without
 * storing, so its handles are the caller's to release. ReLoadGraphic makes the handles again under
 * the same numbers, while ReleaseAllGraphics empties the cache and ends the numbers given out
 * before. The pictures' own image cache is separate and is reached through the installed
 * PictureImageSource.
 */
#include "game/map/graphic_cache.h"

#include <algorithm>
#include <optional>
#include <string>

#include "game/core/base_utils.h"
#include "game/core/game_services.h"
#include "game/core/message_box.h"
#include "game/core/run_values.h"
#include "game/data/data_file.h"
#include "game/map/graphic_media.h"
#include "media/media.h"
#include "platform/fs/fs.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

const char* ReadErrorCaption() {
    return text::Sjis("ファイル読み込みエラー");
}

// The data folder path joined with the name; the plain join is what the box
// shows, the confined one what is read (nullopt: the name leaves the folder).
struct DataPath {
    std::string shown;
    std::optional<std::string> read;
};

DataPath JoinDataPath(const std::string& fileName) {
    return {DataFolderPath + fileName, fs::ConfineToFolder(DataFolderPath, fileName)};
}


// Appends the cells of `whole` (read from `fileName`), row by row, as many
// rows as the graph table has room for; the rows cut. Counts that leave no
// whole pixel per cell make none.
int32_t AppendCells(std::vector<int32_t>& list, int32_t whole, int32_t columns, int32_t rows,
                    const std::string& fileName) {
    int w = 0, h = 0;
    if (columns <= 0 || rows <= 0 || !Graphics().GetGraphSize(whole, w, h)) return 0;
    // Whole-number division, so pixels left over at the right and bottom belong to no cell: 100
    // pixels in 3 columns make cells of 33.
    const int cellW = w / columns, cellH = h / rows;
    if (cellW <= 0 || cellH <= 0) return 0;
    const int32_t room = CellRoom();
    int32_t cut = rows;
    if (int64_t(columns) * rows > room) {
        // Only complete rows are cut, which keeps the index arithmetic intact. With room for 30, a
        // sheet of 4 x 10 cells gets 7 rows, 28 cells.
        cut = room / columns;
        // A window or sheet loaded again at every use is named once.
        LoadReportOnce once;
        ReportLoadFailure(LoadedKind::kPicture, JoinDataPath(fileName).shown,
                          CellsOverRoom(columns, rows, room) +
                              (cut == 0 ? std::string("; none are cut, they draw nothing")
                                        : "; its first " + std::to_string(cut) +
                                              " rows are cut, the others draw nothing"));
    }
    // With the whole picture already at index 0, the cell at row r and column c lands at 1 + r x
    // columns + c.
    for (int32_t r = 0; r < cut; ++r)
        for (int32_t c = 0; c < columns; ++c)
            list.push_back(Graphics().DerivationGraph(c * cellW, r * cellH, cellW, cellH, whole));
    return cut;
}

// Deletes the graphs but leaves the numbers in the list, so the caller must clear or discard it
// afterwards.
void DeleteAll(const std::vector<int32_t>& list) {
    for (int32_t handle : list) Graphics().DeleteGraph(handle);
}

std::unique_ptr<PictureImageSource>& InstalledPictureImages() {
    static std::unique_ptr<PictureImageSource> source;
    return source;
}

}  // namespace

// Keeps two failures apart: read stays unset when the file could not be read, while read set with
// graph -1 means the bytes arrived but made no picture. ReLoadGraphic stops at the first and goes
// on after the second. An empty name returns without a report.
PictureLoad LoadPictureGraph(const std::string& fileName) {
    const DataPath path = JoinDataPath(fileName);
    PictureLoad load;
    if (fileName.empty()) return load;
    if (!path.read) {
        ReportLoadFailure(LoadedKind::kPicture, path.shown, "the name leaves the game's data folder");
        return load;
    }
    const DataFileRead file = Graphics().ReadFile(*path.read);
    if (file.status != DataFileStatus::Ok) {
        ReportLoadFailure(LoadedKind::kPicture, path.shown, DataFileFailure(file));
        return load;
    }
    load.read = true;
    // Takes away a reason left by an earlier load, so that the one taken below belongs to this
    // picture.
    TakeLoadRefusal();
    load.graph = Graphics().CreateGraphFromMem(file.bytes);
    if (load.graph == -1) {
        const std::string why = TakeLoadRefusal();
        ReportLoadFailure(LoadedKind::kPicture, path.shown,
                          why.empty() ? RefusedDataReason(LoadedKind::kPicture, file.bytes) : why);
    }
    return load;
}

GraphicCache& TheGraphicCache() {
    static GraphicCache cache;
    return cache;
}

// Held at 0 when the table is already fuller than the reserve allows.
int32_t CellRoom() {
    return std::max(0, kMaxGraphCount - kGraphsKeptFree - Graphics().GraphCount());
}

std::string CellsOverRoom(int32_t columns, int32_t rows, int32_t room) {
    return std::to_string(columns) + " x " + std::to_string(rows) + " cells, more than the " +
           std::to_string(room) + " the graph table has room for";
}

// An empty name and one already stored both count as success. A stored file keeps its first
// division, even if this call asks for another.
bool LoadGraphic(const std::string& fileName, int32_t across, int32_t down, int32_t mode) {
    GraphicCache& cache = TheGraphicCache();
    if (fileName.empty() || cache.names.count(fileName) != 0) return true;
    const int32_t whole = LoadPictureGraph(fileName).graph;
    if (whole == -1) {
        ShowMessageBox(FormatText(text::Sjis("■LoadGraphic error:ファイル %s が見つかりません\n"),
                                  JoinDataPath(fileName).shown.c_str()),
                       ReadErrorCaption(), MessageBoxButtons::OkCancel);
        return false;
    }
    int32_t columns = across, rows = down;
    // In mode 1 across and down are a cell's size in pixels: a picture of 128 x 192 with 32 and 48
    // gives 4 columns and 4 rows. Otherwise they are the counts themselves.
    if (mode == 1) {
        int w = 0, h = 0;
        Graphics().GetGraphSize(whole, w, h);
        columns = across > 0 ? w / across : 0;
        rows = down > 0 ? h / down : 0;
    }
    std::vector<int32_t> list{whole};
    // Takes the number of rows really cut, so a reload asks for that many and not for the full
    // sheet.
    rows = AppendCells(list, whole, columns, rows, fileName);
    // Counts that made no cells are stored as none, so a reload makes none either.
    if (list.size() == 1) columns = rows = 0;
    // The number is the size of handles before the push, which makes it the index of the new
    // entry. names, columns, rows and handles must grow together.
    cache.names.emplace(fileName, static_cast<int32_t>(cache.handles.size()));
    cache.columns.push_back(columns);
    cache.rows.push_back(rows);
    cache.handles.push_back(std::move(list));
    return true;
}

int32_t FindGraphic(const std::string& fileName) {
    const GraphicCache& cache = TheGraphicCache();
    auto it = cache.names.find(fileName);
    return it == cache.names.end() ? -1 : it->second;
}

// Index 0 is the whole picture and cells start at 1: in a sheet of 4 columns, row 2 and column 1,
// both counted from 0, are at 1 + 2 x 4 + 1 = 10. Numbers outside either list give -1.
int32_t GraphicHandle(int32_t graphic, int32_t index) {
    const GraphicCache& cache = TheGraphicCache();
    if (graphic < 0 || static_cast<size_t>(graphic) >= cache.handles.size()) return -1;
    const std::vector<int32_t>& list = cache.handles[static_cast<size_t>(graphic)];
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return -1;
    return list[static_cast<size_t>(index)];
}

// Gives the whole picture's handle, or -1. With quiet the message box is left out, but
// LoadPictureGraph still reports the failure.
int32_t LoadGraphicSP(const std::string& fileName, int32_t columns, int32_t rows,
                      std::vector<int32_t>* cellList, bool quiet) {
    if (fileName.empty()) return -1;
    const int32_t whole = LoadPictureGraph(fileName).graph;
    if (whole == -1) {
        if (!quiet)
            ShowMessageBox(
                FormatText(
                    text::Sjis("■LoadGraphicSP error:ファイル %s (分割 %d,%d)が見つかりません\n"),
                    JoinDataPath(fileName).shown.c_str(), columns, rows),
                ReadErrorCaption(), MessageBoxButtons::OkCancel);
        return -1;
    }
    // A single-cell division leaves cellList untouched. Otherwise its old numbers are dropped
    // without deleting their graphs, so the caller has to release those first.
    if (cellList && (columns > 1 || rows > 1)) {
        cellList->clear();
        cellList->push_back(whole);
        AppendCells(*cellList, whole, columns, rows, fileName);
    }
    return whole;
}

// Stops with false at the first file that cannot be read; that entry and those not yet reached
// keep their old handles.
bool ReLoadGraphic() {
    GraphicCache& cache = TheGraphicCache();
    for (const auto& [name, number] : cache.names) {
        if (name.empty()) continue;
        const auto index = static_cast<size_t>(number);
        if (index >= cache.handles.size()) continue;
        const PictureLoad load = LoadPictureGraph(name);
        if (!load.read) {
            ShowMessageBox(
                FormatText(text::Sjis("■ReLoadGraphic error:ファイル %s が見つかりません\n%s"),
                           JoinDataPath(name).shown.c_str(), name.c_str()),
                ReadErrorCaption(), MessageBoxButtons::OkCancel);
            return false;
        }
        std::vector<int32_t>& list = cache.handles[index];
        // The old graphs go only after the file was read, and before the new cells are cut, so
        // that they do not take up room in the graph table.
        DeleteAll(list);
        list.clear();
        const int32_t whole = load.graph;
        // A refused picture is stored as -1, which keeps the entry and its number in place.
        list.push_back(whole);
        if (whole != -1) AppendCells(list, whole, cache.columns[index], cache.rows[index], name);
    }
    return true;
}

bool ReleaseAllGraphics() {
    GraphicCache& cache = TheGraphicCache();
    for (const std::vector<int32_t>& list : cache.handles) DeleteAll(list);
    cache = GraphicCache();
    return true;
}

// Dereferences the installed source, so one must have been set; PictureImageSourceInstalled tells
// whether it has.
PictureImageSource& PictureImages() {
    return *InstalledPictureImages();
}

bool PictureImageSourceInstalled() {
    return InstalledPictureImages() != nullptr;
}

// The former source goes back to the caller, who then owns it; passing null leaves none installed.
std::unique_ptr<PictureImageSource> SetPictureImageSource(
    std::unique_ptr<PictureImageSource> source) {
    std::swap(source, InstalledPictureImages());
    return source;
}

// Releases the cached images of a file unless a picture still uses it. With anyPicture false,
// picture pictureNumber does not count as a user.
void ReleaseGraphicByName(const std::string& fileName, bool anyPicture, int32_t pictureNumber) {
    if (fileName.empty()) return;
    PictureImageSource& pictures = PictureImages();
    for (const PictureImageSource::PictureFile& picture : pictures.PictureFiles()) {
        if (!anyPicture && picture.number == pictureNumber) continue;
        if (picture.fileName == fileName) return;
    }
    std::vector<std::string> files = pictures.CachedImageFiles();
    for (size_t i = 0; i < files.size();) {
        if (files[i] != fileName) {
            ++i;
            continue;
        }
        // The source's entry and the local name are removed at the same index, which keeps both
        // lists in step. i stays put because the next name moves into its place: releasing a from
        // a, b, a removes index 0, passes b, then removes index 1.
        DeleteAll(pictures.TakeCachedImage(i));
        files.erase(files.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void RestoreGraphicsAfterDeviceLoss() {
    Graphics().EnterProgramFolder();
    Graphics().ReloadFileGraphAll();
    PresentationServices& presentation = *Services().presentation;
    presentation.LoadChoiceWindowImages();
    presentation.LoadMessageWindowImage();
    // The result is not looked at, so the icons and pictures are restored even when a cached file
    // cannot be read.
    ReLoadGraphic();
    presentation.LoadIconList();
    presentation.RePictureControl();
}

}  // namespace vorn
