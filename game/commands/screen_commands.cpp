// Commands 151 (tone and flash), 160 (transition settings), 161 and 162
// (hide and show the screen), 177 and 178 (freeze and unfreeze).
#include "game/commands/flow_commands.h"
#include "game/core/game_services.h"
#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "game/core/system_state.h"

namespace vorn {
namespace {

// A packed byte of 0..200 (100 + percent) as -255..255.
int32_t ToneChannel(uint32_t packed, int shift) {
    // 0 gives -255, 100 gives 0, 150 gives 127 and 200 gives 255. Nothing is clamped: a byte above
    // 200 goes past 255.
    const int32_t v = int32_t((packed >> shift) & 0xFF);
    return (v - 100) * 255 / 100;
}

void CaptureScreen(int graph) {
    // The area is 20 by 15 tiles in real pixels: tiles of 16 at scale 2 make 640 by 480.
    const int w = TileSize * 20 * DisplayScale, h = TileSize * 15 * DisplayScale;
    Services().platform->CopyDrawScreen(0, 0, w, h, graph);
}

}  // namespace

bool DoScreenColorTone(EventInterpreter& it) {
    // The low three bytes are red, green and blue, and bit 24 chooses flash over tone. 0x01646464
    // is a flash with all channels 0.
    const uint32_t packed = uint32_t(it.Argument(1));
    const int32_t r = ToneChannel(packed, 0), g = ToneChannel(packed, 8), b = ToneChannel(packed, 16);
    MapServices& map = *Services().map;
    if (packed & (1u << 24))
        map.StartScreenFlash(r, g, b, it.Argument(2));
    else
        map.StartScreenTone(r, g, b, it.Argument(2));
    return true;
}

bool DoTransitionSettings(EventInterpreter& it) {
    MainInterpreterState& m = MainInterpreter();
    const uint32_t packed = uint32_t(it.Argument(2));
    m.transitionGraphic = it.Argument(1);
    // The low 16 bits are the frames and bit 16 the wait: 0x1001E means 30 frames with waiting.
    m.transitionFrames = int32_t(packed & 0xFFFF);
    m.transitionWait = uint8_t((packed >> 16) & 1);
    Services().map->SetTransitionGraphic(m.transitionGraphic, m.transitionFrames, m.transitionWait);
    return true;
}

bool DoHideScreen(EventInterpreter&) {
    SystemState& sys = System();
    // False means not done yet; nothing has been changed, so the command can be tried again.
    if (sys.windowOpen || sys.transitionRunning) return false;
    sys.screenHidden = 1;
    CaptureScreen(sys.workImage1);
    return true;
}

bool DoShowScreen(EventInterpreter& it) {
    SystemState& sys = System();
    // A hide that must wait holds the show too: no fade from a stale picture.
    if (!sys.screenHidden && !DoHideScreen(it)) return false;
    // Needed for a screen hidden earlier, where the hide and its own check are skipped.
    if (sys.transitionRunning) return false;
    sys.screenHidden = 0;
    sys.transitionRunning = 1;
    sys.transitionRemaining = sys.transitionTotal;
    return true;
}

bool DoFreezeScreen(EventInterpreter&) {
    MainInterpreter().mapDrawingOn = 0;
    // The frozen picture has its own image, so a hide, which captures into workImage1, does not
    // overwrite it.
    CaptureScreen(System().workImage2);
    return true;
}

bool DoUnfreezeScreen(EventInterpreter&) {
    MainInterpreter().mapDrawingOn = 1;
    return true;
}

}  // namespace vorn
