// datdump on map and tileset files.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/map_fixture.h"
#include "tests/support/tileset_fixture.h"
#include "tests/tools/datdump/expect_lines.h"
#include "tools/datdump/dump.h"

namespace vorn {
namespace {

// The name serves twice: it selects the format here and is handed on to the dump. An unknown name
// fails the calling test and returns empty text, leaving status untouched.
std::string Dump(std::vector<uint8_t> file, const std::string& name, int* status) {
    std::ostringstream out;
    const datdump::DumpFormat* format = datdump::FindFormat(name);
    EXPECT_NE(format, nullptr) << name;
    if (!format) return {};
    *status = datdump::DumpDataFile(std::move(file), name, *format, out);
    return out.str();
}

using test::ExpectLines;

TEST(DatdumpMap, PrintsTheMapWithItsEventsPagesAndCommands) {
    EXPECT_STREQ(datdump::FindFormat("C:\\game\\Data\\MAP001.MAP")->name, "map");
    int status = -1;
    std::string out = Dump(test::BuildMapFixture().File(), "Map001.map", &status);
    EXPECT_EQ(status, 0) << out;
    // The layer lines pin the direction of reading: the 3 x 2 map prints two rows of three, and
    // the cell at x 2, y 1 of layer 0 is 29. With x and y swapped the first row could not be 8 18
    // 28. In a condition's operator the high hex digit is the comparison and the low digit says
    // whether it is in use, so 21 is comparison 2 and 20 is off. Route flags add up: 01 is repeat,
    // and 03 is repeat with skip-blocked.
    ExpectLines(out, {
                         "format number: 100\n",
                         "name: \"テスト村\"\ntileset: 2\nsize: 3 x 2 cells\n",
                         "layer 0 (rows y, cells x; - blank):\n     0: 8 18 28\n     1: 9 19 29\n",
                         "layer 2 (rows y, cells x; - blank):\n     0: - - -\n     1: - 200123 -\n",
                         "events: 2 (in ascending ids)\nevent 1 \"\" at (0, 0), 1 pages",
                         "event 3 \"宝箱\" at (2, 1), 2 pages, extra bytes: AB CD\n",
                         "  page 1: graphic -1 \"chest.png\", facing 8, pattern 0, opacity 200, blend 1\n",
                         "    trigger 3 (hero touch)\n",
                         "    condition 1: operator 21 (comparison 2), 1000000 and 5\n",
                         "    condition 3: operator 20 (not in use), 0 and 0\n",
                         "    move settings: move type 1 (custom route), animation speed 4, move speed 5, "
                         "frequency 1, options 44, flags 03 repeat skip-blocked, 2 commands\n",
                         "          1: code 44 [3] \"歩く\"\n",
                         "    commands: 3\n          0 <0> 101 \"こんにちは\\n\"\n",
                         "          1   <1> 201 -2 0\n            route: move type 0 (none)",
                         "flags 01 repeat, 1 commands\n                  0: code 0\n          2 <0> 0\n",
                         "          0 <0> (no arguments)\n",
                         "    extra bytes: 07 00 00\n",
                         "end marker: 66\n",
                         "check byte at 2:",
                         ": ok\n",
                     });
}

TEST(DatdumpMap, ReportsMapsTheGameRefuses) {
    test::MapFixture f = test::BuildMapFixture();
    int status = -1;
    // A wrong marker is named with the value expected in its place; each case patches its own copy
    // of the fixture.
    std::string out = Dump(test::MapFixture(f).PatchByte(f.markerAt, 0x64).File(), "Map001.map", &status);
    EXPECT_EQ(status, 1);
    ExpectLines(out, {"marker: 64 (expected 65"});
    // A map of width 0 counts as damage and stops the dump, although the field itself can be read.
    out = Dump(test::MapFixture(f).Patch(f.widthAt, 0).File(), "Map001.map", &status);
    EXPECT_EQ(status, 1);
    ExpectLines(out, {"damaged: ", "(stopped at "});
}

TEST(DatdumpTileset, PrintsBothVersions) {
    int status = -1;
    // Version CF stores one byte for each attribute, so its values go no higher than FF.
    std::string out = Dump(test::BuildTilesetFixture(0xCF).File(), "TileSetData.dat", &status);
    EXPECT_EQ(status, 0) << out;
    ExpectLines(out, {"version: CF (attribute values of 1 byte)\n", "tilesets: 2\n", "tileset 0 \"草原\"\n",
                      "  graphic 7: \"Auto7.png\"\n", "  tags (2): 00 03\n", "  attributes (3): 0 F 40\n",
                      "tileset 1 \"cave\"\n", "  attributes (1): FF\n", "end byte: CF (ok)\n", ": ok\n"});

    // Version D0 stores four bytes for each attribute, which 1F0 needs as it does not fit in one.
    test::TilesetFixture f = test::BuildTilesetFixture(0xD0);
    // Both patches go into one file, so the bad record check must not keep the dump from reaching
    // the end byte. That byte is expected to be CF in a D0 file too: repeating the file's own
    // version there is an error.
    out = Dump(f.PatchByte(f.secondCheckAt, 0).PatchByte(f.endAt, 0xD0).File(), "TileSetData.dat", &status);
    EXPECT_EQ(status, 1);
    ExpectLines(out, {"version: D0 (attribute values of 4 bytes)\n", "  attributes (2): FFFFFFFF 1F0\n",
                      "tileset 1 \"cave\"\n  record check byte is not FF", "end byte: D0 (expected CF"});
}

}  // namespace
}  // namespace vorn
