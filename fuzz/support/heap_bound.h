// Every fuzz target's input runs through one entry (heap_bound.cpp) that
// fails it once the live heap it holds passes a bound: a reader that keeps
// many blocks, each under the fuzzer's limit on one block, is a finding too.
// The bytes an input holds are those allocated and not freed since it began,
// on any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorn::fuzz {

inline constexpr size_t kLiveHeapBound = size_t(256) << 20;

// Starts the count; the watching entry does it before the first input.
void WatchLiveHeap();

}  // namespace vorn::fuzz

// Each target's own entry: vorn_fuzz compiles a target's
// LLVMFuzzerTestOneInput under this name, and the watching entry, which
// libFuzzer and the seed replays call, calls it.
extern "C" int VornFuzzTargetInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
