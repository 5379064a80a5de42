// Common events: numbered event-command lists that belong to the game rather
// than to a map, all stored in "BasicData\CommonEvent.dat" under the data
// folder. The interpreter starts one by a call, a reservation, automatically
// while its start condition holds, or in parallel.
//
// The file, after a 10-byte header (kCommonEventLayout): the marker 0x8F,
// int32 count, the records, the marker 0x8F. A record: a start byte (not
// looked at), int32 number (replaced by the record's position), trigger
// byte, int32 condition variable, int32 condition value, two setting bytes,
// string32 name, int32 count + event commands, int32 count + extra bytes,
// string32 extra text (only when there is at least one extra byte), and a
// format byte: 0x8E ends the record, 0x8F (or anything else, after a
// report) opens the parameter block: int32 count + string32 names, int32
// count + kind bytes, int32 count + lists of (int32 count + string32), int32
// count + lists of (int32 count + int32), int32 count + int32 defaults, and
// the end byte 0x8F.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/data/data_file.h"
#include "game/data/event_command.h"

namespace vorn {

inline constexpr uint8_t kCommonEventFileMarker = 0x8F;
inline constexpr uint8_t kCommonEventNoParameters = 0x8E;
inline constexpr uint8_t kCommonEventParameters = 0x8F;
inline constexpr uint8_t kCommonEventRecordEnd = 0x8F;

// The file name the loading of all data passes, below "Data\".
inline constexpr const char* kCommonEventFileName = "BasicData\\CommonEvent.dat";

// Start types, the low four bits of the trigger byte.
enum CommonEventStartType : uint8_t {
    kCommonEventByCall = 0,          // a call or a reservation only
    kCommonEventAutoRun = 1,         // by the idle main interpreter while the condition holds
    kCommonEventParallelWhile = 2,   // in a runner of its own while the condition holds
    kCommonEventParallelAlways = 3,  // in a runner of its own
};

inline constexpr int32_t kNewCommonEventTableCount = 10;
inline constexpr size_t kCommonEventParameterSlots = 10;
inline constexpr size_t kCommonEventDefaultSlots = 5;

// One common event. The runtime uses the number, the trigger, the condition
// and the commands; the rest is read, kept and copied with the record.
struct CommonEvent {
    int32_t number = 0;  // its position in the table once loaded
    std::string name;    // CP932, as every text here
    // Low nibble: start type; high nibble: the start condition's comparison
    // (the operators of page conditions and branches). Call only, "equal".
    uint8_t trigger = 0x20;
    int32_t conditionVariable = 2000000;  // a variable code: normal variable 0
    int32_t conditionValue = 0;           // a plain number
    uint8_t settingByte1 = 0;
    uint8_t settingByte2 = 0;
    std::vector<EventCommand> commands{EventCommand()};
    std::vector<uint8_t> extraBytes{0};
    std::string extraText;
    std::vector<std::string> parameterNames = std::vector<std::string>(kCommonEventParameterSlots);
    std::vector<uint8_t> parameterKinds = std::vector<uint8_t>(kCommonEventParameterSlots);
    std::vector<std::vector<std::string>> parameterChoiceTexts =
        std::vector<std::vector<std::string>>(kCommonEventParameterSlots);
    std::vector<std::vector<int32_t>> parameterChoiceValues =
        std::vector<std::vector<int32_t>>(kCommonEventParameterSlots);
    std::vector<int32_t> parameterDefaults = std::vector<int32_t>(kCommonEventDefaultSlots);

    uint8_t startType() const { return trigger & 0x0F; }
    uint8_t conditionOperator() const { return trigger >> 4; }
    void SetTrigger(uint8_t startType, uint8_t conditionOperator) {
        trigger = static_cast<uint8_t>((conditionOperator & 0x0F) << 4 | (startType & 0x0F));
    }
    // Inserts a blank command at the position, clamped to the list (a
    // position past the end appends, a negative one inserts first).
    bool InsertBlankCommand(int32_t position);
    // Whether the parameter data are those of a new record, so the record
    // can be stored without its parameter block.
    bool HasDefaultParameters() const;

