/*
 * Turns a Database into the byte images of its two files. The ".dat" image is built in one pass,
 * with room for the header, the version byte, the type count, the type-data records and the
 * version byte again, and is then handed to the scrambling step. The ".project" image is plain and
 * holds the definitions. Both functions take the format from the same formatVersion, so the two
 * files must be written from one unchanged Database to match.
 */
#include "game/data/database_writer.h"

#include <algorithm>
#include <string>

namespace vorn {
namespace {

// Clamps before the cast, because a larger size would otherwise turn into a wrong or negative
// count.
int32_t Count(size_t size) { return static_cast<int32_t>(std::min<size_t>(size, INT32_MAX)); }

// int32 count, then the first `count` entries of a list (as many as it has,
// the rest as default values).
template <typename T, typename WriteOne>
void WriteCounted(RecordWriter& w, const std::vector<T>& list, size_t count, WriteOne writeOne) {
    w.WriteInt32(Count(count));
    for (size_t i = 0; i < count; ++i) writeOne(i < list.size() ? list[i] : T());
}

}  // namespace

void WriteDbTypeData(RecordWriter& w, const DbTypeData& type) {
    // The sign of the first int32 tells the reader which form follows. With three columns, marker
    // -1 gives -1, 3; marker -2 with mode 0 gives -2, 0, 3; marker 0 gives only 3.
    if (type.formatMarker < 0) {
        w.WriteInt32(type.formatMarker);
        if (type.formatMarker <= -2) w.WriteInt32(type.dataNameMode);
    }
    w.WriteInt32(Count(type.columns.size()));
    for (int32_t descriptor : type.columns) w.WriteInt32(descriptor);
    const size_t integers = static_cast<size_t>(type.CountColumns(kDbKindInt));
    const size_t strings = static_cast<size_t>(type.CountColumns(kDbKindString));
    w.WriteInt32(Count(type.rows.size()));
    for (const DbDataRow& row : type.rows) {
        // A row stores no lengths of its own. A short row is padded and a long one cut, since one
        // value too many or too few would shift every row after it.
        for (size_t i = 0; i < integers; ++i) w.WriteInt32(i < row.integers.size() ? row.integers[i] : 0);
        for (size_t i = 0; i < strings; ++i) w.WriteString32(i < row.strings.size() ? row.strings[i] : "");
    }
}

std::vector<uint8_t> WriteDbDatFile(const Database& database, SeedSource& seeds) {
    const uint8_t version = static_cast<uint8_t>(database.formatVersion);
    RecordWriter w;
    w.WriteZeros(kDatabaseLayout.headerLength);
    w.WriteUint8(version);
    w.WriteInt32(Count(database.types.size()));
    for (const DbTypeData& type : database.types) WriteDbTypeData(w, type);
    w.WriteUint8(version);
    std::vector<uint8_t> image = w.Take();
    // Works in place on the finished image, so the closing version byte must already be there.
    FinishScrambledImage(image, kDatabaseLayout, "database", seeds);
    return image;
}

std::vector<uint8_t> WriteDbProjectFile(const Database& database) {
    RecordWriter w;
    auto writeString = [&w](const std::string& s) { w.WriteString32(s); };
    auto writeInt = [&w](int32_t v) { w.WriteInt32(v); };
    w.WriteInt32(Count(database.definitions.size()));
    for (const DbTypeDef& def : database.definitions) {
        w.WriteString32(def.name);
        WriteCounted(w, def.contentNames, def.contentNames.size(), writeString);
        WriteCounted(w, def.dataNames, def.dataNames.size(), writeString);
        w.WriteString32(def.memo);
        // In the other format the next definition starts right after the memo, so further counts
        // here would be read as its name.
        if (database.formatVersion != kDbFormatC1) continue;
        const size_t contents = def.contentNames.size();
        WriteCounted(w, def.contentSettings, std::min(def.contentSettings.size(), kDbContentSettingCount),
                     [&w](uint8_t b) { w.WriteUint8(b); });
        // Capped by the number of contents, as the reader refuses more: 5 strings for 3 contents
        // are written as count 3 and the first 3.
        WriteCounted(w, def.contentStrings, std::min(def.contentStrings.size(), contents), writeString);
        WriteCounted(w, def.contentStringLists, std::min(def.contentStringLists.size(), contents),
                     [&](const std::vector<std::string>& list) { WriteCounted(w, list, list.size(), writeString); });
        WriteCounted(w, def.contentIntLists, std::min(def.contentIntLists.size(), contents),
                     [&](const std::vector<int32_t>& list) { WriteCounted(w, list, list.size(), writeInt); });
        WriteCounted(w, def.contentDefaults, std::min(def.contentDefaults.size(), contents), writeInt);
    }
    return w.Take();
}

}  // namespace vorn
