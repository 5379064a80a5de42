/*
 * Reads the common-event file into a table and keeps the program's one such table.
 * LoadCommonEventFile opens the file and goes through ReadCommonEventRecords to ReadRecordsFrom,
 * which takes the markers and the count and hands each record to ReadRecordFrom. All of them share
 * one RecordSpan, so a field read at the wrong length shifts everything after it. The reading
 * functions return a status and note odd bytes in the info structures; the message boxes are left
 * to LoadCommonEventFile, which also compares the check byte last.
 */
#include "game/data/common_event.h"

#include <algorithm>
#include <utility>

#include "game/core/message_box.h"
#include "game/data/map_record_span.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

using map_io::RecordSpan;

// Start byte, number, trigger, condition, setting bytes, empty name, the two
// counts and the format byte.
constexpr size_t kMinRecordBytes = 1 + 4 + 1 + 4 + 4 + 2 + 4 + 4 + 4 + 1;

// `count` entries filled from the front of `list`, which grows to the count
// when shorter and never shrinks. A negative count reads nothing; one the
// bytes left cannot hold is damage.
template <typename T, typename ReadOne>
bool FillFromFront(RecordSpan& span, int32_t count, std::vector<T>& list, size_t minBytes,
                   ReadOne readOne) {
    // Returns before the casts to size_t below, where a negative count would become a huge one.
    // The list keeps its entries.
    if (count <= 0) return true;
    // Has to come before the resize, so that a garbage count is refused instead of allocated.
    if (!span.Fits(count, minBytes)) return false;
    // With ten entries in the list, a count of 3 overwrites entries 0 to 2 and leaves 3 to 9 as
    // they were; a count of 12 grows it to twelve.
    if (list.size() < static_cast<size_t>(count)) list.resize(static_cast<size_t>(count));
    for (size_t i = 0; i < static_cast<size_t>(count); ++i)
        if (!readOne(list[i])) return false;
    return true;
}

template <typename T, typename ReadOne>
bool FillCounted(RecordSpan& span, std::vector<T>& list, size_t minBytes, ReadOne readOne) {
    int32_t count;
    // When the count itself is cut off, the && stops here and the unset `count` is not used.
    return span.I32(count) && FillFromFront(span, count, list, minBytes, readOne);
}

// Takes the five lists in the order WriteRecord stores them. The minimum of 4 bytes per entry is
// the int32 length or count that even an empty string or inner list occupies.
bool ReadParameterBlock(RecordSpan& span, CommonEvent& record) {
    auto readString = [&span](std::string& s) { return span.String32(s); };
    auto readInt = [&span](int32_t& v) { return span.I32(v); };
    auto readByte = [&span](uint8_t& v) { return span.U8(v); };
    if (!FillCounted(span, record.parameterNames, 4, readString)) return false;
    // Unlike the other lists, the kinds start empty, so a stored count of 3 leaves exactly three,
    // while ten names with a stored count of 3 stay ten.
    record.parameterKinds.clear();
    return FillCounted(span, record.parameterKinds, 1, readByte) &&
           FillCounted(span, record.parameterChoiceTexts, 4,
                       [&](std::vector<std::string>& list) {
                           return FillCounted(span, list, 4, readString);
                       }) &&
           FillCounted(
               span, record.parameterChoiceValues, 4,
               [&](std::vector<int32_t>& list) { return FillCounted(span, list, 4, readInt); }) &&
           FillCounted(span, record.parameterDefaults, 4, readInt);
}

