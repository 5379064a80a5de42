// The databases of a game: the system database (the engine's settings the
// game fills in), the user database (the game's own tables) and the variable
// database (tables the running game changes and every save keeps). Each is a
// list of types; a type is a table whose rows are its data and whose columns
// are its contents, each content an integer or a string. Beside the tables
// stand the definitions: names, memo and defaults.
//
// Cells are reached by numbers that come from game data and events, so every
// accessor checks them; the reports a missing cell gives are part of the
// behaviour games rely on (they go through the error box, and play goes on
// with the fallback value).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

class SaveStreamCursor;

// The two formats of the database files.
inline constexpr int32_t kDbFormatC0 = 0xC0;
inline constexpr int32_t kDbFormatC1 = 0xC1;

// A column descriptor is kind * 1000 + slot: an integer content lives in the
// row's integers at index slot, a string content in its strings.
inline constexpr int32_t kDbKindInt = 1;
inline constexpr int32_t kDbKindString = 2;
constexpr int32_t DbColumnKind(int32_t descriptor) { return descriptor / 1000; }
constexpr int32_t DbColumnSlot(int32_t descriptor) { return descriptor % 1000; }
constexpr int32_t DbColumnDescriptor(int32_t kind, int32_t slot) { return kind * 1000 + slot; }

// One data of a type.
struct DbDataRow {
    std::vector<int32_t> integers;
    std::vector<std::string> strings = std::vector<std::string>(1);  // CP932

    bool operator==(const DbDataRow&) const = default;
};

// One type's table, from the ".dat" file.
struct DbTypeData {
    std::vector<int32_t> columns = {DbColumnDescriptor(kDbKindString, 0)};
    std::vector<DbDataRow> rows = std::vector<DbDataRow>(1);
    int32_t formatMarker = -2;  // -1 or -2 (and below) as read; a type in a save carries -2
    // How the names of the data are found: 0 the definition's own list; 1 the
    // first string of each row; 2 the names of the nearest earlier type whose
    // mode is not 2; 10000 + t, 20000 + t, 30000 + t: those of type t of the
    // database behind link 1, 2 or 3.
    int32_t dataNameMode = 0;

    // The number of columns of each kind: every row holds that many integers
    // and strings.
    int32_t CountColumns(int32_t kind) const;

    bool operator==(const DbTypeData&) const = default;
};

inline constexpr size_t kDbContentSettingCount = 100;

// One type's definition, from the ".project" file. Only the names and the
// defaults are used by the game; the rest is kept as read.
struct DbTypeDef {
    std::string name;  // CP932, as all texts here
    std::string memo;
    std::vector<std::string> dataNames = std::vector<std::string>(1);
    std::vector<std::string> contentNames = std::vector<std::string>(1);
    std::vector<uint8_t> contentSettings = std::vector<uint8_t>(kDbContentSettingCount);
    std::vector<std::string> contentStrings = std::vector<std::string>(1);
    std::vector<std::vector<std::string>> contentStringLists = std::vector<std::vector<std::string>>(1);
    std::vector<std::vector<int32_t>> contentIntLists = std::vector<std::vector<int32_t>>(1);
    // The value a new or initialised data takes in each integer content.
    std::vector<int32_t> contentDefaults = std::vector<int32_t>(1);

    bool operator==(const DbTypeDef&) const = default;
};

// Names one of the three global databases without pointing into it.
enum class DbId : uint8_t { None, System, User, Variable };

enum class DbLoadResult {
    Loaded,
    // A version byte was wrong or the file is damaged (reported, except for
    // the first version byte); the game goes on with what was read.
    Abandoned,
    // A file is missing: the message box has been shown and the program must
    // end (the library ended, exit code 1).
    Missing,
};

// The text of a name that cannot be found.
const std::string& DbNoDataText();
// The text of a string cell that cannot be read.
inline constexpr const char* kDbErrorText = "<<ERROR>>";

class Database {
public:
    static constexpr int kLinkCount = 3;
    // Growing a type past this many data is refused: the variable-ID space
    // reaches data 0 to 9,999, and nothing else asks for more.
    static constexpr int32_t kMaxGrownDataCount = 100'000;

