/*
 * Passes each media call on to the library function in namespace vorn, adapting vectors,
 * references and error codes, and owns the one installed object that Graphics() hands out.
 * SetGraphicMedia swaps that object, so callers should fetch it through Graphics() at each use
 * instead of holding a reference.
 */
#include "game/map/graphic_media.h"

#include "game/core/run_values.h"
#include "game/data/data_file.h"
#include "media/media.h"
#include "platform/fs/fs.h"

namespace vorn {

DataFileRead GraphicMedia::ReadFile(const std::string& path) { return ReadDataFile(path, kMaxPictureFileSize); }

int GraphicMedia::CreateGraphFromMem(const std::vector<uint8_t>& image) {
    if (image.empty()) return -1;
    // The vorn:: prefix is needed: inside the class the member of the same name hides the library
    // function.
    return vorn::CreateGraphFromMem(image.data(), image.size(), nullptr, 0, 1, 0);
}

bool GraphicMedia::GetGraphSize(int graph, int& width, int& height) {
    return vorn::GetGraphSize(graph, &width, &height) == 0;
}

int GraphicMedia::DerivationGraph(int x, int y, int width, int height, int graph) {
    return vorn::DerivationGraph(x, y, width, height, graph);
}

int GraphicMedia::GraphCount() {
    return vorn::GetGraphNum();
}

void GraphicMedia::DeleteGraph(int graph) {
    vorn::DeleteGraph(graph, 0);
}

int GraphicMedia::LoadAlphaTextureGraph(const std::string& path) {
    return vorn::LoadAlphaTextureGraph(path.c_str());
}

int GraphicMedia::MakeGraph(int width, int height) {
    return vorn::MakeGraph(width, height, 0);
}

void GraphicMedia::ReloadFileGraphAll() {
    vorn::ReloadFileGraphAll();
}

void GraphicMedia::EnterProgramFolder() {
    if (!ProgramFolder.empty()) fs::ChangeDirectory(ProgramFolder);
}

namespace {

std::unique_ptr<GraphicMedia>& Installed() {
    static std::unique_ptr<GraphicMedia> media = std::make_unique<GraphicMedia>();
    return media;
}

}  // namespace

GraphicMedia& Graphics() {
    return *Installed();
}

std::unique_ptr<GraphicMedia> SetGraphicMedia(std::unique_ptr<GraphicMedia> media) {
    // Null becomes a default object, so the holder is never empty and Graphics() can dereference
    // it unchecked.
    if (!media) media = std::make_unique<GraphicMedia>();
    std::swap(media, Installed());
    return media;
}

}  // namespace vorn
