// datdump on common-event files.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/common_event_fixture.h"
#include "tests/tools/datdump/expect_lines.h"
#include "tools/datdump/dump.h"

namespace vorn {
namespace {

using test::CommonEventFixture;

// The lookup goes through an upper-case Windows path, so each call also checks that FindFormat
// ignores the folder part and letter case. The dump itself is given the plain name
// "CommonEvent.dat".
std::string DumpCommonEvents(std::vector<uint8_t> file, int* status) {
    std::ostringstream out;
    const datdump::DumpFormat* format =
        datdump::FindFormat("C:\\game\\Data\\BasicData\\COMMONEVENT.DAT");
    EXPECT_NE(format, nullptr);
    // EXPECT_NE records a failure but carries on, so this return keeps a null format from being
    // dereferenced below. The caller's status then stays at its starting -1, which matches neither
    // result the tests expect.
    if (!format) return {};
    EXPECT_STREQ(format->name, "commonevent");
    *status = datdump::DumpDataFile(std::move(file), "CommonEvent.dat", *format, out);
    return out.str();
}

using test::ExpectLines;

TEST(DatdumpCommonEvent, PrintsEveryRecord) {
    int status = -1;
    std::string out = DumpCommonEvents(test::BuildCommonEventFixture().File(), &status);
    EXPECT_EQ(status, 0) << out;
    // Each entry is looked for on its own, so their order is not checked; text that must be
    // adjacent sits in one entry with its "\n". In "trigger 21" the low hex digit is the start
    // type (1) and the high digit the comparison (2).
    ExpectLines(
        out,
        {
            "opening marker: 8F\ncommon events: 3\ncommon event 0 \"はじまり\"\n",
            "  trigger 21: start type 1 (auto-run), comparison 2\n  condition: 2000009 and 0\n",
            "  setting bytes: 1 2\n  commands: 2\n          0 <0> 101 \"ようこそ\\n\"\n",
            "  extra bytes: 05 06, extra text \"memo\"\n  format byte: 8F (parameter block)\n",
            "  parameter names (10): \"a\" \"b\" \"回数\" \"\"",
            "  parameter kinds (3): 01 02 03\n  choice texts 0: \"x\" \"y\"\n",
            "  choice values 0: 10 -20\n  parameter defaults (5): 4 5 0 0 0\n  end byte: 8F\n",
            "common event 1 \"parallel\"\n  trigger 03: start type 3 (parallel always)",
            "  commands: 0\n  extra bytes: 00, extra text \"\"\n  format byte: 8E (no parameter "
            "block)\n"
            "common event 2",
            "          0   <1> 201 -2 0 \"s0\" \"\"\n            route: move type 1 (custom route)",
            "closing marker: 8F\n",
            ": ok\n",
        });
}

TEST(DatdumpCommonEvent, ReportsWhatTheGameReports) {
    // The fixture stays unpatched and each case changes a copy, so damage does not add up and the
    // recorded offsets stay right.
    CommonEventFixture f = test::BuildCommonEventFixture();
    int status = -1;
    // Two bytes are wrong in one file: the dump must go on past the bad format byte to report the
    // closing marker too.
    std::string out = DumpCommonEvents(CommonEventFixture(f)
                                           .PatchByte(f.formatByteAt[0], 0x90)
                                           .PatchByte(f.closingAt, 0x8E)
                                           .File(),
                                       &status);
    EXPECT_EQ(status, 1);
    ExpectLines(out, {"format byte: 90 (expected 8E or 8F", "closing marker: 8E (expected 8F"});
    out = DumpCommonEvents(CommonEventFixture(f).PatchByte(f.openingAt, 0).File(), &status);
    EXPECT_EQ(status, 1);
    ExpectLines(out, {"opening marker: 00 (expected 8F"});
    // The fixture holds 3 common events; a count of 1000 makes reading run out of data, which ends
    // the dump early.
    out = DumpCommonEvents(CommonEventFixture(f).Patch(f.countAt, 1000).File(), &status);
    EXPECT_EQ(status, 1);
    ExpectLines(out, {"damaged: ", "(stopped at "});
}

}  // namespace
}  // namespace vorn
