/*
 * Reads the database files and the variable-database section of a save into types and definitions.
 * LoadDatabase takes the \".dat\" file first, because its version byte decides how the
 * \".project\" file is read, and remembers that version by name for RestoreVariableDb. The record
 * readers check a count against the bytes left before they allocate for it. A missing file is told
 * apart from a damaged one: the first stops the load, the second is kept as far as it could be
 * read.
 */
#include "game/data/database_files.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include "game/core/base_utils.h"
#include "game/core/message_box.h"
#include "game/core/program_end.h"
#include "game/data/common_event.h"
#include "game/data/data_file.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

// The smallest record of each kind: a type is at least its lead and its row
// count, a definition at least its name, two counts and its memo.
constexpr size_t kMinTypeRecordBytes = 8;
// Four fields of at least 4 bytes each: the name's length, two counts and the memo's length.
constexpr size_t kMinDefinitionBytes = 16;
constexpr int32_t kMaxEmptyRows = Database::kMaxGrownDataCount;

bool IsVersion(int32_t byte) { return byte == kDbFormatC0 || byte == kDbFormatC1; }

// `count` entries read one by one. A resizing list takes the count as its
// length; any other list is filled from the front and holds at most its
// length (a larger count fails).
template <typename T, typename ReadOne>
bool ReadEntries(RecordReader& r, int32_t count, std::vector<T>& list, bool resize, size_t minBytes,
                 ReadOne readOne) {
    // Guards list[i] below, as a fixed list is never lengthened. A smaller count is fine: with 3
    // entries and a count of 2, entry 2 keeps the value it had.
    if (!resize && count >= 0 && static_cast<size_t>(count) > list.size()) {
        r.MarkFailed();
        return false;
    }
    // Must turn down a negative count too, since count is cast to size_t right after. Standing
    // before the resize, it keeps a made-up count from allocating memory.
    if (!r.FitsCount(count, minBytes)) return false;
    if (resize) list.resize(static_cast<size_t>(count));
    for (size_t i = 0; i < static_cast<size_t>(count); ++i)
        if (!readOne(list[i])) return false;
    return true;
}

// The same after an int32 count.
template <typename T, typename ReadOne>
bool ReadCounted(RecordReader& r, std::vector<T>& list, bool resize, size_t minBytes, ReadOne readOne) {
    int32_t count = 0;
    return r.ReadInt32(count) && ReadEntries(r, count, list, resize, minBytes, readOne);
}

bool ReadTypeRecords(RecordReader& r, int32_t count, std::vector<DbTypeData>& types, size_t* whole,
                     std::vector<int32_t>* leads) {
    if (whole) *whole = 0;
    if (!r.FitsCount(count, kMinTypeRecordBytes)) return false;
    // Entries already in the list are read into again, not replaced. The list is cut here if too
    // long and extended one record at a time below.
    if (types.size() > static_cast<size_t>(count)) types.resize(static_cast<size_t>(count));
    int32_t emptyRowBudget = kMaxEmptyRows;
    for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
        if (i == types.size()) types.emplace_back();
        int32_t lead = 0;
        bool read = ReadDbTypeData(r, types[i], &lead, &emptyRowBudget);
        // Noted before the failure test, so leads also holds the record that broke off and can be
        // one longer than the number of whole records.
        if (leads) leads->push_back(lead);
        if (!read) return false;
        if (whole) *whole = i + 1;
    }
    return true;
}

// The transparent std::less<> lets LoadedDbFormatVersion search by string_view without building a
// string.
std::map<std::string, int32_t, std::less<>>& LoadedVersions() {
    static std::map<std::string, int32_t, std::less<>> versions;
    return versions;
}

// Only shows the box; ending the program is left to whoever receives Missing.
DbLoadResult ReportMissing(const std::string& path) {
    ShowMessageBox(FormatText(text::Sjis("データベースファイル読み込みに失敗、強制終了します。\n\r\n\r%s\r\n"
                                         "のファイルがあるか確認してください"),
                              path.c_str()),
                   text::Sjis("読み込みエラー"), MessageBoxButtons::Ok);
    return DbLoadResult::Missing;
}

DbLoadResult ReportDamaged(const std::string& name) {
    ShowMessageBox(
        FormatText(text::Sjis("データベースファイル\n%sが\n破損しているか、バージョンが古い可能性があります。"),
                   name.c_str()),
        "MsgBox", MessageBoxButtons::Ok);
    return DbLoadResult::Abandoned;
}

// The definitions from "Data\" + name + ".project" in the given format.
DbLoadResult LoadProject(const std::string& name, int32_t version, std::vector<DbTypeDef>& definitions) {
    const std::string path = "Data\\" + name + ".project";
    DataFileRead file = ReadDataFile(path);
    if (file.status == DataFileStatus::Missing) return ReportMissing(path);
    ReportUnreadFile(LoadedKind::kData, path, file);
    RecordReader reader(std::move(file.bytes));
    // Sends an unreadable file down the same path as one that breaks off: ReadDbProject fails and
    // the damage is reported under the database's name.
    if (file.status != DataFileStatus::Ok) reader.MarkFailed();
    std::vector<DbTypeDef> read;
    bool ok = ReadDbProject(reader, version, read);
    // Taken over even after a failure, so the definitions read whole before the break are kept.
    definitions = std::move(read);
    return ok ? DbLoadResult::Loaded : ReportDamaged(name);
}

}  // namespace

