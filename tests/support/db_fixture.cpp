/*
 * Turns a short description of database types into two byte images and writes them below a folder.
 * The ".dat" image holds column descriptors and cell values, the ".project" image holds names,
 * memos and editor settings; both go through `types` in the same order, so their records
 * correspond by position. Int, Str and Row return the type they were called on, for chaining.
 * Type() returns a reference into a vector, which the next Type() call may invalidate.
 */
#include "tests/support/db_fixture.h"

#include <algorithm>

#include "tests/support/byte_writer.h"
#include "tests/support/temp_dir.h"

namespace vorn::test {
namespace {

// A missing cell, or one that holds a string, counts as 0, so a short row still writes one value
// for each integer column and the fields after it keep their places.
int32_t IntCell(const DbFixtureRow& row, size_t column) {
    if (column >= row.cells.size()) return 0;
    const int32_t* v = std::get_if<int32_t>(&row.cells[column]);
    return v ? *v : 0;
}

std::string StringCell(const DbFixtureRow& row, size_t column) {
    if (column >= row.cells.size()) return "";
    const std::string* s = std::get_if<std::string>(&row.cells[column]);
    return s ? *s : "";
}

}  // namespace

DbFixtureType& DbFixtureType::Int(std::string columnName, int32_t defaultValue) {
    DbFixtureColumn& c = columns.emplace_back();
    c.name = std::move(columnName);
    c.defaultValue = defaultValue;
    return *this;
}

DbFixtureType& DbFixtureType::Str(std::string columnName) {
    DbFixtureColumn& c = columns.emplace_back();
    c.isString = true;
    c.name = std::move(columnName);
    return *this;
}

DbFixtureType& DbFixtureType::Row(std::string rowName, std::vector<DbCell> cells) {
    rows.push_back({std::move(rowName), std::move(cells)});
    return *this;
}

std::vector<int32_t> DbFixtureType::Descriptors() const {
    std::vector<int32_t> out;
    int32_t integers = 0, strings = 0;
    // Each kind has its own counter: the columns integer, string, integer give 1000, 2000, 1001.
    for (const DbFixtureColumn& c : columns) out.push_back(c.isString ? 2000 + strings++ : 1000 + integers++);
    return out;
}

DbFixtureType& DbFixture::Type(std::string name) {
    DbFixtureType& t = types.emplace_back();
    t.name = std::move(name);
    return t;
}

std::vector<uint8_t> DbFixture::PlainDat() const {
    ByteWriter b;
    // The ten header bytes put the version at offset 10 and the type count at 11, which kVersionAt
    // and kTypeCountAt rely on.
    b.Zeros(10).U8(version).I32(static_cast<int32_t>(types.size()));
    for (const DbFixtureType& t : types) {
        const int32_t columnCount = static_cast<int32_t>(t.columns.size());
        // For two columns the three forms write 2; -1, 2; and, with the default marker and mode,
        // -2, 0, 2.
        switch (t.lead) {
            case DbLeadForm::ColumnCount: b.I32(columnCount); break;
            case DbLeadForm::MarkerOnly: b.I32(-1).I32(columnCount); break;
            case DbLeadForm::MarkerAndMode: b.I32(t.marker).I32(t.dataNameMode).I32(columnCount); break;
        }
        for (int32_t d : t.Descriptors()) b.I32(d);
        b.I32(static_cast<int32_t>(t.rows.size()));
        for (const DbFixtureRow& row : t.rows) {
            // Two passes over the columns: a row stores all its integers before its strings,
            // however the columns are mixed. Cells are still looked up by column position, so
            // {"Potion", 50} under a string and an integer column writes 50 first.
            for (size_t c = 0; c < t.columns.size(); ++c)
                if (!t.columns[c].isString) b.I32(IntCell(row, c));
            for (size_t c = 0; c < t.columns.size(); ++c)
                if (t.columns[c].isString) b.Str32(StringCell(row, c));
        }
    }
    // The version byte is repeated as the end mark of the body.
    b.U8(version);
    return b.bytes();
}

std::vector<uint8_t> DbFixture::Dat(std::array<uint8_t, 3> seeds) const {
    return FinishScrambled(PlainDat(), kDatabaseHeader, seeds);
}

std::vector<uint8_t> DbFixture::Project() const {
    ByteWriter b;
    b.I32(static_cast<int32_t>(types.size()));
    for (const DbFixtureType& t : types) {
        const int32_t contents = static_cast<int32_t>(t.columns.size());
        b.Str32(t.name).I32(contents);
        for (const DbFixtureColumn& c : t.columns) b.Str32(c.name);
        std::vector<std::string> names;
        // A list given here may differ in length from the row count in the ".dat" image, and an
        // empty one writes a count of 0; only an unset one falls back to the rows' names.
        if (t.dataNames)
            names = *t.dataNames;
        else
            for (const DbFixtureRow& row : t.rows) names.push_back(row.name);
        b.I32(static_cast<int32_t>(names.size()));
        for (const std::string& n : names) b.Str32(n);
        b.Str32(t.memo);
        // For any other version the type's record ends with the memo.
        if (version != 0xC1) continue;
        // The editor keeps 100 setting bytes whatever the content count.
        b.I32(100);
        // Places without a column get 0, and columns after the hundredth get no setting byte.
        for (size_t c = 0; c < 100; ++c) b.U8(c < t.columns.size() ? t.columns[c].setting : 0);
        b.I32(contents);
        for (const DbFixtureColumn& c : t.columns) b.Str32(c.text);
        b.I32(contents);
        for (const DbFixtureColumn& c : t.columns) {
            b.I32(static_cast<int32_t>(c.textList.size()));
            for (const std::string& s : c.textList) b.Str32(s);
        }
        b.I32(contents);
        for (const DbFixtureColumn& c : t.columns) {
            b.I32(static_cast<int32_t>(c.numberList.size()));
            for (int32_t v : c.numberList) b.I32(v);
        }
        b.I32(contents);
        // String columns have an entry too, 0 unless set, so that the count written above holds.
        for (const DbFixtureColumn& c : t.columns) b.I32(c.defaultValue);
    }
    return b.bytes();
}

void DbFixture::WriteTo(const TempDir& dir, std::string_view name, std::array<uint8_t, 3> seeds) const {
    // The name "BasicData\DataBase" ends up as Data/BasicData/DataBase.dat and .project once
    // WriteGameFile has turned the separators.
    std::string base = "Data\\" + std::string(name);
    WriteGameFile(dir, base + ".dat", Dat(seeds));
    WriteGameFile(dir, base + ".project", Project());
}

void WriteGameFile(const TempDir& dir, std::string_view windowsPath, const std::vector<uint8_t>& bytes) {
    std::string path(windowsPath);
    // A backslash is an ordinary file name character on POSIX systems, so it would not separate
    // folders there.
    std::replace(path.begin(), path.end(), '\\', '/');
    dir.Write(path, std::string(bytes.begin(), bytes.end()));
}

}  // namespace vorn::test
