// The database model: cell access with its reports and fallbacks, names,
// resizing and initialisation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/processing_location.h"
#include "game/data/database.h"
#include "platform/text/text.h"
#include "tests/game/data/db_test_helpers.h"
#include "tests/support/db_fixture.h"
#include "tests/support/report_recorder.h"

namespace vorn {
namespace {

using test::DbFixture;

// Type 0: three data; contents Price (integer, default 10), Name (string),
// Weight (integer, default 7), so the descriptors are 1000, 2000, 1001.
// Type 1: two contents (integer default 5, string), no data.
Database ItemDatabase() {
    DbFixture f;
    f.Type("Items")
        .Int("Price", 10)
        .Str("Name")
        .Int("Weight", 7)
        .Row("Potion", {50, std::string("Potion"), 1})
        .Row("Ether", {120, std::string("Ether"), 2})
        .Row("Elixir", {900, std::string("Elixir"), 3});
    f.Type("Empty").Int("A", 5).Str("B");
    return test::ParseDbFixture(f);
}

constexpr const char* kLoc = "処理地点:【マップEv 3 コモンEv 4 行5】  　※もし並列処理のｴﾗｰなら地点不明です";

// The lines of the one error box shown, as UTF-8; empty when none was.
std::vector<std::string> BoxLines(const test::ReportRecorder& r) {
    EXPECT_LE(r.errorBoxes().size(), 1u);
    if (r.errorBoxes().empty()) return {};
    const auto& b = r.errorBoxes()[0];
    return {text::Cp932ToUtf8(b.line1), text::Cp932ToUtf8(b.line2), text::Cp932ToUtf8(b.line3)};
}

// Reports go to a recorder; the location line names event 3, common event 4
// and line 5 so that tests see where it goes.
class DatabaseAccess : public ::testing::Test {
protected:
    DatabaseAccess() : db(ItemDatabase()) {
        CurrentProcessingLocation = {3, 4, 5};
        DbReadErrorFlag() = 0;
    }
    ~DatabaseAccess() override {
        CurrentProcessingLocation = {};
        DbReadErrorFlag() = 0;
    }

