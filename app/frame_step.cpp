/*
 * Runs one tick of play and, when allowed, paints it. StepFrame first updates the map, the
 * interpreter, the hero, the windows, the pictures and the sound through the module table, then
 * the private Draw paints the layers from back to front through the Host. The timers of tone,
 * flash and transition live in MainInterpreterState and SystemState: the Update functions count
 * them down and the Draw functions turn what is left into brightness or alpha. ChangeMap runs at
 * the top of a step when no map is loaded, and after the hero update when a transfer was
 * requested.
 */
#include "app/frame_step.h"

#include <algorithm>

#include "app/game_modules.h"
#include "app/game_screen.h"
#include "app/host.h"
#include "app/test_play.h"
#include "game/core/event_interpreter.h"
#include "game/core/input_log.h"
#include "game/core/input_state.h"
#include "game/core/main_interpreter.h"
#include "game/core/system_state.h"
#include "game/map/screen_tint.h"

namespace vorn::app {
namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kFrameCounterWrap = 10'000'000;
constexpr int kTransitionFloor = -10;
constexpr int kRestartSoundId = -100;  // no sound has it, so the next play starts the music
constexpr int kRestartFade = 20;

// The host as the screen tone's drawing target.
struct HostCanvas {
    Host& host;
    void SetDrawBright(int r, int g, int b) { host.SetDrawBright(r, g, b); }
    void SetDrawBlendMode(int mode, int param) { host.SetDrawBlendMode(mode, param); }
    void DrawFilledBox(int x1, int y1, int x2, int y2, int r, int g, int b) { host.DrawBox(x1, y1, x2, y2, r, g, b); }
};

// x * 255 / total for the fades; total > 0.
int Fraction255(int x, int total) { return static_cast<int>(int64_t(x) * 255 / total); }

// The graphics are released before the window images are loaded, as the other order would throw
// the new images away. The two sound numbers are copied out before kRestartSoundId overwrites
// them, or there would be nothing left to play again.
void Restart(GameModules& m, MainInterpreterState& main, SystemState& sys) {
    m.releaseAllGraphics();
    m.resetMapView();
    m.loadWindowImages();
    sys.restartFlag = 0;
    InterpreterStopFlag = false;
    const int32_t bgm = main.currentBgm, bgs = main.currentBgs;
    main.currentBgm = kRestartSoundId;
    main.currentBgs = kRestartSoundId;
    m.playGameSound(0, bgm, kRestartFade, 0);
    m.playGameSound(1, bgs, kRestartFade, 0);
}

void Draw(GameScreen& screen, GameModules& m, MainInterpreterState& main, SystemState& sys) {
    Host& host = CurrentHost();
    host.ClearDrawScreen();
    // Each drawn picture costs one unit; StepFrame pays in the game speed on every tick that
    // reaches the drawing decision.
    screen.speedAccumulator -= 1.0f;
    host.SetDrawMode(0);
    // Qualified: argument lookup would also find the map view's own one.
    app::DrawScreenTint(main, false, false);
    if (main.mapDrawingOn == 1) m.drawMap();
    else DrawFrozenScreen(sys);
    // The additive pass and the brightness reset come after the map and before the pictures and
    // windows, so the tone colours the map or frozen screen only.
    app::DrawScreenTint(main, true, false);
    app::DrawScreenTint(main, false, true);
    host.SetDrawBlendMode(0, 255);
    host.SetDrawMode(0);
    m.drawPictureBand(0);
    m.drawMessageWindow();
    m.drawChoiceWindow();
    m.drawPictureBand(1);
    host.SetDrawMode(0);
    DrawFlash(main);
    DrawTransition(sys);
    m.drawTextInputBox(main);
    m.forEachRunnerInterpreter([&](EventInterpreter& first) { m.drawTextInputBox(first); });
    DrawDebugStatus();
    host.FlipScreen();
    // Cleared only here, so a tileset change stays flagged over undrawn ticks until a picture has
    // been made with it.
    sys.tilesetChanged = 0;
}

}  // namespace

