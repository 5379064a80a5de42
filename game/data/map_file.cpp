/*
 * Turns the records of a map file into a MapData and back. Reading runs over one bounded span:
 * each count is checked against the bytes left before a list is sized from it, and the first
 * failed read ends the whole parse through the chain of bool results. Writing first checks that
 * the map's counts, layer sizes and records can be stored, then puts the fields out in the order
 * the reader takes them, so a change to one side needs the same change on the other. Loading by
 * name adds the path check, the failure reports and the message boxes around the same reader.
 */
#include "game/data/map_file.h"

#include <algorithm>

#include "game/core/base_utils.h"
#include "game/core/message_box.h"
#include "game/data/data_file.h"
#include "game/data/map_record_span.h"
#include "media/base/load_report.h"
#include "platform/fs/fs.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

using map_io::RecordSpan;

// The smallest records, for the count checks.
constexpr size_t kMinEventBytes = 30;  // markers, id, empty name, x, y, counts
// The fields read here come to 59 bytes: 2 markers, 12 for the graphic, 37 for the conditions and
// 8 for the two counts; the other 10 are left for the move route. A value above the true minimum
// would refuse good files.
constexpr size_t kMinPageBytes = 69;   // markers, graphic, conditions, route, counts
// One x, y position takes 12 bytes, an int32 in each of the three layers.
constexpr size_t kCellBytes = 4 * kTileLayerCount;

// A count of records that must all be there; a negative one stands for none.
bool FitsOrNone(RecordSpan& span, int32_t count, size_t minBytesEach) {
    // With 100 bytes left and 30 per record, a count of 3 passes and 4 fails the span. A count of
    // 0 or less passes without a test, and the loops over it then run no times.
    return count <= 0 || span.Fits(count, minBytesEach);
}

// The list grows to the stored count but is not cut down to it. A page starts with three zero
// bytes, so a stored count of 1 replaces the first and leaves the other two at 0. Unlike the
// record counts, a negative count fails here.
bool ReadExtraBytes(RecordSpan& span, std::vector<uint8_t>& bytes) {
    int32_t count;
    if (!span.I32(count) || !span.Fits(count, 1)) return false;
    if (bytes.size() < static_cast<size_t>(count)) bytes.resize(static_cast<size_t>(count));
    return span.Bytes(std::span(bytes).first(static_cast<size_t>(count)));
}

bool ReadHeaderFrom(RecordSpan& span, MapHeader& header) {
    return span.String32(header.name) && span.I32(header.tilesetNumber) && span.I32(header.width) &&
           span.I32(header.height) && span.I32(header.eventCount);
}

bool ReadEventHeaderFrom(RecordSpan& span, MapEventHeader& header) {
    return span.I32(header.id) && span.String32(header.name) && span.I32(header.x) && span.I32(header.y) &&
           span.I32(header.pageCount) && ReadExtraBytes(span, header.extraBytes);
}

bool ReadGraphicFrom(RecordSpan& span, PageGraphic& graphic) {
    uint8_t bytes[4];
    if (!span.I32(graphic.graphicId) || !span.String32(graphic.fileName) || !span.Bytes(bytes)) return false;
    graphic.facing = bytes[0];
    graphic.pattern = bytes[1];
    graphic.opacity = bytes[2];
    graphic.blendMode = bytes[3];
    return true;
}

bool ReadConditionsFrom(RecordSpan& span, PageConditions& conditions) {
    return span.U8(conditions.trigger) && span.Bytes(conditions.operators) &&
           span.I32s(conditions.leftOperands) && span.I32s(conditions.rightOperands);
}

