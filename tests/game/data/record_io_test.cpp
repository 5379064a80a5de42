/*
 * Checks RecordReader and RecordWriter, which decode and encode little-endian integers,
 * length-prefixed strings and raw bytes, against bytes laid out by ByteWriter. The length field a
 * writer stores counts the closing NUL, so the longest text is one byte shorter than the largest
 * length. Both classes hold on to a failure once it happens, so a caller can chain calls and ask
 * failed() at the end. The tests therefore take a new object wherever an earlier failure would
 * hide the next result.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/data/record_io.h"
#include "tests/support/byte_writer.h"

namespace vorn {
namespace {

using test::ByteWriter;

TEST(RecordWriter, WritesTheSameBytesAsTheFormatTables) {
    RecordWriter w;
    w.WriteInt32(-2);
    w.WriteInt16(0x1234);
    w.WriteUint8(0xC2);
    w.WriteInt8(-1);
    w.WriteString32("abc");
    w.WriteString32("");
    w.WriteString16("\x82\xA0");
    w.WriteString8("z");
    w.WriteBytes("\x01\x02", 2);
    w.WriteZeros(3);
    ByteWriter b;
    b.I32(-2).I16(0x1234).U8(0xC2).U8(0xFF).Str32("abc").Str32("").Str16("\x82\xA0").Str8("z");
    b.Bytes(std::string_view("\x01\x02", 2)).Zeros(3);
    // The slice compared below starts at 16: the four integers take 4 + 2 + 1 + 1 = 8 bytes, and
    // "abc" takes 4 for its length and 4 with its NUL.
    EXPECT_EQ(w.bytes(), b.bytes());
    // An empty string is length 1 and one NUL.
    EXPECT_EQ(std::vector<uint8_t>(w.bytes().begin() + 16, w.bytes().begin() + 21),
              (std::vector<uint8_t>{1, 0, 0, 0, 0}));
}

TEST(RecordReader, ReadsBackEveryEncoding) {
    ByteWriter b;
    b.I32(INT32_MIN).I16(-300).U8(200).U8(0x80).Str32("title").Str16("").Str8("\x95\x5C").Bytes("xyz");
    RecordReader r(b.bytes());
    int32_t i32;
    int16_t i16;
    uint8_t u8;
    int8_t i8;
    std::string s32, s16, s8;
    char raw[3];
    // The && chain fixes the reading order, and ASSERT ends the test on a failed read, before the
    // uninitialised variables are compared.
    ASSERT_TRUE(r.ReadInt32(i32) && r.ReadInt16(i16) && r.ReadUint8(u8) && r.ReadInt8(i8));
    ASSERT_TRUE(r.ReadString32(s32) && r.ReadString16(s16) && r.ReadString8(s8) && r.ReadBytes(raw, 3));
    EXPECT_EQ(i32, INT32_MIN);
    EXPECT_EQ(i16, -300);
    EXPECT_EQ(u8, 200);
    // The byte 0x80 is 128 unsigned and -128 signed, so this shows that ReadInt8 keeps the sign.
    EXPECT_EQ(i8, -128);
    EXPECT_EQ(s32, "title");
    EXPECT_EQ(s16, "");
    EXPECT_EQ(s8, "\x95\x5C");
    EXPECT_EQ(std::string(raw, 3), "xyz");
    // Nothing left over means that the reads together consumed exactly what was written.
    EXPECT_EQ(r.remaining(), 0u);
    EXPECT_FALSE(r.failed());
}

TEST(RecordReader, StringValueStopsAtTheFirstNulButTheLengthIsSkipped) {
    ByteWriter b;
    // The view needs its explicit size, or it would end at the first NUL. The reader returns "ab"
    // but moves past all 6 bytes; had it moved past 3, the next integer would start inside "cd".
    b.RawStr32(6, std::string_view("ab\0cd\0", 6)).I32(77);
    b.RawStr32(0, "").I32(78);  // a zero length reads as the empty string
    RecordReader r(b.bytes());
    std::string s;
    int32_t after;
    ASSERT_TRUE(r.ReadString32(s) && r.ReadInt32(after));
    EXPECT_EQ(s, "ab");
    EXPECT_EQ(after, 77);
    ASSERT_TRUE(r.ReadString32(s) && r.ReadInt32(after));
    EXPECT_EQ(s, "");
    EXPECT_EQ(after, 78);
}

// A length field's longest string is the same to the reader and the writer:
// a value that fills the longest stated length with no NUL among it is more
// than any writer stores, and is refused; one byte shorter reads and writes
// back to the same bytes.
TEST(RecordReader, StringsTheWriterRefusesAreRefused) {
    struct Case {
        // The longest text leaves one byte of the stated length for the NUL: 255 - 1 = 254 and
        // 32767 - 1 = 32766. The length function writes the bare length field, so a case can state
        // a length that its text does not match.
        const char* name;
        size_t longest;
        bool (RecordReader::*read)(std::string&);
        void (RecordWriter::*write)(std::string_view);
        void (*length)(ByteWriter&, size_t);
    };
    const Case cases[] = {
        {"string8", 254, &RecordReader::ReadString8, &RecordWriter::WriteString8,
         [](ByteWriter& b, size_t n) { b.U8(uint8_t(n)); }},
        {"string16", 32766, &RecordReader::ReadString16, &RecordWriter::WriteString16,
         [](ByteWriter& b, size_t n) { b.I16(int16_t(n)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteWriter full;
        // For string8 this is a length of 255 followed by 255 letters. The bytes are all there, so
        // the refusal comes from the missing NUL and not from the end of the data.
        c.length(full, c.longest + 1);
        full.Bytes(std::string(c.longest + 1, 'a'));
        RecordReader refused(full.bytes());
        std::string s = "kept";
        EXPECT_FALSE((refused.*c.read)(s));
        EXPECT_TRUE(refused.failed());
        // A refused read leaves the caller's string as it was.
        EXPECT_EQ(s, "kept");

        ByteWriter longest;
        // The same length of 255 is accepted here, because its last byte is the NUL and 254
        // letters remain.
        c.length(longest, c.longest + 1);
        longest.Bytes(std::string(c.longest, 'a')).U8(0);
        RecordReader reader(longest.bytes());
        ASSERT_TRUE((reader.*c.read)(s));
        EXPECT_EQ(s, std::string(c.longest, 'a'));
        RecordWriter w;
        (w.*c.write)(s);
        EXPECT_EQ(w.bytes(), longest.bytes());
    }
}

TEST(RecordReader, ReadsAreBoundedAndAFailureSticks) {
    // Each case: the bytes, then the read that must fail.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool (*read)(RecordReader&);
    };
    // Several cases miss by a single byte, such as a length of 5 over 4 bytes or 255 over 254. The
    // negative lengths have spare bytes after them, so it is the sign that is refused and not a
    // lack of data.
    const Case cases[] = {
        {"int32 over 3 bytes", {1, 2, 3}, [](RecordReader& r) { int32_t v; return r.ReadInt32(v); }},
        {"int16 over 1 byte", {1}, [](RecordReader& r) { int16_t v; return r.ReadInt16(v); }},
        {"byte at the end", {}, [](RecordReader& r) { uint8_t v; return r.ReadUint8(v); }},
        {"string32 negative", ByteWriter().I32(-1).Zeros(8).bytes(),
         [](RecordReader& r) { std::string v; return r.ReadString32(v); }},
        {"string32 past the end", ByteWriter().I32(5).Bytes("abcd").bytes(),
         [](RecordReader& r) { std::string v; return r.ReadString32(v); }},
        {"string32 huge", ByteWriter().I32(INT32_MAX).bytes(),
         [](RecordReader& r) { std::string v; return r.ReadString32(v); }},
        {"string16 negative", ByteWriter().I16(-2).Zeros(4).bytes(),
         [](RecordReader& r) { std::string v; return r.ReadString16(v); }},
        {"string8 past the end", ByteWriter().U8(255).Zeros(254).bytes(),
         [](RecordReader& r) { std::string v; return r.ReadString8(v); }},
        {"raw bytes past the end", {1, 2}, [](RecordReader& r) { char v[3]; return r.ReadBytes(v, 3); }},
        {"seek past the end", {1, 2}, [](RecordReader& r) { return r.Seek(3); }},
        {"seek before the start", {1, 2}, [](RecordReader& r) { return r.Seek(-1); }},
        {"skip past the end", {1, 2}, [](RecordReader& r) { return r.Skip(3); }},
    };
    for (const Case& c : cases) {
        RecordReader r(c.bytes);
        EXPECT_FALSE(c.read(r)) << c.name;
        EXPECT_TRUE(r.failed()) << c.name;
        uint8_t v;
        // Position 0 is valid in itself, so only the earlier failure can stop this. The check
        // accepts either call as the one that refuses.
        EXPECT_FALSE(r.Seek(0) && r.ReadUint8(v)) << c.name << ": a later read must fail too";
    }
}

TEST(RecordReader, ReadThatNeedsExactlyTheBytesLeftSucceeds) {
    RecordReader r(ByteWriter().I16(1).I32(7).bytes());
    int16_t a;
    int32_t b;
    ASSERT_TRUE(r.ReadInt16(a));
    ASSERT_TRUE(r.ReadInt32(b));
    EXPECT_EQ(b, 7);
    // The two reads took 2 + 4 = 6 bytes, so 6 is one past the last byte. Standing there is no
    // failure; reading there is.
    EXPECT_TRUE(r.Seek(6));  // the end itself is a valid place to stand
    EXPECT_FALSE(r.failed());
    uint8_t more;
    EXPECT_FALSE(r.ReadUint8(more));
    EXPECT_TRUE(r.failed());
}

TEST(RecordReader, CountsAreCappedByTheBytesLeft) {
    // FitsCount asks whether a number of items of a given smallest size can fit in the bytes left:
    // 10 items of 4 fill the 40 exactly, while 11 would need 44.
    RecordReader r(std::vector<uint8_t>(40));
    EXPECT_TRUE(r.FitsCount(0, 4));
    EXPECT_TRUE(r.FitsCount(10, 4));
    EXPECT_TRUE(r.FitsCount(40, 1));
    EXPECT_FALSE(r.failed());
    for (int64_t count : {int64_t{11}, int64_t{-1}, int64_t{INT32_MAX}, int64_t{INT32_MIN}}) {
        // A refused count marks its reader as failed, so each count needs a new one.
        RecordReader fresh(std::vector<uint8_t>(40));
        EXPECT_FALSE(fresh.FitsCount(count, 4)) << count;
        EXPECT_TRUE(fresh.failed());
    }
}

TEST(RecordReader, ByteAtAnswersOnlyInsideTheData) {
    RecordReader r(std::vector<uint8_t>{5, 6, 7});
    EXPECT_EQ(r.ByteAt(0), 5);
    EXPECT_EQ(r.ByteAt(2), 7);
    // ByteAt gives an empty optional outside the data.
    EXPECT_EQ(r.ByteAt(3), std::nullopt);
    EXPECT_EQ(r.ByteAt(-1), std::nullopt);
}

TEST(RecordWriter, AStringItsLengthFieldCannotHoldIsRefusedNotCut) {
    struct Case {
        const char* name;
        void (RecordWriter::*write)(std::string_view);
        size_t longest;
    };
    const Case cases[] = {
        {"string8", &RecordWriter::WriteString8, 254},
        {"string16", &RecordWriter::WriteString16, 32766},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordWriter fits;
        (fits.*c.write)(std::string(c.longest, 'a'));
        EXPECT_FALSE(fits.failed());
        // The position covers the length field, the text and the NUL: 1 + 254 + 1 = 256 for
        // string8 and 2 + 32766 + 1 = 32769 for string16.
        EXPECT_EQ(fits.position(), c.longest + 1 + (c.longest > 254 ? 2 : 1));

        RecordWriter w;
        w.WriteInt32(7);
        (w.*c.write)(std::string(c.longest + 1, 'a'));
        // A value too large for its field sets refused(), while running into the size limit sets
        // overflowed(); failed() is true here with refused() alone.
        EXPECT_TRUE(w.refused());
        EXPECT_TRUE(w.failed());
        EXPECT_FALSE(w.overflowed());
        w.WriteUint8(1);  // nothing more once refused
        // Still the 4 bytes of the integer: the refused string left neither text nor a length
        // field behind.
        EXPECT_EQ(w.position(), 4u);
    }
}

TEST(RecordWriter, CountsBeyondTheirFieldAreRefused) {
    RecordWriter w;
    w.WriteCount<uint8_t>(255);
    w.WriteCount<int16_t>(32767);
    EXPECT_FALSE(w.failed());
    EXPECT_EQ(w.bytes(), ByteWriter().U8(255).I16(32767).bytes());
    w.WriteCount<uint8_t>(256);
    EXPECT_TRUE(w.refused());
    // The first writer has already refused a count, so the int16 case needs its own.
    RecordWriter wide;
    wide.WriteCount<int16_t>(32768);
    EXPECT_TRUE(wide.refused());
    EXPECT_EQ(wide.position(), 0u);
}

TEST(RecordWriter, ALimitDropsWritesPastItAndSaysSo) {
    RecordWriter w(10);
    w.WriteInt32(1);
    w.WriteString32("ab");  // 4 + 3 bytes: 11 in all, one too many
    EXPECT_TRUE(w.overflowed());
    // The four length bytes alone would have fitted, since 4 + 4 = 8 is under 10. A string that
    // does not fit whole leaves nothing behind, so no length stands without its text.
    EXPECT_EQ(w.position(), 4u);
    w.WriteUint8(1);  // nothing more after an overflow
    EXPECT_EQ(w.position(), 4u);

    // Filling the limit to the last byte is no overflow.
    RecordWriter exact(8);
    exact.WriteInt32(1);
    exact.WriteInt32(2);
    EXPECT_FALSE(exact.overflowed());
    // A patch rewrites bytes already written. Offset 4 is the second integer; offset 6 would need
    // bytes 6 to 9 of an 8-byte record.
    exact.PatchInt32(4, 9);
    exact.PatchInt32(6, 9);  // would pass the end: ignored
    EXPECT_EQ(exact.bytes(), ByteWriter().I32(1).I32(9).bytes());
}

}  // namespace
}  // namespace vorn
