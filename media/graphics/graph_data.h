// Graphs: the media library's image objects, their table (type-1 handles)
// and the records behind the handles.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/graphics/entries.h"
#include "media/graphics/graph_flags.h"

namespace vorn {

constexpr int kGraphTableSize = kMaxGraphCount;
constexpr int kGraphMaxParts = 64;

// One surface of a graph: a surface-data handle and where the graph's
// pixels start in it (derived graphs share their source's data).
struct GraphPart {
    int handle = -1;
    int x = 0, y = 0;
    int surface2D = -1;  // the 2D surface of the part, when the 2D path made it
};

struct GraphData {
    int Check = 0;
    int* LostFlag = nullptr;  // set to 1 when the graph is deleted
    int Handle = -1;
    GraphCreateFlags Flags;
    int BlendImageRequest = 0;
    std::vector<GraphPart> Parts;
    std::string FileName;   // the image file it was loaded from, whole
    std::string Directory;  // the current directory when the name was stored
    int SrcX = 0, SrcY = 0;
    int Width = 0, Height = 0;
    int MovieHandle = -1;
    int ReloadPending = 0;
    int Reverse = 0;  // loaded mirrored
};

// New handle with the record only (no surfaces). Ends the process when the
// table is full.
int AddGraphHandle(int width, int height, int textureRequest, GraphData** out, int alphaRequest,
                   int paletteRequest);
// Handle with surfaces, or -1 (logged, nothing left) when they cannot be made.
int MakeGraphCore(int width, int height, int textureRequest, int alphaRequest, int paletteRequest);
int MakeGraphBody(int width, int height, int notUse3DFlag);
GraphData* GetGraphData(int handle);
// The record in a slot of the table, NULL for a free one.
GraphData* GetGraphDataAtSlot(int slot);
int GetGraphDataHandle(const GraphData* record);
int DeleteGraphBody(int handle, int logFlag);
int InitGraphBody(int logFlag);
int GetGraphNumBody();
int SetGraphLostFlag(int handle, int* flag);
int GetGraphSizeBody(int handle, int* width, int* height);
int SetGraphFileName(int handle, const char* name);
int FillGraphBody(int handle, int red, int green, int blue, int alpha);

// The table's counters, for the life-cycle tests.
int GetGraphHighWater();
void SetGraphNextCheck(int check);
// Empties the graph and surface-data tables without deleting one by one
// (library start-up and end).
void ResetGraphTables();

}  // namespace vorn
