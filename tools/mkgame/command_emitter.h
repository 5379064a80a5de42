// The emitter of event-command statements, shared by the source files that
// turn statements into commands.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/mkgame/sources.h"

namespace vorn::mkgame {

// The interpreter keeps branch results for indents 0 to 49.
inline constexpr int kMaxIndent = 49;

struct Emitter {
    std::vector<EventCommand>& out;

    void Add(std::vector<int32_t> arguments, int indent, std::vector<std::string> strings = {}) {
        EventCommand& c = out.emplace_back(std::move(arguments), static_cast<uint8_t>(indent));
        c.strings = std::move(strings);
    }
    void Block(const std::vector<Statement>& block, int indent);
    void One(const Statement& s, int indent);
    void Choices(const Statement& s, int indent);
    void Branch(const Statement& s, int indent);
    void Set(const Statement& s, int indent);
    void Picture(const Statement& s, int indent);
    // The party (270) and download (260) statements (party_source.cpp).
    void Party(const Statement& s, int indent);
    void Download(const Statement& s, int indent);
    // The text branch, text operations, key input and world values
    // (world_command_source.cpp); false for any other statement.
    bool WorldStatement(const Statement& s, int indent);
    void TextBranch(const Statement& s, int indent);
    void Text(const Statement& s, int indent);
    void Key(const Statement& s, int indent);
    void Get(const Statement& s, int indent);
};

// = += -= *= /= %= max= min= abs=, as the variable operations number them.
int32_t AssignmentOperator(const std::string& text, const Statement& where);

}  // namespace vorn::mkgame
