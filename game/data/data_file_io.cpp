#include "game/data/data_file.h"

#include <algorithm>

#include "media/media.h"

namespace vorn {
namespace {

// The file's `size` bytes into `bytes`, a stretch at a time: reserved whole
// but written only by the reads, so that a file of tens of megabytes (a
// BGM) is not first filled with zeros.
bool ReadStretches(StreamHandle stream, size_t size, std::vector<uint8_t>& bytes) {
    bytes.reserve(size);
    uint8_t stretch[1 << 16];
    while (bytes.size() < size) {
        const int want = static_cast<int>(std::min(sizeof stretch, size - bytes.size()));
        // A plain file answers in whole elements (1), a file inside an archive in bytes.
        const int read = FileRead(stretch, want, stream);
        if (read != 1 && read != want) return false;
        bytes.insert(bytes.end(), stretch, stretch + want);
    }
    return true;
}

}  // namespace

DataFileRead ReadDataFile(const std::string& path, size_t maxBytes) {
    DataFileRead result;
    StreamHandle stream = FileReadOpen(path.c_str(), 0);
    if (!stream) return result;
    result.status = DataFileStatus::Damaged;
    const int64_t size = FileReadSize(path.c_str());
    if (size >= 0 && static_cast<uint64_t>(size) > maxBytes) {
        result.size = static_cast<uint64_t>(size);
        result.limit = maxBytes;
    } else if (size >= 0 && ReadStretches(stream, static_cast<size_t>(size), result.bytes)) {
        result.status = DataFileStatus::Ok;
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