// Fills the record field by field in file order and stops at the first failure, leaving the
// earlier fields already changed. A caller that needs all or nothing has to pass a copy, as
// ReadRecordsFrom does.
bool ReadRecordFrom(RecordSpan& span, CommonEvent& record, CommonEventRecordInfo& info) {
    uint8_t start;
    int32_t commandCount, extraCount;
    if (!span.U8(start) || !span.I32(record.number) || !span.U8(record.trigger) ||
        !span.I32(record.conditionVariable) || !span.I32(record.conditionValue) ||
        !span.U8(record.settingByte1) || !span.U8(record.settingByte2) ||
        !span.String32(record.name) || !span.I32(commandCount))
        return false;
    // Commands are appended below, so the blank command of a new record, or an earlier list, would
    // otherwise stay in front of the stored ones.
    record.commands.clear();
    if (commandCount > 0) {
        if (!span.Fits(commandCount, map_io::kMinEventCommandBytes)) return false;
        record.commands.reserve(static_cast<size_t>(commandCount));
        for (int32_t i = 0; i < commandCount; ++i)
            if (!map_io::AppendEventCommandFrom(span, record.commands)) return false;
    }
    if (!span.I32(extraCount) || !FillFromFront(span, extraCount, record.extraBytes, 1,
                                                [&span](uint8_t& v) { return span.U8(v); }))
        return false;
    // The text is stored only after at least one extra byte. Reading it for a count of 0 would
    // take the format byte as part of a string length; the record keeps its old text instead.
    if (extraCount >= 1 && !span.String32(record.extraText)) return false;
    if (!span.U8(info.formatByte)) return false;
    // The parameter lists stay as the record held them, which for a new record are the defaults.
    // Any other byte, even an unknown one, goes on to the parameter block.
    if (info.formatByte == kCommonEventNoParameters) return true;
    uint8_t end;
    if (!ReadParameterBlock(span, record) || !span.U8(end)) return false;
    info.endByte = end;
    return true;
}

CommonEventFileStatus ReadRecordsFrom(RecordSpan& span, CommonEventTable& table,
                                      CommonEventFileInfo& info) {
    uint8_t marker;
    if (!span.U8(marker)) return CommonEventFileStatus::Damaged;
    info.openingMarker = marker;
    if (marker != kCommonEventFileMarker) return CommonEventFileStatus::WrongOpeningMarker;
    // A record takes at least 29 bytes, so a count of 100 needs 2900 bytes still unread.
    if (!span.I32(info.count) || !span.Fits(info.count, kMinRecordBytes))
        return CommonEventFileStatus::Damaged;
    // Read in place, as the table's own records would be, but into a copy,
    // so a damaged file leaves the table as it was.
    CommonEventTable read = table;
    read.Resize(info.count);
    for (CommonEvent& record : read.events) {
        CommonEventRecordInfo recordInfo;
        if (!ReadRecordFrom(span, record, recordInfo)) return CommonEventFileStatus::Damaged;
        // Only whole records are noted, so after damage a list that began empty has as many
        // entries as the index of the record that failed.
        info.records.push_back(recordInfo);
    }
    read.Resize(info.count);  // the stored numbers give way to the positions
    uint8_t closing;
    // A file that ends just before this marker counts as damaged, and the table stays unchanged
    // although every record was read.
    if (!span.U8(closing)) return CommonEventFileStatus::Damaged;
    info.closingMarker = closing;
    // The move comes before the marker is compared, which is why a wrong closing marker still
    // delivers the records.
    table = std::move(read);
    return closing == kCommonEventFileMarker ? CommonEventFileStatus::Ok
                                             : CommonEventFileStatus::WrongClosingMarker;
}

void ReportWrongVersion() {
    ShowMessageBox(
        text::Sjis("コモンイベントファイルの読み込みに失敗しました。\r\n"
                   "データのバージョンが違う可能性があります、最新ツールでロードしてください。"),
        text::Sjis("読み込み失敗"), MessageBoxButtons::Ok);
}

}  // namespace

bool CommonEvent::InsertBlankCommand(int32_t position) {
    // Clamped as a 64-bit signed value before the cast, so a negative position cannot wrap. With
    // three commands, -1 gives 0 and 7 gives 3, the end.
    size_t at = static_cast<size_t>(
        std::clamp<int64_t>(position, 0, static_cast<int64_t>(commands.size())));
    commands.insert(commands.begin() + static_cast<std::ptrdiff_t>(at), EventCommand());
    return true;
}

