// Feeds arbitrary bytes to the data-table reader and, as list files, to the
// folder listing. First byte: the data kind.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/support/scratch.h"
#include "game/core/error_box.h"
#include "game/core/message_box.h"
#include "game/scenario/scenario_library.h"
#include "platform/clock/clock.h"

namespace {

using namespace vorn;

clock::FakeClock fakeClock;

void SetUp() {
    static const bool done = [] {
        const std::string& folder = fuzz::ScratchFolder("scenario_data");
        if (::chdir(folder.c_str()) != 0) std::abort();
        std::filesystem::create_directories(folder + "/Data/DataOfficial/Event_Free");
        std::filesystem::create_directories(folder + "/Data/DataOfficial/Home");
        SetErrorBoxSink([](const std::string&, const std::string&, const std::string&) {});
        SetMessageBoxSink([](const std::string&, const std::string&, MessageBoxButtons) {});
        // Parsing never waits on a real clock.
        clock::Install(&fakeClock);
        return true;
    }();
    (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    SetUp();
    const std::string& folder = fuzz::ScratchFolder("scenario_data");
    fuzz::WriteScratchFile(folder + "/Data/d.txt", data + 1, size - 1);
    ExternalDataFile file("d.txt", int32_t(data[0] % 8) - 1);
    ReadExternalDataFile(file);
    if (file.headerSeen != -1 && file.headerSeen != 1) std::abort();

    // The same bytes as the list files of the official folder.
    for (const char* list : {"/Data/DataOfficial/Event_Free/list.txt", "/Data/DataOfficial/Home/list.txt"})
        fuzz::WriteScratchFile(folder + list, data + 1, size - 1);
    ScenarioLibrary library;
    LoadScenarioFolder(library, "DataOfficial");
    if (library.officialFreeEvents.size() != size_t(library.listed[kOfficialFreeList])) std::abort();
    for (const ExternalDataFile& f : library.externalDataFiles)
        if (f.kind != 3 || f.path.rfind("DataOfficial\\Home\\", 0) != 0) std::abort();
    // Every entry is parsed within a bounded number of slices.
    for (int slice = 0; slice < 4 && LoadScenarioStep(library) < library.loadTotal; ++slice) {
    }
    return 0;
}
