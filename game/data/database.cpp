/*
 * Looks up and changes database cells, names and row counts by number. A cell is found in two
 * steps: the type's column descriptor gives a kind and a slot, and the slot picks an entry of the
 * row's integers or strings. Reads past the end go through the error box, raise a shared flag and
 * fall back to a substitute value, while cell writes just return false. Tables and definitions are
 * separate lists that can differ in length, so each is checked on its own. Data names may come
 * from another type or, through links, from another database.
 */
#include "game/data/database.h"

#include <algorithm>
#include <limits>

#include "game/core/base_utils.h"
#include "game/core/error_box.h"
#include "game/core/processing_location.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

// Lists are bounded by the file they came from, far below this.
template <typename T>
int32_t CountOf(const std::vector<T>& list) {
    return static_cast<int32_t>(std::min<size_t>(list.size(), std::numeric_limits<int32_t>::max()));
}

template <typename T>
bool InRange(const std::vector<T>& list, int32_t index) {
    // The sign is tested before callers cast the index to size_t, where -1 would turn into a huge
    // position.
    return index >= 0 && index < CountOf(list);
}

// Where content c of a row lives when it is of `kind`: its slot, or -1 when
// the content is of another kind or its slot lies outside the row (a
// descriptor a damaged file made up).
int32_t SlotOf(const DbTypeData& type, const DbDataRow& row, int32_t content, int32_t kind) {
    if (!InRange(type.columns, content)) return -1;
    int32_t descriptor = type.columns[static_cast<size_t>(content)];
    if (DbColumnKind(descriptor) != kind) return -1;
    // Descriptor 1002 is kind 1, slot 2: it needs a row with at least three integers, and a row
    // with two gives -1.
    int32_t slot = DbColumnSlot(descriptor);
    bool fits = kind == kDbKindInt ? InRange(row.integers, slot) : InRange(row.strings, slot);
    return fits ? slot : -1;
}

// Only the two cell readers come through here. SetDbDataCount and InitDbData call ShowErrorBox
// themselves and leave the flag as it was.
void ReportReadError(const std::string& line1, const std::string& line2, const std::string& line3) {
    ShowErrorBox(line1, line2, line3);
    DbReadErrorFlag() = 1;
}

// Data names through links may lead back to where they started.
constexpr int kMaxLinkDepth = 8;

}  // namespace

const std::string& DbNoDataText() {
    static const std::string text = text::Sjis("×NoData");
    return text;
}

int32_t DbTypeData::CountColumns(int32_t kind) const {
    return static_cast<int32_t>(
        std::count_if(columns.begin(), columns.end(), [kind](int32_t d) { return DbColumnKind(d) == kind; }));
}

int32_t Database::GetDbTypeCount() const { return CountOf(types); }

int32_t Database::GetDbDataCount(int32_t type) const {
    // An empty type gives -1 rather than 0, so a reader's test data >= GetDbDataCount(type) holds
    // for data 0 too, and rows[data] is not reached on an empty list.
    if (!InRange(types, type) || types[static_cast<size_t>(type)].rows.empty()) return -1;
    return CountOf(types[static_cast<size_t>(type)].rows);
}

int32_t Database::GetDbContentCount(int32_t type) const {
    return InRange(types, type) ? CountOf(types[static_cast<size_t>(type)].columns) : -1;
}

int32_t Database::GetDbColumnKind(int32_t type, int32_t content) const {
    if (!InRange(definitions, type) || !InRange(definitions[static_cast<size_t>(type)].contentNames, content) ||
        !InRange(types, type) || !InRange(types[static_cast<size_t>(type)].columns, content))
        return -1;
    // The kind comes from the table alone; the definitions only decide whether the content counts
    // as existing.
    return DbColumnKind(types[static_cast<size_t>(type)].columns[static_cast<size_t>(content)]);
}

