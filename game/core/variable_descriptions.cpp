/*
 * Splits a variable ID by its decimal digits and puts what it points at into words, either as a
 * short tag or as a full Japanese sentence with names looked up in the databases. Both describers
 * walk the same ladder of ranges and hand database IDs to one shared splitter, so a changed range
 * has to change in both. The second half is a scanner that copies text byte by byte and replaces
 * number and database codes as it meets them. It keeps no state of its own; results depend on the
 * arguments and on what the databases hold at the time of the call.
 */
#include "game/core/variable_descriptions.h"

#include <cctype>
#include <climits>
#include <utility>
#include <optional>
#include <string_view>

#include "game/core/base_utils.h"
#include "game/data/database.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

bool In(int32_t id, int32_t low, int32_t high) { return id >= low && id <= high; }

// Indexed by the last digit of a character ID. The order has to match CharacterItem in
// variable_store.cpp, which returns half of halfX and halfY for 0 and 1, the halves themselves for
// 2 and 3, and the height for 4.
const char* const kItemsUtf8[5] = {"X座標", "Y座標", "X座標(精密)", "Y座標(精密)", "高さ"};

// The callers pass id % 10, so 5 to 9 do arrive here; they get the "none" text instead of an index
// past the table.
std::string Item(int32_t item) {
    return item >= 0 && item < 5 ? text::Sjis(kItemsUtf8[item]) : text::Sjis("(なし)");
}

// The name of data `data` of a system-database type, in 「」.
std::string Named(int32_t type, int32_t data) {
    return text::Sjis("「") + SystemDatabase().GetDbDataName(type, data) + text::Sjis("」");
}

// A database ID taken apart. The database is kept as a function, so describing an ID in short form
// never has to fetch it.
struct DbCell {
    char letter;            // U, C or S as in the editor's codes
    const char* nameUtf8;   // the database's name
    Database& (*database)();
    int32_t type, data, content;
};

