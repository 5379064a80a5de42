/*
 * Holds the game's basic data, loads it from "Game.dat" and can build such a file again. Loading
 * works on a copy of the current record: the file is parsed over it, the values are normalised,
 * and only then does the copy replace the shared record. The archive key is not stored as a
 * string. Two lists of 16-bit numbers are added pair by pair to give the file offset of each
 * character, and the writer creates lists that the reader resolves the same way.
 */
#include "game/data/game_basic_data.h"

#include <algorithm>

#include "game/core/base_utils.h"
#include "game/core/error_box.h"
#include "game/core/message_box.h"
#include "game/core/report_output.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

// Indexed by BasicSetting. The frame rate, index 4, starts as 0, which NormaliseBasicData turns
// into 60 if no file supplies a rate.
constexpr int8_t kDefaultSettings[18] = {32, 8, 8, 1, 0, 1, 0, 3, 0, 0, 0, 6, 6, 0, 0, 4, 4, 0};
constexpr size_t kDefaultStringCount = 8;

// Lengthens a list to `count` entries when it is shorter.
template <typename T>
void LengthenTo(std::vector<T>& list, int32_t count) {
    // Never shortens, so entries beyond a file's count keep their earlier values. The count must
    // not be negative, since the cast would make it a huge size.
    if (list.size() < static_cast<size_t>(count)) list.resize(static_cast<size_t>(count));
}

}  // namespace

// Only the first two strings get text; the rest, the archive key among them, start empty.
GameBasicData::GameBasicData()
    : settings(std::begin(kDefaultSettings), std::end(kDefaultSettings)),
      values(1, 0),
      strings(kDefaultStringCount) {
    strings[kStringTitle] = text::Sjis("新規ゲーム名");
    strings[1] = "0000-0000";
}

// The entries are signed, so a stored byte of 200 comes back as -56.
int GameBasicData::Setting(size_t index) const { return index < settings.size() ? settings[index] : 0; }

const std::string& GameBasicData::String(size_t index) const {
    // Static, so the reference returned for an index beyond the list outlives the call.
    static const std::string empty;
    return index < strings.size() ? strings[index] : empty;
}

GameBasicData& BasicData() {
    static GameBasicData data;
    return data;
}

std::string NormaliseBasicData(GameBasicData& data) {
    // Done before the references below are taken: a resize after that could move the entries and
    // leave them dangling.
    LengthenTo(data.settings, int32_t{kSettingFrameRate} + 1);
    std::string note;
    int8_t& tile = data.settings[kSettingTileSize];
    if (tile != 16 && tile != 32) {
        // The note is made before the assignment because tile refers to the entry itself and would
        // otherwise show the new value.
        note += FormatText("tile size %d read as 32", tile);
        tile = 32;
    }
    // 60 frames per second must split into whole frames per tick.
    int8_t& rate = data.settings[kSettingFrameRate];
    // The test for less than 1 comes first, so a rate of 0 never reaches the division. 30 divides
    // 60 and stays; 40 leaves 20 over and becomes 60.
    if (rate < 1 || rate > 60 || 60 % rate != 0) {
        note += (note.empty() ? "" : "; ") + FormatText("frame rate %d read as 60", rate);
        rate = 60;
    }
    return note;
}

GameDatStatus ParseGameDat(std::vector<uint8_t> file, GameBasicData& data, GameDatLayoutInfo* info) {
    DataFileCursor cursor(std::move(file), kGameDatLayout, "Game.dat");
    return ReadGameDatRecords(cursor, data, info);
}

