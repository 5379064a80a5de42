// 2D surfaces: type-5 handles that name a rectangle of a surface-data
// record, the parts that 2D graphs are drawn through. Shares add a
// reference to the source's record, so a derived surface shows the source's
// pixels from its area position.
#pragma once

#include <cstdint>

#include "media/graphics/graph_flags.h"

namespace vorn {

constexpr int kSurface2DTableSize = 32768;
// Positions and sizes are 16-bit fields.
constexpr int kMaxSurface2DField = 0xFFFF;

struct Surface2D {
    int Check = 0;
    int* LostFlag = nullptr;
    uint16_t PartX = 0, PartY = 0;  // position within its graph
    uint16_t AreaX = 0, AreaY = 0;  // position of the rectangle in the surface data
    uint16_t Width = 0, Height = 0;
    int OwnerGraph = -1;
    int SurfaceData = -1;
};

// Handle, or -1 (logged). shareFrom (a Surface2D handle, or -1) lends its
// surface data; the area position then adds the lender's own.
int AddSurface2D(int width, int height, int partX, int partY, int ownerGraph, int shareFrom,
                 int areaX, int areaY, const GraphCreateFlags& flags);
Surface2D* GetSurface2DData(int handle);
// Stores the pointer and clears the int; the int becomes 1 when the surface goes.
int SetSurface2DLostFlag(int handle, int* flag);
int DeleteSurface2D(int handle);
// Every surface owned by the graph.
int DeleteGraphSurfaces2D(int graph);
int DeleteAllSurfaces2D();
// Restores lost surface data: the OR of the per-surface results.
int RestoreGraphSurfaces2D(int graph);
int RestoreAllSurfaces2D();
// Drops and remakes every part's memory surface (the graphics rebuild).
void ReleaseAllSurface2DSurfaces();
void RecreateAllSurface2DSurfaces();

int GetSurface2DNum();
int GetSurface2DHighWater();
// Graphs' 2D parts made as 2D surfaces from now on.
void InstallSurface2DMaker();
// Empties the table without deleting one by one (with the graph tables).
void ClearSurface2DTable();
// For the counter-wrap tests.
void SetSurface2DNextCheck(int check);

}  // namespace vorn
