/*
 * Checks the small helpers for rectangles, numbers, strings, memory, dates and handles against
 * fixed results, most of them edge cases. Many tests run a table of inputs through one function,
 * and the string cases use CP932 text, where a trail byte can look like an ASCII character. The
 * handle tests cover how type, check value and slot share one int, and the doubly linked list that
 * runs between a head and a tail node.
 */
#include "media/base/util.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>

#include "media/base/handle.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

TEST(Util, ClipRectangle) {
    struct Case {
        Rect in, clip, out;
    } cases[] = {
        {{10, 10, 5, 20}, {0, 0, 640, 480}, {10, 10, 10, 20}},
        {{-50, -50, -10, -10}, {0, 0, 640, 480}, {0, 0, 0, 0}},
        {{-5, 470, 700, 490}, {0, 0, 640, 480}, {0, 470, 640, 480}},
        {{700, 500, 800, 600}, {0, 0, 640, 480}, {640, 480, 640, 480}},
        {{1, 2, 3, 4}, {0, 0, 640, 480}, {1, 2, 3, 4}},
    };
    for (auto& c : cases) {
        Rect r = c.in;
        // Each edge is clamped on its own, so a rectangle wholly outside collapses onto the
        // nearest border or corner: {700, 500, 800, 600} becomes {640, 480, 640, 480}, not zeros.
        EXPECT_EQ(ClipRectangleBody(&r, &c.clip), 0);
        EXPECT_EQ(r, c.out);
    }
    Rect n{5, 9, 1, 2};
    NormalizeRect(&n);
    EXPECT_EQ(n, (Rect{1, 2, 5, 9}));
    int w = 0, h = 0;
    GetRectSize(&n, &w, &h);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 7);
    // Either size pointer may be left out; here the width is null.
    GetRectSize(&n, nullptr, &h);
}

TEST(Util, StringToInt) {
    struct Case {
        const char* in;
        int out;
    } cases[] = {
        {"ab-12cd", -12}, {"", -1},          {"none", -1},           {"42", 42},
        {"x 7 8", 7},     {"-", 0},          {"2147483647", INT_MAX}, {"-2147483648", INT_MIN},
        {"99999999999", INT_MAX},            {"-99999999999", INT_MIN},
        {"123456789012345678901234567890123456789", INT_MAX},  // more than 32 digits
        {"HTTP/1.0 404 Not Found", 1},       // the first number, digits after "/"
    };
    // Parsing ends at the first character that is no digit after the first number, so "x 7 8"
    // gives 7. Text without a number gives -1, but a lone minus sign gives 0, and values out of
    // range are clamped to INT_MIN or INT_MAX.
    for (auto& c : cases) EXPECT_EQ(StringToInt(c.in), c.out) << c.in;
    EXPECT_EQ(StringToInt(nullptr), -1);
}

TEST(Util, IntToString) {
    struct Case {
        int value, radix;
        const char* out;
    } cases[] = {
        {-255, 16, "-ff"}, {0, 10, "0"},           {INT_MIN, 10, "-2147483648"},
        {INT_MAX, 2, "1111111111111111111111111111111"}, {35, 36, "z"}, {10, 1, ""},
        {10, 37, ""},      {INT_MIN, 2, "-10000000000000000000000000000000"},
    };
    for (auto& c : cases) {
        char buf[40];
        // The filler makes a missing terminator show up in the comparison. The longest result,
        // INT_MIN in base 2, needs 34 bytes: sign, 32 digits and terminator.
        std::memset(buf, 'X', sizeof buf);
        EXPECT_STREQ(IntToString(c.value, buf, c.radix), c.out) << c.value << " r" << c.radix;
    }
}

