// The generated demo game for tests of the programs that build with mkgame
// (they name the demo's source folder in VORN_DEMO_SOURCE).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/data/map_data.h"
#include "media/file/archive.h"
#include "media/file/file.h"
#include "media/media.h"
#include "tests/support/temp_dir.h"
#include "tools/mkgame/mkgame.h"

#ifndef VORN_DEMO_SOURCE
#error "VORN_DEMO_SOURCE names the demo's source folder"
#endif

namespace vorn::test {

// The demo written (packed or plain) into a fresh folder that is the current
// folder while this lives, its files read through the library's own file
// layer; open archives are closed again on both ends.
class DemoGameFolder {
  public:
    explicit DemoGameFolder(bool pack = false) : cwd_(dir_.path()) {
        written_ = mkgame::MakeGame(VORN_DEMO_SOURCE, dir_.path(), {.pack = pack}, &error_);
        SetUseArchiveFlag(1);
        SetFileFunctionTable(nullptr);
        ArcInitialize();
    }
    ~DemoGameFolder() { ArcInitialize(); }
    DemoGameFolder(const DemoGameFolder&) = delete;
    DemoGameFolder& operator=(const DemoGameFolder&) = delete;

    ::testing::AssertionResult Written() const {
        if (written_) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "mkgame: " << error_;
    }
    const std::string& path() const { return dir_.path(); }

  private:
    TempDir dir_;
    ScopedCwd cwd_;
    bool written_ = false;
    std::string error_;
};

// The commands of the first page of event `id` on `map`; none, and a test
// failure, when the map has no such event.
inline const std::vector<EventCommand>& FirstPageOf(const MapData& map, int32_t id) {
    for (const MapEvent& e : map.events)
        if (e.id == id) return e.pages.at(0).commands;
    ADD_FAILURE() << "no event " << id;
    static const std::vector<EventCommand> none;
    return none;
}

}  // namespace vorn::test
