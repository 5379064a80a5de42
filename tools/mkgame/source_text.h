// The readable source format of mkgame: UTF-8 text, one statement a line, a
// statement's block being the lines indented deeper below it.
//
//   statement := word or "quoted text", separated by blanks
//   # ...      a comment: from a '#' at the start of a token to the line's end
//   "..."      a quoted token; inside it \" is a quote, \n a line feed, and
//              every other backslash stays as written (\v[0] reaches the game
//              as \v[0], \\ as \\)
//
// Indentation is spaces only; a block's lines share one indentation.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::mkgame {

// A mistake in a source file, with its place.
class SourceError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct Token {
    std::string text;  // UTF-8
    bool quoted = false;
};

struct Statement {
    std::string file;
    int line = 0;
    std::vector<Token> tokens;  // at least one
    std::vector<Statement> block;

    // "file:line: message" as a SourceError.
    [[noreturn]] void Fail(const std::string& message) const;

    size_t size() const { return tokens.size(); }
    const std::string& keyword() const { return tokens[0].text; }
    // Token i as it stands; fails when the statement is shorter.
    const std::string& Text(size_t i) const;
    // Token i as a whole decimal or 0x hexadecimal integer.
    int32_t Int(size_t i) const;
    // Token i converted to CP932 (for game text).
    std::string Cp932(size_t i) const;
    bool Has(size_t i) const { return i < tokens.size(); }
    // The integer after the first bare token `name` from position `from` on,
    // or `fallback` when there is none.
    int32_t Option(std::string_view name, int32_t fallback, size_t from = 1) const;
    bool Flag(std::string_view name, size_t from = 1) const;
    // Fails unless the statement has exactly `count` tokens (`at least` with
    // `orMore`).
    void Expect(size_t count, const char* form, bool orMore = false) const;
};

// Parses a whole file's text; `file` names it in messages.
std::vector<Statement> ParseSource(std::string_view text, const std::string& file);
// Reads and parses a file on disk (UTF-8 path); `name` names it in messages.
std::vector<Statement> ReadSource(const std::string& path, const std::string& name);

// The first statement with the keyword, or null.
const Statement* Find(const std::vector<Statement>& statements, std::string_view keyword);

// A whole integer token, decimal or 0x hexadecimal, or fails with `where`.
int32_t ParseInt(std::string_view text, const Statement& where);

}  // namespace vorn::mkgame
