/*
 * Feeds bytes into a growable ring buffer and takes them out again, checking order, sizes,
 * wrapping and refused arguments. Data goes in through RingBufferDataAdd and comes out through
 * Take. Wrapping and growth do not show in the bytes returned, so the tests also read the position
 * and capacity fields. Each test ends with RingBufferTerminate.
 */
#include "media/base/ring_buffer.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace vorn {
namespace {

// A failed read is reported without stopping the test, and the returned string then does not hold
// the expected bytes. A nonzero peek leaves the data in the buffer. n must not be negative,
// because it sizes the string.
std::string Take(RingBuffer& rb, int n, int peek = 0) {
    std::string out(size_t(n), '\0');
    EXPECT_EQ(RingBufferGetData(&rb, n, out.data(), peek), 0);
    return out;
}

TEST(RingBuffer, AddPeekGetInOrder) {
    RingBuffer rb;
    ASSERT_EQ(RingBufferDataAdd(&rb, "hello", 5), 0);
    ASSERT_EQ(RingBufferDataAdd(&rb, " world", 6), 0);
    EXPECT_EQ(rb.dataSize, 11);
    EXPECT_EQ(Take(rb, 5, 1), "hello");
    EXPECT_EQ(rb.dataSize, 11);
    EXPECT_EQ(Take(rb, 5), "hello");
    EXPECT_EQ(Take(rb, 6), " world");
    char c;
    EXPECT_EQ(RingBufferGetData(&rb, 1, &c, 0), -1);
    EXPECT_EQ(RingBufferGetData(&rb, -1, &c, 0), -1);
    RingBufferTerminate(&rb);
    EXPECT_EQ(rb.buffer, nullptr);
    EXPECT_EQ(rb.capacity, 0);
}

TEST(RingBuffer, WrapsAtTheEndOfTheBuffer) {
    RingBuffer rb;
    std::string a(900, 'a');
    ASSERT_EQ(RingBufferDataAdd(&rb, a.data(), 900), 0);
    int cap = rb.capacity;  // 900 + 1000
    EXPECT_EQ(cap, 1900);
    Take(rb, 800);
    // 1050 bytes fit in the 1800 free: the write runs to the end and wraps.
    std::string b(1050, 'b');
    b[1049] = 'z';
    ASSERT_EQ(RingBufferDataAdd(&rb, b.data(), 1050), 0);
    EXPECT_EQ(rb.capacity, cap);
    // Writing began at 900, so 1000 bytes reach the end at 1900 and 50 land at the start, behind
    // readPos at 800.
    EXPECT_LT(rb.writePos, rb.readPos);
    EXPECT_EQ(Take(rb, 100), std::string(100, 'a'));
    EXPECT_EQ(Take(rb, 1050), b);
    RingBufferTerminate(&rb);
}

TEST(RingBuffer, GrowthKeepsWrappedDataInOrder) {
    RingBuffer rb;
    std::string first(1500, 'x');
    ASSERT_EQ(RingBufferDataAdd(&rb, first.data(), 1500), 0);  // capacity 2500
    Take(rb, 1400);
    std::string wrap;
    for (int i = 0; i < 2000; ++i) wrap += char('0' + i % 10);
    ASSERT_EQ(RingBufferDataAdd(&rb, wrap.data(), 2000), 0);  // fits, wraps past the end
    std::string more(1000, 'm');
    // 100 + 2000 bytes are held in 2500, so only 400 are free.
    ASSERT_EQ(RingBufferDataAdd(&rb, more.data(), 1000), 0);  // must grow, copying two pieces
    EXPECT_EQ(rb.readPos, 0);
    EXPECT_EQ(Take(rb, 100), std::string(100, 'x'));
    EXPECT_EQ(Take(rb, 2000), wrap);
    EXPECT_EQ(Take(rb, 1000), more);
    RingBufferTerminate(&rb);
}

TEST(RingBuffer, AbsurdSizesAreRefusedAndDataKept) {
    RingBuffer rb;
    ASSERT_EQ(RingBufferDataAdd(&rb, "abc", 3), 0);
    EXPECT_EQ(RingBufferReserve(INT_MAX, &rb), -1);
    EXPECT_EQ(RingBufferReserve(-5, &rb), -1);
    EXPECT_EQ(RingBufferDataAdd(&rb, "x", -1), -1);
    // The three refusals above must leave the stored bytes untouched.
    EXPECT_EQ(Take(rb, 3), "abc");
    RingBufferTerminate(&rb);
}

}  // namespace
}  // namespace vorn
