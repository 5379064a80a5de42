// The media-library entries through which the game's own image loading goes
// (the graphic cache, the transition graphic and the work images). The real
// entries answer by default; tests install a double that counts reads and
// hands out graph numbers.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/data/data_file.h"

namespace vorn {

class GraphicMedia {
  public:
    virtual ~GraphicMedia() = default;
    // The whole file through the archive-aware file entries (up to
    // kMaxPictureFileSize), with why it could not be opened or read whole.
    virtual DataFileRead ReadFile(const std::string& path);
    // A graph from an image file held in memory (transparency on, no
    // mirroring); -1 when it does not decode.
    virtual int CreateGraphFromMem(const std::vector<uint8_t>& image);
    // False for a handle that names no graph.
    virtual bool GetGraphSize(int graph, int& width, int& height);
    virtual int DerivationGraph(int x, int y, int width, int height, int graph);
    // The graphs that live now, of the kMaxGraphCount the table holds.
    virtual int GraphCount();
    virtual void DeleteGraph(int graph);
    virtual int LoadAlphaTextureGraph(const std::string& path);
    virtual int MakeGraph(int width, int height);
    virtual void ReloadFileGraphAll();
    // Makes the program's folder the current directory.
    virtual void EnterProgramFolder();
};

// The installed entries (the media library's until a test replaces them).
GraphicMedia& Graphics();
// Installs `media` (null puts the media library's back) and returns the
// previous one.
std::unique_ptr<GraphicMedia> SetGraphicMedia(std::unique_ptr<GraphicMedia> media);

}  // namespace vorn
