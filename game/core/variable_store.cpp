/*
 * Resolves a variable ID to the place its value lives and reads or writes it there: the store's
 * own lists, a database cell, a system value or a character on the map. Each access tests the ID
 * against decimal ranges and then splits its digits into indices. Reading outside the store's
 * lists gives 0 or an empty string, while most writes grow the list to fit. A map override set
 * beforehand is used up by the next integer access that is not to a database cell or cleared by a
 * string write. Passing a save slot's parts swaps the variable database and the system values for
 * the slot's own.
 */
#include "game/core/variable_store.h"

#include <cstdio>

#include "game/core/error_box.h"
#include "game/core/game_random.h"
#include "game/core/game_services.h"
#include "game/core/processing_location.h"
#include "game/core/system_variables.h"
#include "game/data/common_event.h"
#include "game/data/database.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

// The middle line is always the place being processed, so callers pass only what goes above and
// below it.
void Report(const std::string& line1, const std::string& line3 = {}) {
    ShowErrorBox(line1, GetProcessingLocationText(), line3);
}

std::string Format(const char* utf8Format, int32_t a) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, text::Sjis(utf8Format), a);
    return buffer;
}

// Multiplies as unsigned so that overflow wraps instead of being undefined: 1073741824 * 2 gives
// -2147483648.
int32_t WrapMul(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }

bool In(int32_t id, int32_t first, int32_t last) { return id >= first && id <= last; }

struct DbCell {
    int32_t type, data, content;
};

// The remainder by the base strips it, which holds because each range ends below twice its base.
// 1304001207 with base 1300000000 gives type 4, data 1207 / 100 = 12 and content 7.
DbCell CellOf(int32_t id, int32_t base) {
    return {(id % base) / 1000000, (id % 1000000) / 100, id % 100};
}

// Only ever raises the count: data 12 in a type with 10 entries makes it 13, and a type that
// already reaches it is left alone.
void RaiseDataCount(Database& db, const DbCell& cell) {
    if (db.GetDbDataCount(cell.type) <= cell.data) db.SetDbDataCount(cell.type, cell.data + 1);
}

// Positions are kept in halves. Items 0 and 1 drop the odd half, so halfX 7 reads as 3, while
// items 2 and 3 give it in full. An absent character and items 5 to 9 read as 0.
int32_t CharacterItem(int32_t id, int item) {
    auto pos = Services().map->GetCharacterPosition(id);
    if (!pos) return 0;
    switch (item) {
        case 0: return pos->halfX / 2;
        case 1: return pos->halfY / 2;
        case 2: return pos->halfX;
        case 3: return pos->halfY;
        case 4: return pos->height;
        default: return 0;
    }
}

void SetCharacterItem(int32_t id, int item, int32_t value) {
    // Has to come before the switch, whose default case is the height and would otherwise take 5
    // to 9 as well.
    if (item > 4) return;
    auto pos = Services().map->GetCharacterPosition(id);
    if (!pos) return;
    switch (item) {
        // A whole position lands on an even half: writing 3 stores 6.
        case 0: pos->halfX = WrapMul(value, 2); break;
        case 1: pos->halfY = WrapMul(value, 2); break;
        case 2: pos->halfX = value; break;
        case 3: pos->halfY = value; break;
        default: pos->height = value; break;
    }
    // The position was read whole and one field changed, so the others go back as they were.
    Services().map->SetCharacterPosition(id, *pos);
}

// New entries are zero or empty. The reference holds only until the list grows again, so nested
// calls work from the outer list inwards.
template <typename T>
T& Grow(std::vector<T>& list, size_t index) {
    if (list.size() <= index) list.resize(index + 1);
    return list[index];
}

}  // namespace

// Asks for the number of common events, so the tables get the size known at construction;
// ResetVariableStore sizes them again.
VariableStore::VariableStore() { ResetVariableStore(); }

// The first three lists can stay empty because reads past their end give defaults and writes grow
// them. The common event tables need their full size, since integer writes to an event outside
// them are dropped.
void VariableStore::ResetVariableStore() {
    mapSelf.clear();
    banks.clear();
    strings.clear();
    const size_t count = size_t(CommonEvents().count());
    commonInts.assign(count, std::vector<int32_t>(100, 0));
    commonStrings.assign(count, std::vector<std::string>(5));
    mapOverride = -1;
}