TEST(Util, FloatAndDoubleToInt) {
    EXPECT_EQ(FloatToInt(2.9f), 2);
    EXPECT_EQ(FloatToInt(-2.9f), -2);
    // The fraction is cut off before the range matters, so this still fits. From 2147483648.0 on,
    // and for NaN and infinity, the result is INT_MIN.
    EXPECT_EQ(DoubleToInt(2147483647.9), INT_MAX);
    EXPECT_EQ(DoubleToInt(-2147483648.9), INT_MIN);
    EXPECT_EQ(DoubleToInt(2147483648.0), INT_MIN);
    EXPECT_EQ(DoubleToInt(NAN), INT_MIN);
    EXPECT_EQ(FloatToInt(INFINITY), INT_MIN);
    EXPECT_EQ(FloatToInt(-1e20f), INT_MIN);
    Rect r;
    DoubleRectToInt(1.5, -1.5, 3.99, NAN, &r);
    EXPECT_EQ(r, (Rect{1, -1, 3, INT_MIN}));
    EXPECT_EQ(AbsInt(-5), 5);
    // INT_MIN has no positive counterpart in an int, so it comes back unchanged.
    EXPECT_EQ(AbsInt(INT_MIN), INT_MIN);
    EXPECT_FLOAT_EQ(AbsFloat(-1.5f), 1.5f);
    EXPECT_FLOAT_EQ(SqrtFloat(16.0f), 4.0f);
    float s, c;
    SinCos(0.0f, &s, &c);
    EXPECT_FLOAT_EQ(s, 0.0f);
    EXPECT_FLOAT_EQ(c, 1.0f);
}

