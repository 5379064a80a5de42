// A database source: types, each with its contents (columns), data (rows)
// and names. Types are numbered; a type left out is an empty one.
#include "tools/mkgame/sources.h"

namespace vorn::mkgame {
namespace {

// A type with no contents and no data.
void MakeEmpty(DbTypeData& type, DbTypeDef& def) {
    type.columns.clear();
    type.rows.clear();
    def.dataNames.clear();
    def.contentNames.clear();
    def.contentStrings.clear();
    def.contentStringLists.clear();
    def.contentIntLists.clear();
    def.contentDefaults.clear();
}

// Adds one column and one entry to each of the five per-content lists of the definition. They have
// to grow together, as the same position stands for the same content in all of them.
void AddContent(DbTypeData& type, DbTypeDef& def, const Statement& s) {
    // A row is filled from the columns known when it is read, so a column added later would leave
    // the earlier rows one value short.
    if (!type.rows.empty()) s.Fail("contents come before the data");
    s.Expect(3, "content int|string \"NAME\" [DEFAULT]", true);
    // 0 marks an unknown word, which works as long as neither kind constant is 0.
    int32_t kind = s.Text(1) == "int" ? kDbKindInt : s.Text(1) == "string" ? kDbKindString : 0;
    if (!kind) s.Fail("a content is int or string");
    // A string content takes no default, so it has exactly three words; an int content has three
    // or four.
    if (kind == kDbKindString ? s.size() != 3 : s.size() > 4)
        s.Fail("expected: content int|string \"NAME\" [DEFAULT]");
    // The second argument is the number of earlier columns of the same kind, the position within
    // that kind: int, string, int get 0, 0 and 1.
    type.columns.push_back(DbColumnDescriptor(kind, type.CountColumns(kind)));
    def.contentNames.push_back(s.Cp932(2));
    def.contentStrings.emplace_back();
    def.contentStringLists.emplace_back();
    def.contentIntLists.emplace_back();
    def.contentDefaults.push_back(s.Has(3) ? s.Int(3) : 0);
}

void AddData(DbTypeData& type, DbTypeDef& def, const Statement& s) {
    s.Expect(2, "data \"NAME\" VALUE ...", true);
    // The keyword and the name take the first two words, so a type with three contents needs a
    // line of five words.
    if (s.size() - 2 != type.columns.size())
        s.Fail("a data gives one value per content (" + std::to_string(type.columns.size()) + ")");
    // Values are split by kind but keep their order: for int, string, int the line values 5 "a" 7
    // give integers {5, 7} and strings {"a"}, matching the positions stored in the column
    // descriptors.
    DbDataRow& row = type.rows.emplace_back(DbDataRow{{}, {}});
    for (size_t c = 0; c < type.columns.size(); ++c) {
        if (DbColumnKind(type.columns[c]) == kDbKindInt)
            row.integers.push_back(s.Int(2 + c));
        else
            row.strings.push_back(s.Cp932(2 + c));
    }
    def.dataNames.push_back(s.Cp932(1));
}

}  // namespace

Database BuildDatabase(const std::vector<Statement>& source) {
    Database db;
    for (const Statement& s : source) {
        if (s.keyword() == "format") {
            s.Expect(2, "format C0|C1");
            if (s.Text(1) != "C0" && s.Text(1) != "C1") s.Fail("the formats are C0 and C1");
            // A later format line replaces an earlier one; with none, the version a new Database
            // starts with stays.
            db.formatVersion = s.Text(1) == "C0" ? kDbFormatC0 : kDbFormatC1;
            continue;
        }
        if (s.keyword() != "type") s.Fail("expected: type NUMBER \"NAME\"");
        s.Expect(3, "type NUMBER \"NAME\"");
        int32_t number = s.Int(1);
        if (number < db.GetDbTypeCount() || number > 999)
            s.Fail("types come in ascending numbers below 1000");
        // Types and definitions grow in pairs so that one number finds both. Going from type 1 to
        // type 4 adds 2 and 3 as empty types, then 4 itself, which the lines below fill.
        while (db.GetDbTypeCount() <= number) {
            MakeEmpty(db.types.emplace_back(), db.definitions.emplace_back());
        }
        // Taken after the loop, since adding elements can move the existing ones.
        DbTypeData& type = db.types.back();
        DbTypeDef& def = db.definitions.back();
        def.name = s.Cp932(2);
        for (const Statement& item : s.block) {
            if (item.keyword() == "content") {
                AddContent(type, def, item);
            } else if (item.keyword() == "data") {
                AddData(type, def, item);
            } else if (item.keyword() == "memo") {
                item.Expect(2, "memo \"TEXT\"");
                def.memo = item.Cp932(1);
            } else {
                item.Fail("a type holds content, data and memo lines");
            }
        }
    }
    return db;
}

}  // namespace vorn::mkgame
