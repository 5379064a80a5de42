/*
 * Exercises command 10001, which drives a script engine by sub-command, the call by which a script
 * starts a common event, and the drawing of a pending text input. A script's values go into the
 * self variables of common event 120, and a child interpreter is hung below MainInterpreter(),
 * which runs it in a later step. Variable 0 chooses library or dungeon mode, and queue lengths and
 * progress come back through variables. Engine, queues, common events and databases are shared by
 * the whole program, so the fixture restarts or clears them around each test.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "game/commands/scenario_command.h"
#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "game/core/variable_store.h"
#include "game/data/common_event.h"
#include "game/data/database.h"
#include "game/scenario/dungeon.h"
#include "game/scenario/scenario_library.h"
#include "game/scenario/scenario_services.h"
#include "platform/text/text.h"
#include "tests/game/commands/command_world.h"
#include "tests/support/report_recorder.h"

namespace vorn {
namespace {

using test::ReadV;
using test::WriteV;

// Slot 0 of common event 120, at 15,012,000; slot n is kSelf120 + n.
constexpr int32_t kSelf120 = 15'000'000 + 120 * 100;
// Values of variable 0. The tests also use 2, which is neither mode.
constexpr int32_t kLibraryMode = 0, kDungeonMode = 1;

class ScenarioCommand : public test::CommandTest {
protected:
    ScenarioCommand() {
        InstallScenarioCommand();
        RestartScenarioEngine();
        // Makes events 0 to 121: 120 is the one called, 121 the neighbour that must stay
        // untouched, and 122 the first missing number.
        CommonEvents().Resize(122);
        // Common event 120 counts its runs in variable 10 (121 here adds).
        CommonEvents().events[120].commands = test::CommandListBuilder().Add({121, 2000010, 1}).Build();
        // Has to follow the Resize, so that the events added there have their slots.
        Variables().ResetVariableStore();  // self variables for every common event
    }
    ~ScenarioCommand() override {
        SetScenarioServices({});
        RestartScenarioEngine();
        CommonEvents() = CommonEventTable();
        SystemDatabase() = Database();
        TestPlayFlag = 0;
    }
    // Runs command 10001 with a sub-command and a string on `it`.
    static void Command(EventInterpreter& it, int32_t sub, const std::string& name = "") {
        it.StartInterpreterCopy(test::CommandListBuilder().Add({10001, sub}, 0, {name}).Build(), -1, -1);
        // The handler is called directly, so the arguments RunInterpreter would otherwise supply
        // are set here.
        it.currentArguments = {10001, sub};
        EXPECT_TRUE(DoScenarioCommand(it));
    }
    // The interpreter is gone on return, so only shared state can be checked afterwards:
    // variables, queues and MainInterpreter().
    static void Command(int32_t sub, const std::string& name = "") {
        EventInterpreter it;
        Command(it, sub, name);
    }
    static int32_t Read(int32_t id) { return Variables().ReadVariable(id); }
};

TEST_F(ScenarioCommand, CallSetsSlotsAndStartsAChildOfTheInnermost) {
    WriteV(5, 77);
    EventInterpreter& main = MainInterpreter();
    main.children.emplace_back();
    // Marks the innermost interpreter as one call deep, so the new child must come out at depth 2.
    main.children[0].callDepth = 1;
    EventInterpreter caller;
    caller.eventNumber = 4;
    CallCommonEventFromScript(caller, 120, {1, 2, 3, 2000005, 5, 6, 7}, {"a", "b"});
    EXPECT_EQ(Read(kSelf120 + 3), 77) << "a variable ID is read";
    // Integers skip slots 5 to 9, where the strings go: the fifth value lands in slot 4 and the
    // sixth in slot 10.
    const std::array<int32_t, 7> slots{0, 1, 2, 3, 4, 10, 11};
    const std::array<int32_t, 7> values{1, 2, 3, 77, 5, 6, 7};
    for (size_t i = 0; i < slots.size(); ++i) EXPECT_EQ(Read(kSelf120 + slots[i]), values[i]) << slots[i];
    EXPECT_EQ(Variables().ReadStringVariable(kSelf120 + 5), "a");
    EXPECT_EQ(Variables().ReadStringVariable(kSelf120 + 6), "b");
    EXPECT_EQ(Variables().ReadStringVariable(kSelf120 + 7), "");
    ASSERT_EQ(main.children.size(), 1u);
    // The child hangs under the innermost interpreter of the main chain, not under `caller`, from
    // which it takes only the event number checked below.
    ASSERT_EQ(main.children[0].children.size(), 1u);
    const EventInterpreter& child = main.children[0].children[0];
    EXPECT_EQ(child.commonEventNumber, 120);
    EXPECT_EQ(child.eventNumber, 4);
    EXPECT_EQ(child.callDepth, 2);
    EXPECT_TRUE(child.IsInterpreterRunning());
}

// After the first five, integer i goes to slot i + 5, so index 94 fills slot 99 and the last five
// of the hundred have no place. Written on regardless, index 95 would land at 15,012,100, which is
// slot 0 of event 121.
TEST_F(ScenarioCommand, IntegersPastTheLastSlotAreDropped) {
    std::vector<int32_t> many(100, 9);
    EventInterpreter caller;
    test::ReportRecorder reports;
    CallCommonEventFromScript(caller, 120, many, {});
    EXPECT_EQ(Read(kSelf120 + 99), 9);
    EXPECT_EQ(Read(15'000'000 + 121 * 100 + 0), 0) << "the next common event's slots are untouched";
    EXPECT_TRUE(reports.errorBoxes().empty());
}

TEST_F(ScenarioCommand, MissingCommonEventIsReportedInTestPlayOnly) {
    for (int testPlay : {0, 1}) {
        TestPlayFlag = testPlay;
        // A new recorder for each pass, so its count starts from zero and must equal testPlay.
        test::ReportRecorder reports;
        EventInterpreter caller;
        CallCommonEventFromScript(caller, 122, {1}, {});
        EXPECT_TRUE(MainInterpreter().children.empty());
        ASSERT_EQ(reports.errorBoxes().size(), size_t(testPlay));
        if (testPlay) {
            EXPECT_EQ(reports.errorBoxes()[0].line1, text::Sjis("【ネムスクリプト　テストプレイ専用エラー】"));
            EXPECT_EQ(reports.errorBoxes()[0].line2, text::Sjis("存在しないコモンEv122を呼び出そうとしました"));
        }
    }
}

// The same sub-command acts differently by mode: 4 leaves both variables alone in library mode but
// writes both in dungeon mode. In mode 2, sub-commands 0 and 3 write neither. The lengths are 0
// because both queues are empty.
TEST_F(ScenarioCommand, SubCommandsByMode) {
    struct Case {
        const char* name;
        int32_t mode, sub;
        int32_t queueLength, trigger;  // -5: left as it was
    } cases[] = {
        {"run, library", kLibraryMode, 0, 0, -5},
        {"run, dungeon", kDungeonMode, 0, 0, -5},
        {"run, other mode", 2, 0, -5, -5},
        {"collect, library", kLibraryMode, 3, 0, -5},
        {"collect, dungeon", kDungeonMode, 3, 0, 0},
        {"collect, other mode", 2, 3, -5, -5},
        {"offer, library", kLibraryMode, 4, -5, -5},
        {"trigger, dungeon", kDungeonMode, 4, 0, 0},
        {"nothing", kLibraryMode, 6, -5, -5},
        {"unknown", kLibraryMode, 99, -5, -5},
    };
    for (const Case& c : cases) {
        WriteV(0, c.mode);
        // The commands here never write -5, so finding it afterwards means the variable was left
        // alone.
        Variables().WriteVariable(kScenarioQueueLengthVariable, -5);
        Variables().WriteVariable(kDungeonTriggerVariable, -5);
        Command(c.sub);
        EXPECT_EQ(Read(kScenarioQueueLengthVariable), c.queueLength) << c.name;
        EXPECT_EQ(Read(kDungeonTriggerVariable), c.trigger) << c.name;
    }
}

TEST_F(ScenarioCommand, NamedEventJoinsTheLibraryQueueInEveryMode) {
    ScenarioLibraryInstance().officialFreeEvents = {ScenarioEvent("F\\Event_Free\\x.txt", 1)};
    DungeonScenarioInstance().runQueue.push_back({ScenarioEvent("d", 0)});
    // The queue is not cleared between passes, yet its length stays 1, so repeating the command
    // does not make it grow.
    for (int32_t mode : {kLibraryMode, kDungeonMode, 2}) {
        WriteV(0, mode);
        // The name is given with forward slashes and must still match the stored path with
        // backslashes.
        Command(0, "F/Event_Free/x.txt");
        EXPECT_EQ(Read(kScenarioQueueLengthVariable), 1) << mode;
        ASSERT_EQ(ScenarioLibraryInstance().runQueue.size(), 1u);
    }
    // The dungeon's own entry is neither run nor removed, even in dungeon mode.
    EXPECT_EQ(DungeonScenarioInstance().runQueue.size(), 1u);
}

TEST_F(ScenarioCommand, LoadStepWritesProgressAndTotal) {
    // Starting from -1 shows that the zeros were written by sub-command 2 and were not there
    // before.
    Variables().WriteVariable(kScenarioLoadDoneVariable, -1);
    Variables().WriteVariable(kScenarioLoadTotalVariable, -1);
    Command(2);
    EXPECT_EQ(Read(kScenarioLoadDoneVariable), 0);
    EXPECT_EQ(Read(kScenarioLoadTotalVariable), 0);
}

TEST_F(ScenarioCommand, QueuedMessageRunsCommonEventOneTwenty) {
    ScenarioEvent e("m", 0);
    // The 1 marks a message and the 2 is its first value, which ends up in slot 0 of common event
    // 120; the text goes to slot 5.
    e.codeInts = {{1, 2, 0}};
    e.codeTexts = {{"hello"}};
    ScenarioLibraryInstance().runQueue.push_back({e});
    WriteV(0, kLibraryMode);
    // The main interpreter issues sub-command 0 three times: history,
    // message, end.
    std::vector<EventCommand> list;
    test::CommandListBuilder builder;
    for (int i = 0; i < 3; ++i) builder.Add({10001, 0}, 0, {""});
    MainInterpreter().StartInterpreterCopy(builder.Build(), -1, -1);
    // The frame limit keeps a script that never finishes from hanging the test.
    for (int frame = 0; frame < 3 && MainInterpreter().IsInterpreterRunning(); ++frame)
        MainInterpreter().RunInterpreter();
    EXPECT_EQ(Read(kSelf120), 2);
    EXPECT_EQ(Variables().ReadStringVariable(kSelf120 + 5), "hello");
    EXPECT_EQ(test::ReadV(10), 1) << "common event 120 ran once";
    EXPECT_TRUE(ScenarioLibraryInstance().runQueue.empty());
    EXPECT_EQ(Read(kScenarioQueueLengthVariable), 0);
}

// The engine's call reads its operands on the main interpreter, whatever
// interpreter ran command 10001, and the called event takes the main
// interpreter's map event.
TEST_F(ScenarioCommand, TheScriptCallTakesItsOperandsFromTheMainInterpreter) {
    ScenarioEvent e("m", 0);
    e.codeInts = {{1, 1'600'001, 0}};  // a message whose first value is "this common event's slot 1"
    e.codeTexts = {{"hello"}};
    ScenarioLibraryInstance().runQueue.push_back({e});
    WriteV(0, kLibraryMode);
    // Slot 1 differs between the two common events, so the value passed on tells whose was read:
    // 55 belongs to event 5 on the main interpreter, 77 to event 7 on the runner.
    Variables().WriteVariable(15'000'000 + 5 * 100 + 1, 55);
    Variables().WriteVariable(15'000'000 + 7 * 100 + 1, 77);
    EventInterpreter& main = MainInterpreter();
    main.StartInterpreterCopy(test::CommandListBuilder().Add({0}).Build(), 9, 5);
    // A parallel common event's interpreter (common event 7) runs 10001.
    EventInterpreter runner;
    runner.StartInterpreterCopy(test::CommandListBuilder().Add({10001, 0}, 0, {""}).Build(), 3, 7);
    runner.currentArguments = {10001, 0};
    // Sub-command 0 runs the queued event a step at a time: the history
    // first, then the message.
    for (int step = 0; step < 3 && main.children.empty(); ++step) EXPECT_TRUE(DoScenarioCommand(runner));
    EXPECT_EQ(Read(kSelf120), 55) << "slot 1 of the main interpreter's common event";
    ASSERT_EQ(main.children.size(), 1u);
    EXPECT_EQ(main.children[0].commonEventNumber, 120);
    EXPECT_EQ(main.children[0].eventNumber, 9);
    EXPECT_EQ(main.commonEventNumber, 5) << "the caller keeps its own common event";
    EXPECT_TRUE(runner.children.empty());
}

// A call nested too deep is reported once, by the child's set-up, and the
// script goes on.
TEST_F(ScenarioCommand, ACallNestedTooDeepIsReportedOnce) {
    test::ReportRecorder reports;
    EventInterpreter& main = MainInterpreter();
    main.children.emplace_back();
    // The innermost interpreter is already at the limit, so a child would be one level past it.
    // The call still returns true, and no half-made child may be left behind.
    main.children[0].callDepth = kMaxCallDepth;
    EXPECT_TRUE(CallCommonEventFromScript(main, 120, {1}, {}));
    EXPECT_TRUE(main.children[0].children.empty());
    EXPECT_EQ(reports.errorBoxes().size(), 1u);
}

// Replaces the drawing functions with recorders, so colours and positions can be checked without a
// screen. The third function packs a colour as r, g, b bytes, so 1, 2, 3 becomes 0x010203.
class TextInputBox : public ScenarioCommand {
protected:
    TextInputBox() {
        previous_ = SetTextInputBoxDrawer({[this](const std::array<uint64_t, 12>& c) { colours.push_back(c); },
                                           [this](int x, int y, int handle) { draws.push_back({x, y, handle}); },
                                           [](int r, int g, int b) { return uint32_t(r << 16 | g << 8 | b); }});
    }
    // The recorders hold `this`, so the earlier drawer must be back in place before the vectors
    // are destroyed.
    ~TextInputBox() override { SetTextInputBoxDrawer(previous_); }
    // Rows 10, 11 and 12 of type 12 are the text, background and underline colours. The -4 is
    // there to show that a negative part is drawn as 0, giving 0x000506.
    static void Colours() {
        Database& db = SystemDatabase();
        db.types.resize(13);
        db.definitions.resize(13);
        DbTypeData& t = db.types[12];
        t.columns = {DbColumnDescriptor(kDbKindInt, 0), DbColumnDescriptor(kDbKindInt, 1),
                     DbColumnDescriptor(kDbKindInt, 2)};
        DbDataRow row;
        row.integers = {0, 0, 0};
        t.rows.assign(13, row);
        t.rows[10].integers = {1, 2, 3};
        t.rows[11].integers = {-4, 5, 6};
        t.rows[12].integers = {7, 8, 9};
    }
    std::vector<std::array<uint64_t, 12>> colours;
    std::vector<std::array<int, 3>> draws;
    TextInputBoxDrawer previous_;
};

// A handle other than 0 means a pending input. The child's handle 8 wins over the main
// interpreter's 3, but the position comes from the main interpreter's textInputBox, times the
// scale: 150 and 400 become 300 and 800.
TEST_F(TextInputBox, DrawsTheInnermostPendingInput) {
    Colours();
    DrawTextInputBox();
    EXPECT_TRUE(draws.empty()) << "nothing pending";
    MainInterpreter().textInputHandle = 3;
    MainInterpreter().children.emplace_back();
    MainInterpreter().children[0].textInputHandle = 8;
    MainInterpreter().textInputBox = {150, 400};
    DisplayScale = 2;
    DrawTextInputBox();
    // The scale is shared, so it goes back to 1 before a failing ASSERT can leave the test.
    DisplayScale = 1;
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0], (std::array<int, 3>{300, 800, 8}));
    // `none` has all 64 bits set, which a packed 32-bit colour cannot equal.
    const uint64_t text = 0x010203, back = 0x000506, line = 0x070809, none = ~uint64_t(0);
    EXPECT_EQ(colours.at(0),
              (std::array<uint64_t, 12>{text, text, back, text, line, text, line, 0, 0, 0, none, none}));
    MainInterpreter().children.clear();
    MainInterpreter().textInputHandle = 0;
}

// A missing colour row is read as the database reads it, with its own box:
// once for each input, not at every frame while the player types; the
// missing colour and those after it are black.
TEST_F(TextInputBox, MissingColoursAreReportedByTheDatabaseOncePerInput) {
    const uint64_t black = 0, text = 0x010203;
    struct Case {
        int32_t rows;  // of type 12; -1 no type 12 at all
        const char* box;
        std::array<uint64_t, 3> colours;  // text, background, underline
    } cases[] = {
        {-1, "エラー：存在しないタイプ番号 12 を読みに行っています", {black, black, black}},
        {11, "エラー：タイプ 12 に存在しないデータ番号 11 を読みに行っています", {text, black, black}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        // Rebuilds type 12 in full, since the case before may have removed it.
        Colours();
        if (c.rows < 0) {
            SystemDatabase().types.resize(12);
            SystemDatabase().definitions.resize(12);
        } else {
            // Keeps rows 0 to 10, so the text colour can still be read and the background row is
            // the first one missing.
            SystemDatabase().types[12].rows.resize(size_t(c.rows));
        }
        test::ReportRecorder reports;
        colours.clear();
        // The change from 3 to 4 counts as a new input, so two boxes are due although colours are
        // set at all five draws. The next case starts at 3 again, which differs from the last 4
        // and so reports anew.
        for (int32_t handle : {3, 3, 3, 4, 4}) {
            MainInterpreter().textInputHandle = handle;
            DrawTextInputBox();
        }
        ASSERT_EQ(reports.errorBoxes().size(), 2u) << "one for each of the two inputs";
        for (const auto& box : reports.errorBoxes()) EXPECT_EQ(text::Cp932ToUtf8(box.line1), c.box);
        ASSERT_EQ(colours.size(), 5u);
        // Places 0, 2 and 4 of the twelve hold text, background and underline. The last draw is
        // checked, to show that the black fallback lasts when no box is raised.
        EXPECT_EQ(colours[4][0], c.colours[0]);
        EXPECT_EQ(colours[4][2], c.colours[1]);
        EXPECT_EQ(colours[4][4], c.colours[2]);
        // This flag is shared, so it is put back to 0 before the next case reads the database.
        DbReadErrorFlag() = 0;
    }
    MainInterpreter().textInputHandle = 0;
}

}  // namespace
}  // namespace vorn
