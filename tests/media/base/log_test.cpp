/*
 * Checks the log's text as it reaches Log.txt in a temporary directory and the debugger sink. The
 * fixture installs a fake clock and starts the log before each test, so stamps are exact
 * milliseconds since StartLog. Clock, directory and output flag are shared by the process, so the
 * fixture resets them afterwards.
 */
#include "media/base/log.h"

#include <gtest/gtest.h>

#include "platform/clock/clock.h"
#include "platform/text/text.h"
#include "tests/support/temp_dir.h"

namespace vorn {
namespace {

std::string debugText;
void CaptureDebug(const char* s) { debugText += s; }

class LogTest : public ::testing::Test {
protected:
    // StartLog comes last: it empties the file in the directory set above and takes its zero from
    // the installed clock.
    void SetUp() override {
        clock::Install(&fake);
        SetStartupDirectory(dir.path());
        SetDebugOutputSink(CaptureDebug);
        debugText.clear();
        SetOutputLogFlagBody(1);
        StartLog();
    }
    void TearDown() override {
        SetOutputLogFlagBody(0);
        SetStartupDirectory("");
        clock::Install(nullptr);
    }
    std::string Log() { return test::ReadFile(dir.path() + "/Log.txt"); }

    test::TempDir dir;
    clock::FakeClock fake{7'000'000};
};

TEST_F(LogTest, LinesGetStampsAndCrLf) {
    fake.AdvanceMilliseconds(12);
    LogAdd("a\nb\n");
    // Stamps belong to calls that begin a line: the b above came in the same call as a and has
    // none.
    LogAdd("c\n");
    EXPECT_EQ(Log(), "12:a\r\nb\r\n12:c\r\n");
}

TEST_F(LogTest, TextWithoutLineFeedContinuesTheLine) {
    LogAdd("x");
    fake.AdvanceMilliseconds(5);
    // The stamp is that of the line's start, so y, 5 ms later, joins the line stamped 0.
    LogAdd("y\n");
    LogAdd("z\n");
    EXPECT_EQ(Log(), "0:xy\r\n5:z\r\n");
}

TEST_F(LogTest, ConversionStopsAtAnExistingCrLf) {
    // Only the first line feed is converted; after the existing CR LF, those behind c and d stay
    // bare.
    LogAdd("a\nb\r\nc\nd\n");
    EXPECT_EQ(Log(), "0:a\r\nb\r\nc\nd\n");
}

TEST_F(LogTest, IndentationAddsTabsAndNeverGoesNegative) {
    // Ignored at depth zero. Had it counted as -1, the two additions would leave one TAB, not two.
    LogTabSub();
    LogTabAdd();
    LogTabAdd();
    LogAdd("in\n");
    LogTabSub();
    LogAdd("out\n");
    LogTabSub();
    LogTabSub();
    LogAdd("top\n");
    EXPECT_EQ(Log(), "0:\t\tin\r\n0:\tout\r\n0:top\r\n");
    // The debugger gets the TABs and the text, not the stamp.
    EXPECT_EQ(debugText, "\t\tin\r\n\tout\r\ntop\r\n");
}

TEST_F(LogTest, FormattedAndJapaneseLinesAreUtf8InTheFile) {
    // The format has no line feed, yet the next text starts a new line: LogFmtAdd ends the line
    // itself.
    LogFmtAdd(text::Sjis("ＣＰＵ動作速度：大体%.2fGHz"), 2.5);
    // A trail byte 0x5C must not be taken for anything but a character.
    LogAdd(text::Sjis("表示\n"));
    EXPECT_EQ(Log(), "0:ＣＰＵ動作速度：大体2.50GHz\r\n0:表示\r\n");
}

// A lead byte without its trail keeps the line feed after it: the line ends
// there, and the next one gets its own stamp.
TEST_F(LogTest, ALineEndingInALoneLeadByteStillEnds) {
    LogAdd("abc\x81\ndef\n");
    LogAdd("ghi\x9F\n");
    fake.AdvanceMilliseconds(4);
    LogAdd("next\n");
    EXPECT_EQ(Log(), "0:abc\xEF\xBF\xBD\r\ndef\r\n0:ghi\xEF\xBF\xBD\r\n4:next\r\n");
}

TEST_F(LogTest, NothingIsWrittenWhileOffOrBeforeStart) {
    SetOutputLogFlagBody(0);
    LogAdd("hidden\n");
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(debugText, "");
    SetOutputLogFlagBody(1);
    SetStartupDirectory("");
    LogAdd("before start\n");
    EXPECT_EQ(debugText, "");
    SetStartupDirectory(dir.path());
    EXPECT_EQ(LogAdd(nullptr), -1);
    // The result is -1 although the text is written, so it does not tell success from failure.
    EXPECT_EQ(LogAdd("shown\n"), -1);
    EXPECT_EQ(Log(), "0:shown\r\n");
}

TEST_F(LogTest, StartLogEmptiesTheFileAndRestartsTheClock) {
    LogAdd("old\n");
    fake.AdvanceMilliseconds(100);
    StartLog();
    fake.AdvanceMilliseconds(3);
    LogAdd("new\n");
    EXPECT_EQ(Log(), "3:new\r\n");
}

TEST_F(LogTest, LongTextsAreWrittenWhole) {
    std::string longText(5000, 'q');
    longText += "\n";
    LogAdd(longText.c_str());
    EXPECT_EQ(Log(), "0:" + std::string(5000, 'q') + "\r\n");
}

}  // namespace
}  // namespace vorn