bool ReadDbTypeData(RecordReader& r, DbTypeData& type, int32_t* lead, int32_t* emptyRowBudget) {
    int32_t first = 0;
    if (!r.ReadInt32(first)) return false;
    if (lead) *lead = first;
    int32_t columnCount = first;
    // A lead of 3 is itself the column count, and marker and name mode keep their values. A lead
    // of -1 is followed by the column count, one of -2 or below by the name mode and then the
    // column count.
    if (first < 0) {
        type.formatMarker = first;
        if (first <= -2 && !r.ReadInt32(type.dataNameMode)) return false;
        if (!r.ReadInt32(columnCount)) return false;
    }
    auto readInt = [&r](int32_t& v) { return r.ReadInt32(v); };
    auto readString = [&r](std::string& s) { return r.ReadString32(s); };
    if (!ReadEntries(r, columnCount, type.columns, true, 4, readInt)) return false;

    const int32_t integers = type.CountColumns(kDbKindInt);
    const int32_t strings = type.CountColumns(kDbKindString);
    // Each cell takes at least 4 bytes, an integer itself or a string's length: two integers and
    // one string make 12 bytes a row, the least FitsCount may assume.
    const size_t rowBytes = 4 * (static_cast<size_t>(integers) + static_cast<size_t>(strings));
    int32_t rowCount = 0;
    if (!r.ReadInt32(rowCount)) return false;
    if (rowBytes == 0) {
        // Rows without contents take no bytes, so the bytes left cannot bound
        // them; a budget shared by the records of one file does.
        int32_t localBudget = kMaxEmptyRows;
        // With the shared budget of 100,000, a type with 60,000 empty rows leaves 40,000, and a
        // second type of 60,000 fails. A caller without a budget gets a full one for this type.
        int32_t& budget = emptyRowBudget ? *emptyRowBudget : localBudget;
        if (rowCount < 0 || rowCount > budget) {
            r.MarkFailed();
            return false;
        }
        budget -= rowCount;
        type.rows.assign(static_cast<size_t>(rowCount), DbDataRow{{}, {}});
        return true;
    }
    if (!r.FitsCount(rowCount, rowBytes)) return false;
    // New rows start empty rather than as a new data's one string: each is
    // sized to its type at once.
    type.rows.resize(std::min(type.rows.size(), static_cast<size_t>(rowCount)));
    type.rows.resize(static_cast<size_t>(rowCount), DbDataRow{{}, {}});
    return ReadEntries(r, rowCount, type.rows, false, rowBytes, [&](DbDataRow& row) {
        // A row stores all its integers and then all its strings, whatever the order of the
        // columns; position i in each group is slot i.
        return ReadEntries(r, integers, row.integers, true, 4, readInt) &&
               ReadEntries(r, strings, row.strings, true, 4, readString);
    });
}

// The form used in saves: a count and the records, without the version bytes ReadDbDat expects
// around them.
bool ReadDbTypeList(RecordReader& r, std::vector<DbTypeData>& types, size_t* whole) {
    if (whole) *whole = 0;
    int32_t count = 0;
    return r.ReadInt32(count) && ReadTypeRecords(r, count, types, whole, nullptr);
}

DbDatStatus ReadDbDat(RecordReader& r, std::vector<DbTypeData>& types, int32_t& version, DbDatInfo* info) {
    DbDatInfo local;
    DbDatInfo& out = info ? *info : local;
    // Stands when the first byte is missing or no known version; LoadDatabase records it even
    // then.
    version = kDbFormatC0;
    uint8_t first = 0;
    if (!r.ReadUint8(first)) return DbDatStatus::Damaged;
    if (!IsVersion(first)) return DbDatStatus::WrongVersion;
    version = first;
    size_t whole = 0;
    if (!r.ReadInt32(out.typeCount)) return DbDatStatus::Damaged;
    if (!ReadTypeRecords(r, out.typeCount, types, &whole, &out.leads)) {
        // Drops the record that broke off, so that only whole types remain. If the count itself
        // was refused, whole is 0 and the list ends up empty.
        types.resize(whole);
        return DbDatStatus::Damaged;
    }
    uint8_t closing = 0;
    if (!r.ReadUint8(closing)) return DbDatStatus::Damaged;
    out.closingVersion = closing;
    return IsVersion(closing) ? DbDatStatus::Ok : DbDatStatus::WrongClosingVersion;
}

