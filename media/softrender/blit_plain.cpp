// The plain C++ loops: the fallback on processors without SSE2 and the
// baseline the vector loops are measured against.
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "media/softrender/blit_case.h"
#include "media/softrender/blit_tables.h"
#include "media/softrender/extend_case.h"
#include "media/softrender/word_ops.h"

namespace vorn {
namespace {
#include "media/softrender/blit_pixel.inl"
#include "media/softrender/extend_pixel.inl"

constexpr BlitTable kPlainTable = MakeBlitTable<PlainKernel>();
constexpr CaseTable<ExtendFn> kPlainExtendTable =
    MakeBlitTable<ExtendPlainKernel, ExtendFn, IsExtendCaseValid>();
}  // namespace

const BlitFn* blit::PlainTable() {
    return kPlainTable.fn;
}

const ExtendFn* blit::PlainExtendTable() {
    return kPlainExtendTable.fn;
}

}  // namespace vorn
