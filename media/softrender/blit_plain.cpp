// The plain C++ loops: the fallback on processors without SSE2 and the
// baseline the vector loops are measured against.
#include <cstdint>
#include <cstring>
#include <utility>

#include "media/softrender/blit_case.h"
#include "media/softrender/blit_tables.h"
#include "media/softrender/word_ops.h"

namespace vorn {
namespace {
#include "media/softrender/blit_pixel.inl"

constexpr BlitTable kPlainTable = MakeBlitTable<PlainKernel>();
}  // namespace

const BlitFn* blit::PlainTable() {
    return kPlainTable.fn;
}

}  // namespace vorn
