// The texture the blend stage binds for a blend graph. A texture graph gives
// its own first texture; a graph held on 2D surfaces gives a texture of this
// path that holds its blend values, the ones the memory surfaces and the
// software renderer blend by, so that every mode blends alike.
#pragma once

namespace vorn {

// The texture to bind for the graph, 0 for none (no graph, or values that
// cannot be read or held).
int BlendTextureOfGraph(int graph);
// Before a texture draw: the values texture follows its graph's pixels
// while it is bound.
void UpdateBlendValuesTexture();
// Gives the values texture up (the device's end).
void ReleaseBlendValuesTexture();

}  // namespace vorn
