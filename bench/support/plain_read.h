// The peer of the loaders: a whole file read with open/read(2) into a buffer.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/core/error_box.h"
#include "game/core/message_box.h"

namespace vorn::bench {

inline void ReadWithSyscalls(const std::string& path, std::vector<uint8_t>& buffer) {
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) std::abort();
    off_t size = ::lseek(fd, 0, SEEK_END);
    ::lseek(fd, 0, SEEK_SET);
    buffer.assign(static_cast<size_t>(size), 0);
    if (::read(fd, buffer.data(), buffer.size()) != size) std::abort();
    ::close(fd);
}

// The peer benchmark body: the whole file read again and again.
inline void RunPlainRead(::benchmark::State& state, const std::string& path, size_t bytes) {
    std::vector<uint8_t> buffer;
    for (auto _ : state) {
        ReadWithSyscalls(path, buffer);
        ::benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

// A failed load would only show boxes; the benchmarks check their results,
// so any report ends the run.
inline void AbortOnGameReports() {
    SetErrorBoxSink([](const std::string&, const std::string&, const std::string&) { std::abort(); });
    SetMessageBoxSink([](const std::string&, const std::string&, MessageBoxButtons) { std::abort(); });
}

}  // namespace vorn::bench
