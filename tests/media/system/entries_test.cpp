#include "media/media.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "media/base/lock.h"
#include "platform/clock/clock.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_limit.h"

namespace vorn {
namespace {

void ExpectLockFree() {
    LibraryLockStatus s = GetLibraryLockStatus();
    EXPECT_FALSE(s.locked);
    EXPECT_EQ(s.depth, 0);
}

class Entries : public ::testing::Test {
protected:
    Entries() : cwd(dir.path()) {}
    test::TempDir dir;
    test::ScopedCwd cwd;
};

TEST_F(Entries, FileEntriesBeforeAnyLibraryStart) {
    // Nothing has started the library: the game reads its basic data first.
    ASSERT_EQ(GetLibraryStartedFlag(), 0);
    dir.Write("Game.dat", std::string(300, 'g'));
    EXPECT_EQ(FileReadSize("game.DAT"), 300);
    ExpectLockFree();
    EXPECT_EQ(FileReadSize("missing.dat"), -1);
    ExpectLockFree();
    EXPECT_EQ(FileReadSize(nullptr), -1);

    for (int async : {0, 1, 7}) {
        SCOPED_TRACE(async);
        StreamHandle h = FileReadOpen("Game.dat", async);
        ASSERT_NE(h, 0u);
        ExpectLockFree();
        std::vector<char> buf(400);
        EXPECT_EQ(FileReadEof(h), 0);
        EXPECT_EQ(FileRead(buf.data(), 200, h), 1);
        // Fewer bytes than asked remain: no whole element, so 0 and the position stays.
        EXPECT_EQ(FileRead(buf.data(), 200, h), 0);
        EXPECT_EQ(FileRead(buf.data(), 0, h), 0);
        EXPECT_EQ(FileRead(buf.data(), -5, h), 0);
        EXPECT_EQ(FileReadEof(h), 0);
        EXPECT_EQ(FileRead(buf.data(), 100, h), 1);
        EXPECT_EQ(FileReadEof(h), 1);
        EXPECT_EQ(FileReadLine(buf.data(), 100, h), -1);
        EXPECT_EQ(FileReadClose(h), 0);
        ExpectLockFree();
    }
    EXPECT_EQ(FileReadOpen("missing.dat", 0), 0u);
    EXPECT_EQ(FileReadClose(0), -1);
    EXPECT_EQ(FileRead(nullptr, 5, 0), 0);
    EXPECT_EQ(FileReadEof(0), 0);
    ExpectLockFree();
}

TEST_F(Entries, EntriesNestOnOneThreadAndPassResultsOn) {
    clock::FakeClock fake(5'000'000'123);
    clock::ScopedClock scoped(fake);
    LockLibrary();  // as if inside another entry's body
    EXPECT_EQ(GetNowCount(), 5'000'000);
    fake.AdvanceMilliseconds(17);
    EXPECT_EQ(GetNowCount(12345), 5'000'017);
    EXPECT_EQ(GetLibraryLockStatus().depth, 1);
    UnlockLibrary();
    ExpectLockFree();
    // The millisecond clock wraps at 32 bits as the system's does.
    fake.AdvanceMilliseconds(int64_t(1) << 32);
    EXPECT_EQ(GetNowCount(), 5'000'017);

    EXPECT_EQ(SetOutputLogFlag(0), 0);
    EXPECT_EQ(SetUseArchiveFlag(1), 0);
    ExpectLockFree();

    Rect r{-10, 5, 700, 400};
    const Rect clip{0, 0, 640, 480};
    EXPECT_EQ(ClipRectangle(&r, &clip), 0);
    EXPECT_EQ(r, (Rect{0, 5, 640, 400}));
    EXPECT_EQ(ClipRectangle(nullptr, &clip), -1);
    EXPECT_EQ(ClipRectangle(&r, nullptr), -1);
}

TEST_F(Entries, ClipRectangleTakesNoLock) {
    std::thread owner;
    std::atomic<bool> held{false}, release{false};
    owner = std::thread([&] {
        LockLibrary();
        held = true;
        while (!release) std::this_thread::yield();
        UnlockLibrary();
    });
    const bool taken = test::HoldsWithin([&] { return held.load(); }, std::chrono::milliseconds(0));
    if (taken) {
        Rect r{1, 1, 2, 2};
        const Rect clip{0, 0, 10, 10};
        // Would wait for the lock if it took it, until the owner lets go.
        const test::WaitGuard limit("ClipRectangle to answer while another thread holds the lock",
                                    [&] { release = true; });
        EXPECT_EQ(ClipRectangle(&r, &clip), 0);
    }
    release = true;
    owner.join();
    EXPECT_TRUE(taken) << "the other thread never took the lock";
}

// Reads every line until -1; a line that did not come within the bound
// means the reader stopped making progress.
std::vector<std::string> ReadLines(StreamHandle h, int size, size_t bound) {
    std::vector<std::string> lines;
    std::vector<char> buf(size_t(size) + 8, '#');
    for (;;) {
        int n = FileReadLine(buf.data(), size, h);
        if (n == -1) break;
        EXPECT_GE(n, 0);
        EXPECT_LT(n, size);
        EXPECT_EQ(buf[size_t(n)], '\0');
        EXPECT_EQ(buf[size_t(size)], '#');  // nothing past the buffer
        lines.emplace_back(buf.data(), size_t(n));
        if (lines.size() > bound) {
            ADD_FAILURE() << "no progress";
            break;
        }
    }
    return lines;
}

TEST_F(Entries, ReadLineTable) {
    using V = std::vector<std::string>;
    struct Case {
        const char* name;
        std::string content;
        int size;
        V lines;
    };
    const Case cases[] = {
        {"crlf", "ab\r\ncd\r\n", 64, {"ab", "cd"}},
        // Only CR LF ends a line.
        {"lone lf stays", "ab\ncd", 64, {"ab\ncd"}},
        {"lone cr stays", "a\rb\r\n", 64, {"a\rb"}},
        {"empty lines", "\r\n\r\n\nx", 64, {"", "", "\nx"}},
        // A NUL ends the line; the rest of the bytes read with it are passed over.
        {"nul", std::string("ab\0cd\r\nef", 9), 64, {"ab"}},
        {"nul at the chunk end", std::string("abc\0def", 7), 5, {"abc", "def"}},
        {"nul mid-chunk", std::string("a\0bcdef\r\ngh", 12), 5, {"a", "def\r", "\ngh"}},
        // A CR that is the last byte read stays; its LF begins the next line.
        {"crlf split by the chunk", "abc\r\ndef\r\n", 5, {"abc\r", "\ndef", ""}},
        {"cr at the chunk end, no lf", "abc\rdef", 5, {"abc\r", "def"}},
        {"cr ends the file", "ab\r", 64, {"ab\r"}},
        {"cr ends the file at the chunk end", "ab\r", 4, {"ab\r"}},
        {"long line in pieces", "abcdefgh\r\nij", 4, {"abc", "def", "gh\r", "\nij"}},
        {"double-byte cut by the buffer", "a\x82\xa0" "b\r\n", 3, {"a", "\x82\xa0", "b\r", "\n"}},
        {"double-byte trail is a backslash", "\x95\\\r\n", 64, {"\x95\\"}},
        // A lead byte whose trail was not read comes again with the next
        // call; first in the bytes read it is taken alone, or it would never move.
        {"lead byte ends the file", "ab\x82", 64, {"ab", "\x82"}},
        {"lead byte ends the file in the chunk", "ab\x82", 3, {"ab", "\x82"}},
        {"buffer too small for a character", "\x82\xa0", 2, {"\x82", "\xa0"}},
        {"one byte per call", "ab\r\nc", 2, {"a", "b", "\r", "\n", "c"}},
        {"empty file", "", 64, {}},
    };
    for (int async : {0, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (async ? " (thread)" : ""));
            dir.Write("lines.txt", c.content);
            StreamHandle h = FileReadOpen("lines.txt", async);
            ASSERT_NE(h, 0u);
            EXPECT_EQ(ReadLines(h, c.size, c.content.size() + 2), c.lines);
            EXPECT_EQ(FileReadEof(h), 1);
            FileReadClose(h);
            ExpectLockFree();
        }
    }
}

TEST_F(Entries, ReadLineRefusesBuffersWithoutRoom) {
    dir.Write("l.txt", "abc\r\n");
    StreamHandle h = FileReadOpen("l.txt", 0);
    char b[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(FileReadLine(b, 1, h), -1);
    EXPECT_EQ(b[0], '\0');
    EXPECT_EQ(FileReadLine(b, 0, h), -1);
    EXPECT_EQ(FileReadLine(b, -3, h), -1);
    EXPECT_EQ(FileReadLine(nullptr, 4, h), -1);
    EXPECT_EQ(FileReadLine(b, 4, 0), -1);
    EXPECT_EQ(FileReadLine(b, 4, h), 3);
    EXPECT_STREQ(b, "abc");
    FileReadClose(h);
}

// Lines of every length with lone CRs and LFs inside, each ended by CR LF,
// read with buffers of every size, so that chunk ends fall on every byte of
// every line end. Before the end of the file a piece shorter than the
// buffer allows ended at a CR LF (which it drops), a full one at the chunk
// end: putting the CR LFs back gives the file. Buffers that hold every line
// give the lines.
TEST_F(Entries, ReadLineChunkEndsAnywhere) {
    std::mt19937 gen(42);
    std::vector<std::string> lines;
    std::string content;
    size_t longest = 0;
    for (int i = 0; i < 300; ++i) {
        std::string line;
        const int len = int(gen() % 30);
        for (int k = 0; k < len; ++k) {
            const unsigned r = gen() % 20;
            line += r == 0 ? '\r' : r == 1 ? '\n' : char('a' + r);
        }
        // "\r\n" inside would end the line there.
        for (size_t at; (at = line.find("\r\n")) != std::string::npos;) line[at] = 'x';
        longest = std::max(longest, line.size());
        lines.push_back(line);
        content += line + "\r\n";
    }
    dir.Write("many.txt", content);
    for (int size = 2; size < int(longest) + 8; ++size) {
        for (int async : {0, 1}) {
            SCOPED_TRACE(std::to_string(size) + (async ? " thread" : ""));
            StreamHandle h = FileReadOpen("many.txt", async);
            ASSERT_NE(h, 0u);
            const std::vector<std::string> pieces = ReadLines(h, size, content.size() + 2);
            FileReadClose(h);
            std::string joined;
            for (const std::string& piece : pieces) {
                joined += piece;
                // Only the end of the file makes a read fall short of the buffer.
                if (int(piece.size()) <= size - 3 && joined.size() < content.size()) joined += "\r\n";
            }
            EXPECT_EQ(joined, content);
            if (size >= int(longest) + 3) {
                EXPECT_EQ(pieces, lines);
            }
        }
    }
}

// The scenario reader's loop: until FileReadEof, read a line.
TEST_F(Entries, EofDrivenLoopEnds) {
    const std::string contents[] = {"a\r\nb", "a\r\n", "x\x82", std::string("\0\0\0", 3), "\r"};
    for (const std::string& c : contents) {
        dir.Write("s.txt", c);
        StreamHandle h = FileReadOpen("s.txt", 0);
        char buf[16];
        size_t rounds = 0;
        while (!FileReadEof(h) && rounds <= c.size()) {
            FileReadLine(buf, sizeof buf, h);
            ++rounds;
        }
        EXPECT_LE(rounds, c.size());
        FileReadClose(h);
    }
}

}  // namespace
}  // namespace vorn
