/*
 * Exercises the tracking allocator, which puts a header before each block and a guard copy after
 * it, links the live blocks in a list and keeps their count and total size. Most tests change the
 * list by allocating, resizing and freeing, then have CheckMemory walk it. Counts are compared
 * with values taken at the start, since the list belongs to the whole process. Tests of logged
 * output start the log in a temporary directory and search Log.txt. Under AddressSanitizer the
 * header and guard are poisoned, so the tests that touch them need special access.
 */
#include "media/base/memory.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "media/base/log.h"
#include "platform/text/text.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_limit.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the sanitizer with this macro and Clang through __has_feature, which is tested in
// a nested #if because a preprocessor without it could not parse the call.
#define VORN_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORN_TEST_ASAN 1
#endif
#endif
#if defined(VORN_TEST_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace vorn {
namespace {

// Changes a byte of a header the way a fault the sanitizer cannot see would
// (uninstrumented code, a device), so the check itself is what finds it.
void PokeUnseen(unsigned char* at, unsigned char value) {
#if defined(VORN_TEST_ASAN)
    // The state is noted first so that poison goes back only on a byte that had it; a byte open to
    // the program stays open.
    const bool poisoned = __asan_address_is_poisoned(at) != 0;
    ASAN_UNPOISON_MEMORY_REGION(at, 1);
    *at = value;
    if (poisoned) ASAN_POISON_MEMORY_REGION(at, 1);
#else
    *at = value;
#endif
}
// Reads a header byte that an ordinary load would have reported, with the same lifting and
// restoring of the poison as PokeUnseen.
unsigned char PeekUnseen(const unsigned char* at) {
#if defined(VORN_TEST_ASAN)
    const bool poisoned = __asan_address_is_poisoned(at) != 0;
    ASAN_UNPOISON_MEMORY_REGION(at, 1);
    unsigned char value = *at;
    if (poisoned) ASAN_POISON_MEMORY_REGION(at, 1);
    return value;
#else
    return *at;
#endif
}

TEST(Memory, AllocFreeAndTotals) {
    int count = GetAllocCount(), total = GetAllocTotalSize();
    void* a = VORN_ALLOC(100);
    void* b = VORN_CALLOC(28);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 16, 0u);
    for (int i = 0; i < 28; ++i) EXPECT_EQ(static_cast<unsigned char*>(b)[i], 0);
    EXPECT_EQ(GetAllocCount(), count + 2);
    // 100 + 28 = 128: the total counts the bytes asked for, without header or guard.
    EXPECT_EQ(GetAllocTotalSize(), total + 128);
    EXPECT_EQ(CheckMemory(), 0);
    EXPECT_EQ(VORN_FREE(a), 0);
    EXPECT_EQ(VORN_FREE(b), 0);
    EXPECT_EQ(VORN_FREE(nullptr), 0);
    EXPECT_EQ(GetAllocCount(), count);
    EXPECT_EQ(GetAllocTotalSize(), total);
}

TEST(Memory, ReallocKeepsDataZeroesGrowthAndRelinks) {
    void* first = VORN_ALLOC(8);
    void* p = VORN_REALLOC(nullptr, 4);  // NULL allocates
    ASSERT_TRUE(p);
    // Puts p between two neighbours, so that a move by the resize has links to mend on both sides.
    void* last = VORN_ALLOC(8);
    std::memcpy(p, "abcd", 4);
    p = VORN_REALLOC(p, 100000);
    ASSERT_TRUE(p);
    EXPECT_EQ(std::memcmp(p, "abcd", 4), 0);
    // Samples the growth from byte 4, the first after the kept data, in steps of 997.
    for (int i = 4; i < 100000; i += 997) EXPECT_EQ(static_cast<char*>(p)[i], 0);
    EXPECT_EQ(CheckMemory(), 0);
    // Freeing a neighbour of the moved block goes through the mended links; a stale one would show
    // here or in the check after it.
    VORN_FREE(first);
    EXPECT_EQ(CheckMemory(), 0);
    VORN_FREE(p);
    VORN_FREE(last);
    EXPECT_EQ(CheckMemory(), 0);
}

