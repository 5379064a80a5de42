/*
 * Changes or damages the data files of a game folder in place, so that a test can start from a
 * game with known differences. A file is read whole into memory, altered there and written back
 * whole; the database and common event edits decode it and encode it again in between. The
 * database edits share one read, edit and write path, which leaves the file alone when the edit
 * fails. Failures are reported as fatal test failures, which end the helper but not the test that
 * called it.
 */
#include "tests/app/game_edits.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/data/common_event.h"
#include "game/data/common_event_writer.h"
#include "game/data/data_file.h"
#include "game/data/database.h"
#include "game/data/database_files.h"
#include "game/data/database_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tileset_fixture.h"
#include "tools/mkgame/source_text.h"
#include "tools/mkgame/sources.h"

namespace vorn::test {
namespace {

std::vector<uint8_t> FileBytes(const std::string& file) {
    const std::string s = ReadFile(file);
    return {s.begin(), s.end()};
}

// Binary mode keeps the bytes free of line end changes, and truncation removes the tail of a
// longer old file.
void WriteBytes(const std::string& file, const std::vector<uint8_t>& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

// Counts back from the last byte, which is 0: in a file of 10 bytes, 3 means index 6. The size
// check keeps the subtraction from wrapping around. A mask of 0 changes nothing, and the same call
// twice restores the file.
void XorByteFromEnd(const std::string& file, size_t fromEnd, uint8_t mask) {
    std::vector<uint8_t> bytes = FileBytes(file);
    ASSERT_GT(bytes.size(), fromEnd) << file;
    bytes[bytes.size() - 1 - fromEnd] ^= mask;
    WriteBytes(file, bytes);
}

// An odd size rounds down, 101 bytes to 50; a missing file throws.
void TruncateToHalf(const std::string& file) {
    std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
}

// Replaces the game's tileset file with a built one; the fixture gives the position of the byte to
// spoil.
void WriteTilesetsWithABadRecordCheck(const std::string& game) {
    TilesetFixture tileset = BuildTilesetFixture(0xCF);
    WriteBytes(game + "/Data/BasicData/TileSetData.dat", tileset.PatchByte(tileset.secondCheckAt, 0xFE).File());
}

namespace {

// Reads "Data/BasicData/SysDataBase.dat", lets `edit` change it and writes it back.
template <typename Edit>
void EditSystemDatabase(const std::string& game, Edit edit) {
    const std::string path = game + "/Data/BasicData/SysDataBase.dat";
    DataFileCursor cursor(FileBytes(path), kDatabaseLayout, "SysDataBase.dat");
    Database db;
    ASSERT_EQ(ReadDbDat(cursor, db.types, db.formatVersion), DbDatStatus::Ok) << path;
    edit(db);
    // A failed assertion inside the edit leaves only the edit, so this check is what keeps a
    // half-changed database from being written. A fatal failure from earlier in the same test also
    // stops the write.
    if (testing::Test::HasFatalFailure()) return;
    WriteBytes(path, WriteDbDatFile(db));
}

}  // namespace

void AddMapRows(const std::string& game, const std::vector<std::string>& fileNames) {
    EditSystemDatabase(game, [&](Database& db) {
        ASSERT_FALSE(db.types.empty());
        std::vector<DbDataRow>& rows = db.types[0].rows;
        ASSERT_FALSE(rows.empty());
        for (const std::string& name : fileNames) {
            // A full copy of row 0, so the new row has its other values; it must not be a
            // reference, as adding to the rows can move them. With 3 rows, two names become rows 3
            // and 4.
            DbDataRow row = rows[0];
            ASSERT_FALSE(row.strings.empty());
            row.strings[0] = name;
            rows.push_back(row);
        }
    });
}

void SetSystemDatabaseNumber(const std::string& game, int32_t type, int32_t data, int32_t content, int32_t value) {
    EditSystemDatabase(game, [&](Database& db) {
        ASSERT_TRUE(db.SetDbIntValue(type, data, content, value)) << type << " " << data << " " << content;
    });
}

void SetSystemDatabaseString(const std::string& game, int32_t type, int32_t data, int32_t content,
                             const std::string& value) {
    EditSystemDatabase(game, [&](Database& db) {
        ASSERT_TRUE(db.SetDbStringValue(type, data, content, value)) << type << " " << data << " " << content;
    });
}

// Swaps the command list alone and keeps the event's other fields. Numbers start at 0, so in a
// table of 5 the last is 4.
void ReplaceCommonEventCommands(const std::string& game, int32_t number, const std::string& source) {
    const std::string path = game + "/Data/BasicData/CommonEvent.dat";
    CommonEventTable table;
    ASSERT_EQ(ParseCommonEventFile(FileBytes(path), table), CommonEventFileStatus::Ok) << path;
    ASSERT_LT(number, table.count());
    table.events[static_cast<size_t>(number)].commands =
        mkgame::BuildCommandList(mkgame::ParseSource(source, "test.txt"));
    std::optional<std::vector<uint8_t>> file = BuildCommonEventFile(table);
    // The build can give no file, and then the old one stays untouched.
    ASSERT_TRUE(file);
    WriteBytes(path, *file);
}

}  // namespace vorn::test
