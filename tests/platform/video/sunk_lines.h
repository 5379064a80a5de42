// A log sink for FFmpeg's lines that keeps them for a test to read.
#pragma once

#include <mutex>
#include <string>
#include <utility>

namespace vorn::test {

inline std::mutex& SunkMutex() {
    static std::mutex mutex;
    return mutex;
}

inline std::string& SunkLines() {
    static std::string lines;
    return lines;
}

// The sink: FFmpeg may log from threads of its own.
inline void Sink(const char* utf8) {
    std::lock_guard<std::mutex> lock(SunkMutex());
    SunkLines() += utf8;
}

// What the sink took since the last call.
inline std::string TakeSunk() {
    std::lock_guard<std::mutex> lock(SunkMutex());
    return std::exchange(SunkLines(), std::string());
}

}  // namespace vorn::test
