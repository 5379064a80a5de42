/*
 * Checks how message text with backslash escapes becomes coded text, in which a byte 1 and a code
 * byte are followed by no, one or two argument bytes. Expansion runs in passes: the line variable,
 * value escapes, backslash pairs and then formatting escapes, and many cases pin down that order.
 * The tests use the fixture's Expand, the helper functions of the encoding directly, and the
 * installed services. Variables, databases and interpreter state are renewed for each test, and a
 * recorder catches the notices that faulty escapes give.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/base_utils.h"
#include "game/core/game_services.h"
#include "game/core/main_interpreter.h"
#include "game/core/variable_store.h"
#include "game/data/database.h"
#include "game/presentation/coded_text.h"
#include "game/presentation/escape_parse.h"
#include "game/presentation/escape_text.h"
#include "game/presentation/presentation_install.h"
#include "platform/text/text.h"
#include "tests/game/presentation/escape_fixture.h"
#include "tests/support/report_recorder.h"

namespace vorn {
namespace {

std::string Sjis(const char* utf8) { return text::Sjis(utf8); }

// The three helpers build the expected sequences: Code is two bytes long, Byte three and Word
// four.
std::string Code(uint8_t code) { return EncodeCode(code); }
std::string Byte(uint8_t code, int stored) { return EncodeByteCode(code, uint8_t(stored)); }
std::string Word(uint8_t code, uint32_t v) { return EncodeWordCode(code, v); }

using test::EscapeTest;

TEST_F(EscapeTest, WordValuesRoundTripThroughEveryByte) {
    // Each byte is stored with 14 added and wraps at 256, so 241 becomes 255 and 242 becomes 0.
    // The values sit on both sides of that wrap and of the step from one byte to two.
    for (uint32_t v : {0u, 1u, 13u, 241u, 242u, 255u, 256u, 3341u, 60000u, 65535u}) {
        uint8_t hi = 0, lo = 0;
        EncodeWord(v, hi, lo);
        EXPECT_EQ(DecodeWord(hi, lo), v) << v;
    }
    // 65535 is the pair of carriage returns: bytes no later pass may remove.
    EXPECT_EQ(Word(kCodeSpeed, 65535), std::string("\x01\x0C\x0D\x0D", 4));
    EXPECT_EQ(Word(kCodeIcon, 0), std::string("\x01\x16\x0E\x0E", 4));
}

// A cut sequence reports the bytes that are there and is marked incomplete, so a reader can step
// over it without passing the end. Code 2 takes one argument byte, code 0x16 takes two and code 5
// none, which is why the x after it is not counted.
TEST_F(EscapeTest, SequencesCutByTheEndOfTheTextAreIncomplete) {
    struct Case {
        std::string text;
        size_t length;
        bool complete;
    } cases[] = {
        {std::string("\x01", 1), 1, false},
        {std::string("\x01\x02", 2), 2, false},
        {std::string("\x01\x02\x20", 3), 3, true},
        {std::string("\x01\x16\x0E", 3), 3, false},
        {std::string("\x01\x16\x0E\x0F", 4), 4, true},
        {std::string("\x01\x05x", 3), 2, true},
    };
    for (const Case& c : cases) {
        const CodeSequence s = ReadCodeSequence(c.text, 0);
        EXPECT_EQ(s.length, c.length) << testing::PrintToString(c.text);
        EXPECT_EQ(s.complete, c.complete) << testing::PrintToString(c.text);
    }
}

TEST_F(EscapeTest, OneWalkOfKindsAgreesWithTheWalkFromTheStart) {
    // The loose lead bytes test where the walk picks up again after a broken pair. The last piece
    // needs its explicit length because it begins with a zero byte.
    const std::string text = Sjis("aソ\\c[1]漢字x") + std::string("\x81\x20\x82", 3) + "z" +
                             std::string("\0\x81\x40", 3);
    const std::vector<uint8_t> kinds = SjisKinds(text);
    for (size_t i = 0; i < text.size(); ++i) EXPECT_EQ(kinds[i], GetSjisByteKind(text, int(i))) << i;
}

// Arguments are limited first and then shifted. A colour of 3 is stored as 3 + 14 = 17 and one of
// -5 as 0 + 14, font sizes are held to 1 to 240, and icons to 0 to 999. Line spacing is stored
// with 32000 added, so 5 gives 32005. Letter spacing stores 13 as 12 and 0 as 255, but -3 as its
// own byte, 253.
TEST_F(EscapeTest, FormattingEscapesBecomeCodeSequences) {
    struct Case {
        const char* escape;
        std::string coded;
    } cases[] = {
        {R"(\c[3])", Byte(kCodeColour, 17)},
        {R"(\c[-5])", Byte(kCodeColour, 14)},
        {R"(\font[2])", Byte(kCodeFontIndex, 2)},
        {R"(\f[30])", Byte(kCodeFontSize, 44)},
        {R"(\f[0])", Byte(kCodeFontSize, 15)},
        {R"(\f[300])", Byte(kCodeFontSize, 254)},
        {R"(\m[120])", Byte(kCodeLineHeight, 134)},
        {R"(\E)", Code(kCodeEdgeOn)},
        {R"(\N)", Code(kCodeEdgeOff)},
        {R"(\-[0])", Byte(kCodeLetterSpacing, 255)},
        {R"(\-[13])", Byte(kCodeLetterSpacing, 12)},
        {R"(\-[-3])", Byte(kCodeLetterSpacing, 253)},
        {R"(\r[a,b])", Code(kCodeRuby) + "a,b]"},
        {R"(\>)", Code(kCodeShowAll)},
        {R"(\<)", Code(kCodeTypewriter)},
        {R"(\sp[0])", Word(kCodeSpeed, 65535)},
        {R"(\sp[90000])", Word(kCodeSpeed, 60000)},
        {R"(\sp[15])", Word(kCodeSpeed, 15)},
        {R"(\.)", Code(kCodeShortPause)},
        {R"(\!)", Code(kCodeKeyWait)},
        {R"(\^)", Code(kCodeCloseWithoutKey)},
        {R"(\space[5])", Word(kCodeLineSpacing, 32005)},
        {R"(\space[-40000])", Word(kCodeLineSpacing, 65535)},
        {R"(\space[99999])", Word(kCodeLineSpacing, 60000)},
        {"<L>", Code(kCodeAlignLeft)},
        {"<C>", Code(kCodeAlignCentre)},
        {"<R>", Code(kCodeAlignRight)},
        {R"(\i[7])", Word(kCodeIcon, 7)},
        {R"(\i[1200])", Word(kCodeIcon, 999)},
        {R"(\i[-1])", Word(kCodeIcon, 0)},
    };
    for (const Case& c : cases) {
        // The brackets around each escape show that a conversion takes neither the character
        // before it nor the one after it.
        EXPECT_EQ(Expand(std::string("<") + c.escape + ">"), "<" + c.coded + ">") << c.escape;
    }
    EXPECT_TRUE(reports.errorBoxes().empty());
}

TEST_F(EscapeTest, PassesRunInTheirOrder) {
    Variables().WriteVariable(2000001, 9);
    // Value escapes go before backslash pairs: \\v[1] still expands.
    EXPECT_EQ(Expand(R"(\\v[1])"), "\\9");
    // Backslash pairs go before formatting escapes.
    EXPECT_EQ(Expand(R"(\\c[1])"), Code(kCodeBackslash) + "c[1]");
    // Every \c[ is converted before any \font[: a colour argument spelling a
    // backslash would otherwise be seen differently.
    EXPECT_EQ(Expand(R"(\font[1]\c[2]\c[3])"),
              Byte(kCodeFontIndex, 1) + Byte(kCodeColour, 16) + Byte(kCodeColour, 17));
    // Carriage returns go, but not argument bytes of value 13.
    EXPECT_EQ(Expand("a\r\nb\\sp[3341]"), "a\nb" + Word(kCodeSpeed, 3341));
    // 3341 is 13 * 256 + 13, two bytes that would both be carriage returns if stored plainly. With
    // 14 added they are 27, or 0x1B.
    EXPECT_EQ(Word(kCodeSpeed, 3341)[2], '\x1B');
    EXPECT_EQ(Expand("\\-[13]\r"), Byte(kCodeLetterSpacing, 12));
    // Values only: the formatting escapes stay.
    EXPECT_EQ(Expand(R"(\c[1]\v[1]\\)", true), R"(\c[1]9\\)");
}

TEST_F(EscapeTest, AnEscapeOnATrailByteIsLeftAsTextEverywhere) {
    // ソ is 0x83 0x5C: its second byte is a backslash.
    const std::string text = Sjis("ソ") + std::string("c[1]x\\c[2]\\E");
    // The first match of \c[ begins on the trail byte, and the search for that kind ends there, so
    // the proper \c[2] further on stays text too. \E is searched for separately and still
    // converts.
    EXPECT_EQ(Expand(text), Sjis("ソ") + "c[1]x\\c[2]" + Code(kCodeEdgeOn));
    // A pair whose first byte is a trail byte is skipped, and the scan goes
    // on one byte further.
    EXPECT_EQ(Expand(Sjis("ソ") + "\\"), Sjis("ソ") + "\\");
    EXPECT_EQ(Expand(Sjis("ソ") + "\\\\"), Sjis("ソ") + Code(kCodeBackslash));
}

TEST_F(EscapeTest, ValueEscapesReadTheVariableSpace) {
    // Variable n of \v is number 2000000 + n, each bank adds 100000, and string n of \s is 3000000
    // + n.
    Variables().WriteVariable(2000004, 12);
    Variables().WriteVariable(2300007, -8);  // bank 3, variable 7
    Variables().WriteStringVariable(3000001, "ab");
    Variables().WriteStringVariable(3000002, "two");
    // The fixture expands with 4 as its second number, so \cself[2] reads 15000000 + 4 * 100 + 2.
    // Slot 5 holds text and slot 2 a number.
    Variables().WriteVariable(15000402, 6);
    Variables().WriteStringVariable(15000405, "c5");
    EXPECT_EQ(Expand(R"(\v[4]/\v3[7]/\s[1]/\cself[2]/\cself[5])"), "12/-8/ab/6/c5");
    // A database string column is read as text and expanded further; an
    // integer column is read as a number.
    EXPECT_EQ(Expand(R"(\udb[0:2:1]|\udb[0:2:0])"), "dbtwo|77");
    // A string variable brought in by \s[n] keeps its \v[1]: that pass is over.
    Variables().WriteStringVariable(3000003, R"(\v[4])");
    EXPECT_EQ(Expand(R"(\s[3])"), R"(\v[4])");
    // \self reads the map given by the interpreter through the one-shot override.
    Variables().mapOverride = -1;
    (void)Expand(R"(\self[1])");
    EXPECT_EQ(Variables().mapOverride, -1);
    EXPECT_TRUE(reports.errorBoxes().empty());
}

// Without its closing bracket an escape still reads the number, but only its name is replaced:
// \v[4 gives 12 and leaves [4 behind. A font index out of range gives a notice and is stored
// unchanged.
TEST_F(EscapeTest, MissingBracketsAndSeparatorsGiveTheirNotices) {
    Variables().WriteVariable(2000004, 12);
    struct Case {
        const char* text;
        std::string expanded;
        std::vector<const char*> notices;
    } cases[] = {
        {R"(\v[4)", "12[4", {"エラー：\\v[の「]」が見つかりません"}},
        {R"(\v)", "0", {"エラー：\\v?の「]」が見つかりません"}},
        {R"(\v1)", "01", {"エラー：\\v?の「]」が見つかりません"}},
        {R"(\s[1)", "[1", {"エラー：\\sの「]」が見つかりません"}},
        {R"(\c[2)", Byte(kCodeColour, 16) + "[2", {"エラー：\\cの「]」が見つかりません"}},
        {R"(\i[3)", Word(kCodeIcon, 3) + "[3", {"エラー：\\iの「]」が見つかりません"}},
        {R"(\udb[0)", "0[0", {"エラー：\\?dbの「:」が見つかりません", "エラー：\\?dbの「:」が見つかりません",
                             "エラー：\\?dbの「]」が見つかりません"}},
        {R"(\font[9])", Byte(kCodeFontIndex, 9), {"エラー：\\fontの[ ]内の値が0～3の範囲を超えています"}},
    };
    for (const Case& c : cases) {
        // A recorder of its own for each case keeps the counts apart. The ASSERT on the count ends
        // the test before the loop could index past the recorded boxes.
        test::ReportRecorder local;
        EXPECT_EQ(Expand(c.text), c.expanded) << c.text;
        ASSERT_EQ(local.errorBoxes().size(), c.notices.size()) << c.text;
        for (size_t i = 0; i < c.notices.size(); ++i) EXPECT_EQ(local.errorBoxes()[i].line1, Sjis(c.notices[i]));
    }
}

TEST_F(EscapeTest, TheFastConversionAgreesWithThePlainWalk) {
    // Fragments that spell escapes, break them, hide them behind lead bytes
    // and give argument bytes that spell backslashes (\c[78] stores 0x5C).
    const std::vector<std::string> fragments = {
        "\\", "c[", "\\c[", "78", "]", "1", "-3", "E", "N", "\\font[", "\\f[", "\\m[", "\\-[", "\\r[",
        "\\sp[", "\\space[", "\\i[", "<C>", "<L", "R>", "\\.", "\\!", "\\^", "\\>", "\\<", "a", ",",
        Sjis("ソ"), "\x83", std::string(1, '\0'), "\r", "250", "5]"};
    // The fixed seed gives the same 3000 texts on each run, and a failure prints the text that
    // caused it.
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int pieces = int(next() % 24);
        for (int i = 0; i < pieces; ++i) text += fragments[next() % fragments.size()];
        std::string fast = text, plain = text;
        test::ReportRecorder fastNotices;
        ConvertFormattingEscapes(fast);
        // The count is taken before the second recorder starts, so the notices of the two
        // conversions are not mixed.
        const size_t fastCount = fastNotices.errorBoxes().size();
        test::ReportRecorder plainNotices;
        ConvertFormattingEscapesReference(plain);
        ASSERT_EQ(fast, plain) << testing::PrintToString(text);
        ASSERT_EQ(fastCount, plainNotices.errorBoxes().size()) << testing::PrintToString(text);
    }
}

TEST_F(EscapeTest, LongTextsWithManyEscapesExpand) {
    // A string built by a loop: 20000 escapes. The plain walk would search
    // every kind over the whole text after each conversion.
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "\\E\\c[1]\\i[2]<C>";
    Variables().WriteStringVariable(3000007, text);
    const std::string out = Expand("\\s[7]");
    // Each of the 5000 repeats holds four escapes, which become 2, 3, 4 and 2 bytes: 11 bytes a
    // repeat and 55000 in all.
    EXPECT_EQ(out.size(), size_t(5000) * (2 + 3 + 4 + 2));
}

TEST_F(EscapeTest, AColourAbove200KeepsItsNumberVisible) {
    // The colour is held to 200 and stored as 200 + 14 = 214. Only the name of the escape is
    // replaced, so the number stays in the text as it does for a missing bracket.
    EXPECT_EQ(Expand(R"(\c[250]x)"), Byte(kCodeColour, 214) + "[250]x");
    ASSERT_EQ(reports.errorBoxes().size(), 1u);
    EXPECT_EQ(reports.errorBoxes()[0].line1, Sjis("エラー：\\cの[]内は200以下までしか受け付けません"));
    EXPECT_EQ(reports.errorBoxes()[0].line2, Sjis("指定色 > 250"));
}

TEST_F(EscapeTest, TheLineVariableTakesTheFirstLine) {
    EXPECT_EQ(Expand("@12\nline 1\nline 2"), "line 1\nline 2");
    EXPECT_EQ(MainInterpreter().sv0, 12);
    // The number ends at the first character that does not belong to it, and the rest of the line
    // is dropped without a notice.
    EXPECT_EQ(Expand("@-4x\nz"), "z");
    EXPECT_EQ(MainInterpreter().sv0, -4);
    // With no line break there is no first line to take: only the @ goes, and the variable keeps
    // the -4 from before.
    EXPECT_EQ(Expand("@7"), "7");
    EXPECT_EQ(MainInterpreter().sv0, -4);
    // Ten digits are too many for the line variable. It is set to 0 with a notice, and the line is
    // still removed.
    EXPECT_EQ(Expand("@1234567890\nz"), "z");
    EXPECT_EQ(MainInterpreter().sv0, 0);
    ASSERT_EQ(reports.errorBoxes().size(), 1u);
    EXPECT_EQ(reports.errorBoxes()[0].line1, Sjis("＠後に数字だけでなく、文字が入っている可能性があります"));
    // Without the flag the line stays.
    EXPECT_EQ(Expand("@5\nz", false, false), "@5\nz");
    // The wrap comes after the line variable.
    EXPECT_EQ(ExpandMessageText("@3\nb", 0, 0, 0, false, true, "<", ">", true), "<b>");
}

TEST_F(EscapeTest, RestoreTurnsArgumentLessCodesBack) {
    EXPECT_EQ(RestoreEscapeText(Expand(R"(a\Nb\^)")), R"(a\Nb\^)");
    EXPECT_EQ(RestoreEscapeText(Expand(R"(\\\E\>\<\.\!)")), R"(\\\E\>\<\.\!)");
    // Codes with arguments stay coded, and their argument bytes are never
    // read as codes of their own.
    const std::string withArgs = Byte(kCodeFontIndex, 1) + Code(kCodeEdgeOn) + Word(kCodeIcon, 0xF3F7);
    EXPECT_EQ(RestoreEscapeText(withArgs), Byte(kCodeFontIndex, 1) + "\\E" + Word(kCodeIcon, 0xF3F7));
    // A byte 1 at the very end has no code after it and must come back unchanged.
    EXPECT_EQ(RestoreEscapeText(std::string("x\x01", 2)), std::string("x\x01", 2));
}

// A page ends at a blank line or at a line that begins with @, whichever comes first. The blank
// line is dropped, while the @ stays as the start of the second page. An @ at the very start of
// the text does not split, and the second page is not split again.
TEST_F(EscapeTest, PagesSplitAtTheFirstBreak) {
    struct Case {
        const char* text;
        const char* page0;
        const char* page1;
    } cases[] = {
        {"a\nb", "a\nb", ""},
        {"a\n@b\n\nc", "a", "@b\n\nc"},
        {"a\n\nb\n@c", "a", "b\n@c"},
        {"@a\nb", "@a\nb", ""},
        {"a\r\n\r\nb", "a", "b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitMessagePage(0, c.text), c.page0) << c.text;
        EXPECT_EQ(SplitMessagePage(1, c.text), c.page1) << c.text;
        EXPECT_EQ(SplitMessagePage(2, c.text), "") << c.text;
    }
}

TEST_F(EscapeTest, TheInstalledServicesExpand) {
    InstallPresentationServices();
    Variables().WriteVariable(2000001, 5);
    PresentationServices& p = *Services().presentation;
    EXPECT_EQ(p.ExpandMessageText(R"(\v[1]\E)", 0, 0, 0, false, false), "5" + Code(kCodeEdgeOn));
    // The line variable is removed first and then the wrap is added, so the opening bracket
    // precedes the value. The closing \! is itself converted, which shows that formatting escapes
    // run after the wrap.
    EXPECT_EQ(p.ExpandWrappedMessageText("@2\n\\v[1]", 0, 0, 0, "[", "\\!"), "[5" + Code(kCodeKeyWait));
    EXPECT_EQ(p.RestoreEscapeText(Code(kCodeKeyWait)), "\\!");
    // The services are shared by the whole program, so the installed one is removed for the tests
    // that follow. The reference p is invalid from here on.
    Services().presentation.reset();
}

}  // namespace
}  // namespace vorn
