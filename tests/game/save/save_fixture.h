// A game folder in a temporary directory with fresh run-wide records, a fixed
// title, unscrambled or fixed-seed saves and the error boxes recorded.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/core/main_interpreter.h"
#include "game/data/data_file.h"
#include "game/save/save_slot_store.h"
#include "tests/support/report_recorder.h"
#include "tests/support/save_image_builder.h"
#include "tests/support/temp_dir.h"

namespace vorn::test {

inline const std::string kTitle = "SaveTitle!";  // 10 bytes

class SaveTest : public ::testing::Test {
public:
    // A builder holding a new game's sections (bank 0 holding 0, 0, 5; one
    // variable-database type unless withDb is false) in a format version.
    static SaveImageBuilder NewGameImageFor(
        int16_t version, bool withDb = true, const MainInterpreterState& state = MainInterpreterState(),
        std::vector<std::pair<uint8_t, int32_t>> logEntries = {{250, 1234}, {3, 0x10}});

protected:
    SaveTest();
    ~SaveTest() override;

    // On-disk path of a file below the game folder ("Save/SaveData07.sav").
    std::string OnDisk(const std::string& relative) const { return dir.path() + "/" + relative; }
    bool FileExists(const std::string& relative) const;
    std::vector<uint8_t> ReadBytes(const std::string& relative) const;
    void WriteBytes(const std::string& relative, const std::vector<uint8_t>& bytes) const;

    size_t Boxes() const { return reports->errorBoxes().size(); }
    // What a test play's log gets (CP932, CR LF) while `run` runs.
    static std::string LoggedWhile(const std::function<void()>& run);

    TempDir dir;
    // The game folder is current, as in play: a load reads the variable
    // database's definitions from it.
    ScopedCwd cwd{dir.path()};
    std::unique_ptr<ReportRecorder> reports;
    FixedSeedSource seeds{{{0x21, 0x43, 0x65}}};
    std::optional<ScopedSeedSource> scopedSeeds;
};

// The running game's parts that a load must leave alone, comparable.
struct RunningGame {
    static RunningGame Take();
    int32_t playSeconds, bank0Value, pictureCount, mapId, heroX;
    size_t dbTypes;
    bool operator==(const RunningGame&) const = default;
};

}  // namespace vorn::test
