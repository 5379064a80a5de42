/*
 * Stands in for the game's image media without decoding or drawing. AddFile stores a 12-byte head
 * (marker, width, height) followed by the path, ReadFile hands those bytes out, and
 * CreateGraphFromMem turns them back into a graph that knows its size and file. Handles come from
 * one rising counter, so a deleted graph's number is not given out again. ScopedFakeGraphics puts
 * the double in place and later restores what was there.
 */
#include "tests/support/graphic_double.h"

#include <cstring>

namespace vorn::test {

namespace {
// A decodable fake image: the marker and the two sizes.
constexpr char kMarker[4] = {'F', 'I', 'M', 'G'};
}  // namespace

void FakeGraphics::AddFile(const std::string& path, int width, int height, bool decodes) {
    std::vector<uint8_t> bytes(12, 0);
    // Without the marker the head starts with four zero bytes, which CreateGraphFromMem refuses;
    // the file can still be read.
    if (decodes) std::memcpy(bytes.data(), kMarker, 4);
    std::memcpy(bytes.data() + 4, &width, 4);
    std::memcpy(bytes.data() + 8, &height, 4);
    // The path goes last so the graph can name its file.
    bytes.insert(bytes.end(), path.begin(), path.end());
    files_[path] = std::move(bytes);
}

DataFileRead FakeGraphics::ReadFile(const std::string& path) {
    // Counted before the lookup, so reads of missing files show up too.
    ++reads[path];
    calls.push_back("read " + path);
    auto it = files_.find(path);
    if (it == files_.end()) return {};
    return {DataFileStatus::Ok, it->second};
}

int FakeGraphics::CreateGraphFromMem(const std::vector<uint8_t>& image) {
    // A refused image uses up no handle.
    if (image.size() < 12 || std::memcmp(image.data(), kMarker, 4) != 0) return -1;
    Graph g;
    std::memcpy(&g.width, image.data() + 4, 4);
    std::memcpy(&g.height, image.data() + 8, 4);
    g.file.assign(image.begin() + 12, image.end());
    graphs[nextHandle] = g;
    return nextHandle++;
}

bool FakeGraphics::GetGraphSize(int graph, int& width, int& height) {
    auto it = graphs.find(graph);
    if (it == graphs.end()) return false;
    width = it->second.width;
    height = it->second.height;
    return true;
}

int FakeGraphics::DerivationGraph(int x, int y, int width, int height, int graph) {
    // Recorded before the check, so refused requests are listed as well. The rectangle is not
    // compared with the size of the source.
    derivations.push_back({x, y, width, height, graph});
    if (graphs.count(graph) == 0 || width <= 0 || height <= 0) return -1;
    graphs[nextHandle] = Graph{width, height, graph, x, y, graphs[graph].file};
    return nextHandle++;
}

void FakeGraphics::DeleteGraph(int graph) {
    // Unknown handles are recorded too. Graphs derived from this one stay in the map.
    deleted.push_back(graph);
    graphs.erase(graph);
}

int FakeGraphics::LoadAlphaTextureGraph(const std::string& path) {
    calls.push_back("alpha " + path);
    // Any path succeeds with a 640 x 480 graph; no file is looked up or counted as read.
    graphs[nextHandle] = Graph{640, 480, -1, 0, 0, path};
    return nextHandle++;
}

int FakeGraphics::MakeGraph(int width, int height) {
    calls.push_back("make " + std::to_string(width) + "x" + std::to_string(height));
    graphs[nextHandle] = Graph{width, height, -1, 0, 0, {}};
    return nextHandle++;
}

ScopedFakeGraphics::ScopedFakeGraphics() {
    auto fake = std::make_unique<FakeGraphics>();
    // The pointer is taken before the move, which leaves the local one empty.
    fake_ = fake.get();
    previous_ = SetGraphicMedia(std::move(fake));
}

ScopedFakeGraphics::~ScopedFakeGraphics() {
    // Scopes must end in the reverse order of their start, or a later one would bring back the
    // wrong media.
    SetGraphicMedia(std::move(previous_));
}

}  // namespace vorn::test
