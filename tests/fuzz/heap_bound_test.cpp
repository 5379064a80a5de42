// The live-heap bound every fuzz target's inputs run under, shown on a probe
// target that holds what its input asks for: many blocks each well under
// the fuzzer's limit on one block must fail it, blocks taken in turn must not.
#include "fuzz/support/heap_bound.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

struct Probe {
    uint32_t blockBytes = 0;
    uint32_t held = 0;    // blocks held at once until the input ends
    uint32_t inTurn = 0;  // blocks taken and freed one after another
    bool onThread = false;
    bool keep = false;  // the held blocks outlive the input
};

std::vector<std::unique_ptr<char[]>> kept;

void TakeBlocks(const Probe& p) {
    std::vector<std::unique_ptr<char[]>> held;
    for (uint32_t i = 0; i < p.held; ++i) {
        held.emplace_back(new char[p.blockBytes]);  // untouched, so the probe stays light
        held.back()[0] = 1;
    }
    for (uint32_t i = 0; i < p.inTurn; ++i) {
        std::unique_ptr<char[]> block(new char[p.blockBytes]);
        block[0] = 1;
    }
    if (p.keep)
        for (auto& block : held) kept.push_back(std::move(block));
}

int RunInput(const Probe& p) {
    return LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(&p), sizeof p);
}

constexpr uint32_t k60MB = 60u << 20;
constexpr char kReport[] = "holds [0-9]+ bytes of live heap, more than the 256 MB bound";

}  // namespace

extern "C" int VornFuzzTargetInput(const uint8_t* data, size_t size) {
    Probe p;
    if (size != sizeof p) return 0;
    std::memcpy(&p, data, sizeof p);
    if (p.onThread)
        std::thread([&p] { TakeBlocks(p); }).join();
    else
        TakeBlocks(p);
    return 0;
}

namespace vorn::fuzz {
namespace {

TEST(LiveHeapBound, AnInputHoldingManyBlocksUnderTheBlockLimitFailsNamingItsBytes) {
    const struct {
        const char* what;
        Probe probe;
    } cases[] = {
        {"five blocks of 60 MB", {k60MB, 5, 0, false, false}},
        {"five blocks of 60 MB on another thread", {k60MB, 5, 0, true, false}},
        {"4,200 blocks of 64 KB", {64u << 10, 4200, 0, false, false}},
    };
    for (const auto& c : cases) EXPECT_DEATH(RunInput(c.probe), kReport) << c.what;
}

TEST(LiveHeapBound, AnInputMayHoldUpToTheBoundAndTakeFarMoreInTurn) {
    EXPECT_EQ(RunInput({k60MB, 4, 0, false, false}), 0);
    EXPECT_EQ(RunInput({k60MB, 0, 8, true, false}), 0);  // 480 MB in all, 60 MB at a time
    EXPECT_EQ(RunInput({k60MB, 3, 4, false, false}), 0);
}

// What earlier inputs left held (a cache, the fuzzer's own corpus) is not
// the running input's.
TEST(LiveHeapBound, AnInputIsChargedOnlyForWhatItTakes) {
    EXPECT_EQ(RunInput({k60MB, 4, 0, false, true}), 0);
    EXPECT_EQ(RunInput({k60MB, 4, 0, false, true}), 0);
    EXPECT_DEATH(RunInput({k60MB, 5, 0, false, false}), kReport);
    kept.clear();
}

}  // namespace
}  // namespace vorn::fuzz