TEST(Memory, OverflowingSizesAreRefused) {
    int count = GetAllocCount();
    EXPECT_EQ(VORN_ALLOC(size_t(INT_MAX)), nullptr);
    EXPECT_EQ(VORN_ALLOC(SIZE_MAX), nullptr);
    // Header and guard take 32 bytes each, as the offsets in the death test show. Added to
    // SIZE_MAX - 8, those 64 bytes would wrap to 55 and a tiny block would pass for a huge one.
    EXPECT_EQ(VORN_ALLOC(SIZE_MAX - 8), nullptr);
    void* p = VORN_ALLOC(16);
    // The result is not stored in p: a refused resize returns null but leaves the old block to its
    // owner, who still has to free it.
    EXPECT_EQ(VORN_REALLOC(p, SIZE_MAX - 16), nullptr);
    EXPECT_EQ(GetAllocCount(), count + 1);  // the old block is still live
    VORN_FREE(p);
}

TEST(Memory, DamagedHeaderIsFoundAndLogged) {
    test::TempDir dir;
    SetStartupDirectory(dir.path());
    SetOutputLogFlagBody(1);
    StartLog();
    void* p = VORN_ALLOC(32);
    auto* bytes = static_cast<unsigned char*>(p);
    // The header sits right before the block: any byte of it changed makes
    // it differ from its guard copy.
    unsigned char saved = PeekUnseen(bytes - 1);
    // XOR with a nonzero value changes the byte whatever it held.
    PokeUnseen(bytes - 1, saved ^ 0x55);
    EXPECT_EQ(CheckMemory(), -1);
    // Put back before the free, which needs an intact header.
    PokeUnseen(bytes - 1, saved);
    EXPECT_EQ(CheckMemory(), 0);
    VORN_FREE(p);
    std::string log = test::ReadFile(dir.path() + "/Log.txt");
    EXPECT_NE(log.find("以下のメモリ確保情報が破損しました"), std::string::npos);
    EXPECT_NE(log.find("size:32"), std::string::npos);
    SetOutputLogFlagBody(0);
    SetStartupDirectory("");
}

// A write just before or just after a block, inside the same allocation,
// is reported by the sanitizer at the faulty write.
[[maybe_unused]] void WriteBeside(size_t size, std::ptrdiff_t offset) {
    // Volatile keeps the compiler from dropping a store that nothing reads. The exit with 0 is
    // reached only when the write was not stopped, which is how the last case tells a permitted
    // write.
    auto* p = static_cast<volatile unsigned char*>(VORN_ALLOC(size));
    p[offset] = 1;
    std::exit(0);
}

