// The archive's building blocks: key derivation and enciphering, the block
// decoder, name records and find patterns.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "media/file/archive_format.h"
#include "media/file/archive_key.h"

namespace vorn {
namespace {

uint8_t Rotr(uint8_t v, int n) { return uint8_t((v >> n) | (v << (8 - n))); }

// The transformation written out once more, byte by byte.
ArcKey Transformed(const std::vector<uint8_t>& raw) {
    const uint8_t* x = kArcKeyXorBytes;
    return {uint8_t(~raw[0]),          Rotr(raw[1], 4),           uint8_t(raw[2] ^ x[0]),
            uint8_t(~Rotr(raw[3], 4)), uint8_t(~raw[4]),          uint8_t(raw[5] ^ x[1]),
            uint8_t(~raw[6]),          uint8_t(~Rotr(raw[7], 3)), Rotr(raw[8], 5),
            uint8_t(raw[9] ^ x[2]),    uint8_t(Rotr(raw[10], 4) ^ x[3]), uint8_t(raw[11] ^ x[4])};
}

TEST(ArchiveKey, DerivesFromTheKeyString) {
    struct Case {
        const char* name;
        const char* keyString;
        std::vector<uint8_t> raw;  // before the transformation
    };
    const std::vector<uint8_t> fill(12, kArcKeyFillByte);
    const Case cases[] = {
        // Five characters repeat: 0..4, 0..4, 0..1.
        {"five", "ABCDE", {'A', 'B', 'C', 'D', 'E', 'A', 'B', 'C', 'D', 'E', 'A', 'B'}},
        {"one", "z", std::vector<uint8_t>(12, 'z')},
        {"twelve", "0123456789ab", {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b'}},
        {"longer: its first twelve", "0123456789abXYZ",
         {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b'}},
        {"none", nullptr, fill},
        // Nothing to repeat: the same as none.
        {"empty", "", fill},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ArcMakeKey(c.keyString), Transformed(c.raw));
    }
    // Every transformation is a bijection: different strings, different keys.
    EXPECT_NE(ArcMakeKey("ABCDE"), ArcMakeKey("ABCDF"));
    ArcKey retry = ArcRetryKey();
    for (uint8_t b : retry) EXPECT_EQ(b, kArcKeyRetryByte);
}

TEST(ArchiveKey, XorFollowsTheFilePosition) {
    const ArcKey key = ArcMakeKey("VornKey");
    std::mt19937 rng(7);
    const uint64_t positions[] = {0, 5, 11, 12, 1'000'003, (uint64_t(1) << 32) + 7};
    const size_t lengths[] = {0, 1, 11, 12, 47, 48, 49, 97, 1000};
    for (uint64_t position : positions) {
        for (size_t length : lengths) {
            SCOPED_TRACE("position " + std::to_string(position) + " length " + std::to_string(length));
            std::vector<uint8_t> data(length), expected(length);
            for (size_t i = 0; i < length; ++i) {
                data[i] = uint8_t(rng());
                expected[i] = data[i] ^ key[(position + i) % 12];
            }
            const int next = ArcKeyXor(length, data.data(), position, key);
            EXPECT_EQ(data, expected);
            EXPECT_EQ(next, int((position + length) % 12));
        }
    }
}

// A block of tokens behind the 9-byte header.
std::vector<uint8_t> Block(uint32_t declared, uint8_t escape, std::vector<uint8_t> tokens) {
    // Sized once: growing a 9-byte vector by insert draws a false GCC
    // array-bounds report at -O3.
    std::vector<uint8_t> b(9 + tokens.size());
    const uint32_t packed = uint32_t(b.size());
    for (int i = 0; i < 4; ++i) {
        b[size_t(i)] = uint8_t(declared >> (8 * i));
        b[size_t(4 + i)] = uint8_t(packed >> (8 * i));
    }
    b[8] = escape;
    std::copy(tokens.begin(), tokens.end(), b.begin() + 9);
    return b;
}

std::string Decode(const std::vector<uint8_t>& block, size_t room = 0) {
    const int64_t size = ArcDecode(block.data(), block.size(), nullptr, 0);
    if (size < 0) return "<bad header>";
    std::string out(size_t(size) + room, '\x55');
    const int64_t n = ArcDecode(block.data(), block.size(), reinterpret_cast<uint8_t*>(out.data()), out.size());
    if (n < 0) return "<damaged>";
    EXPECT_EQ(n, size);
    out.resize(size_t(n));
    return out;
}

TEST(ArchiveDecode, TokensDecode) {
    const uint8_t E = 0xF0;
    struct Case {
        const char* name;
        std::vector<uint8_t> block;
        std::string expected;
    };
    const Case cases[] = {
        {"literals", Block(3, E, {'a', 'b', 'c'}), "abc"},
        {"escape twice is one escape byte", Block(3, E, {'a', E, E, 'b'}), std::string("a\xF0" "b")},
        // code 0x48: length (0x48 >> 3) + 4 = 13, one-byte distance 0 + 1.
        {"distance 1 repeats the last byte", Block(14, E, {'x', E, 0x48, 0x00}), std::string(14, 'x')},
        {"length 10 at distance 1", Block(11, E, {'y', E, 0x30, 0x00}), std::string(11, 'y')},
        // c greater than E stands for c - 1: 0xF1 is code 0xF0, length 30 + 4,
        // a one-byte distance of 2.
        {"code above the escape byte", Block(36, E, {'p', 'q', E, 0xF1, 0x01}), [] {
             std::string s;
             for (int i = 0; i < 18; ++i) s += "pq";
             return s;
         }()},
        // code 0x04|1: extended length byte 2 -> 2 << 5 + 0 + 4 = 68, two-byte distance 2 + 1.
        {"extended length, two-byte distance", Block(71, E, {'a', 'b', 'c', E, 0x05, 0x02, 0x02, 0x00}),
         [] {
             std::string s;
             while (s.size() < 71) s += "abc";
             return s.substr(0, 71);
         }()},
        {"three-byte distance", Block(8, E, {'w', 'x', 'y', 'z', E, 0x02, 0x03, 0x00, 0x00}), "wxyzwxyz"},
        {"empty", Block(0, E, {}), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decode(c.block), c.expected);
        // With room to spare behind the output the result is the same.
        EXPECT_EQ(Decode(c.block, 64), c.expected);
    }
}

TEST(ArchiveDecode, DamageIsRefused) {
    const uint8_t E = 0x00;
    struct Case {
        const char* name;
        std::vector<uint8_t> block;
    };
    std::vector<uint8_t> packedTooLarge = Block(3, E, {'a', 'b', 'c'});
    packedTooLarge[4] = 200;
    std::vector<uint8_t> packedOnePast = Block(3, E, {'a', 'b', 'c'});
    packedOnePast[4] = 13;  // the block is 12 bytes
    std::vector<uint8_t> packedTooSmall = Block(3, E, {'a', 'b', 'c'});
    packedTooSmall[4] = 8;
    const Case cases[] = {
        {"distance before the start", Block(6, E, {'a', 'b', E, 0x01, 0x02})},
        {"distance at the very start", Block(4, E, {E, 0x01, 0x00})},
        {"match past the declared size", Block(4, E, {'a', E, 0x01, 0x00})},
        {"literals past the declared size", Block(2, E, {'a', 'b', 'c'})},
        {"escaped escape past the declared size", Block(1, E, {'a', E, E})},
        {"output short of the declared size", Block(5, E, {'a', 'b'})},
        {"escape as the last byte", Block(2, E, {'a', E})},
        {"extension byte missing", Block(40, E, {'a', E, 0x05})},
        {"distance field cut short", Block(8, E, {'a', E, 0x02, 0x00})},
        {"distance width 3", Block(8, E, {'a', E, 0x04, 0x00, 0x00, 0x00, 0x00})},
        {"block size beyond the block", packedTooLarge},
        {"block size below its header", packedTooSmall},
        {"block size one past the block", packedOnePast},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out(64, '\0');
        EXPECT_EQ(ArcDecode(c.block.data(), c.block.size(), reinterpret_cast<uint8_t*>(out.data()),
                            ArcGet32(c.block.data())),
                  -1);
    }
    // A destination smaller than the declared size.
    std::vector<uint8_t> ok = Block(3, E, {'a', 'b', 'c'});
    uint8_t small[2];
    EXPECT_EQ(ArcDecode(ok.data(), ok.size(), small, sizeof small), -1);
    EXPECT_EQ(ArcDecode(ok.data(), 8, nullptr, 0), -1);  // no whole header
}

TEST(ArchiveNames, NameRecords) {
    struct Case {
        const char* name;
        std::string text;
        std::string upper;  // padded
        size_t taken;
    };
    const Case cases[] = {
        {"stops at a separator", "abc\\def", std::string("ABC\0", 4), 3},
        {"four letters take two words", "abcd", std::string("ABCD\0\0\0\0", 8), 4},
        {"empty", "", std::string(4, '\0'), 0},
        // Trail bytes in the letter range stay as they are; a trail byte 0x5C
        // is no separator.
        {"double-byte", "\x83\x61x\x95\x5C", std::string("\x83\x61X\x95\x5C\0\0\0", 8), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t taken = 99;
        ArcNameData d = ArcMakeNameData(c.text, &taken);
        EXPECT_EQ(d.upper, c.upper);
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(d.words, c.upper.size() / 4);
        uint16_t sum = 0;
        for (unsigned char b : c.upper) sum = uint16_t(sum + b);
        EXPECT_EQ(d.checkSum, sum);
    }
}

TEST(ArchiveNames, PatternMatching) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"*.PNG", "PICTURE.PNG", true},
        {"*.PNG", "TWO.DOTS.PNG", false},  // the star stops at the first dot
        {"*", "ANYTHING.TXT", true},
        {"**", "X", true},
        {"*", "", true},
        {"A?C", "ABC", true},
        {"A?C", "AC", false},
        {"A*", "A", true},
        {"?", "", false},
        {"ABC", "ABCD", false},
        {"ABCD", "ABC", false},
        {"*C", "ABCABC", false},  // no backtracking to the later C
        {"\x95\x5C*", "\x95\x5C.PNG", true},
        {"\x95\x5C", "\x95\x5D", false},
        // The star steps over a double-byte character whose trail byte is
        // the byte looked for.
        {"*A.BIN", "\x83\x41" "A.BIN", true},
        {"*?.TXT", "B.TXT", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.name);
        EXPECT_EQ(ArcMatchPattern(c.pattern, c.name), c.match ? 0 : -1);
    }
}

}  // namespace
}  // namespace vorn