// Indexed by content number, not by slot. The list may be shorter than the columns, and a content
// beyond it defaults to 0.
int32_t Database::ContentDefault(int32_t type, int32_t content) const {
    if (!InRange(definitions, type)) return 0;
    const std::vector<int32_t>& defaults = definitions[static_cast<size_t>(type)].contentDefaults;
    return InRange(defaults, content) ? defaults[static_cast<size_t>(content)] : 0;
}

int32_t Database::GetDbIntValue(int32_t type, int32_t data, int32_t content, int32_t* out) const {
    // The upper bounds are tested before the negative numbers because only the former report. A
    // negative type falls through both reports to the plain -1 below.
    if (type >= GetDbTypeCount()) {
        ReportReadError(FormatText(text::Sjis("エラー：存在しないタイプ番号 %d を読みに行っています"), type),
                        GetProcessingLocationText(), "");
        return 0;
    }
    if (type >= 0 && data >= GetDbDataCount(type)) {
        ReportReadError(
            FormatText(text::Sjis("エラー：タイプ %d に存在しないデータ番号 %d を読みに行っています"), type, data),
            "", "");
        // Like the other fallbacks, this leaves out untouched; out is written only when a real
        // cell was read.
        return ContentDefault(type, content);
    }
    // From here on type and data are valid indexes: the tests above ruled out the upper ends, this
    // one the negatives.
    if (type < 0 || data < 0 || content < 0 || content >= GetDbContentCount(type)) return -1;
    const DbTypeData& t = types[static_cast<size_t>(type)];
    const DbDataRow& row = t.rows[static_cast<size_t>(data)];
    int32_t slot = SlotOf(t, row, content, kDbKindInt);
    if (slot < 0) return 0;
    int32_t value = row.integers[static_cast<size_t>(slot)];
    if (out) *out = value;
    return value;
}

std::string Database::GetDbStringValue(int32_t type, int32_t data, int32_t content, std::string* out) const {
    if (type >= GetDbTypeCount()) {
        ReportReadError(text::Sjis("エラー：存在しないタイプ番号を読みに行っています"), "", "");
        return kDbErrorText;
    }
    if (type >= 0 && data >= GetDbDataCount(type)) {
        ReportReadError(text::Sjis("エラー：存在しないデータ番号を読みに行っています"), GetProcessingLocationText(), "");
        return kDbErrorText;
    }
    // Unlike the integer reader, a content past the end is reported here. The type and data checks
    // must come first, so that the report names a cell of an existing row.
    if (type >= 0 && content >= GetDbContentCount(type)) {
        ReportReadError(text::Sjis("エラー：存在しない内容番号を読みに行っています"),
                        FormatText(text::Sjis("Type%d ﾃﾞｰﾀ番号%d 内容%d(Max%d)"), type, data, content,
                                   GetDbContentCount(type)),
                        GetProcessingLocationText());
        return kDbErrorText;
    }
    if (type < 0 || data < 0 || content < 0) return kDbErrorText;
    const DbTypeData& t = types[static_cast<size_t>(type)];
    const DbDataRow& row = t.rows[static_cast<size_t>(data)];
    int32_t slot = SlotOf(t, row, content, kDbKindString);
    if (slot < 0) return kDbErrorText;
    const std::string& value = row.strings[static_cast<size_t>(slot)];
    if (out) *out = value;
    return value;
}

// Shared by both setters. It reports nothing, and slot is written only on success, so callers must
// test the pointer first. The pointer leads into rows and must not be kept across a change of the
// row count.
DbDataRow* Database::CellRow(int32_t type, int32_t data, int32_t content, int32_t kind, size_t& slot) {
    if (!InRange(types, type) || !InRange(types[static_cast<size_t>(type)].rows, data)) return nullptr;
    DbTypeData& t = types[static_cast<size_t>(type)];
    DbDataRow& row = t.rows[static_cast<size_t>(data)];
    int32_t found = SlotOf(t, row, content, kind);
    if (found < 0) return nullptr;
    slot = static_cast<size_t>(found);
    return &row;
}

bool Database::SetDbIntValue(int32_t type, int32_t data, int32_t content, int32_t value) {
    size_t slot = 0;
    DbDataRow* row = CellRow(type, data, content, kDbKindInt, slot);
    if (row) row->integers[slot] = value;
    return row != nullptr;
}

