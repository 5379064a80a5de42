/*
 * Turns a table of common events into the bytes of a scrambled data file and can put them on disk.
 * BuildCommonEventFile reserves the header, writes the records between two markers through one
 * RecordWriter, and lets FinishScrambledImage scramble the body and fill the header. WriteRecord
 * has to match ReadRecordFrom field for field, so a change to one needs the same change in the
 * other.
 */
#include "game/data/common_event_writer.h"

#include "platform/fs/fs.h"

namespace vorn {
namespace {

// Nests for lists of lists: ten empty inner lists become the count 10 and ten zero counts, 44
// bytes.
template <typename T, typename WriteOne>
void WriteCounted(RecordWriter& writer, const std::vector<T>& list, WriteOne writeOne) {
    writer.WriteInt32(static_cast<int32_t>(list.size()));
    for (const T& entry : list) writeOne(entry);
}

// False only when a command cannot be written; other trouble is left to the writer's own failed
// state. The number passed in is stored instead of record.number, so a stale number does not reach
// the file.
bool WriteRecord(RecordWriter& w, const CommonEvent& record, int32_t number) {
    w.WriteUint8(kCommonEventRecordStart);
    w.WriteInt32(number);
    w.WriteUint8(record.trigger);
    w.WriteInt32(record.conditionVariable);
    w.WriteInt32(record.conditionValue);
    w.WriteUint8(record.settingByte1);
    w.WriteUint8(record.settingByte2);
    w.WriteString32(record.name);
    w.WriteInt32(static_cast<int32_t>(record.commands.size()));
    for (const EventCommand& command : record.commands)
        if (!WriteEventCommand(w, command)) return false;
    w.WriteInt32(static_cast<int32_t>(record.extraBytes.size()));
    w.WriteBytes(record.extraBytes.data(), record.extraBytes.size());
    // Mirrors the reader's test for at least one extra byte. A text without extra bytes is not
    // stored.
    if (!record.extraBytes.empty()) w.WriteString32(record.extraText);
    if (record.HasDefaultParameters()) {
        w.WriteUint8(kCommonEventNoParameters);
        return true;
    }
    w.WriteUint8(kCommonEventParameters);
    auto writeString = [&w](const std::string& s) { w.WriteString32(s); };
    auto writeInt = [&w](int32_t v) { w.WriteInt32(v); };
    WriteCounted(w, record.parameterNames, writeString);
    WriteCounted(w, record.parameterKinds, [&w](uint8_t v) { w.WriteUint8(v); });
    WriteCounted(w, record.parameterChoiceTexts,
                 [&](const std::vector<std::string>& list) { WriteCounted(w, list, writeString); });
    WriteCounted(w, record.parameterChoiceValues,
                 [&](const std::vector<int32_t>& list) { WriteCounted(w, list, writeInt); });
    WriteCounted(w, record.parameterDefaults, writeInt);
    w.WriteUint8(kCommonEventRecordEnd);
    return true;
}

}  // namespace

std::optional<std::vector<uint8_t>> BuildCommonEventFile(const CommonEventTable& table,
                                                         SeedSource& seeds) {
    RecordWriter writer(kMaxDataFileSize);
    // Holds the header's place so the body starts at its final offset; the real header bytes come
    // from FinishScrambledImage.
    writer.WriteZeros(kCommonEventLayout.headerLength);
    writer.WriteUint8(kCommonEventFileMarker);
    writer.WriteInt32(table.count());
    for (size_t i = 0; i < table.events.size(); ++i)
        if (!WriteRecord(writer, table.events[i], static_cast<int32_t>(i))) return std::nullopt;
    writer.WriteUint8(kCommonEventFileMarker);
    // One test after the last field covers all the writes above, before the image is taken and
    // scrambled.
    if (writer.failed()) return std::nullopt;
    std::vector<uint8_t> image = writer.Take();
    FinishScrambledImage(image, kCommonEventLayout, "CommonEvent.dat", seeds);
    return image;
}

bool WriteCommonEventFile(const CommonEventTable& table, const std::string& path) {
    std::optional<std::vector<uint8_t>> file = BuildCommonEventFile(table);
    // When the build gives nothing, the && stops before the path is touched.
    return file && fs::WriteFileAtomic(path, file->data(), file->size());
}

}  // namespace vorn