    Database db;
    test::ReportRecorder reports;
};

struct CellCase {
    int32_t type, data, content;
    int32_t intResult;
    std::vector<std::string> intBox;  // empty: no report
    std::string stringResult;
    std::vector<std::string> stringBox;
};

const std::string kTypeMissing = "エラー：存在しないタイプ番号を読みに行っています";
const std::string kDataMissing = "エラー：存在しないデータ番号を読みに行っています";
const std::string kContentMissing = "エラー：存在しない内容番号を読みに行っています";

const CellCase kCellCases[] = {
    // Cells that exist.
    {0, 0, 0, 50, {}, "<<ERROR>>", {}},
    {0, 1, 1, 0, {}, "Ether", {}},
    {0, 2, 2, 3, {}, "<<ERROR>>", {}},
    // A type past the end.
    {2, 0, 0, 0, {"エラー：存在しないタイプ番号 2 を読みに行っています", kLoc, ""}, "<<ERROR>>",
     {kTypeMissing, "", ""}},
    {7, -1, -1, 0, {"エラー：存在しないタイプ番号 7 を読みに行っています", kLoc, ""}, "<<ERROR>>",
     {kTypeMissing, "", ""}},
    // A data past the end: the integer reader answers with the content's default.
    {0, 3, 0, 10, {"エラー：タイプ 0 に存在しないデータ番号 3 を読みに行っています", "", ""}, "<<ERROR>>",
     {kDataMissing, kLoc, ""}},
    {0, 99, 2, 7, {"エラー：タイプ 0 に存在しないデータ番号 99 を読みに行っています", "", ""}, "<<ERROR>>",
     {kDataMissing, kLoc, ""}},
    {0, 3, 1, 0, {"エラー：タイプ 0 に存在しないデータ番号 3 を読みに行っています", "", ""}, "<<ERROR>>",
     {kDataMissing, kLoc, ""}},
    {0, 3, 40, 0, {"エラー：タイプ 0 に存在しないデータ番号 3 を読みに行っています", "", ""}, "<<ERROR>>",
     {kDataMissing, kLoc, ""}},
    // A type without data counts -1, so even data 0 and -1 are missing.
    {1, 0, 0, 5, {"エラー：タイプ 1 に存在しないデータ番号 0 を読みに行っています", "", ""}, "<<ERROR>>",
     {kDataMissing, kLoc, ""}},
    {1, -1, 0, 5, {"エラー：タイプ 1 に存在しないデータ番号 -1 を読みに行っています", "", ""}, "<<ERROR>>",
     {kDataMissing, kLoc, ""}},
    // A content past the end: silent for integers, reported for strings.
    {0, 1, 3, -1, {}, "<<ERROR>>", {kContentMissing, "Type0 ﾃﾞｰﾀ番号1 内容3(Max3)", kLoc}},
    // Negative numbers: no report.
    {-1, 0, 0, -1, {}, "<<ERROR>>", {}},
    {0, -1, 1, -1, {}, "<<ERROR>>", {}},
    {0, 0, -1, -1, {}, "<<ERROR>>", {}},
    {-5, 99, 99, -1, {}, "<<ERROR>>", {}},
};

TEST_F(DatabaseAccess, CellReadsAnswerTheCellOrAnErrorWithAReport) {
    for (const CellCase& c : kCellCases) {
        SCOPED_TRACE(testing::Message() << "cell " << c.type << ", " << c.data << ", " << c.content);
        {
            test::ReportRecorder r;
            DbReadErrorFlag() = 0;
            int32_t out = 12345;
            int32_t value = db.GetDbIntValue(c.type, c.data, c.content, &out);
            EXPECT_EQ(value, c.intResult);
            const bool cellRead =
                c.intBox.empty() && value != -1 && db.GetDbColumnKind(c.type, c.content) == kDbKindInt;
            EXPECT_EQ(out, cellRead ? value : 12345) << "the out argument is written only for a cell read";
            EXPECT_EQ(BoxLines(r), c.intBox);
            EXPECT_EQ(DbReadErrorFlag(), c.intBox.empty() ? 0 : 1);
        }
        {
            test::ReportRecorder r;
            DbReadErrorFlag() = 0;
            std::string out = "untouched";
            std::string value = db.GetDbStringValue(c.type, c.data, c.content, &out);
            EXPECT_EQ(value, c.stringResult);
            EXPECT_EQ(out, value == "<<ERROR>>" ? "untouched" : value);
            EXPECT_EQ(BoxLines(r), c.stringBox);
            EXPECT_EQ(DbReadErrorFlag(), c.stringBox.empty() ? 0 : 1);
        }
    }
}

TEST_F(DatabaseAccess, CellWritesStoreOnlyIntoExistingCellsOfTheirKind) {
    struct WriteCase {
        int32_t type, data, content;
        bool intStored, stringStored;
    };
    const WriteCase cases[] = {
        {0, 1, 0, true, false}, {0, 1, 2, true, false}, {0, 1, 1, false, true}, {0, 3, 0, false, false},
        {0, 1, 3, false, false}, {2, 0, 0, false, false}, {1, 0, 0, false, false}, {-1, 0, 0, false, false},
        {0, -1, 0, false, false}, {0, 0, -1, false, false},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "cell " << c.type << ", " << c.data << ", " << c.content);
        Database before = db;
        EXPECT_EQ(db.SetDbIntValue(c.type, c.data, c.content, -77), c.intStored);
        if (c.intStored) { EXPECT_EQ(db.GetDbIntValue(c.type, c.data, c.content), -77); }
        EXPECT_EQ(db.SetDbStringValue(c.type, c.data, c.content, "new"), c.stringStored);
        if (c.stringStored) { EXPECT_EQ(db.GetDbStringValue(c.type, c.data, c.content), "new"); }
        if (!c.intStored && !c.stringStored) { EXPECT_EQ(db, before); }
        db = before;
    }
    EXPECT_TRUE(reports.errorBoxes().empty());
}

TEST_F(DatabaseAccess, CountsKindsAndNames) {
    EXPECT_EQ(db.GetDbTypeCount(), 2);
    EXPECT_EQ(db.GetDbDataCount(0), 3);
    EXPECT_EQ(db.GetDbDataCount(1), -1);  // no data
    EXPECT_EQ(db.GetDbDataCount(2), -1);
    EXPECT_EQ(db.GetDbDataCount(-1), -1);
    EXPECT_EQ(db.GetDbContentCount(0), 3);
    EXPECT_EQ(db.GetDbContentCount(1), 2);
    EXPECT_EQ(db.GetDbContentCount(2), -1);

    EXPECT_EQ(db.GetDbColumnKind(0, 0), kDbKindInt);
    EXPECT_EQ(db.GetDbColumnKind(0, 1), kDbKindString);
    EXPECT_EQ(db.GetDbColumnKind(0, 2), kDbKindInt);
    for (auto [t, c] : {std::pair{0, 3}, {0, -1}, {2, 0}, {-1, 0}}) EXPECT_EQ(db.GetDbColumnKind(t, c), -1);
    // The kind is looked up only for contents the definitions name.
    db.definitions[0].contentNames.resize(2);
    EXPECT_EQ(db.GetDbColumnKind(0, 2), -1);

    const std::string noData = text::Cp932ToUtf8(DbNoDataText());
    EXPECT_EQ(noData, "×NoData");
    EXPECT_EQ(db.GetDbTypeName(0), "Items");
    EXPECT_EQ(db.GetDbTypeName(1), "Empty");
    EXPECT_EQ(text::Cp932ToUtf8(db.GetDbTypeName(2)), noData);
    EXPECT_EQ(text::Cp932ToUtf8(db.GetDbTypeName(-1)), noData);
    EXPECT_EQ(db.GetDbContentName(0, 1), "Name");
    EXPECT_EQ(text::Cp932ToUtf8(db.GetDbContentName(0, 3)), noData);
    EXPECT_EQ(text::Cp932ToUtf8(db.GetDbContentName(5, 0)), noData);
    EXPECT_EQ(db.GetDbDataName(0, 2), "Elixir");
    EXPECT_EQ(text::Cp932ToUtf8(db.GetDbDataName(0, 3)), noData);
    EXPECT_EQ(text::Cp932ToUtf8(db.GetDbDataName(0, -1)), noData);
    EXPECT_TRUE(reports.errorBoxes().empty());
}

TEST_F(DatabaseAccess, GrowingAndCuttingDataKeepsRowsAndNamesInStep) {
    db.SetDbDataCount(0, 5);
    ASSERT_EQ(db.GetDbDataCount(0), 5);
    EXPECT_EQ(db.GetDbIntValue(0, 2, 0), 900);  // kept
    for (int32_t d : {3, 4}) {
        EXPECT_EQ(db.GetDbIntValue(0, d, 0), 10);
        EXPECT_EQ(db.GetDbStringValue(0, d, 1), "");
        EXPECT_EQ(db.GetDbIntValue(0, d, 2), 7);
        EXPECT_EQ(db.GetDbDataName(0, d), "");
        EXPECT_EQ(db.types[0].rows[static_cast<size_t>(d)].integers.size(), 2u);
        EXPECT_EQ(db.types[0].rows[static_cast<size_t>(d)].strings.size(), 1u);
    }
    db.SetDbDataCount(0, 2);
    EXPECT_EQ(db.GetDbDataCount(0), 2);
    EXPECT_EQ(db.definitions[0].dataNames.size(), 2u);
    EXPECT_EQ(db.GetDbDataName(0, 1), "Ether");
    db.SetDbDataCount(1, 1);  // the type without data gets one
    EXPECT_EQ(db.GetDbIntValue(1, 0, 0), 5);
    EXPECT_TRUE(reports.errorBoxes().empty());

    // Refused without a change: negative numbers and absurd growth.
    Database before = db;
    db.SetDbDataCount(-1, 4);
    db.SetDbDataCount(0, -1);
    db.SetDbDataCount(0, Database::kMaxGrownDataCount + 1);
    EXPECT_EQ(db, before);
    EXPECT_TRUE(reports.errorBoxes().empty());

    db.SetDbDataCount(2, 4);
    EXPECT_EQ(db, before);
    EXPECT_EQ(BoxLines(reports), (std::vector<std::string>{
                             "このDBにタイプ2は存在しません、対象DBを間違えていないかご確認下さい", kLoc, ""}));
    EXPECT_EQ(DbReadErrorFlag(), 0);
}

TEST_F(DatabaseAccess, InitialisingADataRestoresTheDefaults) {
    ASSERT_TRUE(db.SetDbStringValue(0, 1, 1, "changed"));
    db.InitDbData(0, 1);
    EXPECT_EQ(db.types[0].rows[1], (DbDataRow{{10, 7}, {""}}));
    EXPECT_EQ(db.GetDbIntValue(0, 0, 0), 50);  // the others stay

    Database before = db;
    db.InitDbData(0, 3);
    db.InitDbData(0, -1);
    db.InitDbData(-1, 0);
    EXPECT_EQ(db, before);
    EXPECT_TRUE(reports.errorBoxes().empty());
    db.InitDbData(4, 0);
    EXPECT_EQ(db, before);
    EXPECT_EQ(BoxLines(reports), (std::vector<std::string>{"DB初期化:初期化しようとしたタイプ番号4がありません", "", ""}));
}

TEST_F(DatabaseAccess, DescriptorsOutsideTheRowAreRefused) {
    // Slots a damaged file made up: integer slot 5 of a row with one integer,
    // string slot 3 of a row with one string, and a kind that is neither.
    db.types[0].columns = {1005, 2003, 3000};
    db.definitions[0].contentNames.resize(3);
    for (int32_t c = 0; c < 3; ++c) {
        EXPECT_EQ(db.GetDbIntValue(0, 0, c), 0);
        EXPECT_EQ(db.GetDbStringValue(0, 0, c), "<<ERROR>>");
        EXPECT_FALSE(db.SetDbIntValue(0, 0, c, 1));
        EXPECT_FALSE(db.SetDbStringValue(0, 0, c, "x"));
    }
    EXPECT_EQ(db.GetDbColumnKind(0, 2), 3);
    db.SetDbDataCount(0, 4);  // no default lands outside the new row
    db.InitDbData(0, 3);
    EXPECT_EQ(db.types[0].rows[3].integers, std::vector<int32_t>{0});
    EXPECT_TRUE(reports.errorBoxes().empty());
}

TEST(DatabaseNames, DataNamesFollowTheTypesNameMode) {
    DbFixture f;
    f.Type("Own").Str("S").Row("own0", {std::string("x")}).Row("own1", {std::string("y")});
    auto& firstString = f.Type("FirstString").Int("I").Str("Label");
    firstString.dataNameMode = 1;
    firstString.Row("n0", {1, std::string("label0")}).Row("n1", {2, std::string("label1")});
    auto& sameAsBefore = f.Type("SameAsBefore").Int("I");
    sameAsBefore.dataNameMode = 2;
    sameAsBefore.Row("m0", {}).Row("m1", {}).Row("m2", {});
    auto& twoSteps = f.Type("TwoSteps").Int("I");
    twoSteps.dataNameMode = 2;
    twoSteps.Row("t0", {});
    auto& noStrings = f.Type("NoStrings").Int("I");
    noStrings.dataNameMode = 1;
    noStrings.Row("z0", {4});
    auto& linked = f.Type("Linked").Int("I");
    linked.dataNameMode = 20001;  // link 2, type 1
    linked.Row("l0", {}).Row("l1", {}).Row("l2", {});
    auto& unknown = f.Type("Unknown").Int("I");
    unknown.dataNameMode = 5;
    unknown.Row("u0", {});
    Database db = test::ParseDbFixture(f);
    const std::string noData = DbNoDataText();

    EXPECT_EQ(db.GetDbDataName(0, 1), "own1");
    EXPECT_EQ(db.GetDbDataName(1, 0), "label0");
    // Mode 2 after mode 2 steps back to the last type of another mode.
    EXPECT_EQ(db.GetDbDataName(2, 1), "label1");
    EXPECT_EQ(db.GetDbDataName(3, 0), "label0");
    EXPECT_EQ(db.GetDbDataName(2, 2), noData);  // beyond the names of type 1
    EXPECT_EQ(db.GetDbDataName(4, 0), "");      // mode 1 without a string
    EXPECT_EQ(db.GetDbDataName(6, 0), "");      // a mode that means nothing
    EXPECT_EQ(db.GetDbDataName(5, 0), noData);  // link 2 is not set

    // Type 0 in mode 2 has nothing before it.
    db.types[0].dataNameMode = 2;
    EXPECT_EQ(db.GetDbDataName(0, 0), noData);

    Database& user = UserDatabase();
    Database savedUser = user;
    user = test::ParseDbFixture(f);
    db.SetDbLink(1, DbId::User);
    EXPECT_EQ(db.GetDbDataName(5, 1), "label1");
    EXPECT_EQ(db.GetDbDataName(5, 2), noData);  // more data names here than there
    // A link that leads back to itself ends.
    user.SetDbLink(1, DbId::User);
    user.types[1].dataNameMode = 20001;
    EXPECT_EQ(db.GetDbDataName(5, 0), noData);
    user = savedUser;
}

TEST(DatabaseObjects, ThreeGlobalsThatCopyWhole) {
    EXPECT_NE(&SystemDatabase(), &UserDatabase());
    EXPECT_NE(&UserDatabase(), &VariableDatabase());
    EXPECT_EQ(GlobalDatabase(DbId::System), &SystemDatabase());
    EXPECT_EQ(GlobalDatabase(DbId::User), &UserDatabase());
    EXPECT_EQ(GlobalDatabase(DbId::Variable), &VariableDatabase());
    EXPECT_EQ(GlobalDatabase(DbId::None), nullptr);

    Database fresh;
    EXPECT_EQ(fresh.formatVersion, kDbFormatC1);
    EXPECT_EQ(fresh.GetDbTypeCount(), 0);
    EXPECT_EQ(fresh.link(0), DbId::None);

    Database a = ItemDatabase();
    a.SetDbLink(2, DbId::System);
    a.formatVersion = kDbFormatC0;
    Database b;
    b.CopyDatabase(a);
    EXPECT_EQ(b, a);
    EXPECT_EQ(b.link(2), DbId::System);
    ASSERT_TRUE(b.SetDbIntValue(0, 0, 0, 1));
    EXPECT_EQ(a.GetDbIntValue(0, 0, 0), 50);  // no sharing

    // New records as a new type, row and definition are made.
    DbTypeData type;
    EXPECT_EQ(type.columns, std::vector<int32_t>{2000});
    EXPECT_EQ(type.rows, std::vector<DbDataRow>(1, DbDataRow{{}, {""}}));
    EXPECT_EQ(type.formatMarker, -2);
    DbTypeDef def;
    EXPECT_EQ(def.contentSettings.size(), 100u);
    EXPECT_EQ(def.contentDefaults, std::vector<int32_t>{0});
    EXPECT_EQ(def.dataNames.size(), 1u);
}

}  // namespace
}  // namespace vorn