TEST(Util, OneHundredTwentyEightBitArithmetic) {
    U128 p;
    MulU64To128(~0ULL, ~0ULL, &p);
    // (2^64 - 1) squared is 2^128 - 2^65 + 1: the low half, which comes first, is 1 and the high
    // half is 2^64 - 2.
    EXPECT_EQ(p, (U128{1, ~0ULL - 1}));
    U128 q;
    EXPECT_EQ(DivU128By64(p, ~0ULL, &q), 0);
    EXPECT_EQ(q, (U128{~0ULL, 0}));
    // Microseconds of a cycle count: 3e9 cycles at 3 GHz are one second.
    MulU64To128(3'000'000'000ULL, 1'000'000ULL, &p);
    DivU128By64(p, 3'000'000'000ULL, &q);
    EXPECT_EQ(q, (U128{1'000'000, 0}));
    EXPECT_EQ(DivU128By64(p, 0, &q), -1);
    // q held 1,000,000 from the division before, so this shows that dividing by zero clears it.
    EXPECT_EQ(q, (U128{}));
}

TEST(Util, DoubleByteAwareStrings) {
    // "表" is 0x95 0x5C: its trail byte is a backslash that must not be found.
    std::string s = text::Utf8ToCp932("表\\x");
    EXPECT_EQ(StringFindChar(s.c_str(), '\\'), s.c_str() + 2);
    EXPECT_EQ(StringFindChar("abc", 'z'), nullptr);
    std::string lower = text::Utf8ToCp932("abぁz");
    std::vector<char> buf(lower.begin(), lower.end());
    // StringToUpper gets only a pointer and works in place, so the copy needs its own terminator.
    buf.push_back(0);
    StringToUpper(buf.data());
    EXPECT_EQ(std::string(buf.data()), text::Utf8ToCp932("ABぁZ"));
    // A lead byte whose trail is 'a' keeps its 'a'.
    char mixed[] = "\x82" "a" "b";
    StringToUpper(mixed);
    EXPECT_STREQ(mixed, "\x82" "aB");
    struct Case {
        unsigned char c;
        int mode1, mode2;
    } cases[] = {{0x81, 1, 1}, {0xFC, 1, 1}, {0x80, 0, 1}, {0xA0, 0, 1}, {0xFD, 0, 1}, {0x41, 0, 0}};
    for (auto& c : cases) {
        char ch = char(c.c);
        EXPECT_EQ(CheckDoubleByteChar(&ch, 1), c.mode1) << int(c.c);
        EXPECT_EQ(CheckDoubleByteChar(&ch, 2), c.mode2) << int(c.c);
    }
    EXPECT_EQ(StringCompare("a", "a"), 0);
    // A difference gives 1 whichever string sorts first; strcmp would be negative here.
    EXPECT_EQ(StringCompare("a", "b"), 1);
    EXPECT_EQ(StringCompareN("abX", "abY", 2), 0);
    EXPECT_EQ(StringCompareN("abX", "abY", 3), 1);
    char cat[16] = "ab";
    StringConcat(cat, "cd");
    EXPECT_STREQ(cat, "abcd");
    StringCopy(cat, "z");
    EXPECT_STREQ(cat, "z");
}

TEST(Util, OverlappingMoves) {
    char buf[] = "abcdefgh";
    // The target lies above the source and overlaps it. Copying upward byte by byte would reread
    // bytes already overwritten and give "abababah".
    MemoryMoveBytes(buf + 2, buf, 5);
    EXPECT_STREQ(buf, "ababcdeh");
    char buf2[] = "abcdefgh";
    MemoryMoveBytes(buf2, buf2 + 2, 5);
    EXPECT_STREQ(buf2, "cdefgfgh");
    char buf3[] = "abcdefgh";
    MemoryMove(buf3 + 1, buf3, 4);
    EXPECT_STREQ(buf3, "aabcdfgh");
    EXPECT_EQ(MemoryCompare("ab", "ab", 2), 0);
    EXPECT_EQ(MemoryCompare("ab", "ac", 2), 1);
    MemoryFill(buf3, 'z', 3);
    EXPECT_EQ(std::string(buf3, 3), "zzz");
}

TEST(Util, DatesAndFormatting) {
    // 2000-01-01 00:00:00 UTC as a file time, seen in UTC.
    setenv("TZ", "UTC", 1);
    // The C library takes over the changed TZ here, before the conversion to local time.
    tzset();
    DateTime d;
    // File times count 100-nanosecond steps from the start of 1601.
    FileTimeToDate(125911584000000000ULL, &d);
    EXPECT_EQ(d.year, 2000);
    EXPECT_EQ(d.month, 1);
    EXPECT_EQ(d.day, 1);
    EXPECT_EQ(d.hour, 0);
    GetDateTime(&d);
    EXPECT_GE(d.year, 2024);
    char buf[8];
    // Eight bytes leave room for seven characters and the terminator. The cut is not reported as
    // an error.
    EXPECT_EQ(FormatString(buf, sizeof buf, "%d-%s", 12, "abcdefgh"), 0);
    EXPECT_STREQ(buf, "12-abcd");
    EXPECT_EQ(SeekStdioStream(nullptr, 0, SEEK_SET), -1);
}

TEST(Handles, EncodingAndShapeCheck) {
    int h = MakeHandle(kHandleSound, 2047, 513);
    EXPECT_GE(h, 0);
    EXPECT_EQ(HandleTypeOf(h), kHandleSound);
    EXPECT_EQ(HandleCheckOf(h), 2047);
    EXPECT_EQ(HandleSlotOf(h), 513);
    EXPECT_EQ(NextHandleCheck(2047), 0);
    // The type sits from bit 27 upward, and 11 << 27 still leaves the sign bit clear, so a handle
    // stays non-negative.
    EXPECT_EQ(MakeHandle(kHandleMidi, 0, 0), 11 << 27);
    EXPECT_TRUE(HandleShapeValid(h, kHandleSound, 1024));
    EXPECT_FALSE(HandleShapeValid(h, kHandleGraph, 1024));
    // The limit is a slot count, so slot 513 needs at least 514.
    EXPECT_FALSE(HandleShapeValid(h, kHandleSound, 513));
    EXPECT_FALSE(HandleShapeValid(-1, kHandleSound, 1024));
    EXPECT_FALSE(HandleShapeValid(-2, kHandleGraph, 1024));
}

TEST(Handles, ListInsertsNewestFirstAndUnlinks) {
    HandleListNode head, tail, a, b, c;
    HandleListInit(&head, &tail);
    EXPECT_EQ(head.next, &tail);
    EXPECT_EQ(head.id, -1);
    HandleListInsert(&head, &a, 1, &a);
    HandleListInsert(&head, &b, 2, nullptr);
    HandleListInsert(&head, &c, 3, nullptr);
    std::vector<int> ids;
    for (auto* n = head.next; n != &tail; n = n->next) ids.push_back(n->id);
    EXPECT_EQ(ids, (std::vector<int>{3, 2, 1}));
    HandleListUnlink(&b);
    ids.clear();
    for (auto* n = head.next; n != &tail; n = n->next) ids.push_back(n->id);
    EXPECT_EQ(ids, (std::vector<int>{3, 1}));
    // The loops follow only next, so the backward link is checked by itself.
    EXPECT_EQ(tail.prev, &a);
    EXPECT_EQ(a.data, &a);
}

}  // namespace
}  // namespace vorn
