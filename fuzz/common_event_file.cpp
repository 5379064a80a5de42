// Feeds arbitrary bytes to the common-event file reader. A file that reads
// must write back and read again to the same table; one that does not read
// leaves the table as it was.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/data/common_event.h"
#include "game/data/common_event_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vorn;
    CommonEventTable table;
    CommonEventFileInfo info;
    CommonEventFileStatus status =
        ParseCommonEventFile(std::vector<uint8_t>(data, data + size), table, &info);
    if (status == CommonEventFileStatus::Damaged ||
        status == CommonEventFileStatus::WrongOpeningMarker) {
        if (!(table == CommonEventTable())) std::abort();
        return 0;
    }
    if (table.count() != info.count || info.records.size() != table.events.size()) std::abort();
    FixedSeedSource seeds({{3, 1, 4}});
    std::optional<std::vector<uint8_t>> file = BuildCommonEventFile(table, seeds);
    // Every command read fits its record's limits.
    if (!file) std::abort();
    CommonEventTable again;
    if (ParseCommonEventFile(*file, again) != CommonEventFileStatus::Ok || !(again == table))
        std::abort();
    return 0;
}