void StepFrame(GameScreen& screen) {
    GameModules& m = Modules();
    MainInterpreterState& main = MainInterpreter();
    SystemState& sys = System();
    if (m.currentMapId() == -1) ChangeMap(screen);
    // A failed set-up leaves SceneNumber at -1; the step ends before anything works on a map that
    // is not there.
    if (sys.SceneNumber == -1) return;
    if (sys.restartFlag) Restart(m, main, sys);

    // An event may have written any value: counted on without overflow.
    main.frameCounter = static_cast<int32_t>((int64_t{main.frameCounter} + 1) % kFrameCounterWrap);
    if (sys.attributesChanged) {
        sys.attributesChanged = 0;
        m.buildTileDrawFlags();
    }
    m.updateMap();
    MainInterpreter().RunInterpreter();
    // The rest of the tick, drawing included, is dropped. A raised restartFlag is served by
    // Restart at the top of the next step.
    if (InterpreterStopFlag || sys.restartFlag) return;
    m.updateHero();
    // RunPlayLoop put the clock into frameTimes[0] just before this step; the subtraction turns it
    // into the milliseconds spent up to here.
    sys.frameTimes[0] = ClockDiff(CurrentHost().NowMs(), sys.frameTimes[0]);
    // The transfer waits until the interpreter and the hero are done with the old map, and comes
    // before the camera is read, so the view already follows the hero's new place.
    if (sys.mapChangeRequest) ChangeMap(screen);
    m.updateChoiceWindow();
    m.updateMessageWindow();
    m.updatePictures();
    m.updateSoundChannels();
    UpdateTransitionTimer(sys);
    UpdateScreenTone(main);
    m.updateParallaxAndFog();
    m.continueDownload();
    int32_t cx = 0, cy = 0;
    m.camera(&cx, &cy);
    m.setViewCamera(cx / 4, cy / 4);

    float speed = main.gameSpeed;
    const InputState& input = CurrentInputState();
    // In a replay, held keys thin out the drawing while EndFramePacing shortens the interval for
    // the decision key: that key gives a third of the speed, the sub key a fifth, both together a
    // fifteenth.
    if (ReplayFlag && input.physicalHeld[kInDecision]) speed = main.gameSpeed / 3.0f;
    if (ReplayFlag && input.physicalHeld[kInSub]) speed /= 5.0f;
    // A frame that the pacing or the hidden screen left undrawn is not drawn
    // later in its place: at most one drawn frame stays owed, or a slow
    // stretch would store up frames that hide a new frame skip for minutes.
    screen.speedAccumulator = std::min(screen.speedAccumulator + speed, 1.0f + speed);
    if (screen.drawNext == 1 && screen.speedAccumulator > 1.0f && sys.screenHidden == 0)
        Draw(screen, m, main, sys);
}

void ChangeMap(GameScreen& screen) {
    GameModules& m = Modules();
    SystemState& sys = System();
    sys.mapChangeRequest = 0;
    bool changed = false;
    if (m.currentMapId() != sys.pendingMap) {
        // Remembers whether the game was already ending, so that mapLoadFailed is set only when
        // this very set-up ended it.
        const bool quitting = sys.SceneNumber == -1;
        m.setUpMap(sys.pendingMap);
        if (sys.SceneNumber == -1) {
            screen.mapLoadFailed = !quitting;
            return;
        }
        m.stopMapSounds();
        m.playMapSounds();
        changed = true;
    }
    // A transfer within the same map skips the loading above and starts here, so it only moves the
    // hero and refreshes the events.
    m.placeHero(sys.pendingX, sys.pendingY);
    m.resetHeroAnimation();
    m.requestPageRefresh();
    m.updateMap();
    if (changed) {
        m.releaseAllGraphics();
        m.resetMapView();
    }
    m.resetFollowerTrail();
    PollInput();
}