// Reads into a page that still holds its defaults. Both marker bytes are consumed to keep the
// position right, but their values are dropped.
bool ReadPageFrom(RecordSpan& span, EventPage& page) {
    uint8_t marker;
    if (!span.U8(marker) || !ReadGraphicFrom(span, page.graphic) || !ReadConditionsFrom(span, page.conditions))
        return false;
    // ReadMoveRouteFrom can return false without marking the span, hence the explicit Fail.
    if (!map_io::ReadMoveRouteFrom(span, page.route)) {
        span.Fail();  // a route of more commands than any route holds: damage
        return false;
    }
    if (!span.I32(page.commandCount) || !FitsOrNone(span, page.commandCount, map_io::kMinEventCommandBytes))
        return false;
    // Drops the blank command a new page starts with, so a stored count of 0 gives an empty list.
    // The count was checked against the bytes left just above, which bounds the reservation; a
    // negative one stays in commandCount but reserves nothing.
    page.commands.clear();
    page.commands.reserve(static_cast<size_t>(std::max(page.commandCount, 0)));
    for (int32_t i = 0; i < page.commandCount; ++i)
        if (!map_io::AppendEventCommandFrom(span, page.commands)) return false;
    return ReadExtraBytes(span, page.extraBytes) && span.U8(marker);
}

bool ReadEventFrom(RecordSpan& span, MapEvent& event) {
    uint8_t marker;
    int32_t magic;
    if (!span.U8(marker) || !span.I32(magic) || !ReadEventHeaderFrom(span, event) ||
        !FitsOrNone(span, event.pageCount, kMinPageBytes))
        return false;
    // Page 0 goes into the page the event has; the others are added to it.
    for (int32_t i = 0; i < event.pageCount; ++i) {
        // A new event already has one default page, so three stored pages add only two. With a
        // page count of 0 or less that default page stays.
        if (i > 0 || event.pages.empty()) event.pages.emplace_back();
        if (!ReadPageFrom(span, i == 0 ? event.pages.front() : event.pages.back())) return false;
    }
    return span.U8(marker);
}

// Expects a map that was just reset, since events are appended to the list. On failure the map is
// left half filled, and ReadMapRecords clears it.
MapFileStatus ReadMapFrom(RecordSpan& span, MapData& map, MapFileInfo& info) {
    uint8_t marker;
    if (!span.I32(info.formatNumber) || !span.U8(marker)) return MapFileStatus::Damaged;
    // Stored before the test, so the caller can see the wrong byte on NotAMap too.
    info.marker = marker;
    if (marker != kMapMarker) return MapFileStatus::NotAMap;
    MapHeader& header = map.header;
    if (!ReadHeaderFrom(span, header)) return MapFileStatus::Damaged;
    // A map of no cells would leave the map code dividing by its size.
    if (header.width < 1 || header.height < 1 ||
        static_cast<uint64_t>(header.width) * static_cast<uint64_t>(header.height) > span.remaining() / kCellBytes)
        return MapFileStatus::Damaged;
    // Sizes the block to exactly 3 x width x height cells, the number the next read takes from its
    // size. A 20 x 15 map reads 900 values, 3,600 bytes, in one go, because the block has the
    // file's own cell order. The size test above has to come first, or a damaged header could ask
    // for a huge allocation.
    map.ClearTileLayers();
    std::vector<int32_t>& cells = map.layers.cells();
    if (!span.I32s(cells)) return MapFileStatus::Damaged;

    if (!FitsOrNone(span, header.eventCount, kMinEventBytes)) return MapFileStatus::Damaged;
    // Reserved only after the count check, so a damaged count cannot size the list. The -1 given
    // to each new event is overwritten by its stored id.
    map.events.reserve(static_cast<size_t>(std::max(header.eventCount, 0)));
    for (int32_t i = 0; i < header.eventCount; ++i)
        if (!ReadEventFrom(span, map.events.emplace_back(-1))) return MapFileStatus::Damaged;
    // Ascending ids, equal ids in file order: what moving each new event
    // down past larger ids gives, without its quadratic time.
    std::stable_sort(map.events.begin(), map.events.end(),
                     [](const MapEvent& a, const MapEvent& b) { return a.id < b.id; });

    uint8_t end;
    if (!span.U8(end)) return MapFileStatus::Damaged;
    // Kept for inspection only; another value still gives Ok.
    info.endMarker = end;
    return MapFileStatus::Ok;
}

bool Storable(const EventPage& page) {
    return FitsRecordLimits(page.route) &&
           std::all_of(page.commands.begin(), page.commands.end(),
                       [](const EventCommand& c) { return FitsRecordLimits(c); });
}

