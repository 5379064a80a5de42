#include "game/data/data_file.h"

#include "media/media.h"

namespace vorn {

DataFileRead ReadDataFile(const std::string& path, size_t maxBytes) {
    DataFileRead result;
    StreamHandle stream = FileReadOpen(path.c_str(), 0);
    if (!stream) return result;
    result.status = DataFileStatus::Damaged;
    const int64_t size = FileReadSize(path.c_str());
    if (size >= 0 && static_cast<uint64_t>(size) > maxBytes) {
        result.size = static_cast<uint64_t>(size);
        result.limit = maxBytes;
    } else if (size >= 0) {
        // Within the cap, so within what one read takes.
        result.bytes.assign(static_cast<size_t>(size), 0);
        const int read = size == 0 ? 0 : FileRead(result.bytes.data(), static_cast<int>(size), stream);
        // A plain file answers in whole elements (1), a file inside an archive in bytes.
        if (size == 0 || read == 1 || read == size) result.status = DataFileStatus::Ok;
    }
    FileReadClose(stream);
    if (result.status != DataFileStatus::Ok) result.bytes.clear();
    return result;
}

std::string DataFileFailure(const DataFileRead& read) {
    if (read.status != DataFileStatus::Damaged || read.limit == 0) return DataFileFailure(read.status);
    return "a file of " + std::to_string(read.size) + " bytes, larger than the " + std::to_string(read.limit >> 20) +
           " MB the player reads whole";
}

void ReportUnreadFile(LoadedKind kind, const std::string& path, const DataFileRead& read) {
    if (read.status == DataFileStatus::Damaged) ReportLoadFailure(kind, path, DataFileFailure(read));
}

std::optional<DataFileCursor> LoadScrambledDataFile(const std::string& path, const ScrambledLayout& layout,
                                                    std::string displayName, LoadedKind kind) {
    DataFileRead file = ReadDataFile(path);
    if (file.status == DataFileStatus::Missing) return std::nullopt;
    ReportUnreadFile(kind, path, file);
    DataFileCursor cursor(std::move(file.bytes), layout, std::move(displayName));
    if (file.status == DataFileStatus::Damaged) cursor.MarkUnread(DataFileFailure(file));
    return cursor;
}

}  // namespace vorn