    bool operator==(const CommonEvent&) const = default;
};

// The game's common events, indexed by number. A new table holds ten new
// records numbered 0 to 9. A plain value: copied and assigned member by
// member.
class CommonEventTable {
  public:
    std::vector<CommonEvent> events;

    CommonEventTable();

    int32_t count() const { return static_cast<int32_t>(events.size()); }
    // Null for a number outside the table.
    const CommonEvent* Find(int32_t number) const {
        return number >= 0 && number < count() ? &events[static_cast<size_t>(number)] : nullptr;
    }
    // `count` records (a negative count counts as 0): those beyond it are
    // dropped, new ones are new records; then every record is numbered by
    // its position.
    void Resize(int32_t count);

    // Reads "Data\" + fileName through the media library's file functions.
    // False when the file cannot be opened (the message box
    // "コモンイベントデータの読み込みに失敗しました", caption "読み込みエラー"; the
    // table unchanged), when its opening or closing marker is not 0x8F (no
    // report; after a wrong closing marker the records read stay), or when
    // it is damaged: a count or length the file cannot hold, or a field cut
    // off (the message box below, once; the table unchanged). A record
    // whose format or end byte is wrong shows, once per such byte, the
    // message box "コモンイベントファイルの読み込みに失敗しました。\r\nデータの
    // バージョンが違う可能性があります、最新ツールでロードしてください。" (caption
    // "読み込み失敗") and keeps what was read. A scrambled file whose check
    // byte does not match ends the program.
    bool LoadCommonEventFile(const std::string& fileName);

    bool operator==(const CommonEventTable&) const = default;
};

// The game's one table, built on first use; the loading of all data gives
// it a new table and fills it from the file. It never moves; keep no
// reference into its records across a load.
CommonEventTable& CommonEvents();

enum class CommonEventFileStatus {
    Ok,
    WrongOpeningMarker,  // the byte after the header is not 0x8F: nothing read
    WrongClosingMarker,  // every record read; the byte after them is not 0x8F
    Damaged,             // a count or length the file cannot hold, or a field cut off
};

// What one record held besides its fields.
struct CommonEventRecordInfo {
    uint8_t formatByte = kCommonEventNoParameters;
    std::optional<uint8_t> endByte;  // when the parameter block was read
    // Whether the format byte, or the end byte, is not what the format allows.
    bool WrongFormatByte() const {
        return formatByte != kCommonEventNoParameters && formatByte != kCommonEventParameters;
    }
    bool WrongEndByte() const { return endByte && *endByte != kCommonEventRecordEnd; }
};

// What the reader found besides the records, for inspection.
struct CommonEventFileInfo {
    std::optional<uint8_t> openingMarker;
    int32_t count = 0;
    std::vector<CommonEventRecordInfo> records;  // of the records read whole
    std::optional<uint8_t> closingMarker;
    size_t stoppedAt = 0;  // the position after the last field read
    // On Damaged, where reading stopped: just after the count that was
    // refused, or at the field the file's end cut short.
    size_t damagedAt = 0;

    // The reports of wrong format and end bytes the loader shows.
    size_t WrongByteCount() const;
};

// Reads one record at the reader's position into an existing record:
// lists are filled from the front and grown to the stored counts, never
// shrunk, except the commands and the parameter kinds, which end with
// exactly the stored counts; a negative count reads nothing. False when the
// record is damaged (the reader is then marked failed).
bool ReadCommonEvent(RecordReader& reader, CommonEvent& record,
                     CommonEventRecordInfo* info = nullptr);

// Reads the records after the header into `table`: Ok and
// WrongClosingMarker leave it exactly as long as the file's count, every
// record read in place and numbered by its position; otherwise `table` is
// unchanged. Reports nothing and makes no check.
CommonEventFileStatus ReadCommonEventRecords(DataFileCursor& cursor, CommonEventTable& table,
                                             CommonEventFileInfo* info = nullptr);
// The same over the bytes of a whole file.
CommonEventFileStatus ParseCommonEventFile(std::vector<uint8_t> file, CommonEventTable& table,
                                           CommonEventFileInfo* info = nullptr);

}  // namespace vorn
