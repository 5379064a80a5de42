/*
 * Tests command 250, which writes, reads, counts and initialises database cells. The fixture gives
 * each of the three databases the same small type 0, and the variable database a second type. A
 * test builds an argument list of command code, type, data, content, flags and operand, hands it
 * to the handler through Run, and then checks cells, variables and the recorded error boxes. The
 * flags combine a direction, a database, an assignment rule and the kind of source. The last test
 * goes through the interpreter instead, to show that two commands run in one frame.
 */
#include <climits>

#include "game/commands/map_commands.h"
#include "game/core/variable_store.h"
#include "game/data/database.h"
#include "platform/text/text.h"
#include "tests/game/commands/command_world.h"
#include "tests/support/report_recorder.h"

namespace vorn::test {
namespace {

// The direction sits in bits 12 to 15 of the flags; the tests also pass 2 and 15 there, which do
// nothing.
constexpr int32_t kWrite = 0x0000, kRead = 0x1000;
// With neither bit set, a read uses the variable database.
constexpr int32_t kSystem = 0x100, kUser = 0x200;
// On a write, 1 takes the operand as a variable whose value names the source, and 2 takes the
// command's own text. On a read, 1 makes the operand a variable whose value names the destination.
constexpr int32_t kFromVariable = 1, kFromText = 2;
// Assignment in bits 4 to 7.
constexpr int32_t Op(int32_t n) { return n << 4; }
// An ID in the string variable range. Stored in an ordinary variable it serves as an indirect
// string source.
constexpr int32_t S(int32_t n) { return 3000000 + n; }  // string variable n

// One type: integer contents 0 and 1 (defaults 7 and 0), string content 2.
void AddType(Database& db, int32_t rows) {
    DbTypeData type;
    // The second argument is the position among cells of the same kind: the two integers use 0 and
    // 1, and the string starts again at 0.
    type.columns = {DbColumnDescriptor(kDbKindInt, 0), DbColumnDescriptor(kDbKindInt, 1),
                    DbColumnDescriptor(kDbKindString, 0)};
    // Each row keeps its integers and strings apart, in the positions the columns name. The
    // integers must match contentDefaults below, because the tests expect 7 and 0 both before a
    // write and after an initialise.
    type.rows.assign(size_t(rows), DbDataRow{{7, 0}, {""}});
    DbTypeDef def;
    def.contentNames = {"a", "b", "s"};
    def.contentDefaults = {7, 0, 0};
    def.dataNames.assign(size_t(rows), "");
    // Types and definitions are parallel lists, so both must grow together for a type number to
    // find its own definition.
    db.types.push_back(type);
    db.definitions.push_back(def);
}

class DatabaseCommandTest : public CommandTest {
protected:
    DatabaseCommandTest() {
        // Adds the map and database handlers to those the base constructor has registered.
        InstallMapAndDatabaseCommands();
        // The databases are global, so each is emptied before it is filled; otherwise AddType
        // would append behind the types of an earlier test.
        for (Database* db : {&VariableDatabase(), &SystemDatabase(), &UserDatabase()}) {
            *db = Database();
            AddType(*db, 5);
        }
        // Type 1 of the variable database: two data.
        AddType(VariableDatabase(), 2);
    }
    ~DatabaseCommandTest() override {
        // Leaves the global databases empty, so the types made here don't reach tests that run
        // later in the same process.
        for (Database* db : {&VariableDatabase(), &SystemDatabase(), &UserDatabase()}) *db = Database();
    }

    void Run(std::vector<int32_t> args, std::string text = "") {
        EventInterpreter it;
        // The list takes its copy of the arguments here, before the next line moves them away.
        it.StartInterpreterCopy(CommandListBuilder().Add(args, 0, {text}).Build(), -1, -1);
        it.currentArguments = std::move(args);
        // Calls the handler itself rather than running a frame. It has to return true in each
        // case, even where it reports an error or does nothing.
        EXPECT_TRUE(DoDatabaseOperation(it));
    }
    // Looks at the variable database, the one that writes go to.
    static int32_t Int(int32_t t, int32_t d, int32_t c) { return VariableDatabase().GetDbIntValue(t, d, c); }
    static std::string Str(int32_t t, int32_t d) { return VariableDatabase().GetDbStringValue(t, d, 2); }

