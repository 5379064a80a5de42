// What the graph drawing operations share: binding a part's texture and
// writing its quad into the batch.
#pragma once

namespace vorn {

struct GraphData;
struct Surface3D;

// A drawn corner: screen position, texture coordinates and the graph pixel
// it shows (for the blend texture).
struct QuadCorner {
    float x, y, u, v, bu, bv;
};

// Opens the scene and applies the draw state with the graph's first part.
// -1 for a graph without a valid first part.
int BeginGraphDraw(const GraphData& graph, int applyFlags);
// Ends the scene when drawing goes straight to the front screen.
void EndGraphDraw();
// The current device's vertex type (1 plain, 2 with a blend texture).
int GetVertexType();
// Binds the part's texture and batches the quad of the corners, in the
// order top-left, top-right, bottom-left, bottom-right.
int DrawPartQuad(const Surface3D& part, const QuadCorner corners[4]);
// Draws the four corners at once as a triangle strip, outside the batch.
int DrawPartStrip(const Surface3D& part, const QuadCorner corners[4]);
// A free quadrilateral: one quad when it is a parallelogram, else a grid.
int DrawModiPart(const Surface3D& part, const QuadCorner corners[4]);

}  // namespace vorn
