#include "platform/fs/whole_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <future>
#include <string>
#include <vector>

#include "tests/support/largest_allocation.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_limit.h"

namespace vorn::fs {
namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// A file's bytes handed out at most `piece` at a time, counting the reads.
struct Source {
    std::vector<uint8_t> bytes;
    size_t piece = SIZE_MAX;
    size_t at = 0;
    int reads = 0;
    StretchReader Reader() {
        return [this](uint8_t* to, size_t want) {
            ++reads;
            const size_t n = std::min({want, piece, bytes.size() - at});
            std::copy_n(bytes.begin() + std::ptrdiff_t(at), n, to);
            at += n;
            return n;
        };
    }
};

TEST(WholeFile, ReadsWhatTheFileStatesUnderItsCap) {
    std::vector<uint8_t> large(200'003);
    for (size_t i = 0; i < large.size(); ++i) large[i] = uint8_t(i * 31 + 7);
    const struct {
        const char* name;
        int64_t size;  // as the file states it
        std::vector<uint8_t> bytes;
        size_t piece;
        uint64_t cap;
        OverCap over;
        WholeStatus status;
        std::vector<uint8_t> read;
    } cases[] = {
        {"whole", 5, Bytes("hello"), SIZE_MAX, 10, OverCap::kRefuse, WholeStatus::kWhole, Bytes("hello")},
        {"at the cap", 5, Bytes("hello"), SIZE_MAX, 5, OverCap::kRefuse, WholeStatus::kWhole, Bytes("hello")},
        {"in pieces", int64_t(large.size()), large, 1000, 1 << 20, OverCap::kRefuse, WholeStatus::kWhole, large},
        {"empty", 0, {}, SIZE_MAX, 10, OverCap::kRefuse, WholeStatus::kWhole, {}},
        {"ends early", 8, Bytes("hello"), SIZE_MAX, 10, OverCap::kRefuse, WholeStatus::kShort, Bytes("hello")},
        {"longer than stated", 3, Bytes("hello"), SIZE_MAX, 10, OverCap::kRefuse, WholeStatus::kWhole, Bytes("hel")},
        {"over the cap", 6, Bytes("hello!"), SIZE_MAX, 5, OverCap::kRefuse, WholeStatus::kOverCap, {}},
        {"cut at the cap", 6, Bytes("hello!"), 2, 5, OverCap::kCut, WholeStatus::kCut, Bytes("hello")},
        {"cut, not reaching it", 6, Bytes("hel"), SIZE_MAX, 5, OverCap::kCut, WholeStatus::kShort, Bytes("hel")},
        {"no size", -1, Bytes("hello"), SIZE_MAX, 10, OverCap::kRefuse, WholeStatus::kUnreadable, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Source source{c.bytes, c.piece};
        const WholeFile file = ReadWhole(c.size, c.cap, c.over, source.Reader());
        EXPECT_EQ(file.status, c.status);
        EXPECT_EQ(file.bytes, c.read);
        EXPECT_EQ(file.cap, c.cap);
        if (c.size >= 0) {
            EXPECT_EQ(file.size, uint64_t(c.size));
        }
        if (c.status == WholeStatus::kOverCap || c.status == WholeStatus::kUnreadable) {
            EXPECT_EQ(source.reads, 0);
        }
    }
}

// Sparse files of 2 GB and more cost nothing to make. One over the cap is
// refused before a byte of it is read or reserved, and is named for its
// size; cut, it holds its first bytes up to the cap and no more.
TEST(WholeFile, AFileOverItsCapIsRefusedOrCutWithoutHoldingMore) {
    const test::TempDir dir;
    test::LargestAllocation heap;
    const struct {
        uint64_t size;
        const char* reason;
    } files[] = {
        {kWholeFileCap + 1, "a file of 268435457 bytes, larger than the 256 MB the player reads whole"},
        {3'000'000'000, "a file of 3000000000 bytes, larger than the 256 MB the player reads whole"},
        {5'000'000'000, "a file of 5000000000 bytes, larger than the 256 MB the player reads whole"},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.size);
        const std::string path = dir.WriteSized("big.dat", "head", f.size);
        heap.Reset();
        const WholeFile refused = ReadWholeFile(path, kWholeFileCap);
        EXPECT_EQ(refused.status, WholeStatus::kOverCap);
        EXPECT_TRUE(refused.bytes.empty());
        EXPECT_EQ(refused.size, f.size);
        EXPECT_EQ(OverCapReason(refused.size, refused.cap), f.reason);
        EXPECT_LT(heap.PeakHeld(), size_t{1} << 20);

        constexpr uint64_t kCap = 1 << 20;
        heap.Reset();
        const WholeFile cut = ReadWholeFile(path, kCap, OverCap::kCut);
        EXPECT_EQ(cut.status, WholeStatus::kCut);
        ASSERT_EQ(cut.bytes.size(), kCap);
        EXPECT_EQ(std::string(cut.bytes.begin(), cut.bytes.begin() + 4), "head");
        EXPECT_LT(heap.PeakHeld(), kCap + (size_t{1} << 20));
    }
    // At the cap it is read whole.
    const std::string path = dir.WriteSized("at.dat", "head", 1 << 20);
    const WholeFile at = ReadWholeFile(path, 1 << 20);
    EXPECT_EQ(at.status, WholeStatus::kWhole);
    EXPECT_EQ(at.bytes.size(), size_t{1} << 20);
}

// What is no plain file is not read, and a pipe in a file's place does not
// hold the reader up waiting for a writer.
TEST(WholeFile, WhatIsNoPlainFileIsUnreadable) {
    const test::TempDir dir;
    dir.MakeDir("folder");
    const std::string pipe = dir.path() + "/pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    for (const char* name : {"missing", "folder", "pipe"}) {
        SCOPED_TRACE(name);
        auto read = std::async(std::launch::async, [&] { return ReadWholeFile(dir.path() + "/" + name, 1024); });
        if (read.wait_for(test::kWaitLimit) != std::future_status::ready) {
            // Lets a reader stuck opening the pipe go before failing.
            const int writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) close(writer);
            test::FailWaiting(std::string("the read of ") + name);
        }
        EXPECT_EQ(read.get().status, WholeStatus::kUnreadable);
    }
}

}  // namespace
}  // namespace vorn::fs