    ReportRecorder reports;
};

// The rules by number: 0 sets, 1 adds, 2 subtracts, 3 multiplies, 4 divides, 5 takes the
// remainder, 6 keeps the larger, 7 keeps the smaller, and 8 and 15 leave the current value.
// Division rounds toward zero, so -27 by 4 gives -6 with remainder -3. Results wrap to 32 bits:
// 65536 times 65536 is 2^32, which gives 0. INT_MIN by -1 stays INT_MIN with remainder 0 instead
// of trapping.
TEST_F(DatabaseCommandTest, IntegerAssignmentRule) {
    struct Case {
        int op;
        int32_t current, value, expected;
    } cases[] = {
        {0, 3, 9, 9},          {1, 3, 9, 12},          {2, 3, 9, -6},         {3, 3, 9, 27},
        {4, 27, 4, 6},         {4, -27, 4, -6},        {4, 27, 0, 27},        {5, 27, 4, 3},
        {5, -27, 4, -3},       {5, 27, 0, 0},          {6, 3, 10, 10},        {6, 30, 10, 30},
        {7, 30, 10, 10},       {7, 3, 10, 3},          {8, 3, 10, 3},         {15, 3, 10, 3},
        {1, INT_MAX, 1, INT_MIN}, {3, 65536, 65536, 0}, {4, INT_MIN, -1, INT_MIN}, {5, INT_MIN, -1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AssignInteger(c.op, c.current, c.value), c.expected) << c.op << " " << c.current << " " << c.value;
}

TEST_F(DatabaseCommandTest, WritesLiteralAndVariableSourcesThroughTheRule) {
    Run({250, 0, 2, 0, kWrite, 40});
    EXPECT_EQ(Int(0, 2, 0), 40);
    Run({250, 0, 2, 0, kWrite | Op(4), 0});  // divide by 0 keeps the value
    EXPECT_EQ(Int(0, 2, 0), 40);
    Run({250, 0, 2, 0, kWrite | Op(5), 0});  // remainder by 0 gives 0
    EXPECT_EQ(Int(0, 2, 0), 0);
    WriteV(3, 17);
    // V(4) holds the ID of V(3), not its value, which gives the indirect write below something to
    // follow.
    WriteV(4, V(3));
    Run({250, 0, 2, 1, kWrite, V(3)});  // the variable's value
    EXPECT_EQ(Int(0, 2, 1), 17);
    Run({250, 0, 2, 1, kWrite | kFromVariable | Op(1), V(4)});  // the variable V(4) names
    // The cell held 17 from the direct write, and the 17 reached through V(4) is added to it.
    EXPECT_EQ(Int(0, 2, 1), 34);
    // Type, data and content as values.
    WriteV(5, 3);
    // The data number is read from V(5), so this reaches data 3. The cell starts at its default 7;
    // the larger of 7 and 10 is 10, and the next write takes the smaller of 10 and 8.
    Run({250, 0, V(5), 0, kWrite | Op(6), 10});
    EXPECT_EQ(Int(0, 3, 0), 10);
    Run({250, 0, V(5), 0, kWrite | Op(7), 8});
    EXPECT_EQ(Int(0, 3, 0), 8);
    EXPECT_TRUE(reports.errorBoxes().empty());
}

TEST_F(DatabaseCommandTest, WritesIgnoreTheDatabaseBits) {
    Run({250, 0, 1, 0, kWrite | kSystem, 55});
    Run({250, 0, 1, 1, kWrite | kUser, 66});
    EXPECT_EQ(Int(0, 1, 0), 55);
    EXPECT_EQ(Int(0, 1, 1), 66);
    // The system and user cells still hold their defaults, 7 for content 0 and 0 for content 1, so
    // the writes went to the variable database.
    EXPECT_EQ(SystemDatabase().GetDbIntValue(0, 1, 0), 7);
    EXPECT_EQ(UserDatabase().GetDbIntValue(0, 1, 1), 0);
}

TEST_F(DatabaseCommandTest, StringCellsSetAndAppend) {
    Variables().WriteStringVariable(S(1), "ab");
    Run({250, 0, 0, 2, kWrite, S(1)});
    Run({250, 0, 0, 2, kWrite | Op(1), S(1)});
    EXPECT_EQ(Str(0, 0), "abab");
    // V(9) holds a string variable's ID, so the indirect source ends at the text "ab".
    WriteV(9, S(1));
    Run({250, 0, 0, 2, kWrite | kFromVariable | Op(1), V(9)});
    EXPECT_EQ(Str(0, 0), "ababab");
    Run({250, 0, 1, 2, kWrite | kFromText, 0}, "chest");
    Run({250, 0, 1, 2, kWrite | kFromText | Op(1), 0}, "!");
    EXPECT_EQ(Str(0, 1), "chest!");
    // Rule 2 subtracts for integers; on a string cell it leaves the text alone and raises no error
    // box.
    Run({250, 0, 1, 2, kWrite | kFromText | Op(2), 0}, "x");  // no other string operation
    EXPECT_EQ(Str(0, 1), "chest!");
    EXPECT_TRUE(reports.errorBoxes().empty());
}

TEST_F(DatabaseCommandTest, WriteKindMismatchesAreReportedByTheirBoxes) {
    Variables().WriteStringVariable(S(1), "ab");
    // V(9) leads to a string and V(8) to a plain number. Through them the indirect cases meet the
    // same two mismatches as the direct ones, each with its own error number.
    WriteV(9, S(1));
    WriteV(8, 5);
    struct Case {
        std::vector<int32_t> args;
        const char* message;
    } cases[] = {
        {{250, 0, 0, 0, kWrite, S(1)}, "DB書込 ERROR1：変数を格納すべき場所に文字列を代入しようとしました"},
        {{250, 0, 0, 2, kWrite, 5}, "DB書込 ERROR2：文字列を格納すべき場所に変数を代入しようとしました"},
        {{250, 0, 0, 0, kWrite | kFromVariable, V(9)}, "DB書込 ERROR3：変数を格納すべき場所に文字列を代入しようとしました"},
        {{250, 0, 0, 2, kWrite | kFromVariable, V(8)}, "DB書込 ERROR4：文字列を格納すべき場所に変数を代入しようとしました"},
        {{250, 0, 0, 0, kWrite | kFromText, 0}, "DB書込 ERROR5：変数を格納すべき場所に文字列を代入しようとしました"},
    };
    for (const Case& c : cases) {
        // The recorder keeps its boxes from case to case, so the count is compared with the one
        // before this run.
        const size_t before = reports.errorBoxes().size();
        Run(c.args, "text");
        ASSERT_EQ(reports.errorBoxes().size(), before + 1) << c.message;
        EXPECT_EQ(reports.errorBoxes().back().line1, text::Sjis(c.message));
        EXPECT_EQ(reports.errorBoxes().back().line3, "");
    }
    // After all five refused writes the cells still hold their defaults.
    EXPECT_EQ(Int(0, 0, 0), 7);
    EXPECT_EQ(Str(0, 0), "");
}

TEST_F(DatabaseCommandTest, NegativeNumbersGetOneBoxEach) {
    // The -1 comes from a variable. Written directly as the data or content number of a read, -1
    // asks for a count instead, as the count tests show.
    WriteV(1, -1);
    Run({250, V(1), V(1), 0, kWrite, 3});
    // Type and data are checked separately, so one command with both negative raises two boxes,
    // the type's first.
    ASSERT_EQ(reports.errorBoxes().size(), 2u);
    EXPECT_EQ(reports.errorBoxes()[0].line1, text::Sjis("DB操作：タイプ番号がマイナスです！"));
    EXPECT_EQ(reports.errorBoxes()[1].line1, text::Sjis("DB操作：データ番号がマイナスです！"));
    Run({250, 0, 0, V(1), kRead, V(2)});
    ASSERT_EQ(reports.errorBoxes().size(), 3u);
    EXPECT_EQ(reports.errorBoxes()[2].line1, text::Sjis("DB操作：内容番号がマイナスです！"));
    EXPECT_EQ(ReadV(2), 0);
}

TEST_F(DatabaseCommandTest, InitialiseAllDataOrOne) {
    // Gives the five data different values, 100 to 104, so that a reset of one can be told from a
    // reset of its neighbours.
    for (int d = 0; d < 5; ++d) Run({250, 0, d, 0, kWrite, 100 + d});
    // Content -2 resets the named data; data -2, used further down, resets the whole type.
    Run({250, 0, 3, -2, kWrite, 0});  // one data
    EXPECT_EQ(Int(0, 3, 0), 7);
    EXPECT_EQ(Int(0, 4, 0), 104);
    Run({250, 0, -2, 0, kWrite, 0});  // every data of the type
    for (int d = 0; d < 5; ++d) EXPECT_EQ(Int(0, d, 0), 7) << d;
    EXPECT_TRUE(reports.errorBoxes().empty());
}

TEST_F(DatabaseCommandTest, ReadsCountsFromTheChosenDatabase) {
    // Data -1 asks for the number of data: type 0 was made with 5 rows and type 1 with 2.
    Run({250, 0, -1, 0, kRead, V(1)});
    EXPECT_EQ(ReadV(1), 5);
    Run({250, 1, -1, 0, kRead, V(1)});
    EXPECT_EQ(ReadV(1), 2);
    // Content -1 asks for the number of contents, and the result goes through the assignment rule:
    // V(1) still holds 2 from the count before, and adding 3 gives 5.
    Run({250, 0, 0, -1, kRead | Op(1), V(1)});  // 2 + three contents
    EXPECT_EQ(ReadV(1), 5);
    Run({250, 0, -1, -1, kRead, V(1)});  // both: the content count
    EXPECT_EQ(ReadV(1), 3);
    // Types outside the database count -1, data and contents alike.
    Run({250, 1, -1, 0, kRead | kSystem, V(2)});
    EXPECT_EQ(ReadV(2), -1);
    Run({250, 9, 0, -1, kRead | kUser, V(3)});
    EXPECT_EQ(ReadV(3), -1);
    // The destination named by a variable's value.
    WriteV(4, V(5));
    // V(4) holds the ID of V(5), so the count lands in V(5) and V(4) keeps the ID.
    Run({250, 0, -1, 0, kRead | 1, V(4)});
    EXPECT_EQ(ReadV(5), 5);
    EXPECT_TRUE(reports.errorBoxes().empty());
}

TEST_F(DatabaseCommandTest, ReadsCellsByTheRule) {
    SystemDatabase().SetDbIntValue(0, 1, 0, 30);
    UserDatabase().SetDbStringValue(0, 2, 2, "cd");
    // On a read the destination is the current value and the cell is the operand, so 3 is compared
    // with 30: the smaller leaves 3, the larger then gives 30.
    WriteV(1, 3);
    Run({250, 0, 1, 0, kRead | kSystem | Op(7), V(1)});  // min(3, 30)
    EXPECT_EQ(ReadV(1), 3);
    Run({250, 0, 1, 0, kRead | kSystem | Op(6), V(1)});  // max(3, 30)
    EXPECT_EQ(ReadV(1), 30);
    Variables().WriteStringVariable(S(2), "ab");
    Run({250, 0, 2, 2, kRead | kUser | Op(1), S(2)});
    EXPECT_EQ(Variables().ReadStringVariable(S(2)), "abcd");
    Run({250, 0, 2, 2, kRead | kUser, S(2)});
    EXPECT_EQ(Variables().ReadStringVariable(S(2)), "cd");
    // Reading the variable database past its data grows the type.
    Run({250, 1, 4, 0, kRead, V(6)});
    EXPECT_EQ(ReadV(6), 7);
    EXPECT_EQ(VariableDatabase().GetDbDataCount(1), 5);
    EXPECT_TRUE(reports.errorBoxes().empty());
    // Unknown database bits name nothing.
    WriteV(7, 99);
    Run({250, 0, -1, 0, kRead | 0x300, V(7)});
    EXPECT_EQ(ReadV(7), 99);
}

TEST_F(DatabaseCommandTest, ReadKindMismatchesAreReported) {
    // The first read sends an integer cell to a string variable, the second a string cell to an
    // integer variable. Each raises a box of its own.
    Run({250, 0, 0, 0, kRead, S(1)});
    Run({250, 0, 0, 2, kRead, V(1)});
    ASSERT_EQ(reports.errorBoxes().size(), 2u);
    EXPECT_EQ(reports.errorBoxes()[0].line1, text::Sjis("DB読込 ERROR3：変数を格納すべき場所に文字列を代入しようとしました"));
    EXPECT_EQ(reports.errorBoxes()[1].line1, text::Sjis("DB読込 ERROR4：文字列を格納すべき場所に変数を代入しようとしました"));
}

// A cell's ID is formed in 32 bits and taken through the ID space like any
// other: numbers past a type's contents or data name the cells they reach.
TEST_F(DatabaseCommandTest, CellIdsAreFormedInThirtyTwoBits) {
    // Content 101 of data 0 is content 1 of data 1.
    Run({250, 0, 0, 101, kWrite, 33});
    EXPECT_EQ(Int(0, 1, 1), 33);
    EXPECT_EQ(Int(0, 0, 1), 0);
    WriteV(2, 0);
    // Data 3 with content 101 makes 401, the same place as data 4 with content 1, which is set to
    // 12 below.
    Run({250, 0, 3, 101, kRead | kUser, V(2)});
    EXPECT_EQ(ReadV(2), 0);
    UserDatabase().SetDbIntValue(0, 4, 1, 12);
    Run({250, 0, 3, 101, kRead | kUser, V(2)});
    EXPECT_EQ(ReadV(2), 12);
    EXPECT_TRUE(reports.errorBoxes().empty());
    // Data 21,474,837 wraps the ID below 0: a literal when read, a store the
    // ID space refuses when written; the database stays as it was.
    const Database before = VariableDatabase();
    // 21474837 * 100 is 2147483700, 53 past the largest 32-bit signed number.
    WriteV(1, 21474837);
    Run({250, 0, V(1), 0, kWrite, 5});
    EXPECT_EQ(VariableDatabase(), before);
    ASSERT_EQ(reports.errorBoxes().size(), 1u);
    EXPECT_NE(reports.errorBoxes()[0].line1.find(text::Sjis("格納先IDが1000000未満です")), std::string::npos);
    Run({250, 0, V(1), 0, kRead | kSystem, V(2)});
    // The sum 3447483700 doesn't fit in a signed 32-bit number and becomes -847483596. The read
    // returns the ID itself as the value.
    EXPECT_EQ(ReadV(2), int32_t(uint32_t(1300000000u + 2147483700u)));
}

TEST_F(DatabaseCommandTest, WriteToAMissingTypeIsReportedAndChangesNothing) {
    const Database before = VariableDatabase();
    Run({250, 7, 0, 0, kWrite, 5});
    ASSERT_EQ(reports.errorBoxes().size(), 1u);
    EXPECT_NE(reports.errorBoxes()[0].line1.find(text::Sjis("タイプ7は存在しません")), std::string::npos);
    // Initialising the missing type is reported as well, and the comparison with the copy shows
    // that no type 7 was created by either command.
    Run({250, 7, -2, 0, kWrite, 0});
    EXPECT_EQ(reports.errorBoxes().size(), 2u);
    EXPECT_EQ(VariableDatabase(), before);
}

TEST_F(DatabaseCommandTest, OtherDirectionsDoNothing) {
    const Database before = VariableDatabase();
    // Gives the destination a value that differs from the data count of 5, so a read carried out
    // by mistake would show.
    WriteV(1, 12);
    Run({250, 0, 0, 0, 0x2000, 5});
    Run({250, 0, -1, 0, 0xF000, V(1)});
    EXPECT_EQ(VariableDatabase(), before);
    EXPECT_EQ(ReadV(1), 12);
}

TEST_F(DatabaseCommandTest, FallsThroughToTheNextCommandInTheSamePass) {
    EventInterpreter it;
    it.StartInterpreterCopy(CommandListBuilder()
                                .Add({250, 0, 0, 0, kWrite, 9})
                                .Add({250, 0, 0, 0, kRead, V(1)})
                                .Build(),
                            -1, -1);
    // One frame is enough for both commands. The 9 in V(1) can come only from the read having run
    // after the write.
    it.RunInterpreter();
    EXPECT_FALSE(it.IsInterpreterRunning());
    EXPECT_EQ(ReadV(1), 9);
}

}  // namespace
}  // namespace vorn::test
