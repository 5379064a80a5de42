#include "game/scenario/scenario_library.h"

#include <algorithm>
#include <array>
#include <climits>
#include <optional>
#include <utility>

#include "game/scenario/event_parser.h"
#include "game/scenario/scenario_files.h"
#include "game/scenario/scenario_line.h"
#include "media/media.h"
#include "platform/clock/clock.h"
#include "platform/fs/fs.h"

namespace vorn {

namespace {

constexpr int kEventLists = 4;

bool InsideData(const std::string& relative) { return ScenarioDataPath(relative).has_value(); }

// The first word of a list line: leading blanks skipped, up to the next
// blank or tab. Empty for a line of blanks only.
std::string FirstWord(const std::string& line) {
    const size_t begin = line.find_first_not_of(" \t");
    if (begin == std::string::npos) return {};
    const size_t end = line.find_first_of(" \t", begin);
    return line.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// Calls add(word) for each file named by "Data\" + listPath; false when the
// list cannot be opened. The list ends at its first empty line.
template <typename Add>
bool ReadListFile(const std::string& listPath, Add add) {
    const StreamHandle stream = OpenScenarioFile(listPath);
    if (stream == 0) return false;
    ScenarioLineReader lines(stream, "Data\\" + listPath);
    std::string line;
    while (FileReadEof(stream) == 0) {
        if (!lines.Read(line) || line.empty()) break;
        const std::string word = FirstWord(line);
        if (!word.empty()) add(word);
    }
    FileReadClose(stream);
    return true;
}

// Whether the system's "*.tx?" takes the name: the extension is three
// letters beginning with "tx".
bool MatchesScan(const std::string& name) {
    return name.size() >= 4 && name[name.size() - 4] == '.' && fs::MatchWildcard("*.tx?", name);
}

// Calls add(name) for each "*.tx?" entry of "Data\" + folderPath (folders
// included), in listing order; false when it is no folder.
template <typename Add>
bool ScanFolder(const std::string& folderPath, Add add) {
    const std::optional<std::string> path = ScenarioDataPath(folderPath);
    if (!path) return false;
    const std::optional<std::vector<fs::DirEntry>> entries = fs::ListDirectory(*path);
    if (!entries) return false;
    for (const fs::DirEntry& entry : *entries)
        if (MatchesScan(entry.name) && InsideData(folderPath + "\\" + entry.name)) add(entry.name);
    return true;
}

void ListEvents(ScenarioLibrary& library, const std::string& folder, bool official, bool free) {
    const int index = official ? (free ? kOfficialFreeList : kOfficialAutoList)
                               : (free ? kOtherFreeList : kOtherAutoList);
    const std::string prefix = folder + (free ? "\\Event_Free\\" : "\\Event_Auto\\");
    std::vector<ScenarioEvent>& list = library.EventList(index);
    auto add = [&](const std::string& name) {
        if (!InsideData(prefix + name)) return;
        list.emplace_back(prefix + name, free ? 1 : 0);
        ++library.listed[size_t(index)];
    };
    const int flag = free ? kOfficialFreeListFound : kOfficialAutoListFound;
    if (official && ReadListFile(prefix + "list.txt", add)) {
        library.flags[size_t(flag)] = 1;
        return;
    }
    ScanFolder(folder + (free ? "\\Event_Free" : "\\Event_Auto"), add);
}

// How many entries of a list the current load still owns (a list emptied
// by the add-processing owns none).
int32_t Owned(size_t size, int32_t listed) { return std::clamp(listed, 0, int32_t(std::min<size_t>(size, INT32_MAX))); }

}  // namespace

std::vector<ScenarioEvent>& ScenarioLibrary::EventList(int index) {
    switch (index) {
        case kOfficialAutoList: return officialAutoEvents;
        case kOfficialFreeList: return officialFreeEvents;
        case kOtherAutoList: return otherAutoEvents;
        default: return otherFreeEvents;
    }
}

ScenarioLibrary& ScenarioLibraryInstance() {
    static ScenarioLibrary library;
    return library;
}

void AssignScenarioLists(ScenarioLibrary& target, const ScenarioLibrary& source) {
    if (&target != &source) target = source;
}

void ClearScenarioLists(ScenarioLibrary& library) {
    library.officialAutoEvents.clear();
    library.otherAutoEvents.clear();
    library.officialFreeEvents.clear();
    library.otherFreeEvents.clear();
    library.externalDataFiles.clear();
    library.externalDataFirst = 0;
}

void ListExternalDataFolder(ScenarioLibrary& library, const std::string& folder, const std::string& dataFolder,
                            int32_t kind, bool official) {
    if (kind < 0 || kind >= kExternalDataKinds) return;
    uint8_t& found = library.flags[size_t(kDataKindFoundFirst + kind)];
    const std::string prefix = folder + "\\" + dataFolder + "\\";
    auto add = [&](const std::string& name) {
        if (InsideData(prefix + name)) library.externalDataFiles.emplace_back(prefix + name, kind);
    };
    if (official) {
        if (ReadListFile(prefix + "list.txt", add)) found = 1;
        return;
    }
    if (found) return;
    if (ScanFolder(folder + "\\" + dataFolder, add)) found = 1;
}

void LoadScenarioFolder(ScenarioLibrary& library, const std::string& folder) {
    library.flags.fill(0);
    library.externalDataFirst = int32_t(library.externalDataFiles.size());
    library.parsed[kExternalDataList] = 0;
    const bool official = folder == kOfficialScenarioFolder;
    // The lists that this folder fills start counting afresh.
    for (int index : official ? std::array{kOfficialAutoList, kOfficialFreeList}
                              : std::array{kOtherAutoList, kOtherFreeList})
        library.listed[size_t(index)] = library.parsed[size_t(index)] = 0;
    // A name that leaves "Data" lists nothing.
    if (!InsideData(folder)) return;
    ListEvents(library, folder, official, false);
    ListEvents(library, folder, official, true);
    if (official)
        for (int32_t kind = 0; kind < kExternalDataKinds; ++kind)
            ListExternalDataFolder(library, folder, ExternalDataFolderName(kind), kind, true);
    for (int32_t kind = 0; kind < kExternalDataKinds; ++kind)
        ListExternalDataFolder(library, folder, ExternalDataFolderName(kind), kind, false);
}

void LoadScenarioFolder(const std::string& folder) { LoadScenarioFolder(ScenarioLibraryInstance(), folder); }

int32_t LoadScenarioStep(ScenarioLibrary& library) {
    // Counters of a list that the add-processing emptied since it was listed
    // name entries that are gone: the load owns none of them any more.
    for (int index = 0; index < kEventLists; ++index) {
        int32_t& listed = library.listed[size_t(index)];
        listed = Owned(library.EventList(index).size(), listed);
        library.parsed[size_t(index)] = std::clamp(library.parsed[size_t(index)], 0, listed);
    }
    const int32_t externalFirst = std::clamp(library.externalDataFirst, 0, int32_t(library.externalDataFiles.size()));
    const int32_t externalOwned = int32_t(library.externalDataFiles.size()) - externalFirst;
    int64_t total = externalOwned;
    for (int index = 0; index < kEventLists; ++index) total += library.listed[size_t(index)];
    library.loadTotal = int32_t(std::clamp<int64_t>(total, 0, INT32_MAX));

    // Parses the next entry of the first list that has one; false when none.
    auto parseNext = [&library, externalFirst, externalOwned] {
        for (int index = 0; index < kEventLists; ++index) {
            std::vector<ScenarioEvent>& list = library.EventList(index);
            int32_t& parsed = library.parsed[size_t(index)];
            const int32_t owned = Owned(list.size(), library.listed[size_t(index)]);
            if (parsed < 0 || parsed >= owned) continue;
            // The entries of the last load are the last ones of the list.
            ParseScenarioEvent(list[list.size() - size_t(owned) + size_t(parsed)], 0);
            ++parsed;
            return true;
        }
        int32_t& parsed = library.parsed[kExternalDataList];
        if (parsed < 0 || parsed >= externalOwned) return false;
        ReadExternalDataFile(library.externalDataFiles[size_t(externalFirst + parsed)]);
        ++parsed;
        return true;
    };

    const int start = GetNowCount();
    auto elapsed = [start] { return int(uint32_t(GetNowCount()) - uint32_t(start)); };
    while (elapsed() < kScenarioSliceMilliseconds) {
        if (parseNext()) continue;
        // Nothing left: the rest of the slice is slept, not spun.
        const int left = kScenarioSliceMilliseconds - elapsed();
        if (left > 0) clock::SleepMilliseconds(left);
    }
    int64_t sum = 0;
    for (int32_t count : library.parsed) sum += count;
    return int32_t(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

int32_t LoadScenarioStep() { return LoadScenarioStep(ScenarioLibraryInstance()); }

void QueueScenarioEventFile(ScenarioLibrary& library, const std::string& name) {
    library.runQueue.clear();
    std::string path = name;
    std::replace(path.begin(), path.end(), '/', '\\');
    for (const std::vector<ScenarioEvent>* list : {&library.officialFreeEvents, &library.otherFreeEvents})
        for (const ScenarioEvent& event : *list)
            if (event.path == path) library.runQueue.push_back({event});
}

void QueueScenarioEventFile(const std::string& name) { QueueScenarioEventFile(ScenarioLibraryInstance(), name); }

}  // namespace vorn
