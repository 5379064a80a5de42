// datdump on database files made by the builder.
#include <gtest/gtest.h>

#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text/text.h"
#include "tests/support/byte_writer.h"
#include "tests/support/db_fixture.h"
#include "tests/support/largest_allocation.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/datdump/expect_lines.h"
#include "tools/datdump/dump.h"

namespace vorn {
namespace {

using test::DbFixture;

// A small system database: a sound table with Japanese names and a
// position table in the -1 lead form.
DbFixture SystemFixture() {
    DbFixture f;
    auto& sounds = f.Type(text::Sjis("効果音"));
    sounds.memo = "memo";
    // Slots are numbered separately for strings and integers, so both columns print as slot 0.
    sounds.Str(text::Sjis("ファイル名")).Int("Volume", 100);
    // This list is printed from the ".project" definitions, not from the data file's own records.
    sounds.columns[0].textList = {"a", "b"};
    // The second row gives no volume. The dump shows 0 for it, not the column's default of 100.
    sounds.Row("Cursor", {std::string("SE\\Cursor.wav"), 80}).Row(text::Sjis("決定"), {std::string("SE\\Ok.wav")});
    auto& start = f.Type("Start");
    start.lead = test::DbLeadForm::MarkerOnly;
    start.Int("Map").Int("X").Int("Y").Row("hero", {1, 5, -7});
    return f;
}

// The bytes come from memory, while the path picks the format and tells the dump where to look for
// the ".project" file. The path must therefore point into the folder that holds the definitions,
// though the data file itself need not exist there.
std::string Dump(const std::string& path, const std::vector<uint8_t>& file, int* status) {
    std::ostringstream out;
    const datdump::DumpFormat* format = datdump::FindFormat(path);
    EXPECT_NE(format, nullptr);
    if (!format) return "";
    EXPECT_STREQ(format->name, "database");
    *status = datdump::DumpDataFile(file, path, *format, out);
    return out.str();
}

using test::ExpectLines;

TEST(DatdumpDatabase, PrintsABuilderMadeSystemDatabase) {
    for (const char* name : {"CDataBase.dat", "DataBase.dat"}) EXPECT_NE(datdump::FindFormat(name), nullptr);
    test::TempDir dir;
    DbFixture f = SystemFixture();
    // The definitions have to be on disk before the dump, since the type and column names expected
    // below are read from them.
    f.WriteTo(dir, "BasicData\\SysDataBase");
    const std::string path = dir.path() + "/Data/BasicData/SysDataBase.dat";
    int status = -1;
    std::string out = Dump(path, f.Dat(), &status);
    EXPECT_EQ(status, 0) << out;
    ExpectLines(out, {
                         "seeds at 0, 3, 9: 21 7A C4",
                         "version byte: C1",
                         "types: 2",
                         "type 0 \"効果音\"",
                         "  lead -2 (marker, data-name mode and column count next)",
                         "  memo \"memo\"",
                         "    [0] 2000 string slot 0 \"ファイル名\"",
                         "    [1] 1000 integer slot 0 \"Volume\" default 100",
                         "    [0] \"Cursor\": \"SE\\Cursor.wav\", 80",
                         "    [1] \"決定\": \"SE\\Ok.wav\", 0",
                         "type 1 \"Start\"\n  lead -1 (marker -1, column count next)\n  marker -1, data-name mode 0",
                         "    [0] \"hero\": 1, 5, -7",
                         "closing version byte: C1 (ok)",
                         "SysDataBase.project in format C1: 2 read",
                         "type 0 content 0 string list: \"a\" \"b\"",
                         "check byte at 2: ",
                         ": ok",
                     });
}

TEST(DatdumpDatabase, SaysWhatIsWrong) {
    test::TempDir dir;
    DbFixture f = SystemFixture();
    // This is the older-looking case of the two accepted version bytes, C0 and C1. Without
    // definitions the types print with no name, as in "type 1\n", and the missing file alone does
    // not make the status 1.
    f.version = 0xC0;
    const std::string path = dir.path() + "/DataBase.dat";
    int status = -1;
    std::string out = Dump(path, f.Dat(), &status);  // no ".project" beside it
    EXPECT_EQ(status, 0) << out;
    ExpectLines(out, {"version byte: C0", "type 1\n", "DataBase.project not found"});

    // The cut is made in the plain bytes, which are scrambled afterwards, so the dump unscrambles
    // them properly and meets data that stops 9 bytes early. Type 0 must still be printed before
    // the damage is named.
    std::vector<uint8_t> plain = f.PlainDat();
    plain.resize(plain.size() - 9);
    out = Dump(path, test::FinishScrambled(plain, test::kDatabaseHeader, {0, 0, 0}), &status);
    EXPECT_EQ(status, 1);
    ExpectLines(out, {"type 0\n", "damaged: a count or length runs past the end"});

    plain = f.PlainDat();
    // Byte 10 of the plain data is the version byte, as the message expected below shows.
    plain[10] = 0x07;
    out = Dump(path, test::FinishScrambled(plain, test::kDatabaseHeader, {1, 2, 3}), &status);
    EXPECT_EQ(status, 1);
    ExpectLines(out, {"version byte: 07 (neither C0 nor C1"});

    // The definitions stop after four bytes, so they now exist but cannot be read to their end.
    test::WriteGameFile(dir, "DataBase.project", {1, 0, 0, 0});
    out = Dump(path, f.Dat(), &status);
    ExpectLines(out, {"damaged: the definitions run past the end"});

    // Definitions over the cap a data file is read under: named for it, unread.
    dir.WriteSized("DataBase.project", "", 3'000'000'000);
    // Counting starts once the fixture and files are ready, so the peak covers building the data
    // bytes and dumping them. The 16 MB limit is far below both the 256 MB cap and the 3 GB file,
    // so a buffer sized to either would fail it.
    test::LargestAllocation heap;
    out = Dump(path, f.Dat(), &status);
    EXPECT_EQ(status, 1);
    const std::string said = "damaged: definitions " + dir.path() +
                             "/DataBase.project: a file of 3000000000 bytes, larger than the 256 MB the player reads whole";
    EXPECT_NE(out.find(said), std::string::npos) << out;
    EXPECT_LT(heap.PeakHeld(), size_t{16} << 20);
}

}  // namespace
}  // namespace vorn
