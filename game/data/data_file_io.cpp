#include "game/data/data_file.h"

#include "media/media.h"

namespace vorn {

DataFileRead ReadDataFile(const std::string& path) {
    DataFileRead result;
    StreamHandle stream = FileReadOpen(path.c_str(), 0);
    if (!stream) return result;
    result.status = DataFileStatus::Damaged;
    int size = FileReadSize(path.c_str());
    if (size >= 0 && static_cast<size_t>(size) <= kMaxDataFileSize) {
        result.bytes.assign(static_cast<size_t>(size), 0);
        int read = size == 0 ? 0 : FileRead(result.bytes.data(), size, stream);
        // A plain file answers in whole elements (1), a file inside an archive in bytes.
        if (size == 0 || read == 1 || read == size) result.status = DataFileStatus::Ok;
    }
    FileReadClose(stream);
    if (result.status != DataFileStatus::Ok) result.bytes.clear();
    return result;
}

std::optional<DataFileCursor> LoadScrambledDataFile(const std::string& path, const ScrambledLayout& layout,
                                                    std::string displayName) {
    DataFileRead file = ReadDataFile(path);
    if (file.status == DataFileStatus::Missing) return std::nullopt;
    DataFileCursor cursor(std::move(file.bytes), layout, std::move(displayName));
    if (file.status == DataFileStatus::Damaged) cursor.MarkFailed();
    return cursor;
}

}  // namespace vorn
