/*
 * Runs scndump over a demo game made in a temporary folder and searches the text it returns for
 * expected lines. Tests on the ScndumpDemo fixture share its setup and dump either one scenario
 * file or a folder, some after adding files of their own under Data. The ScndumpFolder tests make
 * the game themselves, since they repeat the same checks with the pack option off and on. Besides
 * the text, the checks use the result's ok flag, its error message and its counts of reports and
 * errors.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/text/text.h"
#include "tests/support/made_game.h"
#include "tests/support/temp_dir.h"
#include "tools/mkgame/mkgame.h"
#include "tools/scndump/scndump.h"

namespace vorn {
namespace {

// GoogleTest builds a new fixture object for each test, so files that one test writes under
// Data/Mine cannot show up in the counts of another.
class ScndumpDemo : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // A fatal failure here makes GoogleTest skip the test body, so no test goes on to dump a
        // game that was not made.
        ASSERT_TRUE(test::MakeGameOnce(VORN_DEMO_SOURCE, dir.path(), {}, &error)) << error;
    }
    test::TempDir dir;
};

TEST_F(ScndumpDemo, EveryDemoEventParsesWithoutAReport) {
    // The paths cover three spellings of a scenario file: relative to Data, with a leading Data/,
    // and with backslashes. Each expected string ends in a line feed, so it fixes the end of its
    // line: extra fields after the last one would fail the search.
    struct Case {
        const char* file;
        const char* expected;  // a line the dump must hold
    } cases[] = {
        {"DataOfficial/Event_Auto/01_opening.txt", "  [0] kind 102 value 1 operator -1 text \"\"\n"},
        {"DataOfficial/Event_Auto/01_opening.txt", "  [1] 1 0 1 \"また朝から元気だな。\"\n"},
        {"DataOfficial/Event_Auto/01_opening.txt", "choice labels: 歩く 長老\n"},
        {"DataOfficial/Event_Auto/02_rumour.txt", "  [3] kind 1102000000 value 3 operator 1 text \"\"\n"},
        {"Data/DataOfficial/Event_Auto/02_rumour.txt",
         "  [0] 30 1 1102000103 1 100 1102000204 1 \"5\" \"8\"\n"},
        {"DataOfficial\\Event_Free\\shop.txt", "offered as: 道具屋をのぞく at 始まりの村\n"},
    };
    for (const Case& c : cases) {
        const scndump::DumpResult result = scndump::DumpScenarioFile(dir.path(), c.file);
        ASSERT_TRUE(result.ok) << c.file << ": " << result.error;
        EXPECT_EQ(result.reports, 0) << result.text;
        EXPECT_NE(result.text.find("reports: 0\n"), std::string::npos) << result.text;
        EXPECT_NE(result.text.find(c.expected), std::string::npos) << c.expected << "\n" << result.text;
    }
}

TEST(ScndumpFolder, PackedDemoLoadsThroughTheArchive) {
    for (bool pack : {false, true}) {
        SCOPED_TRACE(pack);
        // Declared inside the loop, so the packed pass gets a folder of its own and cannot load
        // loose files left by the unpacked one.
        test::TempDir game;
        std::string error;
        ASSERT_TRUE(test::MakeGameOnce(VORN_DEMO_SOURCE, game.path(), {pack}, &error)) << error;
        const scndump::DumpResult result = scndump::DumpScenarioFolder(game.path(), "DataOfficial");
        ASSERT_TRUE(result.ok) << result.error;
        // Reports and errors are separate counts: the demo folder must give no errors although its
        // text lists one report, the one for CharaName.
        EXPECT_EQ(result.errors, 0) << result.text;
        for (const char* line : {"official auto events: 2\n", "official free events: 1\n",
                                 "  DataOfficial\\Event_Free\\shop.txt (道具屋, ",
                                 "  DataOfficial\\CharaData\\characters.txt (kind 0, header)\n",
                                 "lists found: 1 1 1 0 0 0 0 0\n", "reports: 1\n  CharaName: 村の人々の一覧\n"})
            EXPECT_NE(result.text.find(line), std::string::npos) << line << "\n" << result.text;
        EXPECT_NE(result.text.find(": 4 of 4\n"), std::string::npos) << result.text;
    }
}

TEST_F(ScndumpDemo, PlainFolderIsScannedAndReported) {
    // The literal is UTF-8 while the scenario file is written as CP932, hence the conversion. The
    // training file below is plain ASCII and needs none.
    dir.Write("Data/Mine/Event_Free/b.txt", text::Utf8ToCp932("イベント名,B\r\n条件終了\r\nEVENT_END\r\n"));
    dir.Write("Data/Mine/Training/t.txt", "bad,1\r\n");
    const scndump::DumpResult result = scndump::DumpScenarioFolder(dir.path(), "Mine");
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_NE(result.text.find("other free events: 1\n"), std::string::npos) << result.text;
    EXPECT_NE(result.text.find("lists found: 0 0 0 0 0 0 0 1\n"), std::string::npos) << result.text;
    // The training checker asks for its header and rejects the row.
    EXPECT_EQ(result.errors, 2) << result.text;
}

// Names, texts, labels and reports come from the game's files: a byte that
// would steer the terminal (ESC, BEL, DEL) is printed as '?'.
TEST_F(ScndumpDemo, TextsFromTheFileAreShownWithoutControlBytes) {
    // A \x escape takes in every hex digit after it. Each one here is followed by a character that
    // is not a hex digit, such as [ or く; a letter from A to F placed there would change the byte.
    dir.Write("Data/Mine/Event_Free/esc.txt",
              text::Utf8ToCp932("イベント名,名\x1B[31m前\r\n"
                                "出現名,店\x07\r\n"
                                "謎\x1B[2J,1\r\n"
                                "条件終了\r\n"
                                "＠,リナ,こん\x1B]0;x\x07にちは\r\n"
                                "選択肢初期化\r\n"
                                "選択肢追加,行く,行\x7Fく,,行く,行く\r\n"
                                "選択肢実行\r\n"
                                "ラベル,行\x7Fく\r\n"
                                "イベント終了\r\n"));
    const scndump::DumpResult result = scndump::DumpScenarioFile(dir.path(), "Mine/Event_Free/esc.txt");
    ASSERT_TRUE(result.ok) << result.error;
    // Line feed is the one control byte let through. The cast matters where char is signed: the
    // bytes of Japanese text are 0x80 and above, would turn negative and fail the comparison with
    // 0x20.
    for (char c : result.text) {
        const auto u = static_cast<unsigned char>(c);
        ASSERT_TRUE((u >= 0x20 && u != 0x7F) || c == '\n') << "byte " << int(u) << " in:\n" << result.text;
    }
    // Only the control byte itself is replaced, one '?' for each, and the rest of the sequence
    // stays readable: ESC[31m becomes ?[31m, and the ESC and BEL in the spoken line give two
    // marks.
    for (const char* shown : {"name: 名?[31m前\n", "offered as: 店? at", "こん?]0;x?にちは", "labels: 行?く=",
                              "choice labels: 行?く\n", "以下の条件文は存在しません | 謎?[2J\n"})
        EXPECT_NE(result.text.find(shown), std::string::npos) << shown << "\n" << result.text;
}

TEST_F(ScndumpDemo, MissingFileIsAFailure) {
    const scndump::DumpResult result = scndump::DumpScenarioFile(dir.path(), "DataOfficial/none.txt");
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("DataOfficial/none.txt"), std::string::npos);
    // Here the game folder itself does not exist, whereas above only the file is absent.
    EXPECT_FALSE(scndump::DumpScenarioFile(dir.path() + "/nowhere", "x.txt").ok);
}

// A folder that is neither on disk nor in the archive is no empty folder.
TEST(ScndumpFolder, AFolderThatIsNotThereIsAFailure) {
    for (bool pack : {false, true}) {
        SCOPED_TRACE(pack);
        test::TempDir game;
        std::string error;
        ASSERT_TRUE(test::MakeGameOnce(VORN_DEMO_SOURCE, game.path(), {pack}, &error)) << error;
        // Failing and loading folders share one table. The last two rows show that a leading
        // Data/, a trailing slash and backslashes are accepted, and that a folder without
        // character entries loads with 0 of 0.
        const struct {
            const char* folder;
            const char* error;  // "" for a folder that loads
            const char* loads;  // what it loads then
        } cases[] = {
            {"DataOfficial/nosuch", "DataOfficial/nosuch: no such folder in ", ""},
            {"Nowhere", "Nowhere: no such folder in ", ""},
            {"DataOfficial/Event_Free/shop.txt", "shop.txt: not a folder in ", ""},
            {"Data/DataOfficial/", "", ": 4 of 4\n"},
            {"DataOfficial\\Event_Free", "", ": 0 of 0\n"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.folder);
            const scndump::DumpResult result = scndump::DumpScenarioFolder(game.path(), c.folder);
            // A row without an error text must load and a row with one must fail. Searching for an
            // empty string succeeds at position 0, so the two checks below bind only for the
            // column that a row fills in.
            EXPECT_EQ(result.ok, *c.error == 0) << result.text;
            EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
            EXPECT_NE(result.text.find(c.loads), std::string::npos) << result.text;
        }
    }
}

}  // namespace
}  // namespace vorn