TEST(MemoryDeathTest, WritesBesideABlockAreReportedUnderTheSanitizer) {
#if !defined(VORN_TEST_ASAN)
    GTEST_SKIP() << "needs AddressSanitizer";
#else
    // This style runs the test program afresh for each death test instead of going on from a bare
    // fork, which is unreliable once threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The offsets count from the block: the 32-byte header spans -32 to -1, and the guard starts
    // right at the block's end, so for 8 bytes its last byte is 8 + 31. The 5-byte case matters
    // because the sanitizer keeps its marks per 8 bytes, and the block ends inside such a group.
    const struct {
        const char* what;
        size_t size;
        std::ptrdiff_t offset;
    } cases[] = {
        {"the header's last byte", 32, -1},
        {"the header's first byte", 32, -std::ptrdiff_t(32)},
        {"one past a 32-byte block", 32, 32},
        {"one past a 5-byte block", 5, 5},
        {"the guard's last byte", 8, 8 + 31},
        {"a row of 16 before", 64, -16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DEATH(WriteBeside(c.size, c.offset), "use-after-poison");
    }
    // The same write inside the block is fine.
    EXPECT_EXIT(WriteBeside(32, 31), testing::ExitedWithCode(0), "");
#endif
}

TEST(Memory, BlocksStayUsableThroughReallocAndFreeUnderPoisoning) {
    // Every byte of each block is writable, before and after growing and
    // shrinking, and the list stays intact.
    std::vector<void*> blocks;
    // Each size goes to three times itself and back, as 5, 15, 5. Sizes that are not multiples of
    // 8 make the poisoned edge fall inside a group of 8 bytes.
    for (size_t size : {1, 5, 8, 13, 16, 100}) {
        auto* p = static_cast<unsigned char*>(VORN_ALLOC(size));
        ASSERT_TRUE(p);
        std::memset(p, 0xAB, size);
        p = static_cast<unsigned char*>(VORN_REALLOC(p, size * 3));
        ASSERT_TRUE(p);
        std::memset(p, 0xCD, size * 3);
        p = static_cast<unsigned char*>(VORN_REALLOC(p, size));
        ASSERT_TRUE(p);
        std::memset(p, 0xEF, size);
        blocks.push_back(p);
    }
    EXPECT_EQ(CheckMemory(), 0);
    // The order takes a block from the middle, then the oldest, then the newer ones, and leaves
    // one for last, so unlinking is tried at different places in the list.
    VORN_FREE(blocks[2]);
    VORN_FREE(blocks[0]);
    EXPECT_EQ(CheckMemory(), 0);
    for (size_t i = 3; i < blocks.size(); ++i) VORN_FREE(blocks[i]);
    VORN_FREE(blocks[1]);
    EXPECT_EQ(CheckMemory(), 0);
}

TEST(Memory, DumpListsLiveBlocksNewestFirst) {
    test::TempDir dir;
    SetStartupDirectory(dir.path());
    SetOutputLogFlagBody(1);
    StartLog();
    void* a = AllocMemory(5, "some/long/path/to/source_file.cpp", 42);
    // Five bytes, so no terminator is copied; the dump has to go by the block's size. The byte 01
    // is unprintable and appears as a dot in the text but as 01 in the hex.
    std::memcpy(a, "hi\x01zz", 5);
    void* b = AllocMemory(3, nullptr, 7);
    std::memcpy(b, "abc", 3);
    DumpMemory();
    // Freed before the assertions, so that a failing one does not leave the blocks in the list for
    // later tests.
    VORN_FREE(a);
    VORN_FREE(b);
    std::string log = test::ReadFile(dir.path() + "/Log.txt");
    // Only the part after the last slash is kept of the path; the null file name of the other
    // block prints as nothing.
    size_t pa = log.find("file:source_file.cpp  line:42");
    size_t pb = log.find("size:3(0.003kb)  file:  line:7");
    ASSERT_NE(pa, std::string::npos) << log;
    ASSERT_NE(pb, std::string::npos) << log;
    EXPECT_LT(pb, pa);
    EXPECT_NE(log.find("data:<hi.zz> [68 69 01 7a 7a]"), std::string::npos) << log;
    EXPECT_NE(log.find("Alloc memory dump"), std::string::npos);
    EXPECT_NE(log.find("Total size:"), std::string::npos);
    SetOutputLogFlagBody(0);
    SetStartupDirectory("");
}

TEST(Memory, ConcurrentAllocationsKeepTheListConsistent) {
    int count = GetAllocCount();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            std::vector<void*> blocks;
            for (int i = 0; i < 2000; ++i) {
                blocks.push_back(VORN_ALLOC(size_t(i % 64 + 1)));
                // Every third block goes at once, 667 of 2000, and the other 1333 stay until the
                // end, so the threads' blocks lie mixed in the list while others are unlinked.
                if (i % 3 == 0) {
                    VORN_FREE(blocks.back());
                    blocks.pop_back();
                }
            }
            for (void* b : blocks) VORN_FREE(b);
        });
    {
        // They contend for the block list's lock: one that is never let go
        // stops the program at the limit.
        const test::WaitGuard limit("the allocating threads to finish");
        for (auto& t : threads) t.join();
    }
    // Back to the starting count only if no update was lost between the threads.
    EXPECT_EQ(GetAllocCount(), count);
    EXPECT_EQ(CheckMemory(), 0);
}

}  // namespace
}  // namespace vorn
