// The texture the blend stage binds for a blend graph. A texture graph gives
// its own first texture; a graph held on 2D surfaces gives a texture of this
// path that holds its blend values, the ones the memory surfaces and the
// software renderer blend by, so that every mode blends alike.
#pragma once

namespace vorn {

struct GraphData;
struct MemImg;

// The texture to bind for the graph, 0 for none (no graph, or values that
// cannot be read or held).
int BlendTextureOfGraph(int graph);
// Before a texture draw: the values texture follows its graph's pixels
// while it is bound.
void UpdateBlendValuesTexture();
// Gives the values texture up (the device's end).
void ReleaseBlendValuesTexture();

// The other way round: a texture graph's blend values for a graph drawn on
// 2D surfaces, as the blend stage reads its texels: their alpha (255 in
// formats without one). NULL when a part cannot be read.
const MemImg* TextureGraphBlendValues(const GraphData& graph, MemImg* values);

}  // namespace vorn