bool Database::SetDbStringValue(int32_t type, int32_t data, int32_t content, std::string_view value) {
    size_t slot = 0;
    DbDataRow* row = CellRow(type, data, content, kDbKindString, slot);
    if (row) row->strings[slot] = value;
    return row != nullptr;
}

std::string Database::GetDbTypeName(int32_t type) const {
    return InRange(definitions, type) ? definitions[static_cast<size_t>(type)].name : DbNoDataText();
}

std::string Database::GetDbContentName(int32_t type, int32_t content) const {
    if (!InRange(definitions, type)) return DbNoDataText();
    const std::vector<std::string>& names = definitions[static_cast<size_t>(type)].contentNames;
    return InRange(names, content) ? names[static_cast<size_t>(content)] : DbNoDataText();
}

int32_t Database::NameMode(int32_t type) const {
    // Definitions without a table (a damaged file) name their data themselves.
    return InRange(types, type) ? types[static_cast<size_t>(type)].dataNameMode : 0;
}

std::string Database::GetDbDataName(int32_t type, int32_t data) const { return DataName(type, data, 0); }

std::string Database::DataName(int32_t type, int32_t data, int depth) const {
    // The number must exist in this type's own name list, even when the mode takes the text from
    // elsewhere: with 3 entries in dataNames, data 4 gives the no-data text although row 4 may
    // exist.
    if (!InRange(definitions, type) || !InRange(definitions[static_cast<size_t>(type)].dataNames, data))
        return DbNoDataText();
    const int32_t mode = NameMode(type);
    if (mode == 0) return definitions[static_cast<size_t>(type)].dataNames[static_cast<size_t>(data)];
    if (mode == 1) {
        const DbTypeData* t = InRange(types, type) ? &types[static_cast<size_t>(type)] : nullptr;
        // Takes the string in slot 0, whichever content number points to it.
        if (t && InRange(t->rows, data) && !t->rows[static_cast<size_t>(data)].strings.empty())
            return t->rows[static_cast<size_t>(data)].strings[0];
        return "";
    }
    if (mode == 2) {
        // Skips the whole run of mode 2 types: if types 5 and 4 have mode 2 and type 3 has mode 0,
        // type 5 takes its names from type 3. The call below therefore never lands on mode 2
        // again, and depth need not grow.
        int32_t earlier = type - 1;
        while (earlier >= 0 && NameMode(earlier) == 2) --earlier;
        if (earlier >= 0 && InRange(definitions, earlier) &&
            InRange(definitions[static_cast<size_t>(earlier)].dataNames, data))
            return DataName(earlier, data, depth);
        return DbNoDataText();
    }
    if (mode >= 10000 && mode < 40000) {
        // Mode 20007 gives 20007 / 10000 - 1 = 1, the second link, and type 7. The range test
        // above keeps the index within 0 to 2. A link that was not set is DbId::None and yields
        // null.
        const Database* linked = GlobalDatabase(links_[static_cast<size_t>(mode / 10000 - 1)]);
        int32_t linkedType = mode % 10000;
        // Depth starts at 0 and grows by one per link, so eight links are followed and a ninth
        // gives the no-data text. Without this bound, two databases linking to each other would
        // recurse without end.
        if (linked && depth < kMaxLinkDepth && InRange(linked->definitions, linkedType) &&
            InRange(linked->definitions[static_cast<size_t>(linkedType)].dataNames, data))
            return linked->DataName(linkedType, data, depth + 1);
        return DbNoDataText();
    }
    // Modes outside the known ranges, such as 5 or 40000, give an empty name, not the no-data
    // text.
    return "";
}