bool ReadDbTypeDef(RecordReader& r, int32_t version, DbTypeDef& def) {
    auto readInt = [&r](int32_t& v) { return r.ReadInt32(v); };
    auto readByte = [&r](uint8_t& v) { return r.ReadUint8(v); };
    auto readString = [&r](std::string& s) { return r.ReadString32(s); };
    if (!r.ReadString32(def.name) || !ReadCounted(r, def.contentNames, true, 4, readString) ||
        !ReadCounted(r, def.dataNames, true, 4, readString) || !r.ReadString32(def.memo))
        return false;
    // The names' count fixes the length of the four lists below. In format 0xC0 nothing more
    // follows, and each content is left with empty texts and lists and a default of 0 in a fresh
    // definition.
    const size_t contents = def.contentNames.size();
    def.contentStrings.resize(contents);
    def.contentStringLists.resize(contents);
    def.contentIntLists.resize(contents);
    def.contentDefaults.resize(contents);
    if (version != kDbFormatC1) return true;
    // These lists are filled from the front and not resized, so a count above the number of
    // contents fails, as does one above the length of contentSettings, 100 in a fresh definition.
    return ReadCounted(r, def.contentSettings, false, 1, readByte) &&
           ReadCounted(r, def.contentStrings, false, 4, readString) &&
           ReadCounted(r, def.contentStringLists, false, 4,
                       [&](std::vector<std::string>& list) { return ReadCounted(r, list, true, 4, readString); }) &&
           ReadCounted(r, def.contentIntLists, false, 4,
                       [&](std::vector<int32_t>& list) { return ReadCounted(r, list, true, 4, readInt); }) &&
           ReadCounted(r, def.contentDefaults, false, 4, readInt);
}

bool ReadDbProject(RecordReader& r, int32_t version, std::vector<DbTypeDef>& defs) {
    int32_t count = 0;
    if (!r.ReadInt32(count) || !r.FitsCount(count, kMinDefinitionBytes)) return false;
    // Cleared only once the count is plausible; a refused count leaves the caller's list as it
    // was.
    defs.clear();
    for (int32_t i = 0; i < count; ++i) {
        if (!ReadDbTypeDef(r, version, defs.emplace_back())) {
            // Removes the entry just added for the definition that broke off.
            defs.pop_back();
            return false;
        }
    }
    return true;
}

int32_t LoadedDbFormatVersion(std::string_view name) {
    auto found = LoadedVersions().find(name);
    return found != LoadedVersions().end() ? found->second : kDbFormatC1;
}

DbLoadResult Database::LoadDatabase(const std::string& name) {
    const std::string datPath = "Data\\" + name + ".dat";
    std::optional<DataFileCursor> dat = LoadScrambledDataFile(datPath, kDatabaseLayout, datPath);
    if (!dat) return ReportMissing(datPath);
    std::vector<DbTypeData> read;
    DbDatStatus status = ReadDbDat(*dat, read, formatVersion);
    // Recorded before the status is looked at, so that a later restore finds the version even if
    // this load was abandoned. The types read so far are kept in the same way.
    LoadedVersions()[name] = formatVersion;
    types = std::move(read);
    // Returns without a message, and the definitions stay as they were; LoadGameDatabases has
    // emptied them beforehand.
    if (status == DbDatStatus::WrongVersion) return DbLoadResult::Abandoned;
    if (status != DbDatStatus::Ok) return ReportDamaged(name);
    dat->VerifyCheck();
    // Frees the \".dat\" bytes before the \".project\" file is read.
    dat.reset();
    return LoadProject(name, formatVersion, definitions);
}

bool Database::RestoreVariableDb(SaveStreamCursor& cursor) {
    uint8_t marker = 0;  // 111 when written; not looked at
    if (!cursor.ReadUint8(marker) || !ReadDbTypeList(cursor, types)) return false;
    // In the format of the variable database's own ".dat", which need not be
    // the one a fresh database assumes.
    formatVersion = LoadedDbFormatVersion(kVariableDbName);
    // Only a missing file ends the program. Damaged definitions have been reported by then, and
    // the restore still counts as done.
    if (LoadProject(kVariableDbName, formatVersion, definitions) == DbLoadResult::Missing)
        EndProgramAfterFatalError(1, "the game ended: a database file is missing");
    return true;
}

bool LoadGameDatabases() {
    // Assigns to the existing objects instead of making new ones, which keeps references to them
    // valid and resets their links too. All are emptied before the first load, so a load that
    // stops early leaves no old tables in the later databases.
    SystemDatabase() = Database();
    UserDatabase() = Database();
    VariableDatabase() = Database();
    CommonEvents() = CommonEventTable();
    const std::pair<Database*, const char*> databases[] = {
        {&SystemDatabase(), kSystemDbName}, {&UserDatabase(), kUserDbName}, {&VariableDatabase(), kVariableDbName}};
    // Stops at the first missing file; an abandoned database does not keep the next from loading.
    for (const auto& [database, name] : databases)
        if (database->LoadDatabase(name) == DbLoadResult::Missing) return false;
    // A common-event file that fails has shown its report; the game goes on
    // with the records it has.
    CommonEvents().LoadCommonEventFile(kCommonEventFileName);
    return true;
}

}  // namespace vorn