bool Storable(const MapEvent& event) {
    // Fewer pages than the count states would make PutEvent read past the list. More pages are
    // allowed, but only the counted ones are checked and written.
    if (event.pageCount > 0 && static_cast<size_t>(event.pageCount) > event.pages.size()) return false;
    for (int32_t i = 0; i < event.pageCount; ++i)
        if (!Storable(event.pages[static_cast<size_t>(i)])) return false;
    return true;
}

void PutExtraBytes(RecordWriter& writer, const std::vector<uint8_t>& bytes) {
    writer.WriteInt32(static_cast<int32_t>(bytes.size()));
    writer.WriteBytes(bytes.data(), bytes.size());
}

void PutMapHeader(RecordWriter& writer, const MapHeader& header) {
    writer.WriteString32(header.name);
    writer.WriteInt32(header.tilesetNumber);
    writer.WriteInt32(header.width);
    writer.WriteInt32(header.height);
    writer.WriteInt32(header.eventCount);
}

void PutEventHeader(RecordWriter& writer, const MapEventHeader& header) {
    writer.WriteInt32(header.id);
    writer.WriteString32(header.name);
    writer.WriteInt32(header.x);
    writer.WriteInt32(header.y);
    writer.WriteInt32(header.pageCount);
    PutExtraBytes(writer, header.extraBytes);
}

void PutGraphic(RecordWriter& writer, const PageGraphic& graphic) {
    writer.WriteInt32(graphic.graphicId);
    writer.WriteString32(graphic.fileName);
    const uint8_t bytes[4] = {graphic.facing, graphic.pattern, graphic.opacity, graphic.blendMode};
    writer.WriteBytes(bytes, sizeof bytes);
}

void PutConditions(RecordWriter& writer, const PageConditions& conditions) {
    writer.WriteUint8(conditions.trigger);
    writer.WriteBytes(conditions.operators.data(), conditions.operators.size());
    for (int32_t v : conditions.leftOperands) writer.WriteInt32(v);
    for (int32_t v : conditions.rightOperands) writer.WriteInt32(v);
}

void PutPage(RecordWriter& writer, const EventPage& page) {
    writer.WriteUint8(kEventPageStart);
    PutGraphic(writer, page.graphic);
    PutConditions(writer, page.conditions);
    WriteMoveRoute(writer, page.route);
    // Taken from the list, not from commandCount, so the number always matches the commands that
    // follow. A new page, with a count of 0 and one blank command, is stored with 1.
    writer.WriteInt32(static_cast<int32_t>(page.commands.size()));
    for (const EventCommand& command : page.commands) WriteEventCommand(writer, command);
    PutExtraBytes(writer, page.extraBytes);
    writer.WriteUint8(kEventPageEnd);
}

// Indexes the pages by the count alone, so the event must have passed Storable first.
void PutEvent(RecordWriter& writer, const MapEvent& event) {
    writer.WriteUint8(kMapEventStart);
    writer.WriteInt32(kMapEventMagic);
    PutEventHeader(writer, event);
    for (int32_t i = 0; i < event.pageCount; ++i) PutPage(writer, event.pages[static_cast<size_t>(i)]);
    writer.WriteUint8(kMapEventEnd);
}

}  // namespace

MapFileStatus ReadMapRecords(DataFileCursor& cursor, MapData& map, MapFileInfo* info) {
    MapFileInfo local;
    MapFileInfo& out = info ? *info : local;
    map.Reset();
    auto read = [&](RecordSpan& span) {
        MapFileStatus result = ReadMapFrom(span, map, out);
        // Noted while the span is alive: a failed span marks its reader as failed instead of
        // handing its position back.
        if (result == MapFileStatus::Damaged) out.damagedAt = span.position();
        return result;
    };
    MapFileStatus status = map_io::ReadFileRecords(cursor, MapFileStatus::Damaged, out.stoppedAt, read);
    // Throws away whatever was read before the failure, so callers never see a partial map.
    if (status != MapFileStatus::Ok) map.Reset();
    return status;
}

MapFileStatus ParseMapFile(std::vector<uint8_t> file, MapData& map, MapFileInfo* info) {
    DataFileCursor cursor(std::move(file), kMapLayout, "map");
    return ReadMapRecords(cursor, map, info);
}