// Needs a valid type and a row already sized to it, since SlotOf skips a slot the row lacks.
// Strings are not touched. If content 2 has descriptor 1001, contentDefaults[2] goes into
// integers[1].
void Database::ApplyDefaults(int32_t type, DbDataRow& row) const {
    const DbTypeData& t = types[static_cast<size_t>(type)];
    const int32_t contents = t.CountColumns(kDbKindInt) + t.CountColumns(kDbKindString);
    for (int32_t c = 0; c < contents; ++c) {
        int32_t slot = SlotOf(t, row, c, kDbKindInt);
        if (slot >= 0) row.integers[static_cast<size_t>(slot)] = ContentDefault(type, c);
    }
}

void Database::SetDbDataCount(int32_t type, int32_t count) {
    if (type >= GetDbTypeCount()) {
        ShowErrorBox(
            FormatText(text::Sjis("このDBにタイプ%dは存在しません、対象DBを間違えていないかご確認下さい"), type),
            GetProcessingLocationText(), "");
        return;
    }
    if (type < 0 || count < 0) return;
    DbTypeData& t = types[static_cast<size_t>(type)];
    const size_t old = t.rows.size();
    const size_t wanted = static_cast<size_t>(count);
    // Only growth is limited; cutting 150,000 rows down to 120,000 still goes through.
    if (wanted > old && count > kMaxGrownDataCount) return;
    std::vector<std::string>* names =
        InRange(definitions, type) ? &definitions[static_cast<size_t>(type)].dataNames : nullptr;
    if (old < wanted) {
        // Grows by the number of added rows, not to the row count: 12 names beside 10 rows become
        // 17 when the rows go to 15.
        if (names) names->resize(names->size() + (wanted - old));
    } else if (names && names->size() > wanted) {
        names->resize(wanted);
    }
    t.rows.resize(wanted);
    const size_t integers = static_cast<size_t>(t.CountColumns(kDbKindInt));
    const size_t strings = static_cast<size_t>(t.CountColumns(kDbKindString));
    // A new row starts with one string and no integers, so it must be sized before ApplyDefaults
    // can find its slots. Old rows are brought to the same shape and keep their values.
    for (DbDataRow& row : t.rows) {
        row.integers.resize(integers);
        row.strings.resize(strings);
    }
    // Touches the added rows only; after a cut, old is above wanted and the loop does not run.
    for (size_t d = old; d < wanted; ++d) ApplyDefaults(type, t.rows[d]);
}

void Database::InitDbData(int32_t type, int32_t data) {
    if (type >= GetDbTypeCount()) {
        ShowErrorBox(FormatText(text::Sjis("DB初期化:初期化しようとしたタイプ番号%dがありません"), type), "", "");
        return;
    }
    if (type < 0 || !InRange(types[static_cast<size_t>(type)].rows, data)) return;
    DbDataRow& row = types[static_cast<size_t>(type)].rows[static_cast<size_t>(data)];
    // Clearing first covers integers that no column points to and the strings, which ApplyDefaults
    // leaves alone. The row keeps its size, and the data's name in the definitions stays.
    std::fill(row.integers.begin(), row.integers.end(), 0);
    for (std::string& s : row.strings) s.clear();
    ApplyDefaults(type, row);
}

DbId Database::link(int index) const {
    // Counted from 0, so link 1 of the data-name modes is index 0 here.
    return index >= 0 && index < kLinkCount ? links_[static_cast<size_t>(index)] : DbId::None;
}

void Database::SetDbLink(int index, DbId target) {
    if (index >= 0 && index < kLinkCount) links_[static_cast<size_t>(index)] = target;
}

Database& SystemDatabase() {
    static Database database;
    return database;
}

Database& UserDatabase() {
    static Database database;
    return database;
}

Database& VariableDatabase() {
    static Database database;
    return database;
}

Database* GlobalDatabase(DbId id) {
    switch (id) {
        case DbId::System: return &SystemDatabase();
        case DbId::User: return &UserDatabase();
        case DbId::Variable: return &VariableDatabase();
        case DbId::None: break;
    }
    return nullptr;
}

// Returned by reference so that the code handling a report can also clear it.
int32_t& DbReadErrorFlag() {
    static int32_t flag = 0;
    return flag;
}

}  // namespace vorn
