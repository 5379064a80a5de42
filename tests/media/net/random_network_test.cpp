/*
 * Compares the random number table with the standard library's generator, and pins the answers of
 * the network calls while no network is started. The reference sequence comes from a separately
 * written seeding formula, and the table is read only after it is seeded. The MMX override is
 * shared state, so the tests that set it end by putting back -1.
 */
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "media/base/cpu.h"
#include "media/net/network.h"
#include "media/base/random.h"
#include "media/base/ring_buffer.h"

namespace vorn {
namespace {

// The seeding of the table, computed here from its formula, fed into the
// standard library's MT19937 as its state: both must then give the same
// numbers.
std::vector<uint32_t> ReferenceTable(uint32_t seed) {
    std::ostringstream state;
    for (int i = 0; i < 624; ++i) {
        // Seed 1 gives 0 | (69070 >> 16) = 1 as its first word.
        uint32_t word = (seed & 0xFFFF0000u) | ((seed * 69069u + 1u) >> 16);
        // Two steps of s * 69069 + 1 in one, modulo 2^32, as each word uses up two.
        seed = seed * 475559465u + 69070u;
        state << word << ' ';
    }
    // Read position 624 marks every word as used, so the first draw generates a new block.
    state << 624;
    std::mt19937 mt;
    std::istringstream in(state.str());
    in >> mt;
    std::vector<uint32_t> out;
    for (int i = 0; i < 624 * 2; ++i) out.push_back(uint32_t(mt()));
    return out;
}

TEST(Random, MatchesStandardMt19937FromTheSameState) {
    for (uint32_t seed : {0u, 1u, 4357u, 0xDEADBEEFu, 0xFFFFFFFFu}) {
        for (int mmx : {0, 1}) {
            SetMmxOverride(mmx);
            auto ref = ReferenceTable(seed);
            uint32_t last = SeedRandomTable(seed);
            // Seeding already generates the first block and returns its last number, yet reading
            // starts at ref[0]; 1248 reads run on into a second block.
            EXPECT_EQ(last, ref[623]) << seed;
            for (int i = 0; i < 624 * 2; ++i) ASSERT_EQ(GetRandomTableValue(), ref[i]) << seed << " " << i;
        }
    }
    SetMmxOverride(-1);
}

TEST(Random, SameSeedSameTableAndBothVariantsAgree) {
    SetMmxOverride(0);
    SeedRandomTable(12345);
    std::vector<uint32_t> plain(GetRandomTable(), GetRandomTable() + 624);
    SetMmxOverride(1);
    SeedRandomTable(12345);
    std::vector<uint32_t> vector(GetRandomTable(), GetRandomTable() + 624);
    EXPECT_EQ(plain, vector);
    SeedRandomTable(12346);
    std::vector<uint32_t> other(GetRandomTable(), GetRandomTable() + 624);
    EXPECT_NE(plain, other);
    SetMmxOverride(-1);
}

TEST(Network, DormantLayerRefusesEverything) {
    EXPECT_EQ(GetNetWorkStartedFlag(), 0);
    char buf[8];
    int handle = (9 << 27) | 1;
    EXPECT_EQ(AcceptNetWork(), -1);
    EXPECT_EQ(NetWorkRecv(handle, buf, 8), -1);
    EXPECT_EQ(NetWorkRecvToPeek(handle, buf, 8), -1);
    EXPECT_EQ(NetWorkSend(handle, buf, 8), -1);
    EXPECT_EQ(GetNetWorkDataLength(handle), -1);
    EXPECT_EQ(GetNetWorkAcceptState(handle), -1);
    EXPECT_EQ(CloseNetWork(handle), -1);
    EXPECT_EQ(NetWorkSelectMessage(1, 1), -1);
    // The steps that the message loop runs answer 0 and do nothing.
    EXPECT_EQ(ProcessNetWorkMessages(1), 0);
    EXPECT_EQ(ProcessWebConnections(), 0);
    EXPECT_EQ(InitWebConnections(), 0);
    EXPECT_EQ(EndNetWork(), 0);
}

TEST(Network, StatusLineNumber) {
    EXPECT_EQ(ParseStatusNumber("HTTP/1.0 200 OK"), 200);
    EXPECT_EQ(ParseStatusNumber("HTTP/1.1 404 Not Found"), 404);
    // Text without a status number and a null line both answer -1, which no real status can be.
    EXPECT_EQ(ParseStatusNumber("garbage"), -1);
    EXPECT_EQ(ParseStatusNumber(nullptr), -1);
}

}  // namespace
}  // namespace vorn
