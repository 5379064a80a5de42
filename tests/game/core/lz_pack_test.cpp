#include "game/core/lz_pack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace vorn {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes BytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes Pack(const Bytes& data) {
    Bytes out(PackLz(data));
    EXPECT_EQ(PackLz(data, out), out.size());
    return out;
}

Bytes Unpack(const Bytes& packed) {
    const int64_t size = UnpackLz(packed);
    if (size < 0) return {};
    Bytes out(size_t(size), 0xEE);
    EXPECT_EQ(UnpackLz(packed, out), size);
    return out;
}

Bytes Header(uint32_t unpacked, uint32_t packed, uint32_t key) {
    Bytes h;
    for (uint32_t v : {unpacked, packed, key})
        for (int i = 0; i < 4; ++i) h.push_back(uint8_t(v >> (8 * i)));
    return h;
}

TEST(LzPack, WithoutRepeatsTheDataFollowsTheHeaderWithKeyBytesDoubled) {
    // Every value but 0xFF occurs; 0xFF, the least frequent, is the key, and
    // "abcabc" repeats no more than 3 bytes.
    Bytes data = BytesOf("abcabc");
    for (int v = 0; v < 255; ++v) data.push_back(uint8_t(v));
    Bytes expected = Header(uint32_t(data.size()), uint32_t(12 + data.size()), 0xFF);
    expected.insert(expected.end(), data.begin(), data.end());
    EXPECT_EQ(Pack(data), expected);
    // With 'a' the least frequent value it is the key and written twice.
    Bytes withKey = BytesOf("xxyyaz");
    for (int v = 0; v < 256; ++v)
        if (v != 'a') withKey.push_back(uint8_t(v)), withKey.push_back(uint8_t(v));
    const Bytes packed = Pack(withKey);
    EXPECT_EQ(packed[8], 'a');
    EXPECT_EQ(Bytes(packed.begin() + 12, packed.begin() + 19), BytesOf("xxyyaaz"));
}

TEST(LzPack, MatchesOfFourOrMoreBecomeCopies) {
    struct Case {
        std::string data;
        Bytes codes;  // after the header; the key of these data is 0
    } cases[] = {
        // "abcd" again at distance 4: key, 4 + 1 (above the key), length 4.
        {"abcdabcd", {'a', 'b', 'c', 'd', 0, 5, 4}},
        // Three bytes again is no match.
        {"abcXabc", {'a', 'b', 'c', 'X', 'a', 'b', 'c'}},
        // A match reaches no further than its distance: a run of nine is
        // four bytes, a copy of four from four back, and the last byte.
        {"aaaaaaaaa", {'a', 'a', 'a', 'a', 0, 5, 4, 'a'}},
        // The longest match wins, the nearest among equals.
        {"wxyzQwxyzRwxyzQ", {'w', 'x', 'y', 'z', 'Q', 0, 6, 4, 'R', 0, 11, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        const Bytes data = BytesOf(c.data);
        const Bytes packed = Pack(data);
        ASSERT_GE(packed.size(), 12u);
        EXPECT_EQ(Bytes(packed.begin(), packed.begin() + 12),
                  Header(uint32_t(data.size()), uint32_t(packed.size()), 0));
        EXPECT_EQ(Bytes(packed.begin() + 12, packed.end()), c.codes);
        EXPECT_EQ(Unpack(packed), data);
    }
}

TEST(LzPack, RoundTripsOfAnyData) {
    std::mt19937 gen(7);
    for (int round = 0; round < 40; ++round) {
        Bytes data(gen() % 3000);
        const unsigned alphabet = 1 + gen() % 256;
        for (uint8_t& b : data) b = uint8_t(gen() % alphabet);
        // Stretches copied from earlier make long matches.
        for (size_t i = 300; i + 40 < data.size(); i += 97) std::copy_n(data.begin() + long(i - 250), 40, data.begin() + long(i));
        const Bytes packed = Pack(data);
        EXPECT_EQ(Unpack(packed), data) << round;
    }
    EXPECT_EQ(Unpack(Pack({})), Bytes());
}

TEST(LzPack, DamagedBlocksAreRefused) {
    const Bytes good = Pack(BytesOf("abcdabcdabcd"));
    ASSERT_EQ(Unpack(good), BytesOf("abcdabcdabcd"));
    auto with = [&](uint32_t unpacked, uint32_t packed, uint32_t k, Bytes codes) {
        Bytes b = Header(unpacked, packed == 0 ? uint32_t(12 + codes.size()) : packed, k);
        b.insert(b.end(), codes.begin(), codes.end());
        return b;
    };
    struct Case {
        const char* what;
        Bytes block;
    } cases[] = {
        {"shorter than a header", Bytes(good.begin(), good.begin() + 11)},
        {"packed length past the bytes", with(4, 100, 'z', {'a', 'b', 'c', 'd'})},
        {"packed length inside the header", with(0, 8, 'z', {})},
        {"key above a byte", with(1, 0, 0x100, {'a'})},
        {"a key at the end", with(1, 0, 'z', {'a', 'z'})},
        {"a copy without its length", with(1, 0, 'z', {'a', 'z', 1})},
        {"a copy from before the start", with(5, 0, 'z', {'a', 'z', 2, 4})},
        {"a copy of distance 0", with(5, 0, 'z', {'a', 'z', 0, 4})},
        {"more bytes than the header says", with(2, 0, 'z', {'a', 'b', 'c'})},
        {"a copy past the length", with(3, 0, 'z', {'a', 'z', 1, 5})},
        {"fewer bytes than the header says", with(9, 0, 'z', {'a', 'b'})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Refused by its header alone, or when the codes are read.
        const int64_t size = UnpackLz(c.block);
        Bytes out(size_t(std::max<int64_t>(size, 0)) + 16, 0xEE);
        EXPECT_TRUE(size < 0 || UnpackLz(c.block, out) == -1);
    }
    // An output too small for the header's length is refused before a byte is written.
    Bytes small(3, 0xEE);
    EXPECT_EQ(UnpackLz(good, small), -1);
    EXPECT_EQ(small, Bytes(3, 0xEE));
}

}  // namespace
}  // namespace vorn
