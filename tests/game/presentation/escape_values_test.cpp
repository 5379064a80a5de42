// The value escapes expand whole, however many and however long the text;
// an escape that comes back through its own value is left as text there,
// and the values of one text stop at their bound: each cut said once a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "game/core/base_utils.h"
#include "game/presentation/escape_parse.h"
#include "media/base/load_report.h"
#include "tests/game/presentation/escape_fixture.h"
#include "tests/support/temp_dir.h"

namespace vorn {
namespace {

using test::EscapeTest;

std::string Times(const std::string& piece, size_t n) {
    std::string s;
    s.reserve(piece.size() * n);
    for (size_t i = 0; i < n; ++i) s += piece;
    return s;
}

void SetS(int32_t n, const std::string& text) { Variables().WriteStringVariable(3000000 + n, text); }

// What standard error got while `run` ran, each line said once a run from
// a fresh start.
template <typename Run>
std::string StandardErrorOf(Run run) {
    ForgetReportedLines();
    testing::internal::CaptureStderr();
    run();
    return testing::internal::GetCapturedStderr();
}

// 5000 of each kind: the first 4096 were once all that came out.
TEST_F(EscapeTest, ManyEscapesOfEveryKindExpandWhole) {
    Variables().WriteVariable(2000001, 7);
    Variables().WriteVariable(15000402, 6);
    SetS(1, "s");
    UserDatabase().types[0].rows[1].strings[0] = "u";
    VariableDatabase().types[0].rows[1].strings[0] = "c";
    SystemDatabase().types[0].rows[1].integers[0] = 5;
    const struct {
        const char* escape;
        const char* value;
    } cases[] = {
        {R"(\v[1])", "7"},        {R"(\v0[1])", "7"},        {R"(\cself[2])", "6"},     {R"(\udb[0:1:1])", "u"},
        {R"(\cdb[0:1:1])", "c"}, {R"(\sdb[0:1:0])", "5"}, {R"(\s[1])", "s"},
    };
    for (const auto& c : cases) {
        const std::string out = Expand(Times(std::string(c.escape) + ",", 5000));
        EXPECT_TRUE(out == Times(std::string(c.value) + ",", 5000)) << c.escape << ": " << out.substr(0, 80);
    }
    EXPECT_TRUE(reports.errorBoxes().empty());
}

// The text passed 1 MiB with the first escape, and the second stayed as text.
TEST_F(EscapeTest, EscapesAfterA16MbValueExpand) {
    const std::string big(size_t{16} << 20, 'b');
    SetS(5, big);
    SetS(9, "nine");
    const std::string out = Expand(R"(\s[5]|\s[9]<C>)");
    ASSERT_EQ(out.size(), big.size() + 7);
    EXPECT_EQ(out.substr(big.size()), "|nine\x01\x14");
}

// A text read from a file, full of escapes: one walk expands it (each
// replacement once moved all the text behind it, in the conversion of the
// formatting escapes too: such a text took hours).
TEST_F(EscapeTest, ATextFullOfEscapesExpandsInOneWalk) {
    Variables().WriteVariable(2000001, 7);
    SetS(6, R"(\i[3])");
    const size_t n = size_t{1} << 15;
    const std::string out = Expand(Times(R"(\v[1]\c[2]\s[6])", n));
    const std::string one = "7\x01\x02\x10\x01\x16\x0E\x11";
    ASSERT_EQ(out.size(), one.size() * n);
    EXPECT_TRUE(out == Times(one, n)) << testing::PrintToString(out.substr(0, 80));
}

TEST_F(EscapeTest, AnEscapeThatComesBackIsLeftAsTextWhereItDoesAndSaidOnce) {
    SetS(9, R"(x\s[9])");
    SetS(8, R"(\s[8]-\s[8])");
    SetS(1, R"(a\s[2])");
    SetS(2, R"(b\s[1])");
    SetS(3, R"(\s[4]\s[4]\s[4])");  // the same escape side by side is no repeat
    SetS(4, "z");
    UserDatabase().types[0].rows[1].strings[0] = R"(<\udb[0:1:1]>)";
    // A ring through the kinds that take turns: the system cell brings the
    // user cell, which brings the system cell again.
    SystemDatabase().types[0].rows[1].strings[0] = R"(s\udb[0:0:1])";
    UserDatabase().types[0].rows[0].strings[0] = R"(u\sdb[0:1:1])";
    Variables().WriteStringVariable(15000405, R"(\cself[5]!)");
    // A value that completes an escape begun before it brings that escape.
    SetS(5, "s[5]!");
    const struct {
        const char* text;
        const char* expanded;
        const char* said;  // the escape named, or none
    } cases[] = {
        {R"(\s[9])", R"(x\s[9])", R"(\s[9])"},
        {R"(\s[9]\s[9])", R"(x\s[9]x\s[9])", R"(\s[9])"},
        {R"(\s[8])", R"(\s[8]-\s[8])", R"(\s[8])"},
        {R"(\s[1])", R"(ab\s[1])", R"(\s[1])"},
        {R"(\s[2])", R"(ba\s[2])", R"(\s[2])"},
        {R"(\s[3])", "zzz", nullptr},
        {R"(\udb[0:1:1])", R"(<\udb[0:1:1]>)", R"(\udb[0:1:1])"},
        {R"(\sdb[0:1:1])", R"(su\sdb[0:1:1])", R"(\sdb[0:1:1])"},
        {R"(\cself[5])", R"(\cself[5]!)", R"(\cself[5])"},
        {R"(\\s[5])", R"(\s[5]!)", R"(\s[5])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string out;
        const std::string err = StandardErrorOf([&] {
            for (int i = 0; i < 3; ++i) out = Expand(c.text, true);
        });
        EXPECT_EQ(out, c.expanded);
        const std::string line = c.said ? std::string("vorn: escape \"") + c.said +
                                              "\" brings itself back through its value: where it comes back it is "
                                              "left as text\n"
                                        : "";
        EXPECT_EQ(err, line);
    }
    EXPECT_TRUE(reports.errorBoxes().empty());
}

// String variables from `first` on, each naming the next, `depth` of them;
// the one after them holds `last`.
void Chain(int32_t first, int32_t depth, const std::string& last) {
    for (int32_t n = first; n < first + depth; ++n) SetS(n, "\\s[" + IntToText(n + 1) + "]");
    SetS(first + depth, last);
}

// Chains of values, each naming the next: each escape's return was looked
// for through every value being expanded, as deep as the chain, and a chain
// twice as deep took four times as long (128,000 values 27 seconds). Eight
// times the depth takes about eight times as long, each the least of three
// runs on the same machine (64 times, as before, fails by far), and a
// chain that comes back to its first value, through string variables or
// database cells, leaves it as text there and says so once.
TEST_F(EscapeTest, ChainsExpandInTimeLinearInTheirDepthAndARingIsSaidOnce) {
    constexpr int32_t kShallow = 8000, kDeep = 16 * kShallow;
    Chain(100000, kShallow, "shallow");
    Chain(300000, kDeep, "deep");
    auto seconds = [&](const std::string& text, const std::string& expanded) {
        double least = 1e9;
        for (int run = 0; run < 3; ++run) {
            const auto start = std::chrono::steady_clock::now();
            const std::string out = Expand(text, true);
            least = std::min(least, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            EXPECT_EQ(out, expanded);
        }
        return least;
    };
    const double shallow = seconds(R"(\s[100000])", "shallow"), deep = seconds(R"(\s[300000])", "deep");
    EXPECT_LT(deep, 64 * shallow) << "depth " << kShallow << ": " << shallow << " s, depth " << kDeep << ": " << deep
                                  << " s";

    Chain(500000, kDeep, R"(<\s[500000]>)");
    std::vector<DbDataRow>& rows = UserDatabase().types[0].rows;
    rows.resize(9000);
    for (size_t d = 0; d < rows.size(); ++d) rows[d] = {{0}, {"\\udb[0:" + IntToText(int32_t(d + 1) % 9000) + ":1]"}};
    const struct {
        const char* text;
        const char* expanded;
    } rings[] = {{R"(\s[500000])", R"(<\s[500000]>)"}, {R"(\udb[0:0:1])", R"(\udb[0:0:1])"}};
    for (const auto& ring : rings) {
        std::string out;
        const std::string err = StandardErrorOf([&] {
            for (int i = 0; i < 3; ++i) out = Expand(ring.text, true);
        });
        EXPECT_EQ(out, ring.expanded);
        EXPECT_EQ(err, "vorn: escape \"" + std::string(ring.text) +
                           "\" brings itself back through its value: where it comes back it is left as text\n");
    }
}

// 64 MB of values in one text are put in. Strings that bring their escapes
// in again and again without repeating one (each doubling the next) come to
// the bound: the escape that would pass it, and every one after it, stay as
// text.
TEST_F(EscapeTest, TheValuesOfATextStopAtTheirBoundAndTheCutIsSaidOnce) {
    SetS(1, std::string(kEscapeValueBytes - 2, 'a'));
    SetS(2, "bc");
    std::string out;
    std::string err = StandardErrorOf([&] { out = Expand(R"(\s[1]\s[2])", true); });
    ASSERT_EQ(out.size(), kEscapeValueBytes);
    EXPECT_EQ(out.substr(out.size() - 3), "abc");
    EXPECT_EQ(err, "");
    SetS(1, "");
    for (int n = 10; n < 36; ++n) SetS(n, "\\s[" + IntToText(n + 1) + "]\\s[" + IntToText(n + 1) + "]");
    SetS(36, std::string(1 << 10, 'x'));
    SetS(4, "d");
    err = StandardErrorOf([&] { out = Expand(R"(\s[10]|\s[4])", true); });
    EXPECT_GT(out.size(), kEscapeValueBytes - (size_t{1} << 20));
    EXPECT_LT(out.size(), kEscapeValueBytes);
    EXPECT_EQ(out.substr(0, 2), "xx");
    EXPECT_TRUE(out.ends_with(R"(\s[12]\s[11]|\s[4])")) << out.substr(out.size() - 40);
    EXPECT_EQ(err, "vorn: the escapes of a text put in more than 64 MB: \"\\s[36]\" and every escape after it are "
                   "left as text\n");
}

// The walk (forward, the database kinds taking turns within each value)
// gives what replacing the first occurrence from the top again and again
// gives, notices in the same order, for texts and values built from pieces
// of escapes; those whose plain walk has no end are left out.
TEST_F(EscapeTest, TheValueWalkAgreesWithThePlainWalk) {
    const std::vector<std::string> pieces = {
        "\\", "v", "[", "]", ":", "1", "0", "2", "\\v[", "\\v1[", "\\s[", "s[", "\\udb[", "\\cdb[",
        "\\sdb[", "db[", "\\u", "\\c", "\\self[", "\\cself[", "0:1:1]", "0:0:1]", "1]", "2]", "x", " "};
    uint32_t seed = 2024;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    auto piecesOf = [&](int most) {
        std::string text;
        for (int i = int(next() % uint32_t(most)); i > 0; --i) text += pieces[next() % pieces.size()];
        return text;
    };
    Variables().WriteVariable(2000001, 1);
    Variables().WriteVariable(2000002, 2);
    int compared = 0;
    for (int round = 0; round < 3000; ++round) {
        for (int n = 0; n < 3; ++n) SetS(n, piecesOf(6));
        for (Database* db : {&UserDatabase(), &VariableDatabase(), &SystemDatabase()})
            for (DbDataRow& row : db->types[0].rows) row.strings[0] = piecesOf(6);
        const std::string text = piecesOf(16);
        std::string plain = text;
        test::ReportRecorder plainNotices;
        const bool ended = ExpandValueEscapesReference(plain, 3, 4, 5, 200);
        if (!ended) continue;
        test::ReportRecorder walkNotices;
        std::string walked = text;
        // An escape read again inside its own value, there by bytes behind
        // the value (a separator or "]" found further on), may come to an
        // end in the plain walk; the walk leaves it as text, and says so.
        if (!StandardErrorOf([&] { ExpandValueEscapes(walked, 3, 4, 5); }).empty()) continue;
        ASSERT_EQ(walked, plain) << testing::PrintToString(text);
        ASSERT_EQ(walkNotices.errorBoxes().size(), plainNotices.errorBoxes().size()) << testing::PrintToString(text);
        for (size_t i = 0; i < walkNotices.errorBoxes().size(); ++i)
            ASSERT_EQ(walkNotices.errorBoxes()[i].line1, plainNotices.errorBoxes()[i].line1);
        ++compared;
    }
    EXPECT_GT(compared, 2000);
}

}  // namespace
}  // namespace vorn
