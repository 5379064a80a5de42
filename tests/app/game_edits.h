// Changes made to a game folder the demo was written into, through the
// game's own readers and writers: the damage and the additions the
// end-to-end tests play with. Each fails the test when the file does not
// read back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorn::test {

// XORs the byte `fromEnd` places before the end of the file with `mask`.
void XorByteFromEnd(const std::string& file, size_t fromEnd, uint8_t mask);
// Cuts the file to half its length.
void TruncateToHalf(const std::string& file);
// Writes "Data/BasicData/TileSetData.dat" with two tilesets, the second
// record with a wrong check byte: reported, and the rest read.
void WriteTilesetsWithABadRecordCheck(const std::string& game);

// Appends one map per file name (CP932; "" for none) to the map table
// (type 0) of "Data/BasicData/SysDataBase.dat", each a copy of map 0 with
// that file name.
void AddMapRows(const std::string& game, const std::vector<std::string>& fileNames);

// Sets a number cell of "Data/BasicData/SysDataBase.dat".
void SetSystemDatabaseNumber(const std::string& game, int32_t type, int32_t data, int32_t content, int32_t value);
// Sets a string cell of it (CP932).
void SetSystemDatabaseString(const std::string& game, int32_t type, int32_t data, int32_t content,
                             const std::string& value);

// Replaces the commands of one common event of "Data/BasicData/CommonEvent.dat"
// by those of mkgame's source text (e.g. "move-to 1 10 11").
void ReplaceCommonEventCommands(const std::string& game, int32_t number, const std::string& source);

}  // namespace vorn::test
