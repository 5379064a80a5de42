// Feeds arbitrary bytes to the save loader as a save file of slot mode. A
// save that loads must write back to an image that loads again to the same
// sections.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "game/core/error_box.h"
#include "game/core/input_log.h"
#include "game/data/data_file.h"
#include "game/data/game_basic_data.h"
#include "game/save/save_loader.h"
#include "game/save/save_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vorn;
    static const bool titled = [] {
        BasicData().strings.assign(8, "");
        BasicData().strings[0] = "FuzzGame";
        // A save of another game shows its box; here nothing is shown.
        SetErrorBoxSink([](const std::string&, const std::string&, const std::string&) {});
        return true;
    }();
    (void)titled;
    auto first = std::make_unique<GameStateSnapshot>();
    const std::vector<uint8_t> file(data, data + size);
    if (ReadSaveImage(file, *first, false, false, "fuzz") != SaveReadOutcome::Loaded) return 0;
    FixedSeedSource zeros{{{0, 0, 0}}};
    std::vector<uint8_t> image = BuildSaveImage(*first, first->inputLog);
    FinishScrambledImage(image, kSaveLayout, "fuzz", zeros);
    auto second = std::make_unique<GameStateSnapshot>();
    if (ReadSaveImage(image, *second, false, false, "fuzz") != SaveReadOutcome::Loaded) std::abort();
    std::vector<uint8_t> again = BuildSaveImage(*second, second->inputLog);
    FinishScrambledImage(again, kSaveLayout, "fuzz", zeros);
    if (again != image) std::abort();
    return 0;
}
