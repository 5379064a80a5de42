/*
 * Parses scenario text with ParseScenarioEvent and checks the event it fills. Header lines become
 * conditions in four parallel lists, up to 条件終了; body lines then become codes, with numbers in
 * codeInts and texts in codeTexts under the same index, and labels point to such an index. A parse
 * either opens the event's own file or reads one block from a stream that the caller keeps open.
 * Mistakes are reported in boxes, and parsing goes on to the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/scenario/event_parser.h"
#include "game/scenario/scenario_parameters.h"
#include "media/media.h"
#include "tests/game/scenario/scenario_fixture.h"

namespace vorn {
namespace {

using test::S;
using Ints = std::vector<int32_t>;
using Texts = std::vector<std::string>;

// Other parameters are numbered from here: Alice's begin at +100 and Bob's at +200, and the last
// digits choose the parameter, so Bob's 魅力 is +205.
constexpr int32_t kStrength = 1102000000;  // hero's "筋力"

// One entry of the event's four parallel condition lists, gathered so that a whole condition can
// be compared at once.
struct Condition {
    int32_t kind, value, op;
    std::string text;
    bool operator==(const Condition&) const = default;
};

// Goes by the length of conditionKinds; the other three lists must be just as long, since they are
// read by the same index.
std::vector<Condition> Conditions(const ScenarioEvent& e) {
    std::vector<Condition> list;
    for (size_t i = 0; i < e.conditionKinds.size(); ++i)
        list.push_back({e.conditionKinds[i], e.conditionValues[i], e.conditionOperators[i], e.conditionTexts[i]});
    return list;
}

class ScenarioParser : public test::ScenarioTest {};

TEST_F(ScenarioParser, HeaderConditions) {
    // One date gives operator 0; two give a pair, -1 for the first day and 1 for the last. A
    // second date of 0/0/0 counts as absent. In 7x/2/y/9 the year is 7, the y reads as 0 and the
    // fourth part is ignored.
    struct Case {
        std::vector<std::string> lines;
        // For kind 101 the operators 9 to 11 compare days and 19 to 21 compare counts; an unknown
        // word falls back to 10. In 変数比較 以上 is 1, 以外 is -5 and an unknown word is 0. If the right
        // side is a parameter, the value is that parameter's variable number.
        std::vector<Condition> conditions;
    } cases[] = {
        {{"期間,2024/3/5"}, {{100, PackScenarioDate(2024, 3, 5), 0, ""}}},
        {{"期間,0/4/1,0/4/30"}, {{100, PackScenarioDate(0, 4, 1), -1, ""}, {100, PackScenarioDate(0, 4, 30), 1, ""}}},
        {{"期間,/4/1,0/0/0"}, {{100, PackScenarioDate(0, 4, 1), 0, ""}}},
        {{"期間,7x/2/y/9"}, {{100, PackScenarioDate(7, 2, 0), 0, ""}}},
        {{"イベント,E1"}, {{101, 1, 21, "E1"}}},
        {{"イベント,E1,,回"}, {{101, 0, 20, "E1"}}},
        {{"イベント,E1,3,日以後"}, {{101, 3, 11, "E1"}}},
        {{"イベント,E1,3,日以前"}, {{101, 3, 9, "E1"}}},
        {{"イベント,E1,3,日後"}, {{101, 3, 10, "E1"}}},
        {{"イベント,E1,3,回以下"}, {{101, 3, 19, "E1"}}},
        {{"イベント,E1,3,回以上"}, {{101, 3, 21, "E1"}}},
        {{"イベント,E1,3,何か"}, {{101, 3, 10, "E1"}}},
        {{"発生回数,2"}, {{102, 2, -1, ""}}},
        {{"変数比較,${主人公:筋力},5,以上"}, {{kStrength, 5, 1, ""}}},
        {{"変数比較,${Bob:魅力},${Alice:敏捷},以外"}, {{kStrength + 205, kStrength + 101, -5, ""}}},
        {{"変数比較,${Alice:知力},7,何か"}, {{kStrength + 103, 7, 0, ""}}},
        {{"発生回数,1", "未知,x", "発生回数,3"}, {{102, 3, -1, ""}}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = c.lines;
        lines.push_back("条件終了");
        test::ReportRecorder reports;
        ScenarioEvent e = Parse("Event_Auto/c.txt", lines);
        // Only the last case has four lines. Its unknown word is reported once and throws away the
        // condition read before it, so just 発生回数,3 remains.
        EXPECT_EQ(reports.errorBoxes().size(), lines.size() == 4 ? 1u : 0u) << c.lines[0];
        EXPECT_EQ(Conditions(e), c.conditions) << c.lines[0];
        EXPECT_EQ(e.lastConditionIndex, int32_t(c.conditions.size()) - 1) << c.lines[0];
    }
}

TEST_F(ScenarioParser, StringComparisonAndItsErrors) {
    stringVariables[kStrength + 100] = "text";
    test::ReportRecorder reports;
    ScenarioEvent e = Parse("Event_Auto/s.txt", {"変数比較,${Alice:筋力},a$b,と同じ", "変数比較,${Alice:筋力},plain",
                                                 "変数比較,noparam,1", "条件終了"});
    // A text on the right is kept as it stands, with the value 1 for the one containing $ and 0
    // for the other. The line without a parameter is reported and leaves a condition of zeros in
    // its place.
    EXPECT_EQ(Conditions(e), (std::vector<Condition>{{kStrength + 100, 1, 0, "a$b"},
                                                     {kStrength + 100, 0, 0, "plain"},
                                                     {0, 0, 0, ""}}));
    ASSERT_EQ(reports.errorBoxes().size(), 1u);
    EXPECT_EQ(reports.errorBoxes()[0].line1, S("【エラー】変数比較の2つめの値は$から始まるパラメータのみです"));
    EXPECT_EQ(reports.errorBoxes()[0].line2, "noparam");
}

TEST_F(ScenarioParser, NamesAndUnknownHeaderWords) {
    test::ReportRecorder reports;
    ScenarioEvent e = Parse("Event_Free/n.txt", {"# comment", "出現名,Shop", "出現位置,Town", "発生回数,1",
                                                 "開始,1", "イベント名,Named", "条件終了"});
    EXPECT_EQ(e.eventName, "Named");
    EXPECT_EQ(e.appearanceName, "Shop");
    EXPECT_EQ(e.appearancePlace, "Town");
    // The unknown word 開始 drops the condition before it but not the names, whether they stand
    // before or after it.
    EXPECT_TRUE(e.conditionKinds.empty());
    EXPECT_EQ(e.lastConditionIndex, -1);
    EXPECT_EQ(e.lineNumber, 7);
    ASSERT_EQ(reports.errorBoxes().size(), 1u);
    EXPECT_EQ(reports.errorBoxes()[0].line1, "Data\\Event_Free\\n.txt");
    EXPECT_EQ(reports.errorBoxes()[0].line2, S("以下の条件文は存在しません"));
    EXPECT_EQ(reports.errorBoxes()[0].line3, S("開始"));
}

TEST_F(ScenarioParser, BodyCodes) {
    variables[kScenarioChoiceVariantVariable] = 1;
    test::ReportRecorder reports;
    ScenarioEvent e = Parse("Event_Auto/b.txt",
                            {"イベント,E", "条件終了", "＠,Alice,Hello\\nthere world,cut", "＠,Bob＠あきれ,x",
                             "＠,Bob@smile,y", "背景変更,bg", "ラベル,L", "選択肢追加,Yes,LY,ロック,v0,v1",
                             "選択肢追加,No,LN,,v0", "選択肢実行", "ジャンプ,L", "条件以外", "条件終了",
                             "イベント終了", "イベント消滅", "EVENT_END"});
    EXPECT_TRUE(reports.errorBoxes().empty());
    // One entry per body line, except that 選択肢実行 makes two, 12 and 13. Lines without a code of
    // their own, such as 背景変更, leave an empty entry. 条件終了 ends the header the first time and is
    // code 32 in the body.
    const std::vector<Ints> ints{{1, 1, 0}, {1, 2, 1}, {1, 2, 0}, {}, {90}, {11, 1}, {11, 0}, {12}, {13},
                                 {91}, {31}, {32}, {998}, {999}, {}};
    const std::vector<Texts> texts{{"Hello\nthereworld"}, {"x"}, {"y"}, {}, {}, {"Yes", "v1"}, {"No", ""},
                                   {}, {}, {"L"}, {}, {}, {}, {}, {}};
    EXPECT_EQ(e.codeInts, ints);
    EXPECT_EQ(e.codeTexts, texts);
    // The index of the label's own entry {90}; the empty entry before it counts too.
    EXPECT_EQ(e.labels, (std::map<std::string, int32_t>{{"L", 4}}));
    EXPECT_EQ(e.choiceLabels, (Texts{"LY", "LN"}));
    EXPECT_EQ(e.programCounter, -2);
    // Without a name line the event is called by its path.
    EXPECT_EQ(e.eventName, "Event_Auto\\b.txt");
}

TEST_F(ScenarioParser, ChoiceExtraTextByVariant) {
    struct Case {
        int32_t variant;
        std::string extra;
    } cases[] = {{0, "v0"}, {2, "v2"}, {10, "v10"}, {11, ""}, {-1, ""}, {5, "<>"}};
    // Variants count from 0 at the fourth field. A variant outside the list, like 11 or -1, gives
    // an empty text.
    for (const Case& c : cases) {
        variables[kScenarioChoiceVariantVariable] = c.variant;
        ScenarioEvent e = Parse("Event_Auto/v.txt", {"条件終了", "選択肢追加,T,L,WILL,v0,v1,v2,,,,,,,,v10"});
        ASSERT_EQ(e.codeTexts.size(), 1u);
        // Fields 8 to 14 were empty between commas: "<>".
        EXPECT_EQ(e.codeTexts[0], (Texts{"T", c.extra})) << c.variant;
        EXPECT_EQ(e.codeInts[0], (Ints{11, 4}));
    }
}

TEST_F(ScenarioParser, OnlyTheLastChoiceBlockKeepsItsLabels) {
    ScenarioEvent e = Parse("Event_Auto/ch.txt",
                            {"条件終了", "選択肢初期化", "選択肢追加,A,LA", "選択肢追加,B,LB", "選択肢実行",
                             "選択肢初期化", "選択肢追加,C,LC", "選択肢実行"});
    // The second block's labels replace the first's, while the codes of both blocks stay in the
    // list.
    EXPECT_EQ(e.choiceLabels, (Texts{"LC"}));
    EXPECT_EQ(e.codeInts, (std::vector<Ints>{{10}, {11, 0}, {11, 0}, {12}, {13}, {10}, {11, 0}, {12}, {13}}));
}

TEST_F(ScenarioParser, Branches) {
    test::ReportRecorder reports;
    ScenarioEvent e = Parse(
        "Event_Auto/br.txt",
        {"条件終了", "条件分岐,${Alice:筋力},3,以上", "条件分岐,${Alice:筋力},3,<>,かつ,${Bob:生命},x,以外",
         "条件分岐,${Alice:筋力},1,,または,${Alice:筋力},2,何か,かつ,${Alice:筋力},3,以下,かつ,${Alice:筋力}"});
    EXPECT_TRUE(reports.errorBoxes().empty());
    const int32_t a = kStrength + 100, b = kStrength + 202;
    // Behind the 30 each comparison takes three numbers: 1 for the first, 100 for かつ or 200 for
    // または, then the variable and the operator. Its right side is in codeTexts at the same
    // position. The last かつ has no value and is dropped.
    EXPECT_EQ(e.codeInts, (std::vector<Ints>{{30, 1, a, 1},
                                             {30, 1, a, 0, 100, b, -5},
                                             {30, 1, a, 0, 200, a, 0, 100, a, -1}}));
    EXPECT_EQ(e.codeTexts, (std::vector<Texts>{{"3"}, {"3", "x"}, {"1", "2", "3"}}));
}

TEST_F(ScenarioParser, SpeakerMissingFromTheMap) {
    test::ReportRecorder reports;
    ScenarioEvent e = Parse("Event_Auto/m.txt", {"条件終了", "", "＠,Nobody,Hi"});
    EXPECT_EQ(e.codeInts, (std::vector<Ints>{{1, -10, 0}}));
    ASSERT_EQ(reports.errorBoxes().size(), 1u);
    EXPECT_EQ(reports.errorBoxes()[0].line1, S("ファイル Data\\Event_Auto\\m.txt [3行目]"));
    EXPECT_EQ(reports.errorBoxes()[0].line2, S("指定された顔グラフィックが存在しません。"));
}

TEST_F(ScenarioParser, MissingFileLeavesAnEmptyEvent) {
    test::ReportRecorder reports;
    ScenarioEvent e("Event_Auto\\none.txt", 0);
    // The answer is true even without a file. The name stays empty here; the path is not put in
    // its place.
    EXPECT_TRUE(ParseScenarioEvent(e, 0));
    EXPECT_TRUE(e.codeInts.empty());
    EXPECT_TRUE(e.conditionKinds.empty());
    EXPECT_EQ(e.eventName, "");
    EXPECT_EQ(e.programCounter, -2);
    ASSERT_EQ(reports.errorBoxes().size(), 1u);
    EXPECT_EQ(reports.errorBoxes()[0].line1, S("エラー：以下の公式シナリオファイルが存在しません"));
    EXPECT_EQ(reports.errorBoxes()[0].line2, "Data\\Event_Auto\\none.txt");
}

TEST_F(ScenarioParser, ASecondParseStartsAfresh) {
    ScenarioEvent e = Parse("Event_Auto/t.txt", {"発生回数,1", "条件終了", "ラベル,A", "選択肢追加,x,L"});
    EXPECT_TRUE(ParseScenarioEvent(e, 0));
    // Everything is replaced, not added to: appending would give four codes and move label A to
    // index 2.
    EXPECT_EQ(e.codeInts.size(), 2u);
    EXPECT_EQ(e.conditionKinds.size(), 1u);
    EXPECT_EQ(e.choiceLabels, (Texts{"L"}));
    EXPECT_EQ(e.labels.at("A"), 0);
}

TEST_F(ScenarioParser, CallersFileStopsAfterEventEnd) {
    WriteEvent("Dungeon/d.txt", {"イベント名,D1", "条件終了", "＠,Alice,one", "", "＠,Nobody,x", "EVENT_END",
                                 "NEXT,line"});
    test::ReportRecorder reports;
    StreamHandle stream = FileReadOpen("Data\\Dungeon\\d.txt", 0);
    ASSERT_NE(stream, 0u);
    ScenarioEvent e("Dungeon\\d.txt_0", 0);
    // Set by the caller before parsing; the reset at the start of a parse must leave it alone.
    e.dungeonEventIndex = 0;
    // The block stands after 20 lines of its file, which the box names.
    EXPECT_TRUE(ParseScenarioEvent(e, stream, {"Data\\Dungeon\\d.txt", 20}));
    EXPECT_EQ(e.eventName, "D1");
    EXPECT_EQ(e.dungeonEventIndex, 0);
    EXPECT_EQ(e.codeInts, (std::vector<Ints>{{1, 1, 0}, {1, -10, 0}}));
    EXPECT_EQ(e.lineNumber, 26);
    ASSERT_EQ(reports.errorBoxes().size(), 1u);
    EXPECT_EQ(reports.errorBoxes()[0].line1, S("ファイル Data\\Dungeon\\d.txt [25行目]"));
    char line[64];
    // Reading stopped right behind EVENT_END, so the nine characters of the next line are still
    // there for the caller, who also closes the stream.
    EXPECT_EQ(FileReadLine(line, sizeof line, stream), 9);
    EXPECT_EQ(std::string(line), "NEXT,line");
    FileReadClose(stream);
}

TEST_F(ScenarioParser, ABlockWithoutHeaderEndStillEndsAtEventEnd) {
    WriteEvent("Dungeon/h.txt", {"発生回数,2", "EVENT_END", "NEXT"});
    StreamHandle stream = FileReadOpen("Data\\Dungeon\\h.txt", 0);
    ASSERT_NE(stream, 0u);
    ScenarioEvent e("Dungeon\\h.txt_0", 0);
    test::ReportRecorder reports;
    ParseScenarioEvent(e, stream);
    // As an unknown header word EVENT_END would be reported and would drop the condition before
    // it; in a caller's stream it ends the block instead.
    EXPECT_TRUE(reports.errorBoxes().empty());
    EXPECT_EQ(Conditions(e), (std::vector<Condition>{{102, 2, -1, ""}}));
    EXPECT_TRUE(e.codeInts.empty());
    char line[16];
    EXPECT_EQ(FileReadLine(line, sizeof line, stream), 4);
    FileReadClose(stream);
}

TEST_F(ScenarioParser, HeaderWithoutItsEndTakesEveryLineAsACondition) {
    test::ReportRecorder reports;
    ScenarioEvent e = Parse("Event_Auto/h.txt", {"発生回数,2", "＠,Alice,hi", "イベント終了"});
    EXPECT_TRUE(e.codeInts.empty());
    EXPECT_TRUE(e.conditionKinds.empty());
    // Both lines after the first are unknown as conditions, so each gets a box and 発生回数,2 is
    // dropped.
    EXPECT_EQ(reports.errorBoxes().size(), 2u);
}

TEST_F(ScenarioParser, EventEndInItsOwnFileIsAnEmptyCode) {
    ScenarioEvent e = Parse("Event_Auto/e.txt", {"条件終了", "EVENT_END", "イベント終了"});
    // In the event's own file EVENT_END does not stop the parse: the line behind it still becomes
    // a code.
    EXPECT_EQ(e.codeInts, (std::vector<Ints>{{}, {998}}));
}

TEST_F(ScenarioParser, LongLinesComeInPieces) {
    const std::string longText(600, 'a');
    ScenarioEvent e = Parse("Event_Auto/l.txt", {"条件終了", "ジャンプ," + longText});
    ASSERT_EQ(e.codeInts.size(), 2u);  // the rest "aaa..." is a line of its own
    // A read gives at most 511 bytes, and ジャンプ with its comma takes 9 of them in Shift-JIS. That
    // leaves 502 letters here and 98 for the next piece, which also counts as a line.
    EXPECT_EQ(e.codeTexts[0], (Texts{std::string(511 - 9, 'a')}));
    EXPECT_EQ(e.lineNumber, 3);
}

}  // namespace
}  // namespace vorn