// Moves each component in a straight line from toneStart to toneTarget. From 0 to 100 over 10
// frames, 5 left gives 100 + (-100 * 5 / 10) = 50. The count stops at 0 for one more tick, which
// lands exactly on the target, and then becomes -1, meaning no change is running.
void UpdateScreenTone(MainInterpreterState& s) {
    if (s.toneFramesLeft >= 0) {
        for (int i = 0; i < 3; ++i) {
            if (s.toneFramesTotal <= 0) {
                // A total of 0 or less has no steps between: the target at once.
                s.toneCurrent[i] = s.toneTarget[i];
                continue;
            }
            const int diff = s.toneStart[i] - s.toneTarget[i];
            s.toneCurrent[i] = static_cast<int16_t>(s.toneTarget[i] + diff * s.toneFramesLeft / s.toneFramesTotal);
        }
        if (s.toneFramesLeft == 0 || s.toneFramesTotal <= 0) s.toneFramesLeft = -1;
        else s.toneFramesLeft = static_cast<int16_t>(std::max(0, s.toneFramesLeft - FramesPerTick));
    }
    if (s.flashFramesLeft > 0) s.flashFramesLeft = static_cast<int16_t>(s.flashFramesLeft - FramesPerTick);
}

void UpdateTransitionTimer(SystemState& s) {
    s.transitionRemaining = std::max(kTransitionFloor, s.transitionRemaining - FramesPerTick);
}

void DrawScreenTint(const MainInterpreterState& s, bool add, bool reset) {
    HostCanvas canvas{CurrentHost()};
    DrawScreenTintOn(canvas, s.toneCurrent, add, reset);
}

void DrawFlash(const MainInterpreterState& s) {
    // A total of 0 or less has no fade to scale: the flash is over at once.
    if (s.flashFramesLeft <= 0 || s.flashFramesTotal <= 0) return;
    Host& host = CurrentHost();
    // With 15 of 30 frames left the alpha is 15 * 255 / 30 = 127. The clamp covers a count larger
    // than its total.
    const int alpha = std::clamp(Fraction255(s.flashFramesLeft, s.flashFramesTotal), 0, 255);
    host.SetDrawBlendMode(1, alpha);
    host.SetDrawBright(255, 255, 255);
    host.DrawBox(0, 0, kScreenWidth, kScreenHeight, s.flashColour[0], s.flashColour[1], s.flashColour[2]);
    host.SetDrawBlendMode(0, 255);
}

// Lays the old picture in workImage1 over the new one and lets it fade. With 10 of 40 frames left,
// part is 63: a non-zero kind draws it at alpha 63, kind 0 dissolves it along transitionGraphic
// with the border at 192.
void DrawTransition(SystemState& s) {
    if (!s.transitionRunning) return;
    Host& host = CurrentHost();
    host.SetDrawBright(255, 255, 255);
    if (s.transitionRemaining >= 0 && s.transitionTotal > 0) {
        const int part = std::clamp(Fraction255(s.transitionRemaining, s.transitionTotal), 0, 255);
        if (s.transitionKind != 0) {
            host.SetDrawBlendMode(1, part);
            host.DrawGraph(0, 0, s.workImage1, 0);
        } else {
            host.SetDrawBlendMode(1, 255);
            host.DrawBlendGraph(0, 0, s.workImage1, 1, s.transitionGraphic, 255 - part, 64);
        }
        host.SetDrawBlendMode(0, 255);
        return;
    }
    // Reached once the count is below 0, or at once for a total of 0 or less. The timer itself
    // leaves both flags set, so they drop here on a drawn frame.
    s.transitionRunning = 0;
    s.transitionWait = 0;
}

void DrawFrozenScreen(const SystemState& s) {
    Host& host = CurrentHost();
    host.SetDrawBlendMode(0, 255);
    host.DrawGraph(0, 0, s.workImage2, 0);
}

}  // namespace vorn::app
