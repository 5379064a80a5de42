// The demo's storyteller and cave keeper, run on the game's interpreter from
// the written game folder: command 10001 drives the scenario engine, whose
// messages and choices come back as calls of common events 120 and 121. The
// windows are answered by recording doubles of the message and choice
// commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "game/commands/event_start_commands.h"
#include "game/commands/flow_commands.h"
#include "game/commands/scenario_command.h"
#include "game/core/event_interpreter.h"
#include "game/core/game_services.h"
#include "game/core/main_interpreter.h"
#include "game/core/variable_store.h"
#include "game/data/common_event.h"
#include "game/data/database.h"
#include "game/data/database_files.h"
#include "game/data/game_basic_data.h"
#include "game/data/map_file.h"
#include "game/scenario/dungeon.h"
#include "game/scenario/name_maps.h"
#include "game/scenario/scenario_services.h"
#include "media/file/archive.h"
#include "media/media.h"
#include "platform/text/text.h"
#include "tests/support/interpreter_doubles.h"
#include "tests/support/report_recorder.h"
#include "tests/support/demo_game.h"
#include "tests/support/temp_dir.h"
#include "tools/mkgame/mkgame.h"

namespace vorn {
namespace {

// What the window doubles saw, and the choices they answer (item numbers
// from 1).
struct Windows {
    std::vector<std::string> messages;
    std::vector<std::vector<std::string>> choices;
    // Taken from the front, one for each choice window. Once it is empty, AnswerChoices picks the
    // last item.
    std::deque<int> picks;
    std::vector<int32_t> subCommands;
};

// The handlers are plain functions that receive nothing but the interpreter, so what they record
// lives here. It outlasts each fixture, and SetUp therefore assigns a fresh value.
Windows& Seen() {
    static Windows windows;
    return windows;
}

// Expands the text with the numbers of the running event, common event and map, so that the tests
// compare finished wording instead of the codes in the command.
std::string Expanded(EventInterpreter& it, const std::string& text) {
    return Services().presentation->ExpandMessageText(text, it.eventNumber, it.commonEventNumber, it.mapNumber,
                                                      false, true);
}

bool RecordMessage(EventInterpreter& it) {
    Seen().messages.push_back(Expanded(it, it.StringArgument(0)));
    return true;
}

// The choice window's answer: item k gives k + 1 at the command's indent.
bool AnswerChoices(EventInterpreter& it) {
    const EventCommand* command = it.CurrentCommand();
    std::vector<std::string> items;
    for (const std::string& item : command->strings) items.push_back(Expanded(it, item));
    Seen().choices.push_back(items);
    int pick = int(items.size());
    if (!Seen().picks.empty()) {
        pick = Seen().picks.front();
        Seen().picks.pop_front();
    }
    it.SetBranchResult(command->indent, pick + 1);
    return true;
}

// Notes the subcommand, then hands over to the real handler and passes its answer on, so the
// recording does not alter how the interpreter proceeds.
bool RecordScenarioCommand(EventInterpreter& it) {
    Seen().subCommands.push_back(it.Argument(1));
    return DoScenarioCommand(it);
}

// The parameter goes to DemoGameFolder and picks the plain (false) or packed (true) form of the
// game; both must play alike.
class DemoScenario : public ::testing::TestWithParam<bool> {
protected:
    test::InterpreterWorld world;
    test::ReportRecorder reports;
    std::unique_ptr<test::DemoGameFolder> demo;
    MapData village;

    void SetUp() override {
        Seen() = Windows();
        demo = std::make_unique<test::DemoGameFolder>(GetParam());
        ASSERT_TRUE(demo->Written());
        // Game.dat comes first because the archive key is read from its basic data. Extension and
        // key are then set before the databases, common events and map are loaded, so they are in
        // place for whatever lies in an archive.
        ASSERT_TRUE(LoadGameDat("Game.dat"));
        SetArchiveExtension("vorn");
        SetArchiveKeyString(BasicData().String(kStringArchiveKey).c_str());
        ASSERT_TRUE(LoadGameDatabases());
        ASSERT_TRUE(CommonEvents().LoadCommonEventFile(kCommonEventFileName));
        ASSERT_TRUE(LoadMapFile(village, "Data\\", "MapData\\Village.map"));
        Variables().ResetVariableStore();
        RestartScenarioEngine();
        InstallEventStartCommands();
        InstallFlowAndMediaCommands();
        InstallScenarioCommand();
        // These follow the Install calls, so that the doubles are the last handlers registered for
        // 10001, 101 and 102.
        RegisterCommandHandler(10001, RecordScenarioCommand);
        RegisterCommandHandler(101, RecordMessage);
        RegisterCommandHandler(102, AnswerChoices);
    }
    // Puts the shared engine objects back to their default state, because the next test in the
    // same process uses the same ones.
    void TearDown() override {
        SetScenarioServices({});
        RestartScenarioEngine();
        BasicData() = GameBasicData();
        SystemDatabase() = UserDatabase() = VariableDatabase() = Database();
        CommonEvents() = CommonEventTable();
        demo.reset();
        EXPECT_TRUE(reports.errorBoxes().empty());
        for (const auto& box : reports.errorBoxes())
            ADD_FAILURE() << text::Cp932ToUtf8(box.line1) << " / " << text::Cp932ToUtf8(box.line2);
        // The character table's header line greets with a message box of
        // its own, once per load.
        std::vector<std::string> boxes;
        for (const auto& box : reports.messageBoxes())
            boxes.push_back(text::Cp932ToUtf8(box.caption) + " / " + text::Cp932ToUtf8(box.text));
        // Exactly one box per folder load is expected: two loads demand two equal entries, and a
        // test that leaves folderLoads at 0 accepts no message box.
        EXPECT_EQ(boxes, std::vector<std::string>(size_t(folderLoads), "CharaName / 村の人々の一覧"));
    }
    int folderLoads = 0;

