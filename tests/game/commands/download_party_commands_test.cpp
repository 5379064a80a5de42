// Commands 260 and 270 run through the interpreter over the map double.
#include "game/commands/download_party_commands.h"

#include <gtest/gtest.h>

#include <array>

#include "game/core/downloader.h"
#include "game/core/game_random.h"
#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "game/core/system_variables.h"
#include "game/core/variable_store.h"
#include "platform/text/text.h"
#include "tests/support/http/http_server.h"
#include "tests/support/interpreter_doubles.h"
#include "tests/support/report_recorder.h"
#include "tests/support/temp_dir.h"

namespace vorn {
namespace {

using Names = std::array<std::string, 6>;

// Runs party commands on a fresh interpreter over the map double. The six members are the hero and
// five followers, whose graphic names stand in for the party's makeup.
class PartyTest : public ::testing::Test {
protected:
    test::InterpreterWorld world;
    test::ReportRecorder reports;

    void SetUp() override { InstallDownloadAndPartyCommands(); }

    void SetNames(const Names& names) {
        // Member IDs count down from the hero's: i = 0 is the hero and i = 5 the last follower, at
        // kHeroId - 5. GetNames reads them back in the same order.
        for (int i = 0; i < 6; ++i) world.map.graphics[kHeroId - i] = names[size_t(i)];
    }
    Names GetNames() {
        Names names;
        for (int i = 0; i < 6; ++i) names[size_t(i)] = world.map.CharacterGraphic(kHeroId - i);
        return names;
    }
    void Run(test::CommandListBuilder list) {
        EventInterpreter it;
        it.StartInterpreterCopy(list.Build(), 1, -1);
        // Five frames at most, so a command that waits can't hold up the test.
        for (int i = 0; i < 5 && it.IsInterpreterRunning(); ++i) it.RunInterpreter();
    }
    static std::vector<int32_t> Party(int32_t operation, int32_t member = 0, int32_t source = 0) {
        // The low bits of the operation choose what to do; with 4 there, the bits from 4 up choose
        // an action on the whole party. Thus 4 | 1 << 4 empties all six.
        return {270, operation, member, source};
    }
};

// Operation 0 clears a member, 1 inserts, 2 replaces, 3 removes by name and 4 acts on the whole
// party. Members are counted from 1, so member 1 is the hero. An insert moves the later names down
// and loses the sixth; at 6 it just overwrites. Removing a name clears each member that has it and
// leaves the gaps, while closing gaps moves the names up in order.
TEST_F(PartyTest, MemberOperations) {
    const struct {
        const char* what;
        Names before;
        std::vector<int32_t> command;
        std::string name;
        Names after;
    } cases[] = {
        {"insert at 2 drops the sixth", {"H", "A", "B", "C", "D", "E"}, Party(1, 2), "N", {"H", "N", "A", "B", "C", "D"}},
        {"insert at 6", {"H", "A", "", "", "", "E"}, Party(1, 6), "N", {"H", "A", "", "", "", "N"}},
        {"replace", {"H", "A", "B", "", "", ""}, Party(2, 2), "N", {"H", "N", "B", "", "", ""}},
        {"clear", {"H", "A", "B", "", "", ""}, Party(0, 1), "", {"", "A", "B", "", "", ""}},
        {"remove a shared name", {"H", "A", "B", "A", "", ""}, Party(3, 99), "A", {"H", "", "B", "", "", ""}},
        {"close gaps", {"A", "", "B", "", "", "C"}, Party(4 | 0 << 4), "", {"A", "B", "C", "", "", ""}},
        {"empty all", {"A", "B", "C", "D", "E", "F"}, Party(4 | 1 << 4), "", {"", "", "", "", "", ""}},
        {"member 7 refused", {"H", "A", "", "", "", ""}, Party(2, 7), "N", {"H", "A", "", "", "", ""}},
        {"member 0 refused", {"H", "A", "", "", "", ""}, Party(1, 0), "N", {"H", "A", "", "", "", ""}},
        {"unknown party-wide operation", {"H", "A", "", "", "", ""}, Party(4 | 9 << 4), "", {"H", "A", "", "", "", ""}},
    };
    for (const auto& c : cases) {
        // Each case starts from its own six names, so the cases don't depend on one another.
        SetNames(c.before);
        Run(test::CommandListBuilder().Add(c.command, 0, {c.name}));
        EXPECT_EQ(GetNames(), c.after) << c.what;
    }
    // The two refused member numbers, 7 and 0, account for both boxes. The unknown action on the
    // whole party changes nothing and is not reported.
    ASSERT_EQ(reports.errorBoxes().size(), 2u);
    EXPECT_EQ(reports.errorBoxes()[0].line1, std::string(text::Sjis("キャラ操作エラー：「7」人目以上の値が指定されました")));
    EXPECT_EQ(reports.errorBoxes()[1].line1, std::string(text::Sjis("キャラ操作エラー：「0」人目以下の値が指定されました")));
}

TEST_F(PartyTest, NamesFromStringVariablesAndMemberNumbersFromVariables) {
    SetNames({"H", "", "", "", "", ""});
    Variables().WriteStringVariable(3000004, "FromVar");
    Variables().WriteVariable(1000000, 3000004);  // variable 0 names the string variable
    Variables().WriteVariable(1000001, 2);        // and variable 1 the member
    // Both commands carry 0x100, which takes the name from the last argument instead of the
    // command's text. The replace puts "FromVar" at member 2; the insert at 2 then pushes that
    // copy to member 3, so the name appears twice.
    Run(test::CommandListBuilder()
            .Add({270, 2 | 0x100, 1000001, 3000004})   // the operand itself names a string
            .Add({270, 1 | 0x100, 1000001, 1000000}));  // its value names one
    EXPECT_EQ(GetNames(), (Names{"H", "FromVar", "FromVar", "", "", ""}));
}

TEST_F(PartyTest, OnlyTheOperationsOnOneMemberReadItsNumber) {
    // A member operand in the random range draws a number when it is read.
    const int32_t random = 8000009;
    for (int32_t operation : {3, 4 | 7 << 4}) {
        SCOPED_TRACE(operation);
        // Sets a known state before each run. A draw changes it, so reading 1234 afterwards shows
        // that the member operand was not evaluated.
        GameRandom(kGameRandomSet, 1234);
        Run(test::CommandListBuilder().Add(Party(operation, random), 0, {"A"}));
        EXPECT_EQ(GameRandom(kGameRandomRead, 0), 1234u);
    }
    SetNames({"H", "", "", "", "", ""});
    GameRandom(kGameRandomSet, 1234);
    Run(test::CommandListBuilder().Add(Party(2, random), 0, {"N"}));
    // The counterpart: replacing a member needs its number, so the operand is read and the random
    // state moves on. Without this check the loop above could pass with an operand that never
    // draws.
    EXPECT_NE(GameRandom(kGameRandomRead, 0), 1234u);
}

TEST_F(PartyTest, SaveRestoreOpacityFollowModeTrailAndSelection) {
    // A value unlike the others in use, so that finding 7 in followerSelection shows it was taken
    // from here.
    MainInterpreter().partyValue = 7;
    SetNames({"H", "A", "B", "", "", ""});
    // With nothing saved yet, a restore writes six empty names over the party.
    Run(test::CommandListBuilder().Add(Party(4 | 8 << 4)));  // restore before any save
    EXPECT_EQ(GetNames(), (Names{"", "", "", "", "", ""}));
    EXPECT_EQ(world.map.followerSelection, 7);
    // The restore has just emptied the names, so they are set again before the save that opens the
    // next list.
    SetNames({"H", "A", "B", "", "", ""});
    Run(test::CommandListBuilder()
            .Add(Party(4 | 7 << 4))
            .Add(Party(4 | 1 << 4))
            .Add(Party(4 | 5 << 4))
            .Add(Party(4 | 3 << 4))
            .Add(Party(4 | 2 << 4)));
    // The save comes before the emptying in the list, so the names are gone from the map but kept
    // for the restore below.
    EXPECT_EQ(GetNames(), (Names{"", "", "", "", "", ""}));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(world.map.opacity[kHeroId - i], 0) << i;
    EXPECT_EQ(world.map.followMode, 1);
    EXPECT_EQ(world.map.trailResets, 1);
    // Run makes a new interpreter each time, so the saved names must outlast the one that saved
    // them. The other two actions bring the opacity back to 255 and the follow mode back to 0.
    Run(test::CommandListBuilder().Add(Party(4 | 8 << 4)).Add(Party(4 | 6 << 4)).Add(Party(4 | 4 << 4)));
    EXPECT_EQ(GetNames(), (Names{"H", "A", "B", "", "", ""}));
    EXPECT_EQ(world.map.opacity[kHeroId - 5], 255);
    EXPECT_EQ(world.map.followMode, 0);
}

TEST_F(PartyTest, DownloadWhileOneRunsReportsTheUrlAsWritten) {
    test::TempDir dir;
    test::HttpServer server;
    const std::string saved = ProgramFolder;
    // Points the program folder at the temporary directory for the length of the test; the old
    // value is put back at the end.
    ProgramFolder = dir.path() + "/";
    server.Serve("/slow.txt", [] {
        test::HttpResponse r;
        r.body = std::string(100, 'x');
        // One byte of the hundred is sent and then the reply stalls, which keeps the first
        // download unfinished when the second command runs.
        r.sendBytes = 1;
        r.stall = true;
        return r;
    }());
    // Gives the \v[0] in the second URL a value it could be replaced by. The box must show the URL
    // with the code still in it, not with a 5.
    Variables().WriteVariable(1000000, 5);
    const std::string second = server.Url("/f\\v[0].txt");
    Run(test::CommandListBuilder().Add({260, 0, 0}, 0, {server.Url("/slow.txt"), ""}).Add({260, 0, 0}, 0, {second, ""}));
    // The refused second request leaves the first one running.
    EXPECT_TRUE(TheDownloader().busy());
    ASSERT_EQ(reports.errorBoxes().size(), 1u);
    EXPECT_EQ(reports.errorBoxes()[0].line1,
              std::string(text::Sjis("前のインターネット接続が未終了です、以下のURLに接続できませんでした")));
    EXPECT_EQ(reports.errorBoxes()[0].line2, second);
    // The downloader is global, so the stalled download has to be ended before the server and the
    // folder go out of scope.
    TheDownloader().AbortDownload("end");
    ProgramFolder = saved;
}

}  // namespace
}  // namespace vorn