    // Types and definitions by type number (the same length after a load).
    std::vector<DbTypeData> types;
    std::vector<DbTypeDef> definitions;
    // The format its ".dat" file was read in; 0xC1 until then.
    int32_t formatVersion = kDbFormatC1;

    // Cells. Reports go through the error box and set DbReadErrorFlag().
    // The integer of a cell: a type past the end reports and gives 0; a data
    // past the end (any data of a type without data) reports and gives the
    // content's default; a negative number or a content outside the type
    // gives -1, a string content 0, both without a report.
    int32_t GetDbIntValue(int32_t type, int32_t data, int32_t content, int32_t* out = nullptr) const;
    // The string of a cell, kDbErrorText when it cannot be read: a type, data
    // or content past the end reports; a negative number or an integer
    // content does not.
    std::string GetDbStringValue(int32_t type, int32_t data, int32_t content, std::string* out = nullptr) const;
    // False (nothing stored) unless the cell exists and is of the value's kind.
    bool SetDbIntValue(int32_t type, int32_t data, int32_t content, int32_t value);
    bool SetDbStringValue(int32_t type, int32_t data, int32_t content, std::string_view value);

    int32_t GetDbTypeCount() const;
    // -1 for a type that does not exist or has no data.
    int32_t GetDbDataCount(int32_t type) const;
    // The number of columns; -1 for a type that does not exist.
    int32_t GetDbContentCount(int32_t type) const;
    // kDbKindInt or kDbKindString (or whatever kind a descriptor holds); -1
    // when the definitions have no such type or content, or the table no
    // such column.
    int32_t GetDbColumnKind(int32_t type, int32_t content) const;

    // Names, DbNoDataText() outside the definitions.
    std::string GetDbTypeName(int32_t type) const;
    std::string GetDbContentName(int32_t type, int32_t content) const;
    // Resolved by the type's data-name mode.
    std::string GetDbDataName(int32_t type, int32_t data) const;

    // Grows or cuts a type's data; new data take the defaults and empty
    // names. A type past the end is reported; a negative type or count, or
    // growth past kMaxGrownDataCount, changes nothing.
    void SetDbDataCount(int32_t type, int32_t count);
    // Sets one data back to the type's defaults (a type past the end is reported).
    void InitDbData(int32_t type, int32_t data);

    void CopyDatabase(const Database& other) { *this = other; }

    // Links are used only to resolve data names; nothing in the game sets them.
    DbId link(int index) const;
    void SetDbLink(int index, DbId target);

    // Reads "Data\" + name + ".dat" and ".project" into this database
    // (database_files.cpp).
    DbLoadResult LoadDatabase(const std::string& name);
    // Reads the variable-database section of a save at the cursor, then the
    // variable database's definitions in the format its ".dat" file had.
    // False when the section ends early (the cursor's overrun flag is set).
    bool RestoreVariableDb(SaveStreamCursor& cursor);

    bool operator==(const Database&) const = default;

private:
    std::string DataName(int32_t type, int32_t data, int depth) const;
    int32_t NameMode(int32_t type) const;
    int32_t ContentDefault(int32_t type, int32_t content) const;
    // The row of a cell that exists and is of `kind`, and the cell's slot in it.
    DbDataRow* CellRow(int32_t type, int32_t data, int32_t content, int32_t kind, size_t& slot);
    void ApplyDefaults(int32_t type, DbDataRow& row) const;

    std::array<DbId, kLinkCount> links_{};
};

// The three databases, built empty on first use and replaced by the loading
// of all data. They never move, so a reference to one stays valid; keep no
// reference into their lists.
Database& SystemDatabase();
Database& UserDatabase();
Database& VariableDatabase();
// Null for DbId::None.
Database* GlobalDatabase(DbId id);

// Set to 1 by GetDbIntValue and GetDbStringValue after a report; the event
// interpreter adds its location to the report and clears it.
int32_t& DbReadErrorFlag();

}  // namespace vorn