// Splits a database ID, or gives nothing when the ID lies in none of the three ranges. For
// 1102000345 the base is 1100000000, so the type is 2000345 / 1000000 = 2, the data 345 / 100 = 3
// and the content 45. The bases are whole millions, which is why data and content can be taken
// from the ID without subtracting the base first.
std::optional<DbCell> CellOf(int32_t id) {
    struct Range {
        int32_t base;
        char letter;
        const char* name;
        Database& (*database)();
    };
    static const Range ranges[] = {{1'000'000'000, 'U', "ユーザーDB", UserDatabase},
                                   {1'100'000'000, 'C', "可変DB", VariableDatabase},
                                   {1'300'000'000, 'S', "システムDB", SystemDatabase}};
    for (const Range& r : ranges)
        if (In(id, r.base, r.base + 99'999'999))
            return DbCell{r.letter, r.name, r.database, (id - r.base) / 1'000'000, id % 1'000'000 / 100, id % 100};
    return std::nullopt;
}

}  // namespace

std::string ShortIdDescription(int32_t id) {
    // Anything below a million is a plain number, negative ones included, and stands for itself.
    if (id < 1'000'000) return std::to_string(id);
    // 1000123 gives 123 / 10 = 12 and 3, so "Ev12Self3".
    if (In(id, 1'000'000, 1'499'999)) return FormatText("Ev%dSelf%d", id % 100'000 / 10, id % 10);
    if (In(id, 1'600'000, 1'699'999)) return FormatText("CSelf%d", id % 100);
    if (In(id, 2'000'000, 2'999'999)) {
        // 2300012 gives bank 300012 / 100000 = 3 and number 12. Bank 0 is written without its bank
        // number.
        const int32_t bank = (id - 2'000'000) / 100'000;
        return bank == 0 ? FormatText("V%d", id % 100'000) : FormatText("V%d-%d", bank, id % 100'000);
    }
    if (In(id, 3'000'000, 3'999'999)) return FormatText("S%d", id % 1'000'000);
    // The number shown is the highest result, not how many there are: 8000006 draws 0 to 6.
    if (In(id, 8'000'000, 8'999'999)) return FormatText("Rand%d", id - 8'000'000);
    if (In(id, 9'000'000, 9'099'999)) return FormatText("Sys%d", id - 9'000'000);
    if (In(id, 9'100'000, 9'179'999)) return FormatText("Ev%d.%d", (id - 9'100'000) / 10, id % 10);
    if (In(id, 9'180'000, 9'189'999)) return FormatText("Hero.%d", id % 10);
    if (In(id, 9'190'000, 9'199'999)) return FormatText("ThisEv.%d", id % 10);
    if (In(id, 9'900'000, 9'999'999)) return FormatText("SysS%d", id % 100'000);
    // 15001207 leaves 1207 after the millions, so common event 12 and slot 7.
    if (In(id, 15'000'000, 15'999'999)) return FormatText("CEv%dSelf%d", id % 1'000'000 / 100, id % 100);
    if (const std::optional<DbCell> c = CellOf(id))
        return FormatText("%cDB[%d:%d:%d]", c->letter, c->type, c->data, c->content);
    return "-";
}

// The same ranges as the short form, plus the old common self range, which has a sentence here but
// only "-" there. Names are appended after formatting and never passed through a format string, so
// a percent sign in a name stays plain text.
std::string LongIdDescription(int32_t id) {
    auto f = [](const char* utf8, auto... values) { return FormatText(text::Sjis(utf8), values...); };
    if (id < 1'000'000) return f("数値 %d", id);
    if (In(id, 1'000'000, 1'499'999))
        return f("このマップのイベント%dのセルフ変数%d", id % 100'000 / 10, id % 10);
    if (In(id, 1'500'000, 1'599'999)) return text::Sjis("旧形式のコモンイベントセルフ変数(使えません)");
    if (In(id, 1'600'000, 1'699'999)) return f("実行中のコモンイベントのセルフ変数%d", id % 100);
    if (In(id, 2'000'000, 2'999'999)) {
        const int32_t bank = (id - 2'000'000) / 100'000, number = id % 100'000;
        const std::string name = Named(14 + bank, number);
        return bank == 0 ? f("通常変数%d", number) + name : f("予備変数%d-%d", bank, number) + name;
    }
    if (In(id, 3'000'000, 3'999'999)) return f("文字列変数%d", id % 1'000'000) + Named(4, id % 1'000'000);
    if (In(id, 8'000'000, 8'999'999)) return f("乱数(0～%d)", id - 8'000'000);
    if (In(id, 9'000'000, 9'099'999)) return f("システム変数%d", id - 9'000'000) + Named(6, id - 9'000'000);
    if (In(id, 9'100'000, 9'179'999)) return f("マップイベント%dの", (id - 9'100'000) / 10) + Item(id % 10);
    if (In(id, 9'180'000, 9'189'999)) return text::Sjis("主人公の") + Item(id % 10);
    if (In(id, 9'190'000, 9'199'999)) return text::Sjis("このイベントの") + Item(id % 10);
    if (In(id, 9'900'000, 9'999'999)) return f("システム文字列%d", id % 100'000) + Named(5, id % 100'000);
    if (In(id, 15'000'000, 15'999'999)) {
        const int32_t slot = id % 100;
        // Slots 5 to 9 of a common event hold strings. The store makes the same split when it
        // reads and writes, so the two have to stay in step.
        return f(slot >= 5 && slot <= 9 ? "コモンイベント%dのセルフ文字列%d" : "コモンイベント%dのセルフ変数%d",
                 id % 1'000'000 / 100, slot);
    }
    if (const std::optional<DbCell> c = CellOf(id)) {
        const Database& db = c->database();
        return text::Sjis(c->nameUtf8) + f(" タイプ%d", c->type) + "[" + db.GetDbTypeName(c->type) + "]" +
               f(" データ%d", c->data) + "[" + db.GetDbDataName(c->type, c->data) + "]" + f(" 内容%d", c->content) +
               "[" + db.GetDbContentName(c->type, c->content) + "]";
    }
    return f("何も指さないID %d", id);
}

bool CommandCanNameVariables(int32_t code) {
    switch (code) {
        case 0: case 104: case 161: case 162: case 170: case 171: case 172: case 174: case 202:
            return false;
        default:
            // With the cases above, this leaves out 400 to 499; an unknown or negative code counts
            // as able to name variables.
            return code < 400 || code > 499;
    }
}

namespace {

// A decimal number (with an optional minus) at `at`; the index after it.
std::optional<std::pair<int64_t, size_t>> NumberAt(std::string_view s, size_t at) {
    // Gives nothing when there is no digit, as for a lone minus. The loop stops once the value
    // reaches 2^40, which keeps the next multiplication by ten far inside 64 bits; a digit left
    // over after that stop makes the whole number invalid.
    size_t i = at;
    const bool negative = i < s.size() && s[i] == '-';
    if (negative) ++i;
    const size_t digits = i;
    int64_t value = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && value < (int64_t(1) << 40))
        value = value * 10 + (s[i++] - '0');
    if (i == digits || (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))) return std::nullopt;
    return std::make_pair(negative ? -value : value, i);
}

// The replacement of the code at `at` (a backslash) and the index after it.
std::optional<std::pair<std::string, size_t>> CodeAt(std::string_view s, size_t at, int32_t offset) {
    const std::string_view rest = s.substr(at);
    if (rest.starts_with("\\d[")) {
        const auto n = NumberAt(s, at + 3);
        if (!n || n->second >= s.size() || s[n->second] != ']') return std::nullopt;
        // The sum is made in 64 bits, so a large number plus the offset does not wrap at 32.
        // "\d[5]" with offset 10 gives "15" and the index after the bracket.
        return std::make_pair(std::to_string(n->first + offset), n->second + 1);
    }
    Database& (*database)() = nullptr;
    if (rest.starts_with("\\udb[")) database = UserDatabase;
    if (rest.starts_with("\\cdb[")) database = VariableDatabase;
    if (rest.starts_with("\\sdb[")) database = SystemDatabase;
    if (!database) return std::nullopt;
    int64_t numbers[3] = {0, 0, 0};
    // The backslash, three letters and bracket are five bytes, so the first number starts there.
    size_t i = at + 5, count = 0;
    for (;;) {
        const auto n = NumberAt(s, i);
        // The range check keeps the narrowing to int32_t below exact, and the length check lets
        // the separator after the number be read.
        if (!n || n->first < INT32_MIN || n->first > INT32_MAX || n->second >= s.size()) return std::nullopt;
        numbers[count++] = n->first;
        i = n->second + 1;
        if (s[n->second] == ']') break;
        // A colon after the third number is refused here, before the next round could write a
        // fourth entry into the array.
        if (s[n->second] != ':' || count == 3) return std::nullopt;
    }
    if (count < 2) return std::nullopt;
    const Database& db = database();
    const int32_t type = int32_t(numbers[0]), data = int32_t(numbers[1]);
    if (count == 2) return std::make_pair(db.GetDbDataName(type, data), i);
    const int32_t content = int32_t(numbers[2]);
    std::string cell = db.GetDbStringValue(type, data, content);
    // kDbErrorText from the string read is the sign to read the cell again as an integer.
    if (cell == kDbErrorText) cell = std::to_string(db.GetDbIntValue(type, data, content));
    return std::make_pair(cell, i);
}

}  // namespace

std::string ExpandAuthoringCodes(const std::string& source, int32_t offset) {
    std::string out;
    for (size_t i = 0; i < source.size();) {
        const unsigned char c = static_cast<unsigned char>(source[i]);
        if (text::IsLeadByte(c) && i + 1 < source.size()) {
            // Both bytes as they are: the second may be a backslash.
            out.append(source, i, 2);
            i += 2;
            continue;
        }
        if (c == '\\') {
            if (const auto code = CodeAt(source, i, offset)) {
                out += code->first;
                i = code->second;
                continue;
            }
        }
        out += source[i++];
    }
    return out;
}

}  // namespace vorn
