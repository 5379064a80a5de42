// The library mode of the scenario engine: the event and data files of a
// scenario folder, parsed in slices of 20 ms, and the queue of due events.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/scenario/external_data.h"
#include "game/scenario/scenario_event.h"

namespace vorn {

// Indexes into the listing flags.
inline constexpr int kOfficialAutoListFound = 0;
inline constexpr int kOfficialFreeListFound = 1;
inline constexpr int kDataKindFoundFirst = 2;  // + data kind
inline constexpr int kScenarioListingFlags = 20;
// The one folder whose files are named by list files.
inline constexpr const char* kOfficialScenarioFolder = "DataOfficial";
inline constexpr int kScenarioSliceMilliseconds = 20;

// Order of the parse counters (the first four also of the listed counters).
enum ScenarioListIndex : int {
    kOfficialAutoList,
    kOfficialFreeList,
    kOtherAutoList,
    kOtherFreeList,
    kExternalDataList,
};

struct ScenarioLibrary {
    std::vector<ScenarioEvent> officialAutoEvents;
    std::vector<ScenarioEvent> otherAutoEvents;
    std::vector<ScenarioEvent> officialFreeEvents;
    std::vector<ScenarioEvent> otherFreeEvents;
    std::vector<ExternalDataFile> externalDataFiles;
    std::array<int32_t, 5> parsed{};  // by ScenarioListIndex
    std::array<int32_t, 4> listed{};  // by ScenarioListIndex, events only
    std::array<uint8_t, kScenarioListingFlags> flags{};
    int32_t loadTotal = 0;
    std::vector<std::vector<ScenarioEvent>> runQueue;
    // Where the data files of the last folder load begin, so that a second
    // load reads its own files and not the earlier folder's.
    int32_t externalDataFirst = 0;

    // The event list of an index below kExternalDataList.
    std::vector<ScenarioEvent>& EventList(int index);

    bool operator==(const ScenarioLibrary&) const = default;
};

// The game's one library.
ScenarioLibrary& ScenarioLibraryInstance();
// Member-by-member copy (the title restart assigns a fresh library).
void AssignScenarioLists(ScenarioLibrary& target, const ScenarioLibrary& source);
// Empties the five lists, keeping counters and flags.
void ClearScenarioLists(ScenarioLibrary& library);

// Lists the event and data files of "Data\" + folder (nothing is parsed).
void LoadScenarioFolder(ScenarioLibrary& library, const std::string& folder);
void LoadScenarioFolder(const std::string& folder);
// Lists the files of one data kind, from its list file (official) or by a
// scan of the folder.
void ListExternalDataFolder(ScenarioLibrary& library, const std::string& folder, const std::string& dataFolder,
                            int32_t kind, bool official);
// Parses listed files for one 20 ms slice; the number of files parsed.
int32_t LoadScenarioStep(ScenarioLibrary& library);
int32_t LoadScenarioStep();
// Replaces the run queue by the listed free-action events of that path
// ("/" reads as "\").
void QueueScenarioEventFile(ScenarioLibrary& library, const std::string& name);
void QueueScenarioEventFile(const std::string& name);

}  // namespace vorn
