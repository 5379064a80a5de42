// Graph textures: the pieces (3D surfaces, type-6 handles) a texture graph
// is divided into, each showing one rectangle of the graph from one
// power-of-two texture, with the four vertices that draw it.
#pragma once

#include <cstdint>
#include <vector>

#include "media/base/util.h"
#include "media/graphics/graph_flags.h"
#include "platform/d3d/d3d_types.h"

namespace vorn {

struct BaseImage;
struct GraphData;

inline constexpr int kSurface3DTableSize = 65536;

struct Surface3D {
    int check = 0;
    // Whole ints: a graph 32768 or more pixels wide has parts beyond x 32767.
    int x = 0, y = 0;             // top-left in the graph
    int u = 0, v = 0;             // pixels inside the texture
    int srcX = 0, srcY = 0;       // pixels in the image written into it
    int width = 0, height = 0;
    d3d::Vertex1 vertices[4]{};   // top-left, top-right, bottom-left, bottom-right
    uint8_t upperLeft[4]{};
    int owner = -1;               // graph handle
    int surfaceData = -1;         // holds the texture
};

int AddSurface3DData(int textureWidth, int textureHeight, int x, int y, int width, int height,
                     int srcX, int srcY, int owner, const Surface3D* source, int u, int v,
                     const GraphCreateFlags& flags);
Surface3D* GetSurface3D(int handle);
int DeleteSurface3D(int handle);
// Every record goes (device end, library end). -1 without Direct3D.
int DeleteAllSurface3DRecords();
int GetSurface3DNum();
int GetSurface3DHighWater();
void SetSurface3DNextCheck(int check);

// Power-of-two sizes covering `size`; whole: the graph must stay one texture
// where it can (draw targets, blend images).
std::vector<int> ComputeTextureDivision(int size, int whole);

int CreateGraphSurface3D(GraphData& graph);
int CreateDerivedGraphSurface3D(GraphData& graph, int x, int y, int width, int height,
                                const GraphData& source);
int DeleteGraphSurfaces3D(GraphData& graph);

// The source rectangle of the image (and alpha image) at (x, y) of the
// part's texture. Both rectangles are cut to what exists.
int TransferImageToSurface3D(const Rect& source, int x, int y, int handle,
                             const BaseImage& image, const BaseImage* alphaImage,
                             int alphaFromRed, int keyToAlpha);
int TransferImageToGraphParts3D(const BaseImage& image, const BaseImage* alphaImage, int srcX,
                                int srcY, GraphData& graph);
int RestoreGraphSurfaces3D(const GraphData& graph);

// Texture graphs are made by this path from now on.
void InstallTextureGraphs();

}  // namespace vorn
