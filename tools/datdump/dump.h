// datdump: unscrambles one of a game's data files, verifies its check byte
// and prints its header and contents.
//
// Each format is one entry of the table in formats.cpp: a name, the file
// names it answers for, its header layout and a function that prints its
// records from the unscrambled cursor. A new format adds its entry there and
// its printer in a file of its own.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/data_file.h"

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
// check that fails.
int DumpDataFile(std::vector<uint8_t> file, const std::string& fileName, const DumpFormat& format,
                 std::ostream& out);

// Helpers for the printers: CP932 text as quoted UTF-8 with control bytes
// escaped, and bytes as hexadecimal.
std::string Quoted(std::string_view cp932);
std::string Hex(std::span<const uint8_t> bytes);

}  // namespace vorn::datdump
