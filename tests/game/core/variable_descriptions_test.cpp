/*
 * Tests the short and long texts that name a variable ID, the rule for which command codes can
 * name variables, and the expansion of codes such as \d[5] inside text. Names come from three
 * global databases, which the fixture fills with tiny tables so that each expected text can be
 * traced to a row. A name the tables lack shows as ×NoData. Describing an ID must raise no error
 * box, whereas expanding a code for a missing cell does.
 */
#include "game/core/variable_descriptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/data/database.h"
#include "platform/text/text.h"
#include "tests/support/report_recorder.h"

namespace vorn {
namespace {

using text::Sjis;

// A type with integer contents "HP", "MP" and string content "Name", whose
// data carry the names given.
void AddType(Database& db, const std::string& typeName, const std::vector<std::string>& dataNames) {
    DbTypeData type;
    // The second argument counts within a kind, so content 2 is string 0 of its row and not string
    // 2. Row 1 of "Heroes" therefore holds 11, 12 and "Bob!".
    type.columns = {DbColumnDescriptor(kDbKindInt, 0), DbColumnDescriptor(kDbKindInt, 1),
                    DbColumnDescriptor(kDbKindString, 0)};
    // The rows must match dataNames one to one, so the list is emptied before filling.
    type.rows.clear();
    for (size_t i = 0; i < dataNames.size(); ++i)
        type.rows.push_back(DbDataRow{{int32_t(10 * i + 1), int32_t(10 * i + 2)}, {dataNames[i] + "!"}});
    DbTypeDef def;
    def.name = typeName;
    def.dataNames = dataNames;
    def.contentNames = {"HP", "MP", "Name"};
    def.contentDefaults = {0, 0, 0};
    // types and definitions are parallel lists, so both must grow together for a type number to
    // find its names.
    db.types.push_back(type);
    db.definitions.push_back(def);
}

class VariableDescriptions : public testing::Test {
  protected:
    VariableDescriptions() {
        Database& sys = SystemDatabase();
        sys = Database();
        // Type t gets the data names "n" plus t and "m", so a name in an expected text tells which
        // type was asked. The spare variable 1-0 shows "n15", from type 15, while 2-0 would need
        // type 16 and gets ×NoData.
        for (int t = 0; t < 16; ++t) AddType(sys, "T" + std::to_string(t), {"n" + std::to_string(t), "m"});
        sys.definitions[14].dataNames = {Sjis("所持金"), Sjis("歩数")};
        UserDatabase() = Database();
        AddType(UserDatabase(), "Heroes", {"Alice", "Bob"});
        // This database stays empty, so its IDs find neither a type, a data nor a content name.
        VariableDatabase() = Database();
    }
    // The databases are global, so the filled ones are emptied again for whichever test runs next.
    ~VariableDescriptions() override {
        SystemDatabase() = Database();
        UserDatabase() = Database();
    }
};

TEST_F(VariableDescriptions, ShortAndLongTextsByRange) {
    // The decimal digits of an ID carry its parts. 1'000'123 is event 12, slot 3, and
    // 1'000'000'102 is type 0, data 1, content 2. Below 1'000'000 an ID is a plain number. In
    // common events slot 5 is text and slot 10 an integer, which changes the long text.
    struct Case {
        int32_t id;
        const char* shortText;
        std::string longText;
    } cases[] = {
        {-5, "-5", Sjis("数値 -5")},
        {999'999, "999999", Sjis("数値 999999")},
        {1'000'123, "Ev12Self3", Sjis("このマップのイベント12のセルフ変数3")},
        {1'500'000, "-", Sjis("旧形式のコモンイベントセルフ変数(使えません)")},
        {1'600'007, "CSelf7", Sjis("実行中のコモンイベントのセルフ変数7")},
        {2'000'001, "V1", Sjis("通常変数1「歩数」")},
        {2'100'000, "V1-0", Sjis("予備変数1-0「n15」")},
        {2'200'000, "V2-0", Sjis("予備変数2-0「×NoData」")},
        {3'000'001, "S1", Sjis("文字列変数1「m」")},
        {8'000'009, "Rand9", Sjis("乱数(0～9)")},
        {9'000'000, "Sys0", Sjis("システム変数0「n6」")},
        {9'100'052, "Ev5.2", Sjis("マップイベント5のX座標(精密)")},
        {9'180'004, "Hero.4", Sjis("主人公の高さ")},
        {9'190'007, "ThisEv.7", Sjis("このイベントの(なし)")},
        {9'900'001, "SysS1", Sjis("システム文字列1「m」")},
        {15'000'105, "CEv1Self5", Sjis("コモンイベント1のセルフ文字列5")},
        {15'000'110, "CEv1Self10", Sjis("コモンイベント1のセルフ変数10")},
        {1'000'000'102, "UDB[0:1:2]", Sjis("ユーザーDB タイプ0[Heroes] データ1[Bob] 内容2[Name]")},
        {1'114'000'000, "CDB[14:0:0]", Sjis("可変DB タイプ14[×NoData] データ0[×NoData] 内容0[×NoData]")},
        {1'300'000'001, "SDB[0:0:1]", Sjis("システムDB タイプ0[T0] データ0[n0] 内容1[MP]")},
        {4'000'000, "-", Sjis("何も指さないID 4000000")},
        {1'250'000'000, "-", Sjis("何も指さないID 1250000000")},
    };
    test::ReportRecorder reports;
    for (const Case& c : cases) {
        EXPECT_EQ(ShortIdDescription(c.id), c.shortText) << c.id;
        EXPECT_EQ(LongIdDescription(c.id), c.longText) << c.id;
    }
    EXPECT_TRUE(reports.errorBoxes().empty()) << "naming an ID reports nothing";
}

TEST_F(VariableDescriptions, CommandsThatCanNameVariables) {
    // The lists probe the edges: 399 and 500 lie just outside the 400s, and 173 sits between two
    // excluded codes. Codes like -1 and 10001 count as able to name variables, so the function
    // rules codes out instead of listing them in.
    for (int32_t code : {0, 104, 161, 162, 170, 171, 172, 174, 202, 400, 401, 450, 499})
        EXPECT_FALSE(CommandCanNameVariables(code)) << code;
    for (int32_t code : {-1, 1, 101, 102, 103, 121, 160, 163, 173, 175, 201, 203, 399, 500, 10001})
        EXPECT_TRUE(CommandCanNameVariables(code)) << code;
}

TEST_F(VariableDescriptions, ExpandsNumberAndDatabaseCodes) {
    struct Case {
        std::string in;
        int32_t offset;
        std::string out;
    } cases[] = {
        {"a\\d[5]b", 100, "a105b"},
        {"\\d[-3]\\d[0]", 1, "-21"},
        {"\\udb[0:1]", 0, "Bob"},
        {"\\udb[0:1:2]", 0, "Bob!"},
        {"\\udb[0:1:0]", 0, "11"},  // an integer cell gives its integer
        {"\\sdb[14:0]", 0, Sjis("所持金")},
        {"\\sdb[3:1:1]", 0, "12"},
        // Codes that do not parse stay as they are.
        {"\\d[]", 0, "\\d[]"},
        {"\\d[7", 0, "\\d[7"},
        {"\\d[x]", 0, "\\d[x]"},
        {"\\udb[0]", 0, "\\udb[0]"},
        {"\\udb[0:1:2:3]", 0, "\\udb[0:1:2:3]"},
        {"\\xdb[0:1]\\", 0, "\\xdb[0:1]\\"},
        // The second byte of a double-byte character is no backslash.
        {std::string(Sjis("表")) + "d[4]", 0, std::string(Sjis("表")) + "d[4]"},
    };
    test::ReportRecorder reports;
    for (const Case& c : cases) EXPECT_EQ(ExpandAuthoringCodes(c.in, c.offset), c.out) << c.in;
    EXPECT_TRUE(reports.errorBoxes().empty());
    // A cell the database lacks is its database's report, and reads as its integer.
    EXPECT_EQ(ExpandAuthoringCodes("\\udb[5:0:0]", 0), "0");
    // The user database has only type 0, so type 5 cannot be found. This one code raises two
    // boxes.
    EXPECT_EQ(reports.errorBoxes().size(), 2u);
}

}  // namespace
}  // namespace vorn