    const std::vector<EventCommand>& Page(int32_t id) { return test::FirstPageOf(village, id); }
    // Runs a village event on the main interpreter until it has ended.
    void Talk(int32_t id) {
        MainInterpreterState& main = MainInterpreter();
        main.StartInterpreterCopy(Page(id), id, -1);
        // An event can stay running over many frames. The cap of 200 keeps one that never ends
        // from hanging the test; the check below then fails.
        for (int frame = 0; frame < 200 && main.IsInterpreterRunning(); ++frame) main.RunInterpreter();
        EXPECT_FALSE(main.IsInterpreterRunning());
    }
    // The engine's strings are CP932 while this source is UTF-8, so expected texts are converted
    // before the comparison.
    static std::vector<std::string> Sjis(const std::vector<const char*>& utf8) {
        std::vector<std::string> out;
        for (const char* s : utf8) out.push_back(text::Sjis(s));
        return out;
    }
    static int32_t V(int32_t id) { return Variables().ReadVariable(id); }
};

TEST_P(DemoScenario, TheStorytellerPlaysTheAutoEventsAndTheShop) {
    Variables().WriteVariable(2000000, 3);  // Rina's count, kept aside
    Seen().picks = {1};
    Talk(7);
    ++folderLoads;
    // 5, 1, then 2 until loaded, 3, 0 until the queue is empty, 4, the shop.
    const std::vector<int32_t>& subs = Seen().subCommands;
    ASSERT_GE(subs.size(), 6u);
    EXPECT_EQ(subs[0], 5);
    EXPECT_EQ(subs[1], 1);
    // The number of 2s depends on how many rounds the loading takes, so the loop skips the whole
    // run and the checks ask only for one or more.
    size_t i = 2;
    while (i < subs.size() && subs[i] == 2) ++i;
    EXPECT_GT(i, 2u);
    ASSERT_LT(i, subs.size());
    EXPECT_EQ(subs[i], 3);
    // Equality alone would also hold for two untouched zeros, which the second check rules out.
    EXPECT_EQ(V(2800000), V(2800001));
    EXPECT_GT(V(2800001), 0);
    EXPECT_EQ(std::count(subs.begin(), subs.end(), 4), 1);
    EXPECT_GE(std::count(subs.begin(), subs.end(), 0), 10);
    EXPECT_EQ(Seen().messages,
              Sjis({"おはよう、力持ちさん。", "また朝から元気だな。", "いってらっしゃい！\n気をつけてね。",
                    "薬草ならここで買えるわ。"}));
    EXPECT_EQ(Seen().choices, (std::vector<std::vector<std::string>>{Sjis({"村を歩く", "長老に会う"})}));
    EXPECT_EQ(V(2800003), 0);
    EXPECT_EQ(V(2800002), 0);
    EXPECT_EQ(V(2000000), 3) << "the mode variable is given back";
    EXPECT_EQ(EventIndexMap().count(text::Sjis("オープニング")), 1u);

    // The opening happens once: a second talk plays only the shop.
    Seen().messages.clear();
    Talk(7);
    ++folderLoads;
    EXPECT_EQ(Seen().messages, Sjis({"薬草ならここで買えるわ。"}));
}

TEST_P(DemoScenario, TheCaveIsWalkedByChoices) {
    // Five times item 1, of which four move and the fifth is held at the end, then item 2 for the
    // step back: 4 - 1 = 3, the position checked below. The last pick is item 3. Seven recorded
    // windows also show that no choice fell back on the last item for want of a pick.
    Seen().picks = {1, 1, 1, 1, 1, 2, 3};
    Talk(8);
    const std::vector<std::string>& m = Seen().messages;
    EXPECT_EQ(std::count(m.begin(), m.end(), text::Sjis("古い地図を見つけた！")), 1);
    EXPECT_GE(std::count(m.begin(), m.end(), text::Sjis("こうもりが飛んでいったわ。")), 1);
    EXPECT_EQ(Seen().choices.size(), 7u);
    EXPECT_EQ(V(2900060), 3) << "four steps east, one more held at the end, one back";
    EXPECT_EQ(VariableDatabase().GetDbIntValue(23, 1, 0), kDungeonHidden) << "the chest has vanished";
    EXPECT_EQ(VariableDatabase().GetDbIntValue(22, 0, 4), 1);
    EXPECT_EQ(Variables().ReadStringVariable(3000000), "cave.txt");
}

INSTANTIATE_TEST_SUITE_P(PlainAndPacked, DemoScenario, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Packed" : "Plain"; });

}  // namespace
}  // namespace vorn
