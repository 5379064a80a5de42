// Feeds arbitrary bytes to the "Game.dat" reader. A file that reads must
// write back and read again to the same record.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/data/game_basic_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vorn;
    GameBasicData read;
    GameDatLayoutInfo info;
    GameDatStatus status = ParseGameDat(std::vector<uint8_t>(data, data + size), read, &info);
    if (status == GameDatStatus::Damaged) return 0;
    if (read.strings[kStringArchiveKey].size() != static_cast<size_t>(info.keyLength)) std::abort();

    FixedSeedSource seeds({{1, 2, 3}});
    if (auto file = WriteGameDat(read, seeds)) {
        GameBasicData again;
        if (ParseGameDat(*file, again) != GameDatStatus::Ok) std::abort();
        if (again.settings != read.settings || again.strings != read.strings || again.values != read.values)
            std::abort();
    }
    NormaliseBasicData(read);
    int rate = read.Setting(kSettingFrameRate);
    if (rate < 1 || 60 / rate < 1) std::abort();
    return 0;
}