// The override serves one access. It is cleared even when the ID turns out not to be a map self
// variable, so it cannot reach a later one.
int32_t VariableStore::TakeMap() {
    int32_t map = mapOverride >= 0 ? mapOverride : Services().map->CurrentMapNumber();
    mapOverride = -1;
    return map;
}

int32_t VariableStore::ReadVariable(int32_t id, const SlotParts* saveSlot) {
    Database* database = saveSlot ? saveSlot->variableDatabase : nullptr;
    // Database IDs return before TakeMap, so a pending override survives them.
    if (id >= 1000000000) {
        if (In(id, 1000000000, 1099999999)) {
            DbCell c = CellOf(id, 1000000000);
            return UserDatabase().GetDbIntValue(c.type, c.data, c.content);
        }
        if (In(id, 1100000000, 1199999999)) {
            DbCell c = CellOf(id, 1100000000);
            // A slot's database is only looked at. The running one below is first extended to hold
            // the cell, so there even a read can raise the data count.
            if (database) return database->GetDbIntValue(c.type, c.data, c.content);
            RaiseDataCount(VariableDatabase(), c);
            return VariableDatabase().GetDbIntValue(c.type, c.data, c.content);
        }
        if (In(id, 1300000000, 1399999999)) {
            DbCell c = CellOf(id, 1300000000);
            return SystemDatabase().GetDbIntValue(c.type, c.data, c.content);
        }
        return 0;
    }
    if (In(id, 1500000, 1599999)) {
        mapOverride = -1;
        Report(text::Sjis("読込先IDが1500000～1600000[旧ｺﾓﾝｲﾍﾞﾝﾄｾﾙﾌ変数]です、読み込めません"));
        return 0;
    }
    // Small and negative IDs are their own value, which lets an argument be either a constant or a
    // variable. The override is cleared by hand here because TakeMap is not reached.
    if (id < 1000000) {
        mapOverride = -1;
        return id;
    }
    const int32_t map = TakeMap();
    if (In(id, 1000000, 1499999)) {
        // 1000123 gives event 12, slot 3; the map is not in the ID and comes from TakeMap.
        const int32_t event = (id % 100000) / 10, slot = id % 10;
        if (map < 0 || size_t(map) >= mapSelf.size()) return 0;
        const auto& events = mapSelf[size_t(map)];
        if (size_t(event) >= events.size() || size_t(slot) >= events[size_t(event)].size()) return 0;
        return events[size_t(event)][size_t(slot)];
    }
    if (In(id, 15000000, 15999999)) {
        const int32_t ce = (id % 1000000) / 100, slot = id % 100;
        // These slots hold strings and are kept in commonStrings.
        if (slot >= 5 && slot <= 9) return 0;
        if (size_t(ce) >= commonInts.size() || size_t(slot) >= commonInts[size_t(ce)].size()) return 0;
        return commonInts[size_t(ce)][size_t(slot)];
    }
    if (In(id, 2000000, 2999999)) {
        const size_t bank = size_t((id - 2000000) / 100000), number = size_t(id % 100000);
        if (bank >= banks.size() || number >= banks[bank].size()) return 0;
        return banks[bank][number];
    }
    if (In(id, 3000000, 3999999)) {
        Report(Format("「変数」呼び出し時の呼び出しIDが不適切です => ID %d", id));
        // A string variable read as an integer gives -1, unlike the 0 of other failed reads.
        return -1;
    }
    if (In(id, 8000000, 8999999)) {
        // The upper bound is included, hence the 1: 8000006 gives n = 7 and results 0 to 6. It
        // also keeps the divisor from being 0 for 8000000.
        const uint32_t n = uint32_t(id - 8000000) + 1;
        return int32_t(GameRandom(kGameRandomNext, 0) % n);
    }
    if (In(id, 9000000, 9099999)) return GetSystemVariable(id - 9000000, saveSlot ? saveSlot->values : nullptr);
    if (In(id, 9100000, 9179999)) {
        const int32_t event = (id - 9100000) / 10;
        if (!Services().map->CharacterExists(event)) return 0;
        return CharacterItem(event, id % 10);
    }
    if (In(id, 9180000, 9189999)) return CharacterItem(kHeroId, id % 10);
    // IDs in no range above end here without a report, 1600000 to 1699999 and 9190000 to 9199999
    // among them.
    return 0;
}

