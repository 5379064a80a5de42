/*
 * Tests for the file layer: raw handles, the replaceable function table, folder listing, path
 * building and temporary files. Most tests run in a fresh current folder, open by a game-style
 * name and compare results with bytes they wrote themselves. Reads on a handle with a thread
 * behind it may finish after the call returns, so those tests wait for idle before they look at
 * the buffer. The installed function table and the archive setting are shared by the whole
 * program, so tests that change them put the defaults back at their end.
 */
#include "media/file/file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "media/file/archive.h"
#include "media/file/stream.h"
#include "platform/fs/fs.h"
#include "tests/support/byte_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_limit.h"

namespace vorn {
namespace {

using test::RandomBytes;

// Whether the file's thread finished its work within `limit`; past it the
// test fails naming the wait.
bool WaitIdle(StreamHandle h, std::chrono::milliseconds limit = test::kWaitLimit) {
    // A nonzero idle check means no read is still filling a caller's buffer. Callers assert the
    // result, so a timeout ends the test before the buffer is compared.
    if (test::HoldsWithin([&] { return RawFileIdleCheck(h) != 0; }, std::chrono::milliseconds(0), limit)) return true;
    test::FailWaiting("the file's thread to finish its work", limit);
    return false;
}

// A game folder in a temporary directory, made current.
class GameFolder : public ::testing::Test {
protected:
    GameFolder() : cwd(dir.path()) {}
    // Declared before cwd, so the path exists when cwd is built and cwd is destroyed first.
    test::TempDir dir;
    test::ScopedCwd cwd;
};

// The two numbers go to RawFileOpen as its second and fourth arguments; the name only labels
// failures.
struct OpenMode {
    const char* name;
    int cache, async;
};
// The order matters: the shrinking-file test picks the first two entries by index.
const OpenMode kModes[] = {{"direct", 0, 0}, {"async thread", 0, 1}, {"cached thread", 1, 0}};

TEST_F(GameFolder, PlainReadsInEveryModeEqualTheSource) {
    // Larger than the 128 KB read-ahead, with an odd tail.
    const std::string source = RandomBytes(300'001, 1);
    dir.Write("Data/BasicData/Big.bin", source);
    // The sizes are used in turn. The first five reads take 235,179 bytes, so the sixth asks for
    // 65,536 but gets the last 64,822, and the seventh returns 0 and ends the loop. That covers
    // tiny reads, one larger than the read-ahead, and a short last one.
    const size_t chunks[] = {1, 7, 4096, 131072 + 3, 100'000, 65'536};
    for (const OpenMode& m : kModes) {
        SCOPED_TRACE(m.name);
        // The game's spelling differs from the disk's.
        StreamHandle h = RawFileOpen("DATA\\basicdata\\BIG.BIN", m.cache, 1, m.async);
        ASSERT_NE(h, 0u);
        if (m.cache) {
            // Let the thread read ahead, so the first read comes from the cache.
            ASSERT_TRUE(test::HoldsWithin([&] { return RawFileReadAheadBytes(h) >= 0x20000; },
                                          std::chrono::milliseconds(0)))
                << "the thread to read ahead";
        }
        std::string got;
        size_t c = 0;
        {
            // One limit for the whole file, however many reads it takes; a
            // read that blocks on the thread, which nothing ends, stops the
            // program a little after it.
            const test::Deadline deadline;
            const test::WaitGuard blocked("a read of the file's thread to return", {},
                                          test::kWaitLimit + test::kEndGrace);
            for (;;) {
                std::vector<char> buf(chunks[c++ % std::size(chunks)]);
                size_t n = RawFileRead(buf.data(), 1, buf.size(), h);
                // Must come before the buffer is used or goes out of scope at the end of this
                // pass, since the thread may still be writing into it. All passes draw on the same
                // deadline.
                ASSERT_TRUE(WaitIdle(h, deadline.left()));
                if (n == 0) break;
                got.append(buf.data(), n);
                // Also ends the loop if reads keep returning data and never report 0.
                ASSERT_LE(got.size(), source.size()) << "reads past the end of the file";
                EXPECT_EQ(RawFileTell(h), int64_t(got.size()));
            }
        }
        EXPECT_EQ(got.size(), source.size());
        EXPECT_TRUE(got == source);
        // The end is reported as -1, not 1. The read that returned 0 has set it, and the seek
        // below must clear it.
        EXPECT_EQ(RawFileEof(h), -1);

        // Back to the middle: the cache restarts there.
        ASSERT_EQ(RawFileSeek(h, 200'000, 0), 0);
        EXPECT_EQ(RawFileEof(h), 0);
        std::vector<char> buf(50'000);
        // One element of 50,000 bytes, so success is 1, not the byte count.
        EXPECT_EQ(RawFileRead(buf.data(), 50'000, 1, h), 1u);
        ASSERT_TRUE(WaitIdle(h));
        EXPECT_EQ(std::memcmp(buf.data(), source.data() + 200'000, buf.size()), 0);
        EXPECT_EQ(RawFileClose(h), 0);
        EXPECT_EQ(RawFileClose(h), -1);
    }
}

TEST_F(GameFolder, ReadCountsWholeElements) {
    dir.Write("ten.bin", "0123456789");
    for (const OpenMode& m : kModes) {
        SCOPED_TRACE(m.name);
        StreamHandle h = RawFileOpen("ten.bin", m.cache, 1, m.async);
        ASSERT_NE(h, 0u);
        char buf[16] = {};
        // Twelve bytes are asked for and ten exist, which makes two whole elements. The position
        // stops at 8, and a short count alone does not mark the end.
        EXPECT_EQ(RawFileRead(buf, 4, 3, h), 2u);
        ASSERT_TRUE(WaitIdle(h));
        EXPECT_EQ(std::string(buf, 8), "01234567");
        EXPECT_EQ(RawFileEof(h), 0);
        // Two bytes remain: not one whole element of four.
        EXPECT_EQ(RawFileRead(buf, 4, 1, h), 0u);
        EXPECT_EQ(RawFileEof(h), -1);
        // The two leftover bytes were not consumed by the failed read, so they can still be read
        // one by one, even with the end marked.
        EXPECT_EQ(RawFileTell(h), 8);
        EXPECT_EQ(RawFileRead(buf, 1, 10, h), 2u);
        ASSERT_TRUE(WaitIdle(h));
        EXPECT_EQ(std::string(buf, 2), "89");
        EXPECT_EQ(RawFileRead(buf, 0, 10, h), 0u);
        EXPECT_EQ(RawFileClose(h), 0);
    }
}

TEST_F(GameFolder, SeeksAndTellsAtTheEdges) {
    dir.Write("f.bin", std::string(100, 'x'));
    constexpr int64_t kMax = INT64_MAX;
    struct Case {
        int64_t offset;
        int origin;
        int result;
        int64_t position;  // after the seek
    };
    // Each case starts from position 40 in a 100-byte file. Going past the end is allowed (100 + 5
    // = 105), but a target below zero is refused (100 - 101, or 40 - 41), as are an unknown origin
    // and a sum that overflows (40 + INT64_MAX). A refused seek leaves the position at 40.
    const Case cases[] = {
        {0, 0, 0, 0},        {100, 0, 0, 100},  {0, 2, 0, 100},    {5, 2, 0, 105},
        {-100, 2, 0, 0},     {-101, 2, -1, 40}, {-1, 0, -1, 40},   {-41, 1, -1, 40},
        {-40, 1, 0, 0},      {3, 1, 0, 43},     {kMax, 1, -1, 40}, {0, 3, -1, 40},
        {-kMax - 1, 2, -1, 40},
    };
    for (const OpenMode& m : kModes) {
        StreamHandle h = RawFileOpen("f.bin", m.cache, 1, m.async);
        ASSERT_NE(h, 0u);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(m.name) + " offset " + std::to_string(c.offset) + " origin " +
                         std::to_string(c.origin));
            // Restarting from 40 keeps the cases independent and makes an unchanged position
            // recognisable.
            ASSERT_EQ(RawFileSeek(h, 40, 0), 0);
            EXPECT_EQ(RawFileSeek(h, c.offset, c.origin), c.result);
            EXPECT_EQ(RawFileTell(h), c.position);
        }
        // Past the end: reading finds nothing and marks the end.
        char b;
        ASSERT_EQ(RawFileSeek(h, 5, 2), 0);
        EXPECT_EQ(RawFileRead(&b, 1, 1, h), 0u);
        EXPECT_EQ(RawFileEof(h), -1);
        EXPECT_EQ(RawFileClose(h), 0);
    }
}

TEST_F(GameFolder, OpenRefusesWhatIsNotAReadableFile) {
    dir.MakeDir("Data/Folder");
    ::mkfifo((dir.path() + "/pipe").c_str(), 0600);
    for (const OpenMode& m : kModes) {
        SCOPED_TRACE(m.name);
        EXPECT_EQ(RawFileOpen("missing.bin", m.cache, 1, m.async), 0u);
        EXPECT_EQ(RawFileOpen("Data\\Folder", m.cache, 1, m.async), 0u);
        // Nothing opens the other end of this pipe, so an open that waited for a writer would hang
        // the test.
        EXPECT_EQ(RawFileOpen("pipe", m.cache, 1, m.async), 0u);
        EXPECT_EQ(RawFileOpen(nullptr, m.cache, 1, m.async), 0u);
    }
}

TEST_F(GameFolder, WrongHandlesAreRefused) {
    dir.Write("a.bin", "abc");
    StreamHandle open = RawFileOpen("a.bin", 0, 1, 0);
    StreamHandle closed = RawFileOpen("a.bin", 0, 1, 1);
    ASSERT_EQ(RawFileClose(closed), 0);
    StreamHandle mem = MemStreamOpen("xy", 2);
    char b[4];
    // Zero, a closed handle, an archive-range value, another kind's handle,
    // a stale check value and noise.
    for (StreamHandle h : {StreamHandle(0), closed, StreamHandle(0xF0000001u), mem,
                           open ^ (StreamHandle(1) << 16), StreamHandle(0x1FFFFFFFu),
                           open | (StreamHandle(1) << 40)}) {
        SCOPED_TRACE(h);
        EXPECT_EQ(RawFileRead(b, 1, 1, h), 0u);
        EXPECT_EQ(RawFileTell(h), -1);
        EXPECT_EQ(RawFileSeek(h, 0, 0), -1);
        // Nonzero counts as the end, so a loop that runs until the end also stops on a bad handle.
        EXPECT_NE(RawFileEof(h), 0);
        EXPECT_EQ(RawFileClose(h), -1);
    }
    // The refused calls must not have touched the handle that is really open: it still reads from
    // the start and closes normally.
    EXPECT_EQ(RawFileRead(b, 1, 3, open), 3u);
    EXPECT_EQ(RawFileClose(open), 0);
    EXPECT_EQ(MemStreamClose(mem), 0);
}

TEST_F(GameFolder, AFileThatShrinksReadsAsAFailureNotASuccess) {
    const std::string source = RandomBytes(1000, 2);
    // (The read-ahead may legitimately hold the bytes from before the cut.)
    for (const OpenMode& m : {kModes[0], kModes[1]}) {
        SCOPED_TRACE(m.name);
        // Written anew in each pass, because the previous one cut the file to 600 bytes.
        std::string disk = dir.Write("shrink.bin", source);
        StreamHandle h = RawFileOpen("shrink.bin", m.cache, 1, m.async);
        ASSERT_NE(h, 0u);
        // The cut comes after the open, so a size taken at opening would be out of date by the
        // time of the read.
        ASSERT_EQ(::truncate(disk.c_str(), 600), 0);
        // The filler is neither zero nor source data, so the check of byte 700 can tell a cleared
        // tail from an untouched one.
        std::vector<char> buf(1000, '\x55');
        size_t n = RawFileRead(buf.data(), 1000, 1, h);
        ASSERT_TRUE(WaitIdle(h));
        // An asynchronous read learns the count later, from the position.
        EXPECT_EQ(n, m.async ? 1u : 0u);
        // Here the position follows the bytes that really arrived, even though they do not fill
        // the single 1000-byte element.
        EXPECT_EQ(RawFileTell(h), 600);
        EXPECT_EQ(RawFileEof(h), -1);
        EXPECT_EQ(std::memcmp(buf.data(), source.data(), 600), 0);
        if (m.async) {
            EXPECT_EQ(buf[700], 0);  // no stale bytes in the unread part
        }
        EXPECT_EQ(RawFileClose(h), 0);
    }
}

TEST_F(GameFolder, ByteReaderCountsBytesWhereTheTableCountsElements) {
    dir.Write("fifty.bin", std::string(50, 'z'));
    const std::string source = RandomBytes(1000, 3);
    std::string disk = dir.Write("shrink.bin", source);
    // The Body functions and the stream operations below work through the installed table, so a
    // known one is set first.
    SetFileFunctionTable(&PlainFileFunctions());
    StreamHandle h = FileReadOpenBody("fifty.bin", 0, 1, 0);
    ASSERT_NE(h, 0u);
    char buf[100];
    // A 100-byte element does not fit in 50 bytes, so the count is 0 and nothing is consumed. The
    // byte reader that follows still gets all 50.
    EXPECT_EQ(FileReadBody(buf, 100, 1, h), 0u);
    EXPECT_EQ(StreamReadBytes(*GetFileStreamOps(), h, buf, 100), 50u);
    EXPECT_EQ(StreamReadBytes(*GetFileStreamOps(), h, buf, 100), 0u);
    EXPECT_EQ(FileReadCloseBody(h), 0);

    // An asynchronous read that comes up short is counted as it landed.
    h = FileReadOpenBody("shrink.bin", 0, 1, 1);
    ASSERT_NE(h, 0u);
    ASSERT_EQ(::truncate(disk.c_str(), 300), 0);
    std::vector<char> big(1000);
    // Yields 300, the bytes that landed, and not the 1000 requested. The test needs no idle wait
    // of its own before trusting this count.
    EXPECT_EQ(StreamReadBytes(*GetFileStreamOps(), h, big.data(), big.size()), 300u);
    EXPECT_EQ(FileReadCloseBody(h), 0);
    SetFileFunctionTable(nullptr);
}

// Unlike RawFileEof, this check answers 1 at the end and needs no failed read first: a seek to 5
// in a five-byte file is enough. The position is read after each check to show that checking does
// not move it.
TEST_F(GameFolder, EofBodyComparesPositionWithSize) {
    dir.Write("e.bin", "12345");
    StreamHandle h = FileReadOpenBody("e.bin", 0, 1, 0);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(FileReadEofBody(h), 0);
    EXPECT_EQ(FileFuncTell(h), 0);
    ASSERT_EQ(FileFuncSeek(h, 5, 0), 0);
    EXPECT_EQ(FileReadEofBody(h), 1);
    EXPECT_EQ(FileFuncTell(h), 5);
    ASSERT_EQ(FileFuncSeek(h, 2, 0), 0);
    EXPECT_EQ(FileReadEofBody(h), 0);
    EXPECT_EQ(FileFuncTell(h), 2);
    EXPECT_EQ(FileReadCloseBody(h), 0);
}

// ---- the installed table ----

int userOpens = 0;
// Opens for real and counts the call, so the counter shows which table served an open.
StreamHandle CountingOpen(const char* path, int cache, int block, int async) {
    ++userOpens;
    return RawFileOpen(path, cache, block, async);
}
int OtherIdle(StreamHandle) { return 1; }
int archiveOpens = 0;
// Has its own counter, so opens through the archive set and through the user table can be told
// apart.
StreamHandle FakeArchiveOpen(const char* path, int cache, int block, int async) {
    ++archiveOpens;
    return RawFileOpen(path, cache, block, async);
}

TEST_F(GameFolder, TablesInstallAndDefaultsFollowTheArchiveSetting) {
    dir.Write("t.bin", "t");
    auto openOnce = [] {
        StreamHandle h = FileReadOpenBody("t.bin", 0, 1, 0);
        EXPECT_NE(h, 0u);
        FileReadCloseBody(h);
    };
    // Relies on the default table being in place on entry, which is why every test that installs a
    // table ends by passing nullptr.
    ASSERT_EQ(CheckDefaultFileFunctionTable(), 1);

    // A user table is copied in; the file stream operations follow it.
    FileFunctionTable user = PlainFileFunctions();
    user.open = CountingOpen;
    EXPECT_EQ(SetFileFunctionTable(&user), 0);
    user.open = nullptr;  // the installed table is a copy
    EXPECT_EQ(CheckDefaultFileFunctionTable(), 0);
    userOpens = 0;
    openOnce();
    EXPECT_EQ(userOpens, 1);

    // Only the idle check differs from the archive-aware set: still the default.
    FileFunctionTable nearly = ArchiveFileFunctions();
    nearly.idleCheck = OtherIdle;
    SetFileFunctionTable(&nearly);
    EXPECT_EQ(CheckDefaultFileFunctionTable(), 1);

    // The archive layer hands over its set while the default is in place.
    FileFunctionTable archive = PlainFileFunctions();
    archive.open = FakeArchiveOpen;
    // Removes the nearly-default table first, so the hand-over starts from the real default.
    SetFileFunctionTable(nullptr);
    SetArchiveAwareFileFunctions(&archive);
    archiveOpens = 0;
    openOnce();
    EXPECT_EQ(archiveOpens, 1);
    EXPECT_EQ(CheckDefaultFileFunctionTable(), 1);

    // Archives off: the plain set becomes the default and is installed.
    EXPECT_EQ(SetUseArchiveFlagBody(0), 0);
    EXPECT_EQ(CheckDefaultFileFunctionTable(), 1);
    openOnce();
    // The count stays at 1 because the plain set served this open.
    EXPECT_EQ(archiveOpens, 1);
    // The set handed over earlier is remembered while archives are off, so switching them on
    // brings it back and the count goes to 2.
    EXPECT_EQ(SetUseArchiveFlagBody(1), 0);
    openOnce();
    EXPECT_EQ(archiveOpens, 2);

    // With a user table in place only the setting changes.
    user.open = CountingOpen;
    SetFileFunctionTable(&user);
    userOpens = 0;
    SetUseArchiveFlagBody(0);
    openOnce();
    EXPECT_EQ(userOpens, 1);
    SetFileFunctionTable(nullptr);  // the default of "no archives"
    openOnce();
    EXPECT_EQ(archiveOpens, 2);
    EXPECT_EQ(userOpens, 1);
    EXPECT_EQ(CheckDefaultFileFunctionTable(), 1);

    // Puts the shared state back for later tests: archives on, the built-in archive set, then the
    // default table. The unchanged count afterwards shows that the counting set is gone.
    SetUseArchiveFlagBody(1);
    SetArchiveAwareFileFunctions(nullptr);
    SetFileFunctionTable(nullptr);
    EXPECT_EQ(CheckDefaultFileFunctionTable(), 1);
    openOnce();
    EXPECT_EQ(archiveOpens, 2);
}

// ---- folders ----

TEST_F(GameFolder, CurrentFolderSlots) {
    dir.MakeDir("Sub");
    char buf[kMaxPathBytes];
    int n = RawGetDir(buf);
    EXPECT_EQ(n, int(std::strlen(buf)));
    EXPECT_EQ(std::string(buf), fs::CurrentDirectory());
    // Folder changes report success as nonzero and failure as 0, the reverse of seek and close.
    // The name matches although the folder on disk is spelled "Sub".
    EXPECT_NE(RawChangeDir("SUB"), 0);
    // A separator and the three letters of "Sub" add 4 to the length.
    EXPECT_EQ(FileFuncGetDir(buf), n + 4);
    EXPECT_EQ(RawChangeDir("missing"), 0);
    // Returning to length n also proves that the failed change left the current folder at "Sub".
    EXPECT_NE(FileFuncChangeDir(".."), 0);
    EXPECT_EQ(RawGetDir(buf), n);
}

// Collects every name for a pattern in the order found. A search that cannot start and one without
// matches both give an empty list, and a finished search must keep answering -1 until closed.
std::vector<std::string> FindAll(const char* pattern, std::vector<FileInfo>* infos = nullptr) {
    std::vector<std::string> names;
    FileInfo info;
    FindHandle f = RawFindFirst(pattern, &info);
    if (f == -1) return names;
    // The first match already arrives with RawFindFirst, so it is stored before the next one is
    // requested.
    do {
        names.push_back(info.name);
        if (infos) infos->push_back(info);
    } while (RawFindNext(f, &info) == 0);
    EXPECT_EQ(RawFindNext(f, &info), -1);
    EXPECT_EQ(RawFindClose(f), 0);
    EXPECT_EQ(RawFindClose(f), -1);
    return names;
}

TEST_F(GameFolder, FindListsLikeWindows) {
    dir.Write("Data/b.txt", "bb");
    dir.Write("Data/A.TXT", "a");
    dir.Write("Data/c.dat", "ccc");
    dir.Write("Data/x.txt.bak", "");
    dir.MakeDir("Data/Sub");
    using V = std::vector<std::string>;
    EXPECT_EQ(FindAll("Data\\*.txt"), (V{"A.TXT", "b.txt"}));
    EXPECT_EQ(FindAll("data/*.TX?"), (V{"A.TXT", "b.txt"}));
    // After "." and ".." the names are sorted without regard to case. Sorting by byte value would
    // put "Sub" before "b.txt".
    EXPECT_EQ(FindAll("Data\\*"), (V{".", "..", "A.TXT", "b.txt", "c.dat", "Sub", "x.txt.bak"}));
    EXPECT_EQ(FindAll("Data\\c.dat"), (V{"c.dat"}));
    EXPECT_EQ(FindAll("Data\\*.zip"), V{});
    EXPECT_EQ(FindAll("Nothing\\*"), V{});
    // With nothing after the separator there is no pattern, so not even the folder itself is
    // listed.
    EXPECT_EQ(FindAll("Data\\"), V{});
    EXPECT_EQ(RawFindFirst(nullptr, nullptr), -1);
    EXPECT_EQ(RawFindNext(-1, nullptr), -1);
    EXPECT_EQ(RawFindClose(12345), -1);
    // The root has no "." and "..".
    V root = FindAll("\\*");
    ASSERT_FALSE(root.empty());
    EXPECT_NE(root[0], ".");

    // A NULL info is allowed.
    FindHandle f = RawFindFirst("Data\\*.dat", nullptr);
    ASSERT_NE(f, -1);
    // Only c.dat matches, and RawFindFirst has already used it up.
    EXPECT_EQ(RawFindNext(f, nullptr), -1);
    EXPECT_EQ(RawFindClose(f), 0);
}

TEST_F(GameFolder, FindFillsSizesFlagsAndLocalDates) {
    std::string disk = dir.Write("Data/big.bin", std::string(70'000, 'q'));
    dir.MakeDir("Data/Sub");
    std::tm when{};
    // In std::tm years count from 1900 and months from 0, so 2 means March and must come back as
    // 3. The -1 in tm_isdst lets mktime work out daylight saving time.
    when.tm_year = 2004 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 9;
    when.tm_hour = 13;
    when.tm_min = 45;
    when.tm_sec = 30;
    when.tm_isdst = -1;
    utimbuf times{std::mktime(&when), std::mktime(&when)};
    ASSERT_EQ(::utime(disk.c_str(), &times), 0);
    std::vector<FileInfo> infos;
    FindAll("Data\\*", &infos);
    // The sorted list is ".", "..", "big.bin", "Sub", which fixes the indexes used below.
    ASSERT_EQ(infos.size(), 4u);
    const FileInfo& big = infos[2];
    EXPECT_STREQ(big.name, "big.bin");
    EXPECT_EQ(big.directory, 0);
    EXPECT_EQ(big.sizeLow, 70'000u);
    EXPECT_EQ(big.sizeHigh, 0u);
    // The file was created moments ago, yet its creation date must also read 2004: it follows the
    // times set by utime, not the real moment of creation.
    for (const DateTime& d : {big.lastWrite, big.creation}) {
        EXPECT_EQ(d.year, 2004);
        EXPECT_EQ(d.month, 3);
        EXPECT_EQ(d.day, 9);
        EXPECT_EQ(d.hour, 13);
        EXPECT_EQ(d.minute, 45);
        EXPECT_EQ(d.second, 30);
    }
    EXPECT_EQ(infos[0].directory, 1);
    EXPECT_EQ(infos[3].directory, 1);
    EXPECT_STREQ(infos[3].name, "Sub");
}

// ---- full paths ----

TEST(ConvertFullPath, BuildsFromTheCurrentFolder) {
    struct Case {
        const char* cwd;
        const char* path;
        int result;
        const char* output;
    };
    // For "..\data\file.txt" in C:\game\bin, ".." removes "bin" and the rest is appended. Extra
    // ".." parts stop at the drive, while a final ".." with no separator after it is kept as text.
    // An empty part fails with -1, but the output still holds what was built so far, as in
    // "C:\game\bin\a".
    const Case cases[] = {
        {"C:\\game\\bin", "..\\data\\file.txt", 0, "C:\\game\\data\\file.txt"},
        {"C:\\game\\bin", "\\x\\y.txt", 0, "C:\\x\\y.txt"},
        {"C:\\game\\bin", "D:name", 0, "D:\\name"},
        {"C:\\game\\bin", "D:\\a/b", 0, "D:\\a\\b"},
        {"C:\\game\\bin\\", "a\\.\\b", 0, "C:\\game\\bin\\a\\b"},
        {"C:\\game\\bin", "a\\", 0, "C:\\game\\bin\\a"},
        {"C:\\game\\bin", "a\\..", 0, "C:\\game\\bin\\a\\.."},
        {"C:\\game\\bin", "..\\..\\..\\..\\x", 0, "C:\\x"},
        {"C:\\game\\bin", "", 0, "C:\\game\\bin"},
        {"C:\\game\\bin", "a\\\\b", -1, "C:\\game\\bin\\a"},
        {"C:\\game\\bin", "\\\\server\\share", -1, "C:"},
        // The trail byte of a double-byte character is no separator.
        {"C:\\g", "\x95\\\\x.txt", 0, "C:\\g\\\x95\\\\x.txt"},
        // Linux folders have no drive.
        {"/home/game/", "..\\Data\\a.png", 0, "/home\\Data\\a.png"},
        {"/home/game", "\\etc", 0, "\\etc"},
        {"/", "Data\\..\\x", 0, "\\x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cwd) + " + " + c.path);
        std::string out;
        EXPECT_EQ(ConvertFullPath(c.path, &out, c.cwd), c.result);
        EXPECT_EQ(out, c.output);
    }
    std::string out;
    EXPECT_EQ(ConvertFullPath(nullptr, &out, "C:\\game"), 0);
    EXPECT_EQ(out, "C:\\game");
    // One part of a path may have 255 characters; 256 is refused.
    EXPECT_EQ(ConvertFullPath((std::string(256, 'n') + "\\x").c_str(), &out, "C:"), -1);
    EXPECT_EQ(ConvertFullPath(std::string(255, 'n').c_str(), &out, "C:"), 0);
    EXPECT_EQ(ConvertFullPath("x", nullptr, "C:"), -1);
}

TEST_F(GameFolder, FullPathFromTheTablesFolderOpens) {
    dir.Write("Data/Map/m.bin", "map");
    std::string full;
    // Without a third argument the current folder is the base. The "." disappears, and the first
    // "Map" is cancelled by the ".." after it.
    ASSERT_EQ(ConvertFullPath("Data\\.\\Map\\..\\Map\\m.bin", &full), 0);
    EXPECT_EQ(full, fs::CurrentDirectory() + "\\Data\\Map\\m.bin");
    StreamHandle h = RawFileOpen(full.c_str(), 0, 1, 0);
    ASSERT_NE(h, 0u);
    char b[3];
    EXPECT_EQ(RawFileRead(b, 3, 1, h), 1u);
    EXPECT_EQ(std::string(b, 3), "map");
    RawFileClose(h);
}

// In a temporary folder the CP932 form of whose name is not Shift-JIS text:
// the name given back finds the file (a movie copied there out of an
// archive plays from it, and is removed by it).
TEST(TemporaryFile, ItsNameFindsItInAnyFolder) {
    test::TempDir dir;
    // Restores TMPDIR on every way out of the test, failed assertions included. The text is copied
    // because setenv may invalidate the pointer from getenv; afterwards the pointer only tells
    // whether the variable was set at all.
    struct KeepTmpdir {
        const char* saved = std::getenv("TMPDIR");
        const std::string value = saved ? saved : "";
        ~KeepTmpdir() { saved ? ::setenv("TMPDIR", value.c_str(), 1) : ::unsetenv("TMPDIR"); }
    } keep;
    // The literal is split after \xFC because "b" and "e" are hex digits and would otherwise join
    // the escape.
    for (const char* name : {"jeu-é über", "jeu-\xE9 \xFC" "ber", "csi\x9B[31m"}) {
        SCOPED_TRACE(name);
        const std::string folder = dir.MakeDir(name);
        ::setenv("TMPDIR", folder.c_str(), 1);
        std::string path;
        const int fd = CreateTemporaryFile(&path);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::write(fd, "abc", 3), 3);
        ::close(fd);
        // The returned name is in the form the file layer uses, so it has to be resolved to reach
        // the real file on disk.
        const std::optional<std::string> disk = fs::Resolve(path);
        ASSERT_TRUE(disk.has_value()) << path;
        EXPECT_EQ(disk->substr(0, folder.size() + 1), folder + "/");
        EXPECT_EQ(test::ReadFile(*disk), "abc");
        // Removal takes the returned name, not the resolved one, since that is what a caller
        // holds.
        EXPECT_TRUE(fs::RemoveFile(path));
    }
}

TEST(TemporaryFile, NewEmptyWritableFile) {
    std::string path;
    int fd = CreateTemporaryFile(&path);
    ASSERT_GE(fd, 0);
    struct stat st;
    ASSERT_EQ(::fstat(fd, &st), 0);
    EXPECT_EQ(st.st_size, 0);
    EXPECT_EQ(::write(fd, "abc", 3), 3);
    ::close(fd);
    EXPECT_EQ(test::ReadFile(path), "abc");
    // Requested while the first file still exists, so the two names must differ. The caller owns
    // both the descriptor and the file, hence the closing and unlinking here.
    std::string second;
    int fd2 = CreateTemporaryFile(&second);
    ASSERT_GE(fd2, 0);
    EXPECT_NE(second, path);
    ::close(fd2);
    ::unlink(path.c_str());
    ::unlink(second.c_str());
}

}  // namespace
}  // namespace vorn
