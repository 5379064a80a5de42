// The database files and the loading of all data.
//
// Each database is two files under "Data\": a scrambled ".dat" with the
// tables and a plain ".project" with the definitions. The ".project" does not
// say its format: it has the format of its ".dat" (0xC0 ends each definition
// after the memo, 0xC1 goes on with the per-content settings and defaults).
//
// The readers below report nothing; the loaders built on them report in the
// game's words. Every count is checked against the bytes left, so a damaged
// file gives a failed read, never a huge allocation.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/database.h"
#include "game/data/record_io.h"

namespace vorn {

// The names LoadDatabase takes, below "Data\".
inline constexpr const char* kSystemDbName = "BasicData\\SysDataBase";
inline constexpr const char* kUserDbName = "BasicData\\DataBase";
inline constexpr const char* kVariableDbName = "BasicData\\CDataBase";

// One type-data record: int32 lead (>= 0: the column count itself; -1: marker
// -1, then the column count; <= -2: the marker, then int32 data-name mode and
// the column count), the descriptors, int32 row count and the rows (per row
// its integers, then its strings). Read in place: a lead >= 0 keeps the
// type's marker and mode. `lead` receives the lead when given. Rows of a
// type without contents take no bytes: they come out of `emptyRowBudget`
// (shared by the records of one file; 100,000 for this record alone when
// not given), and a count beyond it fails.
bool ReadDbTypeData(RecordReader& reader, DbTypeData& type, int32_t* lead = nullptr,
                    int32_t* emptyRowBudget = nullptr);
// int32 count and that many records, overwriting `types` in place and
// appending the rest as they are read; `whole` receives the number of records
// read completely.
bool ReadDbTypeList(RecordReader& reader, std::vector<DbTypeData>& types, size_t* whole = nullptr);

enum class DbDatStatus {
    Ok,
    WrongVersion,         // the first version byte is neither 0xC0 nor 0xC1: nothing read
    Damaged,              // a count or length runs past the end of the file
    WrongClosingVersion,  // every record read; the closing byte is no version
};
// What a ".dat" holds besides its tables, for inspection.
struct DbDatInfo {
    int32_t typeCount = 0;
    std::vector<int32_t> leads;  // per type read
    int32_t closingVersion = -1; // -1 when it was not reached
};
// The body of a ".dat" at the reader's position (after the header): version
// byte, int32 type count, the records, closing version byte. `version` is
// 0xC0 unless the first byte is a version. `types` keeps the records read
// whole when the file is damaged.
DbDatStatus ReadDbDat(RecordReader& reader, std::vector<DbTypeData>& types, int32_t& version,
                      DbDatInfo* info = nullptr);

// One definition in the given format. Counts beyond the format (more than 100
// setting bytes, more per-content entries than contents) fail.
bool ReadDbTypeDef(RecordReader& reader, int32_t version, DbTypeDef& def);
// A whole ".project": int32 count and that many definitions; `defs` keeps the
// definitions read whole when it fails.
bool ReadDbProject(RecordReader& reader, int32_t version, std::vector<DbTypeDef>& defs);

// The format the last ".dat" load of a database found, by name (0xC1 when
// none was loaded yet): a save load reads the variable database's
// ".project" again in this format.
int32_t LoadedDbFormatVersion(std::string_view name);

// The common-event steps of the loading of all data, filled in by the
// common-event reader; until then they do nothing.
struct CommonEventLoadSteps {
    std::function<void()> resetTable;  // a fresh common-event table
    std::function<bool()> loadTable;   // "BasicData\CommonEvent.dat"; false: the program must end
};
// Installs the steps and returns the ones they replace.
CommonEventLoadSteps SetCommonEventLoadSteps(CommonEventLoadSteps steps);

// The loading of all data, at start-up and at every title restart after the
// first: fresh system, user and variable databases, a fresh common-event
// table, the three databases loaded in that order, then the common events.
// False when a file is missing: its message box has been shown, nothing
// further was loaded, and the caller must end the program (the library
// ended, exit code 1).
bool LoadGameDatabases();

}  // namespace vorn
