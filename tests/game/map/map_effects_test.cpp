/*
 * Checks timed map and screen effects: scrolls, shakes and zooms held by CurrentMap, tones and
 * flashes held by the interpreter state, and transitions held by the system state. Starting a map
 * effect only records it; each UpdateMap then moves it on, so the tests count updates and compare
 * exact positions. The scroll, shake and zoom tests use a map of their own. Settings, event steps,
 * the database and the services are program-wide, so tests that change them save them first and
 * put them back. The last test reaches the shared map through the installed MapServices.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "game/core/game_services.h"
#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "game/core/system_state.h"
#include "game/data/database.h"
#include "game/data/game_basic_data.h"
#include "game/map/current_map.h"
#include "game/map/map_services.h"
#include "game/map/screen_effects.h"
#include "media/base/load_report.h"
#include "tests/support/graphic_double.h"

namespace vorn {
namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// A map wide and tall enough that the camera never meets a limit.
CurrentMap OpenMap() {
    CurrentMap map;
    map.mapData.header.width = 1000;
    map.mapData.header.height = 1000;
    // At 128 units a cell the map is 128,000 units wide, so from 100,000 a scroll of 5000 either
    // way stays clear of the limits.
    map.cameraX = map.cameraY = 100000;
    return map;
}

// Sets basic-data setting bytes for a scope.
class ScopedSetting {
  public:
    // Keeps a copy of the whole list, not just one byte, because the list may have to grow to
    // reach the index. The destructor thereby brings back the old length as well.
    ScopedSetting(size_t index, int value) : saved_(BasicData().settings) {
        if (BasicData().settings.size() <= index) BasicData().settings.resize(index + 1);
        BasicData().settings[index] = static_cast<int8_t>(value);
    }
    ~ScopedSetting() { BasicData().settings = saved_; }

  private:
    std::vector<int8_t> saved_;
};

// Speed s moves 2^(s + 1) units a frame, and speed 8 arrives at once. At speed 3 that is 16 units,
// so 640 take 40 frames. For 17 units the second frame moves only the last one, so the camera
// lands exactly on the target.
TEST(MapScroll, StraightScrollsTakeTheirFrames) {
    struct Case {
        int32_t dx, dy, speed;
        int frames;  // updates until the scroll has ended
    } cases[] = {
        {4 * 32 * 5, 0, 3, 40},                    // 16 units a frame
        {-640, 0, 3, 40},       {0, 640, 0, 320},  // 2 units a frame
        {0, -512, 7, 2},                           // 256 units a frame
        {5000, 0, 8, 1},                           // at once
        {10, 0, 3, 1},                             // less than one step
        {17, 0, 3, 2},
    };
    for (const Case& c : cases) {
        CurrentMap map = OpenMap();
        map.StartMapScroll(c.dx, c.dy, c.speed);
        for (int i = 0; i < c.frames; ++i) {
            // Asked before each update, so a scroll that ends a frame early fails here, and one
            // that ends late fails after the loop.
            EXPECT_TRUE(map.IsMapScrolling()) << c.dx << "," << c.dy << " frame " << i;
            map.UpdateMap();
        }
        EXPECT_FALSE(map.IsMapScrolling()) << c.dx << "," << c.dy;
        EXPECT_EQ(map.cameraX, 100000 + c.dx);
        EXPECT_EQ(map.cameraY, 100000 + c.dy);
    }
}

TEST(MapScroll, ADiagonalEndsOnBothAxesAtOnce) {
    CurrentMap map = OpenMap();
    // The 16 units of speed 3 are shared out by the sides: 16 x 640 / 800 = 12.8 and 16 x 480 /
    // 800 = 9.6, both cut to whole units.
    map.StartMapScroll(640, -480, 3);  // 800 units long: steps 12 and 9
    EXPECT_EQ(map.scroll.stepX, 12);
    EXPECT_EQ(map.scroll.stepY, 9);
    EXPECT_EQ(map.scroll.directionX, 6);
    EXPECT_EQ(map.scroll.directionY, 8);
    int frames = 0;
    // The loop stops as soon as one axis is done, so finding both at zero afterwards proves that
    // they ended in the same frame. 640 / 12 and 480 / 9 both round up to 54.
    while (map.scroll.remainingX > 0 && map.scroll.remainingY > 0) {
        map.UpdateMap();
        ++frames;
    }
    EXPECT_EQ(frames, 54);
    EXPECT_EQ(map.scroll.remainingX, 0);
    EXPECT_EQ(map.scroll.remainingY, 0);
    EXPECT_EQ(map.cameraX, 100000 + 640);
    EXPECT_EQ(map.cameraY, 100000 - 480);
}

TEST(MapScroll, DegenerateScrollsEndOrSaturate) {
    CurrentMap map = OpenMap();
    // A scroll of no length has no direction to share its speed between. Its steps still come out
    // as 1, and it counts as ended.
    map.StartMapScroll(0, 0, 5);
    EXPECT_FALSE(map.IsMapScrolling());
    EXPECT_EQ(map.scroll.stepX, 1);
    EXPECT_EQ(map.scroll.stepY, 1);
    map.UpdateMap();
    EXPECT_EQ(map.cameraX, 100000);

    map.StartMapScroll(100, 0, 40);  // 2^41 units a frame
    EXPECT_EQ(map.scroll.stepX, kMax);
    EXPECT_EQ(map.scroll.stepY, 1);
    // The smallest int32 has no positive counterpart, so its distance is held at the largest
    // value. The negative speed would give less than one unit a frame and is raised to 1.
    map.StartMapScroll(std::numeric_limits<int32_t>::min(), 0, -5);
    EXPECT_EQ(map.scroll.remainingX, kMax);
    EXPECT_EQ(map.scroll.stepX, 1);
    EXPECT_EQ(map.scroll.directionX, 4);
    // Both distances are a million, whose squares no longer fit into 32 bits, yet speed 8 still
    // finishes in one update.
    map.StartMapScroll(1'000'000, -1'000'000, 8);
    map.UpdateMap();
    EXPECT_FALSE(map.IsMapScrolling());
}

TEST(MapScroll, TheCameraLimitsHoldDuringAScroll) {
    CurrentMap map;
    map.mapData.header.width = 30;
    map.StartMapScroll(100000, 0, 8);
    map.UpdateMap();
    // The limit for 30 columns is (30 - 20) x 128 = 1280. The camera stops there, while the scroll
    // itself still runs out.
    EXPECT_EQ(map.cameraX, 1280);
    EXPECT_FALSE(map.IsMapScrolling());
}

// Reads the offset after each update, so the first entry is already one frame on from the state
// passed in.
std::vector<int32_t> ShakeOffsets(CurrentMap& map, int channel, int frames) {
    std::vector<int32_t> offsets;
    for (int i = 0; i < frames; ++i) {
        map.UpdateMap();
        offsets.push_back(map.shake[static_cast<size_t>(channel)].offset);
    }
    return offsets;
}

TEST(MapShake, SwingsAndTurnsPastTheAmplitude) {
    ScopedSetting tile(kSettingTileSize, 32);
    CurrentMap map;
    map.StartMapShake(2, 3, 1, 10);
    // The arguments 2 and 3 are exponents: 2^2 = 4 and 2^3 = 8. One frame is added to the ten
    // asked for.
    EXPECT_EQ(map.shake[1], (ShakeChannel{4, 8, 11, 0, 1}));
    map.UpdateMap();
    map.UpdateMap();
    map.UpdateMap();
    // Each frame adds 204. At 408 the swing still goes on; 612 is the first value past the
    // amplitude, and there the direction turns.
    EXPECT_EQ(map.shake[1].offset, 612);
    EXPECT_EQ(map.shake[1].direction, -1);
    EXPECT_EQ(map.shakeOffsetX, 9);  // 32 * 612 / 32 / 64
    // Channel 1 moves the picture along x only.
    EXPECT_EQ(map.shakeOffsetY, 0);
    // The swing turns at -612 just as it did at 612. Once the time has run out it continues to
    // zero and rests there.
    EXPECT_EQ(ShakeOffsets(map, 1, 10),
              (std::vector<int32_t>{408, 204, 0, -204, -408, -612, -408, -204, 0, 0}));
    EXPECT_EQ(map.shake[1].framesLeft, 0);
    EXPECT_EQ(map.shakeOffsetX, 0);
}

TEST(MapShake, SwingsBackToRestAfterAStop) {
    CurrentMap map;
    map.StartMapShake(2, 3, 0, 100);
    map.UpdateMap();
    map.UpdateMap();
    map.UpdateMap();
    map.StopMapShake();
    // Stopping does not snap the picture back: the offset returns by the usual 204 a frame from
    // 612.
    EXPECT_EQ(ShakeOffsets(map, 0, 4), (std::vector<int32_t>{408, 204, 0, 0}));
    // A swing that would cross the rest position stops on it.
    map.shake[0].offset = 100;
    map.shake[0].direction = -1;
    // 100 - 204 would be -104, on the far side of rest, so the offset becomes 0.
    EXPECT_EQ(ShakeOffsets(map, 0, 2), (std::vector<int32_t>{0, 0}));
    // A new shake goes on from the current swing.
    map.shake[0].offset = -300;
    map.StartMapShake(2, 3, 0, 5);
    EXPECT_EQ(map.shake[0].offset, -300);
    // The kept offset moves on by one ordinary frame: -300 + 204 = -96.
    EXPECT_EQ(ShakeOffsets(map, 0, 1), (std::vector<int32_t>{-96}));
}

TEST(MapShake, OtherChannelsFrameRatesAndHugeExponents) {
    CurrentMap map;
    map.StartMapShake(2, 3, 2, 10);
    map.StartMapShake(2, 3, -1, 10);
    // Channel numbers other than 0 and 1 start nothing and leave both channels as they were.
    EXPECT_EQ(map.shake[0], ShakeChannel());
    EXPECT_EQ(map.shake[1], ShakeChannel());
    // A shake of 0 frames at rest has only its last frame: it stays at rest.
    map.StartMapShake(2, 3, 1, 0);
    EXPECT_EQ(ShakeOffsets(map, 1, 2), (std::vector<int32_t>{0, 0}));
    {
        const int saved = FramesPerTick;
        // Two frames to a tick halve the movement of each update, 204 to 102. The value is
        // program-wide and is put back before the next part.
        FramesPerTick = 2;
        map.StartMapShake(2, 3, 0, 10);
        map.UpdateMap();
        EXPECT_EQ(map.shake[0].offset, 102);
        FramesPerTick = saved;
    }
    ScopedSetting tile(kSettingTileSize, 16);
    map.StartMapShake(20, 20, 1, kMax);
    // One frame is normally added to the length; here the sum would overflow, so it stays at the
    // largest value.
    EXPECT_EQ(map.shake[1].framesLeft, kMax);
    map.UpdateMap();
    EXPECT_EQ(map.shake[1].offset, kMax);
    EXPECT_EQ(map.shake[1].direction, -1);
    // Widened to 64 bits because 16 times the largest int32 does not fit into 32. The result
    // itself does.
    EXPECT_EQ(map.shakeOffsetX, static_cast<int32_t>(16LL * kMax / 32 / 64));
    map.UpdateMap();
    // One swing is far longer than the whole int32 range, so from the top it reaches the bottom in
    // a single update and is held there.
    EXPECT_EQ(map.shake[1].offset, std::numeric_limits<int32_t>::min());
    map.StartMapShake(40, 40, 0, 1);
    // 2^40 does not fit the field, so the amplitude is held at the largest int32.
    EXPECT_EQ(map.shake[0].amplitude, kMax);
}

TEST(MapZoom, GlidesAndRestartsFromWhereItStands) {
    CurrentMap map;
    map.UpdateMap();
    EXPECT_EQ(map.zoom.currentPercent, 100);
    map.StartMapZoom(320, 240, 200, 10);
    EXPECT_EQ(map.zoom.startX, 320);  // from normal size it starts at its centre
    for (int i = 0; i < 10; ++i) map.UpdateMap();
    EXPECT_EQ(map.zoom.currentPercent, 200);
    // At the end of a zoom the reached size becomes the start of the next one.
    EXPECT_EQ(map.zoom.startPercent, 200);

    // Halfway from 200 at (320, 240) to 100 at (100, 50), each value is the mean of its two ends:
    // 150, 210 and 145.
    map.StartMapZoom(100, 50, 100, 10);
    for (int i = 0; i < 5; ++i) map.UpdateMap();
    EXPECT_EQ(map.zoom.currentPercent, 150);
    EXPECT_EQ(map.zoom.currentX, 210);
    EXPECT_EQ(map.zoom.currentY, 145);

    map.StartMapZoom(0, 0, 300, 6);
    // Starting again in the middle of a zoom takes the size and place shown at that moment, so the
    // picture does not jump.
    EXPECT_EQ(map.zoom.startPercent, 150);
    EXPECT_EQ(map.zoom.startX, 210);
    EXPECT_EQ(map.zoom.startY, 145);
    for (int i = 0; i < 3; ++i) map.UpdateMap();
    EXPECT_EQ(map.zoom.currentPercent, 225);
    EXPECT_EQ(map.zoom.currentX, 105);
    // Half of 145 is 72.5, cut to 72.
    EXPECT_EQ(map.zoom.currentY, 72);

    // A zoom of no frames (or fewer) is at its target on the next update.
    map.StartMapZoom(7, 8, 50, -3);
    map.UpdateMap();
    EXPECT_EQ(map.zoom.currentPercent, 50);
    EXPECT_EQ(map.zoom.currentX, 7);
    // A negative length is stored as 0.
    EXPECT_EQ(map.zoom.totalFrames, 0);
    map.StartMapZoom(0, 0, 100, 0);
    EXPECT_EQ(map.zoom.startPercent, 50);
}

// The counter runs from 0 to 2,399,999 and then begins again at 0.
TEST(MapUpdate, TheFrameCounterWraps) {
    CurrentMap map;
    for (int i = 0; i < 2'400'000; ++i) map.UpdateMap();
    EXPECT_EQ(map.frameCounter, 0);
    map.UpdateMap();
    EXPECT_EQ(map.frameCounter, 1);
}

// The installed steps capture nothing and reach the log through this function. The log outlives a
// test, so it is cleared before use.
std::vector<std::string>& StepLog() {
    static std::vector<std::string> log;
    return log;
}

TEST(MapUpdate, EventStepsRunInOrder) {
    MapEventSteps saved = EventSteps();
    EventSteps().selectPages = [](CurrentMap&) { StepLog().push_back("pages"); };
    EventSteps().updateLiveEvents = [](CurrentMap& m) {
        StepLog().push_back("events camera " + std::to_string(m.cameraX));
    };
    StepLog().clear();
    CurrentMap map = OpenMap();
    map.mapId = 3;
    map.pageRefreshRequest = 1;
    // Speed 8 finishes the scroll in the first update, so the events already see camera 100005
    // there: the scroll moves before the live events run.
    map.StartMapScroll(5, 0, 8);
    map.UpdateMap();
    map.UpdateMap();
    // Without a map set up the pages are not chosen, but the request is cleared.
    map.mapId = -1;
    map.pageRefreshRequest = 1;
    map.UpdateMap();
    EXPECT_EQ(map.pageRefreshRequest, 0);
    EventSteps() = saved;
    // The pages are chosen once, ahead of the events. The second update had no request, and the
    // third had no map.
    EXPECT_EQ(StepLog(),
              (std::vector<std::string>{"pages", "events camera 100005", "events camera 100005", "events camera 100005"}));
}

class ScreenEffectsTest : public ::testing::Test {
  protected:
    ScreenEffectsTest() : savedDb_(SystemDatabase()), savedFolder_(DataFolderPath) {
        DataFolderPath = "Data\\";
        Database db;
        // The graphic names are read from type 11, so the list needs twelve entries. Row 0 names
        // an ordinary picture; row 1 climbs out of the data folder.
        db.types.resize(12);
        db.definitions.resize(12);
        db.types[11].rows[0].strings = {"Trans\\circle.png"};
        db.types[11].rows.push_back(DbDataRow{{}, {"..\\..\\secret.png"}});
        SystemDatabase() = db;
    }
    ~ScreenEffectsTest() override {
        SystemDatabase() = savedDb_;
        DataFolderPath = savedFolder_;
    }

    test::ScopedFakeGraphics fake;

  private:
    Database savedDb_;
    std::string savedFolder_;
};

TEST_F(ScreenEffectsTest, ToneAndFlashStartFromWhereTheyStand) {
    MainInterpreterState state;
    state.toneCurrent = {10, -20, 30};
    StartScreenTone(state, -50, 0, 255, 30);
    EXPECT_EQ(state.toneStart, (std::array<int16_t, 3>{10, -20, 30}));
    EXPECT_EQ(state.toneTarget, (std::array<int16_t, 3>{-50, 0, 255}));
    // One frame is added to the length, and the sum is held at 32767, the largest value of the
    // field, as the next calls show.
    EXPECT_EQ(state.toneFramesLeft, 31);
    EXPECT_EQ(state.toneFramesTotal, 31);
    StartScreenTone(state, 0, 0, 0, 32767);
    EXPECT_EQ(state.toneFramesLeft, 32767);
    StartScreenTone(state, 100000, -100000, 0, kMax);
    // Colour targets beyond 16 bits are held at the ends of the range instead of wrapping to
    // another sign.
    EXPECT_EQ(state.toneTarget, (std::array<int16_t, 3>{32767, -32768, 0}));
    EXPECT_EQ(state.toneFramesTotal, 32767);

    StartScreenFlash(state, 255, 128, 0, 0);
    EXPECT_EQ(state.flashColour, (std::array<int16_t, 3>{255, 128, 0}));
    // With the added frame, even a flash of length 0 is shown for one frame.
    EXPECT_EQ(state.flashFramesLeft, 1);
    StartScreenFlash(state, 0, 0, 0, 32767);
    EXPECT_EQ(state.flashFramesLeft, 32767);
    EXPECT_EQ(state.flashFramesTotal, 32767);
}

TEST_F(ScreenEffectsTest, TransitionGraphicIsReplacedOrCleared) {
    SystemState state;
    state.transitionGraphic = 55;
    SetTransitionGraphic(state, 0, 40, 1);
    // The old handle is released when a new graphic is set, so repeated transitions do not pile up
    // images.
    EXPECT_EQ(fake->deleted, (std::vector<int>{55}));
    EXPECT_EQ(fake->calls, (std::vector<std::string>{"alpha Data\\Trans\\circle.png"}));
    EXPECT_EQ(state.transitionGraphicFile, "Data\\Trans\\circle.png");
    // The handle is chosen by the graphics double, so it is kept here to recognise its release
    // later.
    const int loaded = state.transitionGraphic;
    EXPECT_EQ(fake->graphs.count(loaded), 1u);
    EXPECT_EQ(state.transitionKind, 0);
    EXPECT_EQ(state.transitionTotal, 40);
    EXPECT_EQ(state.transitionWait, 1);

    // Row -1 asks for no graphic: the loaded one is released, and the file name and handle are
    // emptied. The length and wait values are still taken over.
    SetTransitionGraphic(state, -1, 20, 0);
    EXPECT_EQ(fake->deleted, (std::vector<int>{55, loaded}));
    EXPECT_EQ(state.transitionGraphicFile, "");
    EXPECT_EQ(state.transitionGraphic, -1);
    EXPECT_EQ(state.transitionKind, 1);
    EXPECT_EQ(state.transitionTotal, 20);
    EXPECT_EQ(state.transitionWait, 0);

    // A name that leaves the data folder loads nothing.
    SetTransitionGraphic(state, 1, 20, 0);
    // The one call is still that for circle.png, so the refused name never got as far as the
    // graphics layer.
    EXPECT_EQ(fake->calls.size(), 1u);
    EXPECT_EQ(state.transitionKind, 1);
}

// A game may set the transition at every frame; no box says that its
// graphic is not loaded, and standard error names it once.
TEST_F(ScreenEffectsTest, AGraphicOutsideTheDataFolderIsNamedOnce) {
    // A line already reported is not printed again, and another test uses the same bad name.
    // Without this the captured text could be empty, depending on the order of the tests.
    ForgetReportedLines();
    SystemState state;
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) SetTransitionGraphic(state, 1, 20, 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "vorn: picture \"Data/../../secret.png\": the name leaves the game's data folder\n");
}

TEST_F(ScreenEffectsTest, WorkImagesAreMadeAgainAtTheScreenSize) {
    // Both cases give the same size, since tile size times scale is 32 each time: 20 x 32 = 640
    // and 15 x 32 = 480.
    struct Case {
        int tile, scale;
    } cases[] = {{32, 1}, {16, 2}};
    for (const Case& c : cases) {
        ScopedSetting tile(kSettingTileSize, c.tile);
        const int savedScale = DisplayScale;
        DisplayScale = c.scale;
        SystemState state;
        state.workImage1 = 7;
        state.workImage2 = 8;
        // The graphics double lives for the whole test, so its records from the previous case are
        // emptied first.
        fake->calls.clear();
        fake->deleted.clear();
        CreateScreenWorkImages(state);
        DisplayScale = savedScale;
        EXPECT_EQ(fake->deleted, (std::vector<int>{7, 8}));
        EXPECT_EQ(fake->calls, (std::vector<std::string>{"make 640x480", "make 640x480"}));
        EXPECT_NE(state.workImage1, state.workImage2);
        EXPECT_EQ(fake->graphs.count(state.workImage1), 1u);
    }
}

TEST(MapServicesWiring, TheCoreReachesTheRunsMap) {
    // The installed services are taken out and put back at the end, so other tests keep the ones
    // they had.
    auto previous = std::move(Services().map);
    InstallMapServices();
    MapServices& services = *Services().map;
    CurrentMap& map = TheCurrentMap();
    map = OpenMap();
    map.mapId = 6;
    EXPECT_EQ(services.CurrentMapNumber(), 6);
    EXPECT_EQ(services.MapWidth(), 1000);
    services.StartMapScroll(0, 40, 8);
    EXPECT_TRUE(services.IsMapScrolling());
    services.StartMapShake(2, 3, 1, 3);
    services.StartMapZoom(1, 2, 150, 2);
    services.RequestPageRefresh();
    EXPECT_EQ(map.pageRefreshRequest, 1);
    // A single update moves every effect on: the camera by 40 at once, the shake by one frame of
    // 204, and the zoom halfway from 100 to 150. It also clears the page request.
    services.UpdateMap();
    EXPECT_FALSE(services.IsMapScrolling());
    EXPECT_EQ(services.CameraY(), 100040);
    EXPECT_EQ(map.shake[1].offset, 204);
    EXPECT_EQ(map.zoom.currentPercent, 125);
    EXPECT_EQ(map.pageRefreshRequest, 0);
    EXPECT_EQ(map.frameCounter, 1);
    services.SetCamera(3, 4);
    EXPECT_EQ(map.cameraX, 3);
    services.StartScreenTone(1, 2, 3, 4);
    // The tone goes to the main interpreter's state, not to the map, which is why that state is
    // reset at the end as well.
    EXPECT_EQ(MainInterpreter().toneTarget, (std::array<int16_t, 3>{1, 2, 3}));
    services.RebuildCurrentMap();
    // Rebuilding leaves a fresh map in the shared object: its number is -1, meaning none is set
    // up, and the camera is back at 0.
    EXPECT_EQ(services.CurrentMapNumber(), -1);
    EXPECT_EQ(map.cameraX, 0);
    Services().map = std::move(previous);
    MainInterpreter() = MainInterpreterState();
}

}  // namespace
}  // namespace vorn
