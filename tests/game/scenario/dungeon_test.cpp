/*
 * Loads small dungeon files and checks how their events are stored, moved, queued and run.
 * LoadDungeon fills a DungeonScenario and mirrors the map into type 22 and the events into type 23
 * of the variable database; later checks take an event's position from its row there, so a write
 * to the row moves the event. The position check walks events and queues copies of those on the
 * hero's cell, the trigger check handles events that wait for an answer, and RunDungeonEventQueue
 * steps the copies. A test loads first, then places the hero, then checks.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "game/data/database.h"
#include "game/scenario/dungeon.h"
#include "tests/game/scenario/scenario_fixture.h"

namespace vorn {
namespace {

using test::S;

constexpr int32_t kInt = kDbKindInt, kStr = kDbKindString;

class Dungeon : public test::ScenarioTest {
protected:
    Dungeon() {
        useVariableDb = true;
        Database db;
        db.types.resize(24);
        db.definitions.resize(24);
        db.types[17] = test::TypedRows(0, {kStr, kInt, kInt});
        // As large as the biggest dungeon, 100 by 100. A row is a y and a column is an x.
        db.types[22] = test::TypedRows(100, std::vector<int32_t>(100, kInt));
        // One row per event: shown or hidden, x, y, display name, a number not read in these
        // tests, trigger text, and the direction of the last move.
        db.types[23] = test::TypedRows(10, {kInt, kInt, kInt, kStr, kInt, kStr, kInt});
        VariableDatabase() = db;
    }
    // Writes the lines as the dungeon file of the folder and loads it into the same scenario
    // object each time, so a second call in a test also shows what a reload resets.
    void Load(const std::vector<std::string>& lines, const std::string& folder = "F") {
        std::string content;
        for (const std::string& line : lines) content += S(line) + "\r\n";
        dir.Write("Data/" + folder + "/Dungeon/d.txt", content);
        LoadDungeon(d, folder, "d.txt");
    }
    void Hero(int32_t x, int32_t y) {
        variables[kDungeonHeroXVariable] = x;
        variables[kDungeonHeroYVariable] = y;
    }
    // Takes the row before the column. For the map in type 22 that means y before x, the reverse
    // of d.cells, which is indexed x first: d.cells[2][0] and Cell(22, 0, 2) are the same place.
    static int32_t Cell(int32_t type, int32_t row, int32_t column) {
        return VariableDatabase().GetDbIntValue(type, row, column);
    }
    static std::vector<std::string> Map3x3() {
        return {"DUNGEON_NAME,Cave", "DUNGEON_SIZE,3,3", "DUNGEON_MAP", "1,1,1", "1,0,1", "1,1,1", "DUNGEON_MAPEND"};
    }
    // The part of an event after its options: the given condition lines, the end of the header,
    // one message and the end mark.
    static std::vector<std::string> Block(const std::vector<std::string>& header = {}) {
        std::vector<std::string> lines = header;
        lines.push_back("条件終了");
        lines.push_back("＠,Alice,hi");
        lines.push_back("EVENT_END");
        return lines;
    }
    static void Append(std::vector<std::string>& to, const std::vector<std::string>& lines) {
        to.insert(to.end(), lines.begin(), lines.end());
    }
    DungeonScenario d;
};

TEST_F(Dungeon, SizeIsCappedAndRowsAreReadAsNumbers) {
    Load({"DUNGEON_SIZE,150,80", "DUNGEON_MAP", "1,2,3", "x,5", "DUNGEON_MAPEND"});
    // The width of 150 is cut to 100 while 80 is kept. The cells follow the declared size, so
    // there are 100 columns although no row of the file has more than three numbers.
    EXPECT_EQ(d.dungeonWidth, 100);
    EXPECT_EQ(d.dungeonHeight, 80);
    ASSERT_EQ(d.cells.size(), 100u);
    EXPECT_EQ(d.cells[2][0], 3);
    EXPECT_EQ(d.cells[0][1], 0);  // not a number
    EXPECT_EQ(d.cells[1][1], 5);
    EXPECT_EQ(d.cells[2][1], 0);  // a short row
    EXPECT_EQ(Cell(22, 0, 2), 3);
    EXPECT_EQ(Cell(22, 1, 1), 5);

    Load({"DUNGEON_SIZE,-4,2", "DUNGEON_MAP", "7", "DUNGEON_MAPEND"});
    // A negative width becomes 0, which leaves no cells at all, and the 7 in the map block has
    // nowhere to go.
    EXPECT_EQ(d.dungeonWidth, 0);
    EXPECT_TRUE(d.cells.empty());
    EXPECT_EQ(Cell(22, 0, 2), 0) << "type 22 is reset at every load";
}

TEST_F(Dungeon, ExtraWordsAndRowsAreIgnored) {
    Load({"DUNGEON_SIZE,2,1", "DUNGEON_MAP", "1,2,3", "4,4", "DUNGEON_MAPEND", "DUNGEON_SIZE,9,9"});
    // The dungeon is 2 wide and 1 high, so the third number and the second row fall away. The size
    // line behind the map block no longer counts.
    EXPECT_EQ(d.dungeonWidth, 2);
    EXPECT_EQ(d.cells, (std::vector<std::vector<int32_t>>{{1}, {2}}));
    EXPECT_EQ(Cell(22, 0, 2), 0);
    EXPECT_EQ(Cell(22, 1, 0), 0);
}

TEST_F(Dungeon, EventsAndTheirOptions) {
    std::vector<std::string> lines = Map3x3();
    // The last field is the number of option lines that follow, and it must match them: the
    // event's own block begins right after that many lines.
    Append(lines, {"EVENT_START,0,2,Guard,2", "BLOCK", "TRIGGER,Talk?"});
    Append(lines, Block());
    Append(lines, {"EVENT_START,-1,5,,-3"});  // negative option count reads 0
    Append(lines, Block());
    // An unknown option is reported but still uses up its line, so the block behind it is read as
    // usual and the event is kept.
    Append(lines, {"EVENT_START,1,1,Odd,1", "FLY"});
    Append(lines, Block());
    test::ReportRecorder reports;
    Load(lines);
    ASSERT_EQ(d.events.size(), 3u);
    // An event's path is that of the dungeon file with its index behind it, which tells apart
    // events that share one file.
    EXPECT_EQ(d.events[0].path, "Data\\F\\Dungeon\\d.txt_0");
    EXPECT_EQ(d.events[2].dungeonEventIndex, 2);
    EXPECT_EQ(d.events[0].codeInts.size(), 1u);
    // An x of -1 decides for both coordinates: the 5 given as y is dropped and both become
    // kDungeonEveryCell.
    EXPECT_EQ(d.eventX, (std::vector<int32_t>{0, kDungeonEveryCell, 1}));
    EXPECT_EQ(d.eventY, (std::vector<int32_t>{2, kDungeonEveryCell, 1}));
    EXPECT_EQ(d.blockFlags, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(d.triggerTexts, (std::vector<std::string>{"Talk?", "", ""}));
    EXPECT_EQ(Cell(23, 0, 0), kDungeonShown);
    EXPECT_EQ(Cell(23, 1, 0), kDungeonHidden);  // no display name
    EXPECT_EQ(Cell(23, 0, 2), 2);
    EXPECT_EQ(VariableDatabase().GetDbStringValue(23, 0, 5), "Talk?");
    EXPECT_EQ(VariableDatabase().GetDbStringValue(23, 2, 3), "Odd");
    ASSERT_EQ(reports.errorBoxes().size(), 1u);
    EXPECT_EQ(reports.errorBoxes()[0].line1, S("無効なイベントオプションです"));
    EXPECT_EQ(reports.errorBoxes()[0].line3, "FLY");
}

// Every event keeps its row and its name, wherever it starts: one below
// -10000 stands on every cell, one elsewhere off the map stands still (its
// steps are blocked, at the edge of int too) until the game moves it or
// writes it onto the map. Nothing is reported.
TEST_F(Dungeon, EventsOffTheMapKeepTheirRows) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    std::vector<std::string> lines = Map3x3();
    Append(lines, {"EVENT_START,-20000,0,Far,0"});
    Append(lines, Block());
    Append(lines, {"EVENT_START,500,500,Parked,1", "MOVE,RD"});
    Append(lines, Block());
    Append(lines, {"EVENT_START,2147483647,2147483647,Edge,2", "MOVE,RD", "BLOCK"});
    Append(lines, Block());
    Append(lines, {"EVENT_START,2,0,Near,1", "TRIGGER,Go?"});
    Append(lines, Block());
    test::ReportRecorder reports;
    Load(lines);
    EXPECT_TRUE(reports.errorBoxes().empty());
    ASSERT_EQ(d.events.size(), 4u);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(d.events[size_t(i)].path, "Data\\F\\Dungeon\\d.txt_" + std::to_string(i));
        EXPECT_EQ(d.events[size_t(i)].dungeonEventIndex, i);
    }
    EXPECT_EQ(d.eventX, (std::vector<int32_t>{-20000, 500, kMax, 2}));
    EXPECT_EQ(d.eventY, (std::vector<int32_t>{0, 500, kMax, 0}));
    EXPECT_EQ(d.displayNames, (std::vector<std::string>{"Far", "Parked", "Edge", "Near"}));
    // -1 stands for an event without MOVE; the others begin at letter 0.
    EXPECT_EQ(d.moveIndex, (std::vector<int32_t>{-1, 0, 0, -1}));
    EXPECT_EQ(d.blockFlags, (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(d.triggerTexts, (std::vector<std::string>{"", "", "", "Go?"}));
    for (int32_t row = 0; row < 4; ++row) {
        EXPECT_EQ(Cell(23, row, 0), kDungeonShown) << row;
        EXPECT_EQ(Cell(23, row, 1), d.eventX[size_t(row)]) << row;
        EXPECT_EQ(Cell(23, row, 2), d.eventY[size_t(row)]) << row;
    }
    EXPECT_EQ(VariableDatabase().GetDbStringValue(23, 3, 3), "Near");
    EXPECT_EQ(VariableDatabase().GetDbStringValue(23, 3, 5), "Go?");

    // This is also the cell of Near, but its TRIGGER keeps it out of the position check's queue.
    Hero(2, 0);
    for (int check = 1; check <= 2; ++check) {
        SCOPED_TRACE(check);
        // Emptied for each round so that the size below counts one check only, while startCounts
        // keeps adding up.
        d.runQueue.clear();
        EXPECT_EQ(CheckDungeonEventsAtPosition(d), 0);
        ASSERT_EQ(d.runQueue.size(), 1u) << "only the event below -10000";
        EXPECT_EQ(d.runQueue[0][0].path, d.events[0].path);
        EXPECT_EQ(d.startCounts[0], check);
        EXPECT_EQ(Cell(23, 1, 1), 500);
        EXPECT_EQ(Cell(23, 1, 2), 500);
        EXPECT_EQ(Cell(23, 2, 1), kMax);
        EXPECT_EQ(Cell(23, 2, 2), kMax);
        // R is direction 6 and D is 2. A blocked step still uses up its letter, so the second
        // check tries D.
        EXPECT_EQ(Cell(23, 1, 6), check == 1 ? 6 : 2) << "the letters still advance";
    }
    // The trigger event at the hero's cell answers by its own row.
    variables[kDungeonTriggerVariable] = 0;
    // The answer is the event's index plus one, here 3 + 1, which leaves 0 free to mean that there
    // is none.
    EXPECT_EQ(CheckDungeonTriggerEvents(d), 4);

    // Written onto the map by the game, the parked one walks.
    VariableDatabase().SetDbIntValue(23, 1, 1, 0);
    // Row 1 now says (0, 0). Both letters of RD are used, so the next check starts again with R
    // and goes to (1, 0), an open cell.
    VariableDatabase().SetDbIntValue(23, 1, 2, 0);
    Hero(2, 2);
    CheckDungeonEventsAtPosition(d);
    EXPECT_EQ(Cell(23, 1, 1), 1);
    EXPECT_EQ(Cell(23, 1, 2), 0);
}

// Where an event starts, against the cells it stands on: x -1 and any x or y
// below -10000 stand on every cell; -10000 itself is off the map and on no
// cell, still; a cell off an edge is left by a step of its own that lands on
// the map.
TEST_F(Dungeon, WhereAnEventStandsByItsStartCell) {
    const struct {
        const char* start;
        const char* move;
        bool queued;
        int32_t x, y;  // its cell after one check
    } cases[] = {
        {"-1,7", "", true, kDungeonEveryCell, kDungeonEveryCell},
        {"-10001,0", "", true, -10001, 0},
        {"1,-20000", "", true, 1, -20000},
        {"-10000,0", "", false, -10000, 0},
        {"0,-10000", "MOVE,D", false, 0, -10000},
        {"3,1", "MOVE,L", false, 2, 1},   // a cell off the right edge steps onto the map
        {"1,-1", "MOVE,D", false, 1, 0},  // off the top
        {"1,3", "MOVE,U", false, 1, 2},   // off the bottom
        {"3,1", "MOVE,R", false, 3, 1},   // away from the map: blocked
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " " + c.move);
        std::vector<std::string> lines = Map3x3();
        const bool moves = c.move[0] != '\0';
        // The option count has to be 0 when there is no MOVE line, or the first line of the block
        // would be read as an option.
        Append(lines, {std::string("EVENT_START,") + c.start + ",E," + (moves ? "1" : "0")});
        if (moves) lines.push_back(c.move);
        Append(lines, Block());
        test::ReportRecorder reports;
        Load(lines);
        ASSERT_EQ(d.events.size(), 1u);
        // No event with a cell of its own starts or ends at (0, 0), so whatever is queued here
        // stands on every cell.
        Hero(0, 0);
        // The scenario object is reused by all cases, and entries of an earlier one would spoil
        // the count.
        d.runQueue.clear();
        CheckDungeonEventsAtPosition(d);
        EXPECT_EQ(d.runQueue.size(), c.queued ? 1u : 0u);
        EXPECT_EQ(Cell(23, 0, 1), c.x);
        EXPECT_EQ(Cell(23, 0, 2), c.y);
        EXPECT_TRUE(reports.errorBoxes().empty());
    }
}

// A mistake inside an event block names the dungeon file and the line as the
// file counts it, also in a later block.
TEST_F(Dungeon, BlockMistakesNameTheFileAndItsLine) {
    std::vector<std::string> lines = Map3x3();  // lines 1 to 7
    Append(lines, {"EVENT_START,0,2,Guard,1", "BLOCK", "条件終了", "＠,Nobody,hi", "EVENT_END"});
    Append(lines, {"# between the events", "EVENT_START,1,1,B,0", "条件終了", "＠,Nobody,x", "EVENT_END"});
    test::ReportRecorder reports;
    Load(lines);
    ASSERT_EQ(reports.errorBoxes().size(), 2u);
    EXPECT_EQ(reports.errorBoxes()[0].line1, S("ファイル Data\\F\\Dungeon\\d.txt [11行目]"));
    EXPECT_EQ(reports.errorBoxes()[1].line1, S("ファイル Data\\F\\Dungeon\\d.txt [16行目]"));
    EXPECT_EQ(reports.errorBoxes()[1].line2, S("指定された顔グラフィックが存在しません。"));
}

TEST_F(Dungeon, SmallTypesAreWrittenOnlyInsideTheirRowsAndColumns) {
    // One row of two columns holds only the map cells (0, 0) and (1, 0).
    VariableDatabase().types[22] = test::TypedRows(1, {kInt, kInt});
    // Room for one event, and only for its state and position: B has no row, and A's name and
    // direction have no column.
    VariableDatabase().types[23] = test::TypedRows(1, {kInt, kInt, kInt});
    std::vector<std::string> lines = Map3x3();
    Append(lines, {"EVENT_START,0,0,A,1", "MOVE,D"});
    Append(lines, Block());
    Append(lines, {"EVENT_START,2,2,B,0"});
    Append(lines, Block());
    test::ReportRecorder reports;
    Load(lines);
    Hero(2, 2);
    EXPECT_EQ(CheckDungeonEventsAtPosition(d), 0);
    EXPECT_EQ(d.runQueue.size(), 1u) << "B stands on the hero's cell by its start position";
    // Writes outside a type are dropped without a report; they must not add rows or columns.
    EXPECT_EQ(VariableDatabase().GetDbDataCount(22), 1);
    EXPECT_EQ(VariableDatabase().GetDbDataCount(23), 1);
    EXPECT_EQ(VariableDatabase().GetDbContentCount(22), 2);
    EXPECT_EQ(Cell(22, 0, 1), 1);
    EXPECT_EQ(Cell(23, 0, 2), 0) << "row 1 of the map is outside type 22: A stays";
    EXPECT_TRUE(reports.errorBoxes().empty());
}

// The block after the map is what opens the list of events, so an event placed before it is passed
// over.
TEST_F(Dungeon, EventsCountOnlyAfterTheMapBlock) {
    std::vector<std::string> lines{"DUNGEON_SIZE,1,1", "EVENT_START,0,0,A,0"};
    Append(lines, Block());
    Load(lines);
    EXPECT_TRUE(d.events.empty());
}

TEST_F(Dungeon, OfficialFolderFallsBackToItsOwnLevel) {
    std::string content;
    for (const std::string& line : Map3x3()) content += line + "\r\n";
    // Both files lie directly in their folder, without the Dungeon level in between. Only
    // DataOfficial is also searched there, so the same file under Other is not found.
    dir.Write("Data/DataOfficial/d.txt", content);
    dir.Write("Data/Other/d.txt", content);
    LoadDungeon(d, "DataOfficial", "d.txt");
    EXPECT_EQ(d.dungeonName, "Cave");
    DungeonScenario other;
    LoadDungeon(other, "Other", "d.txt");
    EXPECT_TRUE(other.dungeonName.empty());
}

TEST_F(Dungeon, EveryCellEventIsQueuedAtEveryCheckAndNeverMoves) {
    std::vector<std::string> lines = Map3x3();
    Append(lines, {"EVENT_START,-1,0,All,1", "MOVE,RRR"});
    Append(lines, Block());
    Load(lines);
    Hero(2, 2);
    EXPECT_EQ(CheckDungeonEventsAtPosition(d), 0);
    EXPECT_EQ(CheckDungeonEventsAtPosition(d), 0);
    // The queue is not emptied between the two checks, so it holds one copy from each.
    EXPECT_EQ(d.runQueue.size(), 2u);
    EXPECT_EQ(d.startCounts[0], 2);
    EXPECT_EQ(Cell(23, 0, 1), kDungeonEveryCell);
}

TEST_F(Dungeon, MoveWalksItsLettersAndBlockedStepsStay) {
    std::vector<std::string> lines = Map3x3();
    Append(lines, {"EVENT_START,0,0,Walker,1", "MOVE,RLPEXD"});
    Append(lines, Block());
    Load(lines);
    Hero(2, 2);
    struct Step {
        int32_t x, y, direction;
    // The seventh check starts the letters again: R from (0, 1) would enter
    // (1, 1), a cell of 0, and stays.
    } steps[] = {{1, 0, 6}, {0, 0, 4}, {0, 0, 100}, {0, 0, 101}, {0, 0, 0}, {0, 1, 2}, {0, 1, 6}};
    for (const Step& s : steps) {
        EXPECT_EQ(CheckDungeonEventsAtPosition(d), 0);
        EXPECT_EQ(Cell(23, 0, 1), s.x);
        EXPECT_EQ(Cell(23, 0, 2), s.y);
        EXPECT_EQ(Cell(23, 0, 6), s.direction);
    }
    // Six letters bring the index back to 0, and the seventh check moves it on to 1.
    EXPECT_EQ(d.moveIndex[0], 1);
    EXPECT_TRUE(d.runQueue.empty());
}

TEST_F(Dungeon, StepsOffTheMapAreBlocked) {
    for (const char* letter : {"D", "R", "U", "L"}) {
        std::vector<std::string> lines = Map3x3();
        // D and R leave the map from its last cell (2, 2), U and L from its first cell (0, 0).
        const bool far = letter[0] == 'D' || letter[0] == 'R';
        Append(lines, {far ? "EVENT_START,2,2,E,1" : "EVENT_START,0,0,E,1", std::string("MOVE,") + letter});
        Append(lines, Block());
        Load(lines);
        // Beyond the dungeon, inside the type.
        VariableDatabase().SetDbIntValue(22, 3, 2, 1);
        // With this cell and the one below the corner open in type 22, only the dungeon's own
        // width and height can stop the step.
        VariableDatabase().SetDbIntValue(22, 2, 3, 1);
        Hero(9, 9);
        test::ReportRecorder reports;
        CheckDungeonEventsAtPosition(d);
        EXPECT_EQ(Cell(23, 0, 1), far ? 2 : 0) << letter;
        EXPECT_EQ(Cell(23, 0, 2), far ? 2 : 0) << letter;
        EXPECT_TRUE(reports.errorBoxes().empty()) << letter;
    }
}

// The game may write any number into an event's cell; a step from the edges
// of int is off the dungeon and leaves the event where it stands.
TEST_F(Dungeon, StepsFromTheEdgesOfIntStayPut) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    std::vector<std::string> lines = Map3x3();
    Append(lines, {"EVENT_START,0,0,E,1", "MOVE,DR"});
    Append(lines, Block());
    Load(lines);
    Hero(1, 1);
    // One more step down from here would overflow, so the range has to be tested without first
    // adding to the coordinate. The direction is recorded all the same.
    VariableDatabase().SetDbIntValue(23, 0, 2, kMax);
    EXPECT_EQ(CheckDungeonEventsAtPosition(d), 0);
    EXPECT_EQ(Cell(23, 0, 2), kMax);
    EXPECT_EQ(Cell(23, 0, 6), 2);
    VariableDatabase().SetDbIntValue(23, 0, 1, kMax);
    EXPECT_EQ(CheckDungeonEventsAtPosition(d), 0);
    EXPECT_EQ(Cell(23, 0, 1), kMax);
    EXPECT_EQ(Cell(23, 0, 6), 6);

    // Each direction is tried twice at its own edge: first with the other coordinate at 0, then
    // with that one at an edge of int too.
    struct Case {
        int32_t direction, x, y;
    } cases[] = {{2, 0, kMax}, {6, kMax, 0}, {4, kMin, 0}, {8, 0, kMin}, {2, kMin, kMax},
                 {6, kMax, kMin}, {4, kMin, kMax}, {8, kMax, kMin}};
    for (const Case& c : cases) {
        VariableDatabase().SetDbIntValue(23, 0, 1, c.x);
        VariableDatabase().SetDbIntValue(23, 0, 2, c.y);
        // The direction is the answer even when the step is blocked; whether the event moved shows
        // only in its row.
        EXPECT_EQ(MoveDungeonEvent(d, c.direction, 0, c.x, c.y), c.direction);
        EXPECT_EQ(Cell(23, 0, 1), c.x) << c.direction << " from " << c.x << "," << c.y;
        EXPECT_EQ(Cell(23, 0, 2), c.y) << c.direction << " from " << c.x << "," << c.y;
    }
}

TEST_F(Dungeon, BlockingWalkerIsPutBackAndQueued) {
    for (bool block : {true, false}) {
        d.runQueue.clear();
        std::vector<std::string> lines = Map3x3();
        Append(lines, {"EVENT_START,0,0,E," + std::string(block ? "2" : "1"), "MOVE,R"});
        if (block) lines.push_back("BLOCK");
        Append(lines, Block());
        Load(lines);
        Hero(1, 0);
        EXPECT_EQ(CheckDungeonEventsAtPosition(d), 0);
        // The step R leads onto the hero at (1, 0). A blocker goes back to x 0 and is queued in
        // the same check; a plain walker takes the cell and is not queued until the next check.
        EXPECT_EQ(Cell(23, 0, 1), block ? 0 : 1) << block;
        EXPECT_EQ(d.runQueue.size(), block ? 1u : 0u) << block;
        // MOVE has a single letter, so the index is back at 0 after one check.
        EXPECT_EQ(d.moveIndex[0], 0);
        d.runQueue.clear();
        // Standing on the hero's cell: the check answers -1 for a blocker.
        Hero(Cell(23, 0, 1), 0);
        EXPECT_EQ(CheckDungeonEventsAtPosition(d), block ? -1 : 0) << block;
        EXPECT_EQ(d.runQueue.size(), 1u);
    }
}

TEST_F(Dungeon, TriggerHandshake) {
    std::vector<std::string> lines = Map3x3();
    Append(lines, {"EVENT_START,2,0,Other,0"});
    Append(lines, Block());
    Append(lines, {"EVENT_START,1,0,Door,1", "TRIGGER,Open?"});
    Append(lines, Block());
    Append(lines, {"EVENT_START,1,0,Bell,1", "TRIGGER,Ring?"});
    // The header allows one start only, which the last check of this test relies on.
    Append(lines, Block({"発生回数,1"}));
    Load(lines);
    Hero(1, 0);
    EXPECT_EQ(CheckDungeonEventsAtPosition(d), 0);
    EXPECT_TRUE(d.runQueue.empty()) << "trigger events wait for the handshake";
    // Without the start value the check only answers: Door has index 1, so the result is 2. Bell
    // on the same cell comes later in the list and does not show.
    variables[kDungeonTriggerVariable] = 0;
    EXPECT_EQ(CheckDungeonTriggerEvents(d), 2);
    EXPECT_TRUE(d.runQueue.empty());
    // The start value queues both trigger events on the hero's cell in one check and the answer
    // goes back to 0. Other stands on another cell and keeps its count of 0.
    variables[kDungeonTriggerVariable] = kDungeonTriggerStart;
    EXPECT_EQ(CheckDungeonTriggerEvents(d), 0);
    EXPECT_EQ(d.runQueue.size(), 2u);
    EXPECT_EQ(d.startCounts, (std::vector<int32_t>{0, 1, 1}));
    EXPECT_EQ(CheckDungeonTriggerEvents(d), 0);
    // Only Door is added this time, which makes 2 + 1.
    EXPECT_EQ(d.runQueue.size(), 3u) << "the bell may start once";
}

TEST_F(Dungeon, QueueRunsAndHidesVanishedEvents) {
    std::vector<std::string> lines = Map3x3();
    Append(lines, {"EVENT_START,0,0,Ghost,0", "条件終了", "イベント消滅", "EVENT_END"});
    Load(lines);
    Hero(0, 0);
    // An empty queue answers false, which tells the caller that nothing is running.
    EXPECT_FALSE(RunDungeonEventQueue(d));
    CheckDungeonEventsAtPosition(d);
    ASSERT_EQ(d.runQueue.size(), 1u);
    EXPECT_TRUE(RunDungeonEventQueue(d));  // history
    EXPECT_TRUE(RunDungeonEventQueue(d));  // 999
    // The copy in the queue has already vanished, but its row changes only when the finished copy
    // is removed.
    EXPECT_EQ(Cell(23, 0, 0), kDungeonShown);
    EXPECT_TRUE(RunDungeonEventQueue(d));  // finished: removed
    EXPECT_TRUE(d.runQueue.empty());
    // The queue holds copies, so the mark has to be carried back to the dungeon's own event.
    // Without it the next check would queue the ghost again.
    EXPECT_TRUE(d.events[0].vanished);
    EXPECT_EQ(Cell(23, 0, 0), kDungeonHidden);
    CheckDungeonEventsAtPosition(d);
    EXPECT_TRUE(d.runQueue.empty());
}

TEST_F(Dungeon, CopiesFromAnEarlierDungeonAreSkipped) {
    std::vector<std::string> lines = Map3x3();
    Append(lines, {"EVENT_START,0,0,Ghost,0", "条件終了", "イベント消滅", "EVENT_END"});
    Load(lines);
    Hero(0, 0);
    CheckDungeonEventsAtPosition(d);
    // The new dungeon has no events, so index 0 of the waiting copy points at nothing and must not
    // be used on the list.
    Load(Map3x3());
    while (!d.runQueue.empty()) RunDungeonEventQueue(d);
    EXPECT_TRUE(d.events.empty());

    Load(lines, "G");
    d.runQueue.push_back({d.events[0]});
    // Now the index fits but the path belongs to folder F. Comparing the index alone would make
    // the wrong event vanish.
    d.runQueue.back().back().path = "Data\\F\\Dungeon\\d.txt_0";
    while (!d.runQueue.empty()) RunDungeonEventQueue(d);
    EXPECT_FALSE(d.events[0].vanished) << "a copy of another dungeon's event";
}

}  // namespace
}  // namespace vorn
