/*
 * Turns the bytes of a tileset file into a TilesetList and tells how the reading ended.
 * LoadTilesetData opens the file and shows the messages, while ParseTilesetFile starts from bytes
 * and stays silent; both go through ReadTilesetRecords, which hands ReadTilesetsFrom to
 * map_io::ReadFileRecords as a callback. The tilesets are built in a local vector and moved into
 * the caller's list only once the end byte has been read, so a damaged file cannot leave a
 * half-filled list.
 */
#include "game/data/tileset.h"

#include "game/core/message_box.h"
#include "game/data/map_record_span.h"
#include "platform/fs/fs.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

using map_io::RecordSpan;

// Nine empty strings, the check byte, two counts and the skipped byte.
constexpr size_t kMinTilesetBytes = 4 * (1 + kTilesetGraphicCount) + 1 + 4 + 1 + 4;

// False means a field was cut off or a count did not fit. A wrong check byte is not a failure: it
// only clears checkByteOk, and the rest of the record is still read.
bool ReadTilesetFrom(RecordSpan& span, Tileset& tileset, size_t attributeWidth, bool& checkByteOk) {
    if (!span.String32(tileset.name)) return false;
    for (std::string& file : tileset.graphicFiles)
        if (!span.String32(file)) return false;
    uint8_t check;
    int32_t tagCount, attributeCount;
    if (!span.U8(check) || !span.I32(tagCount) || !span.Fits(tagCount, 1)) return false;
    checkByteOk = check == kTilesetRecordCheck;
    // A new Tileset starts with eight tags and eight attributes, so both vectors are resized to
    // the file's count, even when that is 0.
    tileset.tags.resize(static_cast<size_t>(tagCount));
    if (!span.Bytes(tileset.tags) || !span.Skip(1) || !span.I32(attributeCount) ||
        !span.Fits(attributeCount, attributeWidth))
        return false;
    tileset.attributes.resize(static_cast<size_t>(attributeCount));
    if (attributeWidth == 4) return span.I32s(tileset.attributes);
    for (int32_t& value : tileset.attributes) {
        uint8_t byte;  // 0 to 255, never negative
        if (!span.U8(byte)) return false;
        value = byte;
    }
    return true;
}

TilesetFileStatus ReadTilesetsFrom(RecordSpan& span, TilesetList& list, TilesetFileInfo& info) {
    uint8_t version;
    if (!span.U8(version)) return TilesetFileStatus::Damaged;
    info.version = version;
    if (version != kTilesetVersionByteAttributes && version != kTilesetVersionWordAttributes)
        return TilesetFileStatus::UnknownVersion;
    size_t attributeWidth = version == kTilesetVersionByteAttributes ? 1 : 4;
    // kMinTilesetBytes is 46: 36 for nine length fields and 10 for the rest. The count is tested
    // against it before it sizes the vector below.
    if (!span.I32(info.count) || !span.Fits(info.count, kMinTilesetBytes)) return TilesetFileStatus::Damaged;
    std::vector<Tileset> tilesets(static_cast<size_t>(info.count));
    for (size_t i = 0; i < tilesets.size(); ++i) {
        bool checkByteOk = true;
        if (!ReadTilesetFrom(span, tilesets[i], attributeWidth, checkByteOk)) return TilesetFileStatus::Damaged;
        if (!checkByteOk) info.wrongCheckRecords.push_back(static_cast<int32_t>(i));
    }
    uint8_t end;
    if (!span.U8(end)) return TilesetFileStatus::Damaged;
    info.endByte = end;
    // Done before the end byte's value is judged, so WrongEndByte still delivers the tilesets.
    list.tilesets = std::move(tilesets);
    return end == kTilesetEndByte ? TilesetFileStatus::Ok : TilesetFileStatus::WrongEndByte;
}

}  // namespace

TilesetFileStatus ReadTilesetRecords(DataFileCursor& cursor, TilesetList& list, TilesetFileInfo* info) {
    TilesetFileInfo local;
    // The caller's info is not cleared first; wrongCheckRecords is appended to, so pass a fresh
    // one for each file.
    TilesetFileInfo& out = info ? *info : local;
    auto read = [&](RecordSpan& span) {
        TilesetFileStatus result = ReadTilesetsFrom(span, list, out);
        if (result == TilesetFileStatus::Damaged) out.damagedAt = span.position();
        return result;
    };
    return map_io::ReadFileRecords(cursor, TilesetFileStatus::Damaged, out.stoppedAt, read);
}

TilesetFileStatus ParseTilesetFile(std::vector<uint8_t> file, TilesetList& list, TilesetFileInfo* info) {
    DataFileCursor cursor(std::move(file), kTileSetLayout, "TileSetData.dat");
    return ReadTilesetRecords(cursor, list, info);
}

bool LoadTilesetData(TilesetList& list, const std::string& dataFolder, const std::string& fileName) {
    std::optional<std::string> path = fs::ConfineToFolder(dataFolder, fileName);
    if (!path) return false;
    std::optional<DataFileCursor> cursor = LoadScrambledDataFile(*path, kTileSetLayout, *path);
    if (!cursor) return false;
    TilesetFileInfo info;
    TilesetFileStatus status = ReadTilesetRecords(*cursor, list, &info);
    // Must come before the messages below, since an unknown version is reported by the return
    // value alone.
    if (status == TilesetFileStatus::UnknownVersion) return false;
    // A damaged file shows its one report, not one per garbage record.
    if (status != TilesetFileStatus::Damaged)
        for (size_t i = 0; i < info.wrongCheckRecords.size(); ++i)
            ShowMessageBox(text::Sjis("タイルセットのロードに失敗しました、ファイル破損の可能性があります"), "",
                           MessageBoxButtons::Ok);
    // After WrongEndByte the result is false although `list` already holds the new tilesets. The
    // button pressed in the box is not looked at.
    if (status != TilesetFileStatus::Ok) {
        ShowMessageBox(text::Sjis("タイルセットデータの読み込みに失敗しました"), text::Sjis("ファイル読み込みエラー"),
                       MessageBoxButtons::OkCancel);
        return false;
    }
    cursor->VerifyCheck();
    return true;
}

}  // namespace vorn
