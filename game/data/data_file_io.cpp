/*
 * Reads whole data files through the media library's stream handles. ReadDataFile keeps a file
 * that will not open apart from one that opens but cannot be taken whole, and ReportUnreadFile
 * speaks only of the latter. LoadScrambledDataFile builds on both: a damaged file still gives a
 * cursor, while a missing one gives nullopt.
 */
#include "game/data/data_file.h"

#include <cstdint>
#include <string>
#include <utility>

#include "media/media.h"
#include "platform/fs/whole_file.h"

namespace vorn {

DataFileRead ReadDataFile(const std::string& path, size_t maxBytes) {
    DataFileRead result;
    StreamHandle stream = FileReadOpen(path.c_str(), 0);
    if (!stream) return result;
    fs::WholeFile file =
        fs::ReadWhole(FileReadSize(path.c_str()), maxBytes, fs::OverCap::kRefuse, [stream](uint8_t* to, size_t want) {
            // A plain file answers in whole elements (1), a file inside an archive in bytes.
            const int read = FileRead(to, static_cast<int>(want), stream);
            // Turns both kinds of answer into all or nothing: with want = 500, a read of 1 or 500
            // counts as 500, and 300 counts as 0.
            return read == 1 || read == static_cast<int>(want) ? want : 0;
        });
    FileReadClose(stream);
    if (file.status == fs::WholeStatus::kWhole) {
        result.status = DataFileStatus::Ok;
        result.bytes = std::move(file.bytes);
        return result;
    }
    result.status = DataFileStatus::Damaged;
    if (file.status == fs::WholeStatus::kOverCap) {
        result.size = file.size;
        result.limit = file.cap;
    }
    return result;
}

std::string DataFileFailure(const DataFileRead& read) {
    // ReadDataFile sets a limit only for a file over its cap; 0 selects the general text of the
    // status.
    if (read.status != DataFileStatus::Damaged || read.limit == 0) return DataFileFailure(read.status);
    return fs::OverCapReason(read.size, read.limit);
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
    // Gives the cursor the same reason text that was reported above.
    if (file.status == DataFileStatus::Damaged) cursor.MarkUnread(DataFileFailure(file));
    return cursor;
}

}  // namespace vorn
