// The loop tables of the unscaled blit, one per instruction set, indexed by
// BlitCaseIndex. Private to the renderer.
#pragma once

#include "media/softrender/blit_case.h"

namespace vorn::blit {

const BlitFn* PlainTable();
// NULL when this build has no such loops.
const BlitFn* Sse2Table();
const BlitFn* Avx2Table();

}  // namespace vorn::blit