GameDatStatus ReadGameDatRecords(DataFileCursor& cursor, GameBasicData& data, GameDatLayoutInfo* info) {
    GameDatLayoutInfo local;
    // The layout is filled in as reading goes on, so after a damaged file it shows how far the
    // reader got.
    GameDatLayoutInfo& out = info ? *info : local;
    out.seeds = cursor.seeds();
    out.checkBytes = cursor.checkBytes();

    if (!cursor.ReadInt32(out.settingCount) || !cursor.FitsCount(out.settingCount, 1))
        return GameDatStatus::Damaged;
    LengthenTo(data.settings, out.settingCount);
    if (!cursor.ReadBytes(data.settings.data(), static_cast<size_t>(out.settingCount)))
        return GameDatStatus::Damaged;

    if (!cursor.ReadInt32(out.stringCount) || !cursor.FitsCount(out.stringCount, 4))
        return GameDatStatus::Damaged;
    LengthenTo(data.strings, out.stringCount);
    for (int32_t i = 0; i < out.stringCount; ++i)
        if (!cursor.ReadString32(data.strings[static_cast<size_t>(i)])) return GameDatStatus::Damaged;

    // Each of the key's two index lists lies somewhere in the file, 2 bytes
    // per character, so no longer key can be real.
    if (!cursor.ReadInt32(out.endOffset) || !cursor.ReadInt32(out.keyLength) || out.keyLength < 0 ||
        static_cast<uint64_t>(out.keyLength) > cursor.size() / 2)
        return GameDatStatus::Damaged;
    // A file may hold fewer than three strings, so the key's slot is made sure of here. The list
    // is not resized again below, which keeps the reference valid.
    LengthenTo(data.strings, int32_t{kStringArchiveKey} + 1);
    std::string& key = data.strings[kStringArchiveKey];
    // Discards whatever string the file stored in this slot. The characters are filled in at the
    // end, once both index lists are read.
    key.assign(static_cast<size_t>(out.keyLength), '\0');

    if (!cursor.ReadInt32(out.valueCount) || !cursor.FitsCount(out.valueCount, 2))
        return GameDatStatus::Damaged;
    LengthenTo(data.values, out.valueCount);
    for (int32_t i = 0; i < out.valueCount; ++i)
        if (!cursor.ReadInt16(data.values[static_cast<size_t>(i)])) return GameDatStatus::Damaged;

    if (!cursor.ReadInt32(out.firstListOffset) || !cursor.ReadInt32(out.secondListOffset))
        return GameDatStatus::Damaged;
    struct List {
        int32_t offset;
        // A reference, so the loop's copy of List still fills the vectors in the layout.
        std::vector<int16_t>& entries;
    };
    for (List list : {List{out.firstListOffset, out.firstList}, List{out.secondListOffset, out.secondList}}) {
        list.entries.assign(static_cast<size_t>(out.keyLength), 0);
        // Also done for an empty key, so a bad list offset counts as damage even when there are no
        // entries to read.
        if (!cursor.Seek(list.offset)) return GameDatStatus::Damaged;
        for (int16_t& entry : list.entries)
            if (!cursor.ReadInt16(entry)) return GameDatStatus::Damaged;
    }
    for (size_t i = 0; i < key.size(); ++i) {
        // Added as unsigned 16-bit numbers, so the sum wraps: 55974 and 9818 make 65792, which
        // becomes offset 256.
        uint16_t offset = static_cast<uint16_t>(static_cast<uint16_t>(out.firstList[i]) +
                                                static_cast<uint16_t>(out.secondList[i]));
        std::optional<uint8_t> byte = cursor.ByteAt(offset);
        if (!byte) return GameDatStatus::Damaged;
        key[i] = static_cast<char>(*byte);
    }

    out.endByte = cursor.ByteAt(out.endOffset);
    // An end offset outside the file gives an empty optional, which is unequal to the end byte, so
    // it counts as a wrong end byte and not as damage.
    return out.endByte == kGameDatEndByte ? GameDatStatus::Ok : GameDatStatus::WrongEndByte;
}

