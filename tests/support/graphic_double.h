// A double of the graph and file entries behind the game's image loading:
// files are named sizes, graphs are numbers handed out in order, and every
// read, creation, derivation and deletion is recorded.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/map/graphic_media.h"

namespace vorn::test {

class FakeGraphics : public GraphicMedia {
  public:
    struct Graph {
        int width = 0, height = 0;
        int source = -1;  // the whole image a derived graph shows
        int x = 0, y = 0;
        std::string file;  // the file the whole image came from
    };
    struct Derivation {
        int x, y, width, height, source;
    };

    // A file of the given image size; `decodes` false gives bytes that do
    // not make a graph.
    void AddFile(const std::string& path, int width, int height, bool decodes = true);
    void RemoveFile(const std::string& path) { files_.erase(path); }

    std::map<std::string, int> reads;  // path -> number of reads
    std::map<int, Graph> graphs;       // live graphs by handle
    std::vector<Derivation> derivations;
    std::vector<int> deleted;
    std::vector<std::string> calls;  // "read <path>", "reload", "enter", "alpha <path>", "make WxH"
    int nextHandle = 100;
    // Graphs made elsewhere, counted with the live ones.
    int otherGraphs = 0;

    DataFileRead ReadFile(const std::string& path) override;
    int CreateGraphFromMem(const std::vector<uint8_t>& image) override;
    bool GetGraphSize(int graph, int& width, int& height) override;
    int DerivationGraph(int x, int y, int width, int height, int graph) override;
    int GraphCount() override { return int(graphs.size()) + otherGraphs; }
    void DeleteGraph(int graph) override;
    int LoadAlphaTextureGraph(const std::string& path) override;
    int MakeGraph(int width, int height) override;
    void ReloadFileGraphAll() override { calls.push_back("reload"); }
    void EnterProgramFolder() override { calls.push_back("enter"); }

  private:
    std::map<std::string, std::vector<uint8_t>> files_;
};

// Installs a FakeGraphics for the life of a scope.
class ScopedFakeGraphics {
  public:
    ScopedFakeGraphics();
    ~ScopedFakeGraphics();
    ScopedFakeGraphics(const ScopedFakeGraphics&) = delete;
    ScopedFakeGraphics& operator=(const ScopedFakeGraphics&) = delete;
    FakeGraphics& operator*() { return *fake_; }
    FakeGraphics* operator->() { return fake_; }

  private:
    FakeGraphics* fake_;  // owned by the installed slot
    std::unique_ptr<GraphicMedia> previous_;
};

}  // namespace vorn::test