bool LoadMapFile(MapData& map, const std::string& dataFolder, const std::string& fileName) {
    // Done before any early return, so the old map is gone even when the name is empty or the file
    // is missing.
    map.Reset();
    const char* caption = text::Sjis("読み込みエラー");
    if (fileName.empty()) {
        ReportLoadFailure(LoadedKind::kMap, "", "the map has no file name in the system database");
        ShowMessageBox(text::Sjis("マップファイル名が設定されていないマップに移動しようとしました。"), caption,
                       MessageBoxButtons::OkCancel);
        return false;
    }
    // A name that leads out of the folder gives no path, and nothing is opened. It then shares the
    // branch below with a file that could not be opened: the player sees the same message, while
    // the report tells the two apart.
    std::optional<std::string> path = fs::ConfineToFolder(dataFolder, fileName);
    std::optional<DataFileCursor> cursor;
    if (path) cursor = LoadScrambledDataFile(*path, kMapLayout, fileName, LoadedKind::kMap);
    if (!cursor) {
        ReportLoadFailure(LoadedKind::kMap, dataFolder + fileName,
                          path ? DataFileFailure(DataFileStatus::Missing) : "the name leaves the game's data folder");
        ShowMessageBox(FormatText(text::Sjis("マップファイル %s がありません"), (dataFolder + fileName).c_str()),
                       caption, MessageBoxButtons::OkCancel);
        return false;
    }
    if (const MapFileStatus status = ReadMapRecords(*cursor, map); status != MapFileStatus::Ok) {
        // One the read named already.
        if (cursor->readFailure().empty())
            ReportLoadFailure(LoadedKind::kMap, dataFolder + fileName,
                              status == MapFileStatus::NotAMap
                                  ? "not a map file (no map marker after its format number)"
                                  : "damaged (it cannot hold what it states)");
        ShowMessageBox(FormatText(text::Sjis("エラー：マップデータ %s が破損しているか、\r\nマップファイル形式ではありません。"),
                                  fileName.c_str()),
                       text::Sjis("マップ移動エラー"), MessageBoxButtons::Ok);
        return false;
    }
    // Reached only when the records were read whole, so a damaged file gets the message box above
    // rather than this check, which ends the program on a mismatch.
    cursor->VerifyCheck();
    return true;
}

std::optional<std::vector<uint8_t>> BuildMapFile(const MapData& map, const std::string& displayName,
                                                 SeedSource& seeds) {
    const MapHeader& header = map.header;
    // The cell block is written as it stands, without its own size. Layers that differ from the
    // header would shift every record behind them when read back.
    if (header.width < 1 || header.height < 1 || map.layers.width() != header.width ||
        map.layers.height() != header.height)
        return std::nullopt;
    // Every refusal that depends on the map's contents comes before the first byte is written.
    // Events beyond the header's count are neither checked nor stored.
    if (header.eventCount > 0 && static_cast<size_t>(header.eventCount) > map.events.size()) return std::nullopt;
    for (int32_t i = 0; i < header.eventCount; ++i)
        if (!Storable(map.events[static_cast<size_t>(i)])) return std::nullopt;

    RecordWriter writer(kMaxDataFileSize);
    // Holds the header's place, so the records start at the offset the layout gives them.
    writer.WriteZeros(kMapLayout.headerLength);
    writer.WriteInt32(kMapFormatNumber);
    writer.WriteUint8(kMapMarker);
    PutMapHeader(writer, header);
    const std::vector<int32_t>& cells = map.layers.cells();
    map_io::WriteInt32s(writer, cells.data(), cells.size());
    for (int32_t i = 0; i < header.eventCount; ++i) PutEvent(writer, map.events[static_cast<size_t>(i)]);
    writer.WriteUint8(kMapEndMarker);
    // The one test for the whole run of writes; the Put functions return nothing, so a failure
    // such as passing the size limit shows up only here.
    if (writer.failed()) return std::nullopt;

    std::vector<uint8_t> image = writer.Take();
    FinishScrambledImage(image, kMapLayout, displayName, seeds);
    return image;
}

bool WriteMapFile(const MapData& map, const std::string& path) {
    std::optional<std::vector<uint8_t>> file = BuildMapFile(map, path);
    // The path is touched only after the image was built, so a map that cannot be stored leaves an
    // old file as it was.
    return file && fs::WriteFileAtomic(path, file->data(), file->size());
}

}  // namespace vorn