bool LoadGameDat(const std::string& fileName) {
    DataFileRead file = ReadDataFile(fileName);
    if (file.status == DataFileStatus::Missing) {
        ShowMessageBox(FormatText(text::Sjis("基本情報データ %s がありません"), fileName.c_str()),
                       text::Sjis("読み込みエラー"), MessageBoxButtons::OkCancel);
        return false;
    }
    ReportUnreadFile(LoadedKind::kData, fileName, file);
    // Starts from the current record, so entries the file lacks keep the values they have now.
    GameBasicData read = BasicData();
    GameDatStatus status = file.status == DataFileStatus::Ok ? ParseGameDat(std::move(file.bytes), read)
                                                               : GameDatStatus::Damaged;
    // Both failures show the box, but only damage stops the load; with a wrong end byte all the
    // records have been read.
    if (status != GameDatStatus::Ok) ShowErrorBox(text::Sjis("基本情報データ Game.dat が破損しています"), "", "");
    if (status == GameDatStatus::Damaged) return false;
    if (const std::string note = NormaliseBasicData(read); !note.empty())
        ReportToLogAndStderr("Game.dat", {note});
    // The entry is sure to exist, because normalising has made the list at least five long.
    read.settings[kSettingMidiUse] = 1;
    BasicData() = std::move(read);
    return true;
}

std::optional<std::vector<uint8_t>> WriteGameDat(const GameBasicData& data, SeedSource& seeds) {
    const std::string& key = data.String(kStringArchiveKey);
    RecordWriter w;
    w.WriteZeros(kGameDatLayout.headerLength);
    w.WriteInt32(static_cast<int32_t>(data.settings.size()));
    w.WriteBytes(data.settings.data(), data.settings.size());
    w.WriteInt32(static_cast<int32_t>(data.strings.size()));
    // The key's slot is written as an empty string, so the strings after it keep their indices.
    for (size_t i = 0; i < data.strings.size(); ++i)
        w.WriteString32(i == kStringArchiveKey ? std::string_view() : std::string_view(data.strings[i]));
    size_t endOffsetAt = w.position();
    // A placeholder, like the two list offsets below; the real values are known only once
    // everything before their targets is written.
    w.WriteInt32(0);
    w.WriteInt32(static_cast<int32_t>(key.size()));
    w.WriteInt32(static_cast<int32_t>(data.values.size()));
    for (int16_t v : data.values) w.WriteInt16(v);
    size_t listOffsetsAt = w.position();
    w.WriteInt32(0);
    w.WriteInt32(0);

    // The key's characters are stored in order after the two lists; each
    // index pair adds up (modulo 65536) to its character's offset.
    size_t firstList = w.position();
    size_t secondList = firstList + 2 * key.size();
    size_t characters = secondList + 2 * key.size();
    // The last character lies at characters + size - 1, so a sum of exactly 65536 still fits. An
    // empty key needs no offsets and passes at any file size.
    if (!key.empty() && characters + key.size() > 0x10000) return std::nullopt;
    std::vector<uint16_t> first(key.size()), second(key.size());
    for (size_t i = 0; i < key.size(); ++i) {
        uint16_t offset = static_cast<uint16_t>(characters + i);
        // Any number would do here, as the second one is chosen to complete the sum.
        first[i] = static_cast<uint16_t>(0x9E37u * (i + 1) + 0x3C6Fu);
        // The difference may be negative; the cast wraps it. For offset 256 and a first number of
        // 55974 it is 9818.
        second[i] = static_cast<uint16_t>(offset - first[i]);
    }
    for (uint16_t v : first) w.WriteInt16(static_cast<int16_t>(v));
    for (uint16_t v : second) w.WriteInt16(static_cast<int16_t>(v));
    w.WriteBytes(key.data(), key.size());
    size_t endOffset = w.position();
    w.WriteUint8(kGameDatEndByte);

    // Patched before the image is taken, while the writer still holds the bytes. The offsets count
    // from the start of the image, header included.
    w.PatchInt32(endOffsetAt, static_cast<int32_t>(endOffset));
    w.PatchInt32(listOffsetsAt, static_cast<int32_t>(firstList));
    w.PatchInt32(listOffsetsAt + 4, static_cast<int32_t>(secondList));
    std::vector<uint8_t> image = w.Take();
    FinishScrambledImage(image, kGameDatLayout, "Game.dat", seeds);
    return image;
}

}  // namespace vorn
