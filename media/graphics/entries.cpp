/*
 * Forwards the public graph calls to the graphics layer's bodies through Locked, handing back the
 * body's result. The bodies count on the library lock being held, so code already inside the
 * library calls them directly rather than these entries. Nothing is checked here: a null name or
 * an unknown handle goes on to the body as it is.
 */
#include "media/graphics/entries.h"

#include "media/base/lock.h"
#include "media/graphics/graph_create.h"
#include "media/graphics/graph_data.h"
#include "media/graphics/graph_settings.h"

namespace vorn {
namespace {

// LoadGraph offers only a file name, so the other choices are fixed here: textures requested, no
// mirroring, movie option 0.
int LoadPlainGraphBody(const char* fileName) {
    return LoadGraphBody(fileName, 1, 0, 0);
}

}  // namespace

int MakeGraph(int width, int height, int notUse3DFlag) {
    return Locked(MakeGraphBody, width, height, notUse3DFlag);
}

int LoadGraph(const char* fileName) {
    return Locked(LoadPlainGraphBody, fileName);
}

int LoadAlphaTextureGraph(const char* fileName) {
    return Locked(LoadAlphaTextureGraphBody, fileName);
}

int CreateGraphFromMem(const void* image, size_t size, const void* alphaImage, size_t alphaSize,
                       int textureRequest, int reverseFlag) {
    return Locked(CreateGraphFromMemBody, image, size, alphaImage, alphaSize, textureRequest,
                  reverseFlag);
}

int DerivationGraph(int x, int y, int width, int height, int graphHandle) {
    return Locked(DerivationGraphBody, x, y, width, height, graphHandle);
}

int DeleteGraph(int graphHandle, int logFlag) {
    return Locked(DeleteGraphBody, graphHandle, logFlag);
}

int InitGraph(int logFlag) {
    return Locked(InitGraphBody, logFlag);
}

int GetGraphNum() {
    return Locked(GetGraphNumBody);
}

int GetGraphSize(int graphHandle, int* width, int* height) {
    return Locked(GetGraphSizeBody, graphHandle, width, height);
}

int FillGraph(int graphHandle, int red, int green, int blue, int alpha) {
    return Locked(FillGraphBody, graphHandle, red, green, blue, alpha);
}

int SetDrawValidGraphCreateFlag(int flag) {
    return Locked(SetDrawValidGraphCreateFlagBody, flag);
}

}  // namespace vorn
