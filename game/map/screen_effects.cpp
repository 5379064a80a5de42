/*
 * Sets up the screen's tone change, flash, transition picture and work images by filling in state
 * that is played out elsewhere. Tone and flash store their colour and a pair of equal frame
 * counters in the main interpreter's state. The transition and the work images own graph handles
 * in the system state, so the old graph is deleted before a new handle is stored.
 */
#include "game/map/screen_effects.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "game/core/system_state.h"
#include "game/data/database.h"
#include "game/data/game_basic_data.h"
#include "game/map/graphic_media.h"
#include "game/map/saturate.h"
#include "media/base/load_report.h"
#include "platform/fs/fs.h"

namespace vorn {
namespace {

constexpr int32_t kTransitionTable = 11;

}  // namespace

void StartScreenTone(MainInterpreterState& state, int32_t red, int32_t green, int32_t blue,
                     int32_t frames) {
    // The change starts from the tone reached so far, so a new one can begin in the middle of
    // another without a jump.
    state.toneStart = state.toneCurrent;
    state.toneTarget = {SaturateTo<int16_t>(int64_t{red}), SaturateTo<int16_t>(int64_t{green}),
                        SaturateTo<int16_t>(int64_t{blue})};
    // One more than asked, so 0 frames still gives a count of 1; the sum is made in 64 bits and
    // stops at 32767.
    state.toneFramesLeft = state.toneFramesTotal = SaturateTo<int16_t>(int64_t{frames} + 1);
}

void StartScreenFlash(MainInterpreterState& state, int32_t red, int32_t green, int32_t blue,
                      int32_t frames) {
    state.flashColour = {SaturateTo<int16_t>(int64_t{red}), SaturateTo<int16_t>(int64_t{green}),
                         SaturateTo<int16_t>(int64_t{blue})};
    state.flashFramesLeft = state.flashFramesTotal = SaturateTo<int16_t>(int64_t{frames} + 1);
}

void SetTransitionGraphic(SystemState& state, int32_t number, int32_t time, int32_t flag) {
    Graphics().DeleteGraph(state.transitionGraphic);
    // The deleted handle is never kept: a later delete could hit a graph that took its slot.
    state.transitionGraphic = -1;
    state.transitionGraphicFile.clear();
    // Kind 1 goes with having no picture; it becomes 0 below once a name inside the data folder is
    // found.
    state.transitionKind = 1;
    if (number >= 0) {
        // No box says it fails, and a game may set it at every frame.
        LoadReportOnce once;
        const std::string name = SystemDatabase().GetDbStringValue(kTransitionTable, number, 0);
        // A name that leaves the data folder loads nothing and fades plainly.
        if (std::optional<std::string> path = fs::ConfineToFolder(DataFolderPath, name)) {
            state.transitionGraphicFile = *path;
            state.transitionGraphic = Graphics().LoadAlphaTextureGraph(*path);
            state.transitionKind = 0;
        } else {
            ReportLoadFailure(LoadedKind::kPicture, DataFolderPath + name, "the name leaves the game's data folder");
        }
    }
    // Stored whether or not a picture was chosen, so a plain transition gets its time too.
    state.transitionTotal = time;
    state.transitionWait = static_cast<uint8_t>(flag);
}

void CreateScreenWorkImages(SystemState& state) {
    Graphics().DeleteGraph(state.workImage1);
    Graphics().DeleteGraph(state.workImage2);
    state.workImage1 = state.workImage2 = 0;
    // The work images cover 20 by 15 tiles at the display scale: a tile size of 32 at scale 2
    // makes 1280 by 960 pixels.
    const int tileByte = BasicData().Setting(kSettingTileSize);
    state.workImage1 =
        Graphics().MakeGraph(tileByte * 20 * DisplayScale, tileByte * 15 * DisplayScale);
    state.workImage2 =
        Graphics().MakeGraph(tileByte * 20 * DisplayScale, tileByte * 15 * DisplayScale);
}

}  // namespace vorn
