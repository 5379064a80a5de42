/*
 * Turns indented source text into a tree of statements and gives checked access to their tokens.
 * ReadSource loads a file and hands its text to ParseSource, which splits it into lines, has
 * Tokenize cut each one and drops those without tokens. Build then nests the remaining lines by
 * indentation, calling itself for each block. Each statement carries its file name and line
 * number, so code that reads its values later can still report the exact place through Fail.
 * Mistakes surface as SourceError, and parsing stops at the first one.
 */
#include "tools/mkgame/source_text.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/text/text.h"

namespace vorn::mkgame {
namespace {

[[noreturn]] void FailAt(const std::string& file, int line, const std::string& message) {
    throw SourceError(file + ":" + std::to_string(line) + ": " + message);
}

// The number is stored because lines without tokens are dropped, so the position in the list no
// longer tells the line in the file.
struct Line {
    int number;
    size_t indent;
    std::vector<Token> tokens;
};

std::vector<Token> Tokenize(std::string_view text, const std::string& file, int line) {
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        // Skipping the carriage return lets files with CR LF line ends parse like those with LF.
        if (c == ' ' || c == '\r') {
            ++i;
        } else if (c == '\t') {
            FailAt(file, line, "a tab; indent and separate with spaces");
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            Token t{{}, true};
            for (++i;; ++i) {
                if (i >= text.size()) FailAt(file, line, "a quoted text without its closing quote");
                if (text[i] == '"') break;
                if (text[i] == '\\' && i + 1 < text.size()) {
                    char next = text[i + 1];
                    if (next == '"' || next == 'n') {
                        t.text += next == 'n' ? '\n' : '"';
                        ++i;
                        continue;
                    }
                    // Takes both backslashes in one step, so that the second can't start an
                    // escape: in \\n the n stays a letter, and in \\" the quote closes the text.
                    if (next == '\\') {
                        t.text += "\\\\";
                        ++i;
                        continue;
                    }
                }
                t.text += text[i];
            }
            ++i;
            tokens.push_back(std::move(t));
        } else {
            // A bare token doesn't end at '#', so C#5 stays whole. It does end at a quote, so a"b"
            // gives two tokens.
            size_t end = text.find_first_of(" \t\r\"", i);
            if (end == std::string_view::npos) end = text.size();
            tokens.push_back({std::string(text.substr(i, end - i)), false});
            i = end;
        }
    }
    return tokens;
}

// Lines [begin, end) at the indentation of lines[begin] become statements;
// deeper lines become the block of the statement above them.
std::vector<Statement> Build(const std::vector<Line>& lines, size_t& at, size_t indent,
                             const std::string& file, int depth = 0) {
    // Deeper than any game's blocks (the interpreter keeps 50 indents).
    if (depth > 100) FailAt(file, lines[at].number, "blocks nested more than 100 deep");
    std::vector<Statement> out;
    // `at` is shared with the nested calls: each moves it past its own block, and this loop goes
    // on from there. A shallower line ends the loop and is left to the caller.
    while (at < lines.size() && lines[at].indent >= indent) {
        const Line& l = lines[at];
        // Reached when a line falls back to a depth between two levels: with indents 0, 4, 2 the
        // inner block ends at the 2, which is still deeper than 0.
        if (l.indent > indent)
            FailAt(file, l.number, "indented deeper than the block it stands in");
        Statement s{file, l.number, l.tokens, {}};
        ++at;
        if (at < lines.size() && lines[at].indent > indent)
            s.block = Build(lines, at, lines[at].indent, file, depth + 1);
        out.push_back(std::move(s));
    }
    return out;
}

}  // namespace

void Statement::Fail(const std::string& message) const {
    FailAt(file, line, message);
}

const std::string& Statement::Text(size_t i) const {
    if (i >= tokens.size())
        Fail("\"" + keyword() + "\" needs more than " + std::to_string(tokens.size() - 1) +
             " values here");
    return tokens[i].text;
}

int32_t Statement::Int(size_t i) const {
    return ParseInt(Text(i), *this);
}

std::string Statement::Cp932(size_t i) const {
    return text::Utf8ToCp932(Text(i));
}

int32_t Statement::Option(std::string_view name, int32_t fallback, size_t from) const {
    // Quoted tokens are passed over, so a text that happens to equal an option's name isn't
    // mistaken for it. A name at the end of the statement fails in Int, as no value follows.
    for (size_t i = from; i < tokens.size(); ++i)
        if (!tokens[i].quoted && tokens[i].text == name) return Int(i + 1);
    return fallback;
}

bool Statement::Flag(std::string_view name, size_t from) const {
    for (size_t i = from; i < tokens.size(); ++i)
        if (!tokens[i].quoted && tokens[i].text == name) return true;
    return false;
}

void Statement::Expect(size_t count, const char* form, bool orMore) const {
    // The count includes the keyword itself.
    if (orMore ? tokens.size() < count : tokens.size() != count)
        Fail(std::string("expected: ") + form);
}

int32_t ParseInt(std::string_view text, const Statement& where) {
    bool negative = !text.empty() && text[0] == '-';
    std::string_view digits = negative ? text.substr(1) : text;
    int base = 10;
    // The sign is already off, so "-0x10" gives -16. A bare "0x" is too short for this branch and
    // fails below as a decimal.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits = digits.substr(2);
        base = 16;
    }
    // 64 bits leave room for 2147483648 before the sign is applied, so that INT32_MIN can be
    // written. 0xFFFFFFFF is out of range and does not become -1.
    int64_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    // The end check rejects trailing characters, as in "12a", where from_chars alone would succeed
    // with 12.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        where.Fail("not a whole number: " + std::string(text));
    if (negative) value = -value;
    if (value < INT32_MIN || value > INT32_MAX) where.Fail("out of range: " + std::string(text));
    return static_cast<int32_t>(value);
}

std::vector<Statement> ParseSource(std::string_view text, const std::string& file) {
    std::vector<Line> lines;
    int number = 0;
    size_t start = 0;
    // With "<=" a text that ends in a line feed yields one more empty line, which is dropped like
    // the other blank ones.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view raw = text.substr(start, end - start);
        ++number;
        size_t indent = raw.find_first_not_of(' ');
        if (indent != std::string_view::npos) {
            std::vector<Token> tokens = Tokenize(raw.substr(indent), file, number);
            if (!tokens.empty()) lines.push_back({number, indent, std::move(tokens)});
        }
        start = end + 1;
    }
    size_t at = 0;
    // The first line's indentation is the base level, so a file may be indented as a whole. Build
    // stops early at a line left of that base, which the check below reports.
    std::vector<Statement> out = Build(lines, at, lines.empty() ? 0 : lines[0].indent, file);
    if (at < lines.size())
        FailAt(file, lines[at].number, "indented less than the file's first line");
    return out;
}

std::vector<Statement> ReadSource(const std::string& path, const std::string& name) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // Copied at once, before building the message can change errno.
        const int error = errno;
        throw SourceError(path + ": cannot be read (" + std::strerror(error) + ")");
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ParseSource(text, name);
}

// Looks at the given level only, not into blocks. The pointer leads into the caller's vector and
// is valid only while that stays unchanged.
const Statement* Find(const std::vector<Statement>& statements, std::string_view keyword) {
    for (const Statement& s : statements)
        if (s.keyword() == keyword) return &s;
    return nullptr;
}

}  // namespace vorn::mkgame