bool CommonEvent::HasDefaultParameters() const {
    // Comparing with a real new record keeps this in step with the defaults in the struct. Lengths
    // count too: ten empty names match, eleven do not.
    static const CommonEvent fresh;
    return parameterNames == fresh.parameterNames && parameterKinds == fresh.parameterKinds &&
           parameterChoiceTexts == fresh.parameterChoiceTexts &&
           parameterChoiceValues == fresh.parameterChoiceValues &&
           parameterDefaults == fresh.parameterDefaults;
}

CommonEventTable::CommonEventTable() {
    Resize(kNewCommonEventTableCount);
}

// Renumbers every record, not just the new ones. Code that inserts into or erases from `events`
// directly leaves stale numbers until this runs.
void CommonEventTable::Resize(int32_t count) {
    events.resize(static_cast<size_t>(std::max(count, 0)));
    for (size_t i = 0; i < events.size(); ++i) events[i].number = static_cast<int32_t>(i);
}

// A record can count twice: format byte 0x90 with end byte 0x00 adds 2. One with format byte 0x8E
// adds nothing, since no end byte was read for it.
size_t CommonEventFileInfo::WrongByteCount() const {
    size_t count = 0;
    for (const CommonEventRecordInfo& r : records)
        count += size_t{r.WrongFormatByte()} + size_t{r.WrongEndByte()};
    return count;
}

bool ReadCommonEvent(RecordReader& reader, CommonEvent& record, CommonEventRecordInfo* info) {
    CommonEventRecordInfo local;
    RecordSpan span(reader);
    if (ReadRecordFrom(span, record, info ? *info : local)) return true;
    // Reached for a refused count as well as for a field cut off, so both leave the reader marked
    // as failed.
    span.Fail();
    return false;
}

// Pass a fresh `info`: the notes on records are appended to its list, not put in place of old
// ones.
CommonEventFileStatus ReadCommonEventRecords(DataFileCursor& cursor, CommonEventTable& table,
                                             CommonEventFileInfo* info) {
    CommonEventFileInfo local;
    CommonEventFileInfo& out = info ? *info : local;
    auto read = [&](RecordSpan& span) {
        CommonEventFileStatus result = ReadRecordsFrom(span, table, out);
        if (result == CommonEventFileStatus::Damaged) out.damagedAt = span.position();
        return result;
    };
    return map_io::ReadFileRecords(cursor, CommonEventFileStatus::Damaged, out.stoppedAt, read);
}

// The cursor ends with this call, so the check byte is neither compared here nor available to the
// caller afterwards.
CommonEventFileStatus ParseCommonEventFile(std::vector<uint8_t> file, CommonEventTable& table,
                                           CommonEventFileInfo* info) {
    DataFileCursor cursor(std::move(file), kCommonEventLayout, "CommonEvent.dat");
    return ReadCommonEventRecords(cursor, table, info);
}

bool CommonEventTable::LoadCommonEventFile(const std::string& fileName) {
    const std::string path = "Data\\" + fileName;
    // Empty only when the file cannot be opened. One that opened but could not be read whole
    // arrives as a failed cursor and ends in the Damaged branch below.
    std::optional<DataFileCursor> cursor = LoadScrambledDataFile(path, kCommonEventLayout, path);
    if (!cursor) {
        ShowMessageBox(text::Sjis("コモンイベントデータの読み込みに失敗しました"),
                       text::Sjis("読み込みエラー"), MessageBoxButtons::Ok);
        return false;
    }
    CommonEventFileInfo info;
    CommonEventFileStatus status = ReadCommonEventRecords(*cursor, *this, &info);
    if (status == CommonEventFileStatus::Damaged) {
        // One report for the file, not one per garbage record.
        ReportWrongVersion();
        return false;
    }
    // Also runs after a wrong closing marker, whose records were kept. After a wrong opening
    // marker there are no records, so no box appears.
    for (size_t i = 0; i < info.WrongByteCount(); ++i) ReportWrongVersion();
    if (status != CommonEventFileStatus::Ok) return false;
    // The sum runs from the header to the cursor's position, so this belongs right after the
    // closing marker, before anything moves the cursor.
    cursor->VerifyCheck();
    return true;
}

CommonEventTable& CommonEvents() {
    static CommonEventTable table;
    return table;
}

}  // namespace vorn
