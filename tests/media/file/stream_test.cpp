/*
 * Checks streams that read from a block of memory, and that the file and memory variants behave
 * alike behind one table of functions. The first test follows a single stream, so its steps rely
 * on the position left by the step before. Later ones cover seeks outside the image, handles that
 * name no open stream and a full handle table; the last runs one script over both variants.
 */
#include "media/file/stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace vorn {
namespace {

TEST(MemStream, ReadsWholeElementsThenTheRestThenNothing) {
    const char image[] = "0123456789ABCDEFGHIJ";  // 20 bytes used
    StreamHandle s = MemStreamOpen(image, 20);
    ASSERT_NE(s, 0u);
    char buf[64] = {};
    ASSERT_EQ(MemStreamSeek(s, 11, 0), 0);
    // 9 bytes left: 10 elements of 4 give 2 and 8 bytes.
    EXPECT_EQ(MemStreamRead(buf, 4, 10, s), 2u);
    EXPECT_EQ(std::string(buf, 8), "BCDEFGHI");
    EXPECT_EQ(MemStreamTell(s), 19);
    // Not one whole element left: the last byte, counted as one.
    std::memset(buf, '.', 4);
    EXPECT_EQ(MemStreamRead(buf, 4, 1, s), 1u);
    EXPECT_EQ(std::string(buf, 4), "J...");
    // Taking the last byte does not set the end flag; the next read, which finds nothing, does.
    EXPECT_EQ(MemStreamEof(s), 0);
    EXPECT_EQ(MemStreamRead(buf, 4, 1, s), 0u);
    EXPECT_NE(MemStreamEof(s), 0);
    EXPECT_EQ(MemStreamTell(s), 20);
    // A seek clears the end flag.
    ASSERT_EQ(MemStreamSeek(s, 0, 0), 0);
    EXPECT_EQ(MemStreamEof(s), 0);
    // An element count whose byte total overflows is cut to what remains.
    EXPECT_EQ(MemStreamRead(buf, 2, SIZE_MAX, s), 10u);
    EXPECT_EQ(std::string(buf, 20), "0123456789ABCDEFGHIJ");
    EXPECT_EQ(MemStreamRead(buf, 0, 5, s), 0u);
    EXPECT_EQ(MemStreamIdleCheck(s), 1);
    EXPECT_EQ(MemStreamClose(s), 0);
    EXPECT_EQ(MemStreamClose(s), -1);
}

TEST(MemStream, SeeksAreLimitedToTheImage) {
    const char image[10] = {};
    StreamHandle s = MemStreamOpen(image, 10);
    struct Case {
        int64_t offset;
        int origin, result;
        int64_t position;
    };
    // A clamped seek still returns 0. From position 4, a relative -9 gives -5 and lands on 0, and
    // INT64_MAX added to 4 must land on 10 without overflowing. Origin 7 is refused and leaves the
    // position at 4.
    const Case cases[] = {{-5, 0, 0, 0},         {15, 0, 0, 10},        {-3, 2, 0, 7},
                          {2, 1, 0, 6},          {-9, 1, 0, 0},         {5, 2, 0, 10},
                          {INT64_MAX, 1, 0, 10}, {INT64_MIN, 2, 0, 0},  {1, 7, -1, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + " from " + std::to_string(c.origin));
        ASSERT_EQ(MemStreamSeek(s, 4, 0), 0);
        EXPECT_EQ(MemStreamSeek(s, c.offset, c.origin), c.result);
        EXPECT_EQ(MemStreamTell(s), c.position);
    }
    MemStreamClose(s);
}

TEST(MemStream, EmptyImagesAndWrongHandles) {
    StreamHandle empty = MemStreamOpen(nullptr, 0);
    ASSERT_NE(empty, 0u);
    char b;
    EXPECT_EQ(MemStreamRead(&b, 1, 1, empty), 0u);
    EXPECT_NE(MemStreamEof(empty), 0);
    EXPECT_EQ(MemStreamClose(empty), 0);
    EXPECT_EQ(MemStreamOpen(nullptr, 5), 0u);
    // empty is closed by now, so its handle must be refused like zero and a made-up number. The
    // end flag reads as set for them, which stops a loop that reads until the end.
    for (StreamHandle h : {StreamHandle(0), empty, StreamHandle(0x10010001u)}) {
        EXPECT_EQ(MemStreamRead(&b, 1, 1, h), 0u);
        EXPECT_EQ(MemStreamTell(h), -1);
        EXPECT_EQ(MemStreamSeek(h, 0, 0), -1);
        EXPECT_NE(MemStreamEof(h), 0);
        EXPECT_EQ(MemStreamClose(h), -1);
    }
}

TEST(MemStream, HandleSpaceIsBoundedAndReusedSlotsGetNewHandles) {
    const char image[1] = {'x'};
    std::vector<StreamHandle> open;
    for (;;) {
        StreamHandle h = MemStreamOpen(image, 1);
        if (h == 0) break;
        open.push_back(h);
        ASSERT_LE(open.size(), 0x10000u);
    }
    EXPECT_EQ(open.size(), 0xFFFFu);
    StreamHandle old = open[100];
    EXPECT_EQ(MemStreamClose(old), 0);
    // The table is full but for the slot just freed, so this open has to take that one.
    StreamHandle reused = MemStreamOpen(image, 1);
    ASSERT_NE(reused, 0u);
    EXPECT_NE(reused, old);
    EXPECT_EQ(MemStreamTell(old), -1);
    EXPECT_EQ(MemStreamTell(reused), 0);
    open[100] = reused;
    for (StreamHandle h : open) EXPECT_EQ(MemStreamClose(h), 0);
}

// The loaders see one interface; both instances give the same bytes.
TEST(StreamOps, FileAndMemoryInstancesReadAlike) {
    test::TempDir dir;
    test::ScopedCwd cwd(dir.path());
    std::string content;
    // 7 and 256 share no factor, so the values repeat only after 256 bytes and a misplaced read
    // shows up.
    for (int i = 0; i < 5000; ++i) content += char(i * 7);
    dir.Write("image.bin", content);
    struct Source {
        const StreamOps* ops;
        StreamHandle stream;
    };
    Source sources[] = {{GetFileStreamOps(), FileReadOpenBody("image.bin", 0, 1, 1)},
                        {GetMemStreamOps(), MemStreamOpen(content.data(), content.size())}};
    for (const Source& src : sources) {
        ASSERT_NE(src.stream, 0u);
        const StreamOps& ops = *src.ops;
        // Filled out of order: bytes 0 to 999, then the last ten from 4990, then 1000 to 4989 to
        // close the gap.
        std::string got(content.size(), '\0');
        EXPECT_EQ(StreamReadBytes(ops, src.stream, got.data(), 1000), 1000u);
        EXPECT_EQ(ops.tell(src.stream), 1000);
        EXPECT_EQ(ops.seek(src.stream, -10, 2), 0);
        EXPECT_EQ(StreamReadBytes(ops, src.stream, got.data() + 4990, 100), 10u);
        EXPECT_EQ(StreamReadBytes(ops, src.stream, got.data(), 1), 0u);
        EXPECT_NE(ops.eof(src.stream), 0);
        EXPECT_EQ(ops.seek(src.stream, 1000, 0), 0);
        EXPECT_EQ(StreamReadBytes(ops, src.stream, got.data() + 1000, 3990), 3990u);
        EXPECT_TRUE(got == content);
        EXPECT_EQ(ops.idleCheck(src.stream), 1);
        EXPECT_EQ(ops.close(src.stream), 0);
    }
}

}  // namespace
}  // namespace vorn
