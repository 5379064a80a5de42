#include "platform/text/text.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tests/support/wait_limit.h"

namespace vorn::text {
namespace {

TEST(Text, RoundTripsJapaneseAndAscii) {
    // "表" (0x95 0x5C) has a backslash as its trail byte.
    const std::string sjis = "Data\\\x95\x5C\\\x82\xa0" "abc";
    std::string utf8 = Cp932ToUtf8(sjis);
    EXPECT_EQ(utf8, "Data\\\xE8\xA1\xA8\\\xE3\x81\x82" "abc");
    bool ok = false;
    EXPECT_EQ(Utf8ToCp932(utf8, &ok), sjis);
    EXPECT_TRUE(ok);
}

TEST(Text, CodePage932ExtensionsConvert) {
    // NEC row-13 "①" and the IBM extension "ⅰ" exist only in code page 932.
    EXPECT_EQ(Cp932ToUtf8("\x87\x40"), "\xE2\x91\xA0");
    EXPECT_EQ(Utf8ToCp932("\xE2\x91\xA0"), "\x87\x40");
    // The wave dash of Windows is U+FF5E.
    EXPECT_EQ(Cp932ToUtf8("\x81\x60"), "\xEF\xBD\x9E");
}

TEST(Text, BadInputIsReplacedNotDropped) {
    // A lone lead byte at the end and an invalid pair.
    EXPECT_EQ(Cp932ToUtf8("a\x82"), "a\xEF\xBF\xBD");
    EXPECT_EQ(Cp932ToUtf8(std::string("\xA0x", 2)), "\xEF\xBF\xBDx");
    bool ok = true;
    // An emoji has no CP932 form; a broken UTF-8 byte neither.
    EXPECT_EQ(Utf8ToCp932("a\xF0\x9F\x98\x80" "b\xFF" "c", &ok), "a?b?c");
    EXPECT_FALSE(ok);
    EXPECT_EQ(Cp932ToUtf8(""), "");
}

// A lead byte is a character only with a trail byte after it: otherwise it
// is replaced alone and the next byte is read on its own. Pairs of code page
// 932 stay what they are, a trail byte 0x5C and the user-defined rows too.
TEST(Text, ALeadByteWithoutItsTrailStandsAlone) {
    const std::string bad = "\xEF\xBF\xBD";
    const struct {
        std::string cp932, utf8;
    } cases[] = {
        {"abc\x81\ndef", "abc" + bad + "\ndef"},
        {"pic\x81.png", "pic" + bad + ".png"},
        {"pic\x81,png", "pic" + bad + ",png"},
        {"\x81\x7F", bad + "\x7F"},                       // DEL is no trail byte
        {"\xFC\x3F", bad + "?"},                          // nor is '?' (0x3F)
        {std::string("\xE0\0x", 3), bad + std::string("\0x", 2)},
        {"x\x9F", "x" + bad},                              // at the end
        {"\x81\x81", "\xEF\xBC\x9D"},                      // a lead byte can be a trail byte
        {"\x85\x40z", bad + "z"},                          // a pair with no character: one replacement
        {"\x95\x5C\\", "\xE8\xA1\xA8\\"},                   // "表" and a backslash
        {"\xF0\x40\xF9\xFC", "\xEE\x80\x80\xEE\x9D\x97"},     // user-defined rows
        {"\xED\x40\xFA\x40\xFC\x4B", "\xE7\xBA\x8A\xE2\x85\xB0\xE9\xBB\x91"},  // NEC- and IBM-selected
    };
    for (const auto& c : cases) EXPECT_EQ(Cp932ToUtf8(c.cp932), c.utf8) << c.cp932;
}

TEST(Text, TypedTextLeavesOutWhatHasNoForm) {
    struct Case {
        const char* utf8;
        std::string cp932;
    };
    const Case cases[] = {
        {"a\xF0\x9F\x98\x80" "b", "ab"},                       // emoji between letters
        {"\xE3\x81\x82\xF0\x9F\x98\x80\xE3\x81\x84", "\x82\xa0\x82\xa2"},  // between kana
        {"\xF0\x9F\x98\x80", ""},                              // nothing left
        {"x\xE3\x81", "x"},                                    // cut sequence at the end
        {"\xE8\xA1\xA8", "\x95\x5C"},                           // whole double-byte character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(Utf8ToCp932Dropping(c.utf8), c.cp932);
    }
}

TEST(Text, SjisConvertsOnceAndKeepsThePointer) {
    const char* a = Sjis("起動に失敗しました");
    const char* b = Sjis("起動に失敗しました");
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::string(a), Utf8ToCp932("起動に失敗しました"));
    EXPECT_STREQ(Sjis(nullptr), "");
}

TEST(Text, SjisIsSafeFromManyThreads) {
    std::vector<std::thread> threads;
    std::vector<const char*> got(8);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            for (int k = 0; k < 200; ++k) got[i] = Sjis("ログ");
        });
    {
        // They contend for the lock of the converted texts: one that is
        // never let go stops the program at the limit.
        const test::WaitGuard limit("the converting threads to finish");
        for (auto& t : threads) t.join();
    }
    for (auto* p : got) EXPECT_EQ(p, got[0]);
}

TEST(Text, LeadBytes) {
    struct Case {
        unsigned char c;
        bool lead;
    } cases[] = {{0x80, false}, {0x81, true}, {0x9F, true}, {0xA0, false},
                 {0xDF, false}, {0xE0, true}, {0xFC, true}, {0xFD, false}, {'a', false}};
    for (auto& c : cases) EXPECT_EQ(IsLeadByte(c.c), c.lead) << int(c.c);
}