void VariableStore::WriteVariable(int32_t id, int32_t value, const SlotParts* saveSlot) {
    Database* database = saveSlot ? saveSlot->variableDatabase : nullptr;
    // The limit starts at the variable database, the only database written here. System database
    // IDs get the error below; user database IDs are smaller, match no range further down and are
    // ignored.
    if (id >= 1100000000) {
        if (In(id, 1100000000, 1199999999)) {
            DbCell c = CellOf(id, 1100000000);
            Database& db = database ? *database : VariableDatabase();
            // Comes before the write so that the cell's data entry exists, for a slot's database
            // too.
            RaiseDataCount(db, c);
            if (!db.SetDbIntValue(c.type, c.data, c.content, value))
                Report(text::Sjis("可変DBの「変数」を格納すべき場所に「文字列変数」を代入しようとしました"),
                       Format("格納先 %d", id));
            return;
        }
        char buffer[256];
        std::snprintf(buffer, sizeof buffer, text::Sjis("格納先 %d 代入値 %d  変数処理:エラー、代入できません"), id,
                      value);
        Report(buffer);
        return;
    }
    const int32_t map = TakeMap();
    if (In(id, 1000000, 1499999)) {
        if (map < 0) return;
        const size_t event = size_t((id % 100000) / 10), slot = size_t(id % 10);
        // Writing event 12, slot 3 of map 5 into an empty store makes 6 maps, 13 events in the
        // last of them and 4 slots in the last of those.
        Grow(Grow(Grow(mapSelf, size_t(map)), event), slot) = value;
        return;
    }
    if (In(id, 15000000, 15999999)) {
        const int32_t ce = (id % 1000000) / 100, slot = id % 100;
        if (slot >= 5 && slot <= 9) {
            ShowErrorBox(text::Sjis("整数をコモンセルフの文字列域に代入しようとしました"), "", "");
            return;
        }
        // Slots grow, but the list of common events does not: a number beyond it is dropped
        // without a report.
        if (size_t(ce) < commonInts.size()) Grow(commonInts[size_t(ce)], size_t(slot)) = value;
        return;
    }
    if (In(id, 2000000, 2999999)) {
        const size_t bank = size_t((id - 2000000) / 100000), number = size_t(id % 100000);
        Grow(Grow(banks, bank), number) = value;
        return;
    }
    if (In(id, 9000000, 9099999)) {
        SetSystemVariable(id - 9000000, value, saveSlot ? saveSlot->values : nullptr);
        return;
    }
    if (In(id, 9100000, 9179999)) {
        const int32_t event = (id - 9100000) / 10;
        if (!saveSlot && Services().map->CharacterExists(event)) SetCharacterItem(event, id % 10, value);
        return;
    }
    if (In(id, 9180000, 9189999)) {
        if (!saveSlot) SetCharacterItem(kHeroId, id % 10, value);
        return;
    }
    if (id < 1000000) {
        Report(Format("格納先IDが1000000未満です => %d", id));
        return;
    }
    if (In(id, 1500000, 1599999))
        Report(text::Sjis("格納先IDが1500000～1600000[旧ｺﾓﾝｲﾍﾞﾝﾄｾﾙﾌ変数指定]です、格納できません"));
}

// Leaves mapOverride alone. An ID that cannot hold a string gives the error text, while a string
// that was never written gives an empty one.
std::string VariableStore::ReadStringVariable(int32_t id, const SlotParts* saveSlot) {
    Database* database = saveSlot ? saveSlot->variableDatabase : nullptr;
    static const std::string kError = "<<ERROR>>";
    if (In(id, 1500000, 1599999)) {
        Report(text::Sjis("読込先IDが1500000～1600000[旧ｺﾓﾝｲﾍﾞﾝﾄｾﾙﾌ変数]です、読み込めません"));
        return kError;
    }
    if (In(id, 15000000, 15999999)) {
        const int32_t ce = (id % 1000000) / 100, slot = id % 100;
        if (slot < 5 || slot > 9) return kError;
        if (size_t(ce) >= commonStrings.size() || size_t(slot - 5) >= commonStrings[size_t(ce)].size()) return {};
        return commonStrings[size_t(ce)][size_t(slot - 5)];
    }
    if (In(id, 3000000, 3999999)) {
        const size_t number = size_t(id % 1000000);
        return number < strings.size() ? strings[number] : std::string();
    }
    if (In(id, 9900000, 9999999)) return GetSystemString(id % 100000, saveSlot ? saveSlot->values : nullptr);
    if (In(id, 1000000000, 1099999999)) {
        DbCell c = CellOf(id, 1000000000);
        return UserDatabase().GetDbStringValue(c.type, c.data, c.content);
    }
    if (In(id, 1100000000, 1199999999)) {
        DbCell c = CellOf(id, 1100000000);
        if (database) return database->GetDbStringValue(c.type, c.data, c.content);
        RaiseDataCount(VariableDatabase(), c);
        return VariableDatabase().GetDbStringValue(c.type, c.data, c.content);
    }
    if (In(id, 1300000000, 1399999999)) {
        DbCell c = CellOf(id, 1300000000);
        return SystemDatabase().GetDbStringValue(c.type, c.data, c.content);
    }
    return kError;
}

