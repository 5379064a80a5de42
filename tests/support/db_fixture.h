// The two files of a database written field by field from the format tables
// with ByteWriter, from a short description: types with integer and string
// columns, data rows and names. Apart from the game's own writer, so that a
// field-order mistake in either shows up.
//
//   DbFixture db;
//   db.Type("Items").Int("Price", 10).Str("Name").Row("Potion", {50, "Potion"});
//   db.WriteTo(dir, "BasicData\\DataBase");
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vorn::test {

class TempDir;

using DbCell = std::variant<int32_t, std::string>;

// How a type record begins: the bare column count; -1 and the column count;
// or a marker of -2 or below, the data-name mode and the column count.
enum class DbLeadForm { ColumnCount, MarkerOnly, MarkerAndMode };

struct DbFixtureColumn {
    bool isString = false;
    std::string name;  // CP932, as every text here
    int32_t defaultValue = 0;
    // The per-content fields of format 0xC1.
    uint8_t setting = 0;
    std::string text;
    std::vector<std::string> textList;
    std::vector<int32_t> numberList;
};

struct DbFixtureRow {
    std::string name;
    std::vector<DbCell> cells;  // in column order; missing cells are 0 or ""
};

struct DbFixtureType {
    std::string name, memo;
    std::vector<DbFixtureColumn> columns;
    std::vector<DbFixtureRow> rows;
    DbLeadForm lead = DbLeadForm::MarkerAndMode;
    int32_t marker = -2;  // the lead of MarkerAndMode
    int32_t dataNameMode = 0;
    // Written as the data names instead of the rows' names (another count).
    std::optional<std::vector<std::string>> dataNames;

    DbFixtureType& Int(std::string name, int32_t defaultValue = 0);
    DbFixtureType& Str(std::string name);
    DbFixtureType& Row(std::string name, std::vector<DbCell> cells);

    // Integer columns take slots 1000, 1001, ... and string columns 2000,
    // 2001, ... in column order.
    std::vector<int32_t> Descriptors() const;
};

struct DbFixture {
    static constexpr std::array<uint8_t, 3> kSeeds{0x21, 0x7A, 0xC4};
    static constexpr size_t kVersionAt = 10;
    static constexpr size_t kTypeCountAt = 11;

    uint8_t version = 0xC1;
    std::vector<DbFixtureType> types;

    DbFixtureType& Type(std::string name);

    // The ".dat" image before scrambling: a zero header, then the body.
    std::vector<uint8_t> PlainDat() const;
    // The ".dat" file, scrambled with the seeds (all zero: a plain file).
    std::vector<uint8_t> Dat(std::array<uint8_t, 3> seeds = kSeeds) const;
    std::vector<uint8_t> Project() const;

    // Writes "Data\" + name + ".dat" and ".project" below the folder.
    void WriteTo(const TempDir& dir, std::string_view name, std::array<uint8_t, 3> seeds = kSeeds) const;
};

// Writes one file of a game below the folder by its Windows-style name.
void WriteGameFile(const TempDir& dir, std::string_view windowsPath, const std::vector<uint8_t>& bytes);

}  // namespace vorn::test
