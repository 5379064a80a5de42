// The external data tables of a scenario folder (characters, schools,
// circles, homes, event positions, training commands): comma-separated rows
// that are checked and reported, not stored.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "game/scenario/scenario_line.h"

namespace vorn {

inline constexpr int kExternalDataKinds = 6;
// A data line is read into a buffer of this size.
inline constexpr int kExternalDataLineBuffer = 2048;

// The sub-folder of a data kind 0..5, or nullptr.
const char* ExternalDataFolderName(int32_t kind);

struct ExternalDataFile {
    ExternalDataFile() = default;
    ExternalDataFile(std::string path, int32_t kind) : path(std::move(path)), kind(kind) {}

    std::string path;  // relative to "Data\", CP932
    int32_t kind = 0;
    int32_t headerSeen = -1;  // 1 once the header line has been read

    // Each checks one line's fields and reports what it does not accept.
    void CheckCharacterDataLine(const ScenarioFields& fields);
    void CheckCircleDataLine(const ScenarioFields& fields);
    void CheckHomeDataLine(const ScenarioFields& fields);
    void CheckEventPositionDataLine(const ScenarioFields& fields);
    void CheckTrainingDataLine(const ScenarioFields& fields);

    bool operator==(const ExternalDataFile&) const = default;
};

// Reads "Data\" + file.path and passes every row to its kind's checker; a
// missing file is reported through the error box.
void ReadExternalDataFile(ExternalDataFile& file);

}  // namespace vorn