void VariableStore::WriteStringVariable(int32_t id, const std::string& text, const SlotParts* saveSlot) {
    Database* database = saveSlot ? saveSlot->variableDatabase : nullptr;
    // No string lives in a map's self variables, so the override is dropped here before it can
    // redirect a later integer access.
    mapOverride = -1;
    if (In(id, 1500000, 1599999)) {
        Report(text::Sjis("格納先IDが1500000～1600000[旧ｺﾓﾝｲﾍﾞﾝﾄｾﾙﾌ変数指定]です､格納できません"));
        return;
    }
    if (In(id, 15000000, 15999999)) {
        const int32_t ce = (id % 1000000) / 100, slot = id % 100;
        if (slot < 5 || slot > 9) {
            Report(text::Sjis("文字列をコモンセルフの整数域に代入しようとしました"), Format("格納先 %d", id));
            return;
        }
        // Here the outer list grows as well, so a string for a common event beyond the table is
        // kept, where WriteVariable drops an integer.
        auto& list = Grow(commonStrings, size_t(ce));
        Grow(list, size_t(slot - 5)) = text;
        return;
    }
    if (In(id, 3000000, 3999999)) {
        Grow(strings, size_t(id % 1000000)) = text;
        return;
    }
    if (In(id, 9900000, 9999999)) {
        SetSystemString(id % 100000, text, saveSlot ? saveSlot->values : nullptr);
        return;
    }
    if (In(id, 1100000000, 1199999999)) {
        DbCell c = CellOf(id, 1100000000);
        Database& db = database ? *database : VariableDatabase();
        RaiseDataCount(db, c);
        if (!db.SetDbStringValue(c.type, c.data, c.content, text))
            Report(text::Sjis(database ? "可変DBの「文字列」を格納すべき場所に「変数」を代入しようとしました"
                                       : "DBの「文字列」を格納すべき場所に「変数」を代入しようとしました"),
                   Format("格納先 %d", id));
        return;
    }
    // Filled in by search and replace, not through a fixed buffer, so a text of any length fits.
    // The text goes in last, so placeholders inside it are never searched.
    std::string line = text::Sjis("格納先 %d 代入値「%s」  文字列操作：「文字列」を格納すべき場所に「変数」を代入しようとしました");
    const size_t at = line.find("%d");
    line.replace(at, 2, std::to_string(id));
    const size_t s = line.find("%s");
    line.replace(s, 2, text);
    Report(line);
}

// Tells which kind of value an ID takes without reading it. Constants and IDs in no range count as
// integers; for a database cell the column decides, so the data number plays no part.
bool IsIntegerTarget(int32_t id) {
    if (id <= 16000000) {
        if (In(id, 1600005, 1600009)) return false;
        if (id < 3000000) return true;
        if (In(id, 15000000, 15999999)) {
            const int32_t slot = id % 100;
            return slot < 5 || slot > 9;
        }
        if (In(id, 3000000, 3999999) || In(id, 9900000, 9999999)) return false;
        return true;
    }
    if (In(id, 1000000000, 1099999999)) {
        DbCell c = CellOf(id, 1000000000);
        return UserDatabase().GetDbColumnKind(c.type, c.content) == kDbKindInt;
    }
    if (In(id, 1100000000, 1199999999)) {
        DbCell c = CellOf(id, 1100000000);
        return VariableDatabase().GetDbColumnKind(c.type, c.content) == kDbKindInt;
    }
    if (In(id, 1300000000, 1399999999)) {
        DbCell c = CellOf(id, 1300000000);
        return SystemDatabase().GetDbColumnKind(c.type, c.content) == kDbKindInt;
    }
    return true;
}

VariableStore& Variables() {
    // Built on the first call, which is when the constructor asks for the common event count.
    static VariableStore store;
    return store;
}

}  // namespace vorn
