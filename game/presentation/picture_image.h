// Picture images: each file is read once per division and its graphs are
// shared by every picture that shows it with that division.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vorn {

struct Picture;
struct PictureList;
class PictureImageSource;

struct PictureImageEntry {
    std::string fileName;  // as the command gave it; compared exactly
    int32_t image = 0;     // whole-image graph
    int32_t requestedColumns = 1, requestedRows = 1;
    std::vector<int32_t> cells;  // row by row
    int32_t cellWidth = 0, cellHeight = 0;
};

struct PictureImageCache {
    std::vector<PictureImageEntry> entries;  // in creation order
};

// The run's one cache; it lives as long as the program.
PictureImageCache& ThePictureImageCache();

// Gives the picture its image; false when the file could not be read into a
// graph (nothing is cached then).
bool PictureControl(Picture& picture, const std::string& fileName, int32_t columns, int32_t rows);

// Deletes every cached graph and empties the cache.
void ReleaseAllPictureImages();

// The run's picture list and cache as the graphic cache's release of one
// file's images sees them.
std::unique_ptr<PictureImageSource> MakePictureImageSource();

}  // namespace vorn
