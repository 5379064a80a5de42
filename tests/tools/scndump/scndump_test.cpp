#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.h"
#include "tools/mkgame/mkgame.h"
#include "tools/scndump/scndump.h"

namespace vorn {
namespace {

class ScndumpDemo : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(mkgame::MakeGame(VORN_DEMO_SOURCE, dir.path(), {}, &error)) << error;
    }
    test::TempDir dir;
};

TEST_F(ScndumpDemo, EveryDemoEventParsesWithoutAReport) {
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

TEST_F(ScndumpDemo, MissingFileIsAFailure) {
    const scndump::DumpResult result = scndump::DumpScenarioFile(dir.path(), "DataOfficial/none.txt");
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("DataOfficial/none.txt"), std::string::npos);
    EXPECT_FALSE(scndump::DumpScenarioFile(dir.path() + "/nowhere", "x.txt").ok);
}

}  // namespace
}  // namespace vorn
