// datdump: unscrambles one of a game's data files, verifies its check byte
// and prints its header and contents.
//
// Each format is one entry of the table in formats.cpp: a name, the file
// names it answers for, its header layout and a function that prints its
// records from the unscrambled cursor. A new format adds its entry there and
// its printer in a file of its own.
#pragma once

#include <cstdint>
#include <cstdio>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/data_file.h"
#include "game/data/event_command.h"

namespace vorn::datdump {

struct DumpFormat {
    const char* name;         // for --format
    const char* filePattern;  // Windows wildcard, case-insensitive, on the bare file name
    const ScrambledLayout& layout;
    // Prints the records from the position after the header; false when the
    // file is damaged (after printing what could be read and why).
    bool (*print)(DataFileCursor& cursor, std::ostream& out);
};

std::span<const DumpFormat> DumpFormats();

// The format named `name`, or else the one whose pattern the bare file name
// matches; null when none does.
const DumpFormat* FindFormat(std::string_view fileName, std::string_view name = {});

// Prints the header, the records and the check of one file's bytes. The
// result is the exit status: 0 for a sound file, 1 for a damaged file or a
// check that fails; then *failure (when given) says why in one line.
int DumpDataFile(std::vector<uint8_t> file, const std::string& fileName, const DumpFormat& format,
                 std::ostream& out, std::string* failure = nullptr);

// Helpers for the printers: CP932 text as quoted UTF-8 with control bytes
// escaped, and bytes as hexadecimal.
std::string Quoted(std::string_view cp932);
std::string Hex(std::span<const uint8_t> bytes);
// Integers in decimal, separated by blanks.
std::string Ints(std::span<const int32_t> values);
// The name at an index of a table of names, `none` past its end.
template <size_t N>
const char* NameOf(const char* const (&names)[N], size_t i, const char* none = "unknown") {
    return i < N ? names[i] : none;
}
// printf into a string of at most 255 bytes.
template <typename... Args>
std::string Fmt(const char* format, Args... args) {
    char line[256];
    std::snprintf(line, sizeof line, format, args...);
    return line;
}

// An event command as one line (its position, its indent drawn and given,
// its arguments and strings), with its move route below it; and a move
// route with its commands, each line after `indent`.
void PrintEventCommand(size_t index, const EventCommand& command, std::ostream& out);
void PrintMoveRoute(const MoveRoute& route, const std::string& indent, const char* label, std::ostream& out);

}  // namespace vorn::datdump
