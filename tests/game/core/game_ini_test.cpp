/*
 * These tests pin down how Game.ini is written and read back, byte for byte and for damaged,
 * oversized or missing files. Settings travel two ways: writing takes start, soft mode and frame
 * skip as arguments and the rest from globals, while reading returns five values through
 * references and puts the proxy texts and screenshot flag into globals. The fixture makes a
 * temporary folder the working directory, since the file is opened by its bare name, and resets
 * the globals after each test.
 */
#include "game/core/game_ini.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/text/text.h"
#include "tests/support/largest_allocation.h"
#include "tests/support/temp_dir.h"

namespace vorn {
namespace {

// Everything one reading yields, so a case is checked with one comparison. The 99s match no
// expected value and show up if a reading leaves a field unset; the member order is also the order
// of the initialisers in the tables below.
struct IniValues {
    int start = 99, soft = 99, window = 99, seAndBgm = 99, frameSkip = 99;
    std::string proxy, proxyPort;
    int screenShot = 99;
    int result = 0;
    bool operator==(const IniValues&) const = default;
};

// GoogleTest finds this by its name and argument type and uses it to show both sides of a failed
// comparison.
void PrintTo(const IniValues& v, std::ostream* os) {
    *os << "{start " << v.start << " soft " << v.soft << " window " << v.window << " se "
        << v.seAndBgm << " skip " << v.frameSkip << " proxy '" << v.proxy << "' port '"
        << v.proxyPort << "' shot " << v.screenShot << " result " << v.result << "}";
}

class GameIni : public ::testing::Test {
  protected:
    // Marker values that the reader would not produce itself, so a test can tell whether a reading
    // touched these globals.
    void SetUp() override {
        Proxy = "unchanged";
        ProxyPort = "unchanged";
        ScreenShotFlag = 7;
    }
    // The globals outlive the fixture, so they are put back for whichever test runs next in the
    // process.
    void TearDown() override {
        WindowModeFlag = 1;
        SEandBGM = 3;
        Proxy.clear();
        ProxyPort.clear();
        ScreenShotFlag = 1;
    }
    // The globals are copied only after the call, because the call is what fills them.
    IniValues Read() {
        IniValues v;
        v.result = ReadGameIni(v.start, v.soft, v.window, v.seAndBgm, v.frameSkip);
        v.proxy = Proxy;
        v.proxyPort = ProxyPort;
        v.screenShot = ScreenShotFlag;
        return v;
    }
    test::TempDir dir_;
    // Declared after dir_ because it needs its path, and so destroyed before it: the working
    // directory is restored before the folder object goes.
    test::ScopedCwd cwd_{dir_.path()};
};

TEST_F(GameIni, WrittenBytesAreExact) {
    WindowModeFlag = 0;
    SEandBGM = 2;
    Proxy = "proxy.example";
    ProxyPort = "8080";
    ScreenShotFlag = 0;
    ASSERT_TRUE(WriteGameIni(1, 1, 2));
    // The literal is split after \xA5 because a hex escape takes every hex digit that follows, and
    // the B of BGM would be read as part of it. The last line has no line end.
    const std::string expected =
        std::string(
            "Start=1\r\nSoftModeFlag=1\r\nWindowModeFlag=0\r\nSEandBGM=2  # 0:SE\xA5"
            "BGM") +
        "\x82\xC8\x82\xB5 1:SE\x82\xCC\x82\xDD 2:BGM\x82\xCC\x82\xDD 3:SE+BGM\x82\xA0\x82\xE8" +
        "\r\nFrameSkip=2\r\nProxy=proxy.example\r\nProxyPort=8080\r\nScreenShotFlag=0";
    EXPECT_EQ(test::ReadFile(dir_.path() + "/Game.ini"), expected);
}

TEST_F(GameIni, RoundTripGivesTheSameValuesAndBytes) {
    WindowModeFlag = 0;
    SEandBGM = 1;
    Proxy = std::string(3000, 'p');  // far beyond any fixed buffer
    ProxyPort = "3128";
    ScreenShotFlag = 0;
    ASSERT_TRUE(WriteGameIni(-5, 1, 2));
    const std::string first = test::ReadFile(dir_.path() + "/Game.ini");
    const IniValues v = Read();
    EXPECT_EQ(v, (IniValues{-5, 1, 0, 1, 2, std::string(3000, 'p'), "3128", 0, 1}));
    // Read returns these two only in the struct, but writing takes them from the globals, so they
    // are carried over by hand before the second write.
    WindowModeFlag = v.window;
    SEandBGM = v.seAndBgm;
    ASSERT_TRUE(WriteGameIni(v.start, v.soft, v.frameSkip));
    EXPECT_EQ(test::ReadFile(dir_.path() + "/Game.ini"), first);
}

TEST_F(GameIni, TextRoundTripKeepsEveryByteOfTheProxyTexts) {
    // The explicit length of 6 keeps the text from ending at its zero byte. It holds no space,
    // since reading removes spaces.
    const GameIniValues values{7, 1, 0, 2, 1, std::string("a\0b\x82\xA0\t", 6), "\r80", 0};
    EXPECT_EQ(ParseGameIniText(FormatGameIniText(values)), values);
}

TEST_F(GameIni, MissingFileKeepsItsOwnDefaults) {
    // A missing file gives result -1, start -1 and window 1 and leaves the globals alone; an empty
    // file, below, gives result 1, zeros for start and window, and overwrites the globals.
    EXPECT_EQ(Read(), (IniValues{-1, 0, 1, 3, 0, "unchanged", "unchanged", 7, -1}));
}

TEST_F(GameIni, HandWrittenFiles) {
    struct Case {
        const char* name;
        std::string file;
        IniValues expected;
    };
    // Flags take one character, so 12 reads as 1 and 21 as 2, while Start takes the whole number
    // and stops at 2147483647. A key without a value differs from a missing one: "SEandBGM=" gives
    // 0, no such line gives 3.
    const std::vector<Case> cases = {
        {"empty file: key-missing defaults", "", {0, 0, 0, 3, 0, "", "", 1, 1}},
        {"one digit only", "FrameSkip=12\r\nSEandBGM=21\r\n", {0, 0, 0, 2, 1, "", "", 1, 1}},
        {"minus reads as 0", "SoftModeFlag=-1\r\n", {0, 0, 0, 3, 0, "", "", 1, 1}},
        {"start takes the whole number",
         "Start=123\r\nWindowModeFlag=1",
         {123, 0, 1, 3, 0, "", "", 1, 1}},
        {"start beyond the int range",
         "Start=99999999999\r\n",
         {2147483647, 0, 0, 3, 0, "", "", 1, 1}},
        {"spaces are removed",
         "Proxy = my host \r\nProxyPort= 80\r\n",
         {0, 0, 0, 3, 0, "myhost", "80", 1, 1}},
        {"tabs stay", "Proxy=\thost\r\n", {0, 0, 0, 3, 0, "\thost", "", 1, 1}},
        {"LF-only lines keep the last character",
         "Proxy=host\nProxyPort=8080\n",
         {0, 0, 0, 3, 0, "host", "8080", 1, 1}},
        {"no line end after the value", "ProxyPort=8080", {0, 0, 0, 3, 0, "", "8080", 1, 1}},
        {"CR at the very end", "ProxyPort=8080\r", {0, 0, 0, 3, 0, "", "8080", 1, 1}},
        {"empty proxy", "Proxy=\r\nScreenShotFlag=0", {0, 0, 0, 3, 0, "", "", 0, 1}},
        {"non-digit gives 0", "ScreenShotFlag=x\r\nSEandBGM=", {0, 0, 0, 0, 0, "", "", 0, 1}},
        {"first occurrence wins", "FrameSkip=2\r\nFrameSkip=1\r\n", {0, 0, 0, 3, 2, "", "", 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case replaces the file, and the globals still hold the previous case's values, so
        // an expected empty proxy also shows that reading clears them.
        dir_.Write("Game.ini", c.file);
        EXPECT_EQ(Read(), c.expected);
    }
}

TEST_F(GameIni, LongProxyLinesAreReadWhole) {
    const std::string host(5000, 'h');
    dir_.Write("Game.ini", "Start=0\r\nProxy=" + host + "\r\nProxyPort=1\r\nScreenShotFlag=0");
    const IniValues v = Read();
    EXPECT_EQ(v.proxy, host);
    EXPECT_EQ(v.proxyPort, "1");
    EXPECT_EQ(v.screenShot, 0);
}

// A settings file is read up to its first megabyte, however long it is
// (sparse files of 1 MB and of 3 GB: every byte past the text a zero), and
// the cut is said once; one at the cap is read whole, without a word.
TEST_F(GameIni, AFileOverTheCapIsReadUpToItAndTheCutIsSaid) {
    const std::string text =
        "Start=0\r\nSoftModeFlag=1\r\nWindowModeFlag=0\r\nSEandBGM=2\r\nFrameSkip=1\r\nProxy=host\r\n"
        "ProxyPort=8080\r\nScreenShotFlag=0";
    const std::string cut = "vorn: settings file \"Game.ini\" is over 1 MB: the player reads its first 1048576 bytes\n";
    const struct {
        uint64_t size;
        bool said;
    } files[] = {{1 << 20, false}, {(1 << 20) + 1, true}, {3'000'000'000, true}};
    test::LargestAllocation heap;
    for (const auto& f : files) {
        SCOPED_TRACE(f.size);
        dir_.WriteSized("Game.ini", text, f.size);
        // Reset after the file is written, so the peak covers this reading alone. The 16 MB limit
        // holds for the 3 GB file too, which rules out loading it whole.
        heap.Reset();
        testing::internal::CaptureStderr();
        const IniValues v = Read();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(v, (IniValues{0, 1, 0, 2, 1, "host", "8080", 0, 1}));
        EXPECT_EQ(err, f.said ? cut : "");
        EXPECT_LT(heap.PeakHeld(), size_t{16} << 20);
    }
}

// A proxy text longer than the cap, as an event may set one, is written
// whole and read up to the cap: the keys after it keep their defaults.
TEST_F(GameIni, AProxyTextPastTheCapIsCut) {
    Proxy = std::string((1 << 20) + 10, 'p');
    ProxyPort = "80";
    ScreenShotFlag = 0;
    ASSERT_TRUE(WriteGameIni(0, 1, 0));
    // Adding 6 skips "Proxy=" itself, giving the offset of the first p. The reader therefore sees
    // 1048576 minus that offset of them.
    const size_t proxyAt = test::ReadFile(dir_.path() + "/Game.ini").find("Proxy=") + 6;
    testing::internal::CaptureStderr();
    const IniValues v = Read();
    EXPECT_EQ(test::CountOf(testing::internal::GetCapturedStderr(), "is over 1 MB"), 1u);
    // Soft mode stands before the proxy line and survives; the port and the screenshot flag come
    // after the cut and read as "" and 1, not the written 80 and 0.
    EXPECT_EQ(v.soft, 1);
    EXPECT_EQ(v.proxy, std::string((1 << 20) - proxyAt, 'p'));
    EXPECT_EQ(v.proxyPort, "");
    EXPECT_EQ(v.screenShot, 1);
}

TEST_F(GameIni, AWriteThatCannotOpenLeavesNothingBehind) {
    // A folder cannot be opened as a file for writing, so the failure needs no change of
    // permissions.
    dir_.MakeDir("Game.ini");  // a folder in the file's place
    EXPECT_FALSE(WriteGameIni(0, 0, 0));
}

}  // namespace
}  // namespace vorn