// Every byte below a blank and DEL would steer a terminal: each shows as one
// '?', and nothing else changes, in UTF-8 and in CP932 text alike (a
// half-width ﾂ before あ is C2 82 A0 there, which must stay whole).
TEST(Text, PrintableLineShowsControlBytesAsQuestionMarks) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"plain/Data\\x.png", "plain/Data\\x.png"},
        {"a\x1B[31mb", "a?[31mb"},
        {std::string("\0\t\r\n\x1F\x7F", 6), "??????"},
        {" ~", " ~"},
        {"\xE3\x81\x82\x1B\xE8\xA1\xA8", "\xE3\x81\x82?\xE8\xA1\xA8"},
        {"\xC2\x82\xA0\x1B\x81\x9B", "\xC2\x82\xA0?\x81\x9B"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(PrintableLine(c.in), c.out) << c.in;
}

// In UTF-8 the C1 controls too (CSI is U+009B): one '?' each, and so is a
// byte 0x80-0x9F outside a UTF-8 character, which an 8-bit terminal obeys;
// U+00A0, a continuation byte inside a character, and a stray byte 0xA0-0xFF
// (a letter of a Latin-1 name) stay as they are.
TEST(Text, PrintableUtf8LineShowsC1ControlsAsQuestionMarks) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"a\x1B[31mb", "a?[31mb"},
        {"\xE3\x81\x82\x1B\xE8\xA1\xA8", "\xE3\x81\x82?\xE8\xA1\xA8"},
        {"a\xC2\x9B" "2J\xC2\x80\xC2\x9F", "a?2J??"},
        {"\xC2\xA0\xC2\x7F\xC2", "\xC2\xA0\xC2?\xC2"},
        {"\x9B\xE3\x82\x9B", "?\xE3\x82\x9B"},                 // U+309B holds 0x9B
        {"caf\xE9 \x9B[2J\x80\x9F", "caf\xE9 ?[2J??"},           // Latin-1 bytes
        {"\xE3\x82", "\xE3?"},                                // a cut character
        {"\xE0\x82\x9B\xC0\x9B", "\xE0??\xC0?"},                // overlong forms of U+009B
        {"\xED\xA0\x80\xF4\x90\x80\x80", "\xED\xA0?\xF4???"},  // a surrogate, past U+10FFFF
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},              // an emoji
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(PrintableUtf8Line(c.in), c.out) << PrintableLine(c.in);
}

// For a window or a UTF-8 file: every byte outside a well-formed character
// becomes one U+FFFD, a C1 control '?', and the rest stays, line ends and
// tabs too.
TEST(Text, WellFormedUtf8ReplacesWhatIsNoCharacter) {
    const std::string bad = "\xEF\xBF\xBD";
    const struct {
        std::string in, out;
    } cases[] = {
        {"jeu-\xC3\xA9 \xC3\xBC" "ber\r\n\tx", "jeu-\xC3\xA9 \xC3\xBC" "ber\r\n\tx"},
        {"caf\xE9", "caf" + bad},                               // Latin-1
        {"\x9B[31m\xC2\x9B", bad + "[31m?"},                     // CSI as a byte, then in UTF-8
        {"\xE3\x82", bad + bad},                                // a cut character
        {"\xC0\xAF\xED\xA0\x80", bad + bad + bad + bad + bad},  // overlong, surrogate
        {"\xC2\xA0\xF0\x9F\x98\x80", "\xC2\xA0\xF0\x9F\x98\x80"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(WellFormedUtf8(c.in), c.out) << PrintableLine(c.in);
}

// Where each character begins and how long it is, in UTF-8 and in CP932,
// and its code point in UTF-8: 0 where the bytes begin no character.
TEST(Text, CharacterLengths) {
    const struct {
        std::string text;
        size_t utf8, cp932;
        char32_t codePoint;
    } cases[] = {
        {"a", 1, 1, 0x61},
        {"\xC3\xA9", 2, 1, 0xE9},             // é; two half-width katakana in CP932
        {"\xE3\x81\x82", 3, 2, 0x3042},       // あ; a kanji and a lead byte in CP932
        {"\xF0\x9F\x98\x80", 4, 2, 0x1F600},  // 😀; a user-defined character in CP932
        {"\x82\xA0", 0, 2, 0},                // あ in CP932
        {"\x81", 0, 0, 0},                    // a lead byte at the end
        {"\x81.", 0, 0, 0},                   // a lead byte without its trail
        {"\x85\x40", 0, 0, 0},                // a pair no character has
        {"\x80", 0, 0, 0},
        {"\xA0", 0, 0, 0},
        {"\xFD", 0, 0, 0},
        {"\xC2\x9B", 2, 1, 0x9B},       // U+009B; a half-width katakana in CP932
        {"\xC0\x80", 0, 1, 0},          // overlong
        {"\xE0\x9F\xBF", 0, 2, 0},      // overlong
        {"\xED\xA0\x80", 0, 2, 0},      // a surrogate
        {"\xF4\x90\x80\x80", 0, 2, 0},  // past U+10FFFF
        {"\xE3\x81", 0, 2, 0},          // cut short
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8CharAt(c.text, 0), c.utf8) << PrintableLine(c.text);
        EXPECT_EQ(Cp932CharAt(c.text, 0), c.cp932) << PrintableLine(c.text);
        EXPECT_EQ(Utf8CodePoint(c.text, 0), c.codePoint) << PrintableLine(c.text);
    }
    EXPECT_EQ(Utf8CodePoint("a", 1), 0u) << "past the end";
}

}  // namespace
}  // namespace vorn::text
