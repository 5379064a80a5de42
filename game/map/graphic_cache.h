// The graphic cache: every image of the map screen (tiles, character sheets,
// parallax and fog) is read once by file name and kept as a whole-image graph
// followed by its cells. Window and system images are loaded uncached by
// LoadGraphicSP. Nothing here is saved; a device loss keeps the numbers and
// replaces the handles.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vorn {

struct GraphicCache {
    // File name (relative to the data folder) -> graphic number.
    std::map<std::string, int32_t> names;
    // Per graphic number: the whole image, then the cells row by row.
    std::vector<std::vector<int32_t>> handles;
    std::vector<int32_t> columns;
    std::vector<int32_t> rows;
};

// A picture file under the data folder as a new graph (a name that leaves the
// folder is not read). A failure names the file and the reason on standard
// error.
struct PictureLoad {
    int32_t graph = -1;  // -1 when not read or not decoded
    bool read = false;   // the file was read whole
};
PictureLoad LoadPictureGraph(const std::string& fileName);

// The run's one cache.
GraphicCache& TheGraphicCache();

// Graphs of the table kept free for what a game makes as it plays besides
// cells (each picture's whole image, fonts, windows, the pieces a frame
// draws): cells are cut only while the table has room for them beyond
// these, so that no set of pictures and graphics fills it.
constexpr int32_t kGraphsKeptFree = 1024;
// The cells the graph table has room for now.
int32_t CellRoom();
// "C x R cells, more than the N the graph table has room for", for the line
// that names a picture cut into fewer cells than asked.
std::string CellsOverRoom(int32_t columns, int32_t rows, int32_t room);

// mode 1: across and down are the cell size in pixels; otherwise the numbers
// of columns and rows. True when the graphic is cached afterwards (or the
// name is empty); false, with the missing-file box, when the file could not
// be read or did not decode. A count or cell size that gives no cells makes
// only the whole image. Where the graph table has no room for every cell,
// the rows of cells it has room for are cut (the others draw nothing), and
// standard error says so once.
bool LoadGraphic(const std::string& fileName, int32_t across, int32_t down, int32_t mode);
// The graphic number of a cached file, -1 when it is not cached.
int32_t FindGraphic(const std::string& fileName);
// Entry `index` of a graphic's handle list (0 the whole image), -1 outside.
int32_t GraphicHandle(int32_t graphic, int32_t index);

// The whole image uncached, -1 when it cannot be read (the box unless
// `quiet`). With `cellList` and more than one cell the list is replaced by
// the whole image followed by the cells. The caller owns every handle.
int32_t LoadGraphicSP(const std::string& fileName, int32_t columns, int32_t rows,
                      std::vector<int32_t>* cellList = nullptr, bool quiet = false);

// Builds every cached graphic's handles again, keeping numbers and counts.
// False at the first file that cannot be read (later entries keep theirs).
bool ReLoadGraphic();
// Deletes every cached handle and empties the cache. Always true.
bool ReleaseAllGraphics();

// The picture list and the picture image cache as the release of one file's
// images sees them; the pictures module installs its own (none is there
// until then).
class PictureImageSource {
  public:
    struct PictureFile {
        int32_t number;
        std::string fileName;
    };
    virtual ~PictureImageSource() = default;
    // Every picture's number and image file, in list order.
    virtual std::vector<PictureFile> PictureFiles() const = 0;
    // The file name of every picture image cache entry, in entry order.
    virtual std::vector<std::string> CachedImageFiles() const = 0;
    // Removes entry `index` from every list of the cache and hands back its
    // handles (whole image and cells), which the caller deletes.
    virtual std::vector<int32_t> TakeCachedImage(size_t index) = 0;
};

PictureImageSource& PictureImages();
bool PictureImageSourceInstalled();
std::unique_ptr<PictureImageSource> SetPictureImageSource(
    std::unique_ptr<PictureImageSource> source);

// Frees the picture image cache entries of `fileName` unless a picture still
// shows it; with `anyPicture` false the picture `pictureNumber` (the one
// being changed) does not count.
void ReleaseGraphicByName(const std::string& fileName, bool anyPicture, int32_t pictureNumber);

// The media library's restore callback: program folder, the library's own
// file graphs, the choice and message windows, the cache, the message icons
// and the picture images, in that order.
void RestoreGraphicsAfterDeviceLoss();

}  // namespace vorn
