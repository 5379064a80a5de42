// What the mkgame source tests compare: the commands a source text builds,
// one command as expected, and the message a faulty text stops with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/mkgame/sources.h"

namespace vorn::mkgame::test {

inline std::vector<EventCommand> Commands(const std::string& text) {
    return BuildCommandList(ParseSource(text, "test.txt"));
}

inline EventCommand Command(std::vector<int32_t> arguments, uint8_t indent = 0,
                            std::vector<std::string> strings = {}) {
    EventCommand c(std::move(arguments), indent);
    c.strings = std::move(strings);
    return c;
}

// Empty when the text builds.
inline std::string ErrorOf(const std::string& text) {
    try {
        Commands(text);
    } catch (const SourceError& e) {
        return e.what();
    }
    return "";
}

}  // namespace vorn::mkgame::test
