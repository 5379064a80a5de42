/*
 * Calls the handlers of commands 280, 281 and 290 and compares what they ask of the map and
 * picture services with expected text lines. Run clears both call logs, calls one handler directly
 * as event 4 and returns the map's lines followed by the pictures' lines. One test runs whole
 * command lists instead, to see how a scroll holds an interpreter from frame to frame. The fixture
 * puts a recorder in the shared picture service and sets back the global tile size that the scroll
 * cases change.
 */
#include "game/commands/map_commands.h"
#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "game/core/system_state.h"
#include "tests/game/commands/command_world.h"
#include "tests/support/quiet_services.h"

namespace vorn::test {
namespace {

class RecordingPictures : public vorn::test::QuietPictures {
public:
    CallLog calls;
    void StartPictureEffectRange(int32_t first, int32_t last, int32_t kind, int32_t p1, int32_t p2, int32_t p3,
                                 int32_t frames) override {
        calls.push_back(Call("PictureEffect", {first, last, kind, p1, p2, p3, frames}));
    }
};

class EffectCommandTest : public CommandTest {
protected:
    EffectCommandTest() : pictures(InstallPictures()) { InstallMapAndDatabaseCommands(); }
    ~EffectCommandTest() override {
        Services().pictures.reset();
        TileSize = 32;
    }

    // The service slot owns the recorder. The reference is taken before the move and stays good
    // until the destructor resets the slot.
    static RecordingPictures& InstallPictures() {
        auto installed = std::make_unique<RecordingPictures>();
        RecordingPictures& ref = *installed;
        Services().pictures = std::move(installed);
        return ref;
    }

    CallLog Run(bool (*handler)(EventInterpreter&), std::vector<int32_t> args) {
        map.calls.clear();
        pictures.calls.clear();
        EventInterpreter it = With(std::move(args));
        it.eventNumber = 4;
        EXPECT_TRUE(handler(it));
        CallLog all = map.calls;
        all.insert(all.end(), pictures.calls.begin(), pictures.calls.end());
        return all;
    }

    RecordingPictures& pictures;
};

// The flag word is split by hex digit: 0x1F5 gives 5, 15 and 1, lowest digit first. The third
// digit also picks the action: 0 and 1 start a shake on that channel, 2 stops, 3 makes no call.
TEST_F(EffectCommandTest, ShakeStartsAChannelOrStopsBoth) {
    WriteV(1, 45);
    EXPECT_EQ(Run(DoShakeScreen, {280, 0x032, V(1)}), CallLog{"Shake 2,3,0,45"});
    EXPECT_EQ(Run(DoShakeScreen, {280, 0x1F5, 10}), CallLog{"Shake 5,15,1,10"});
    EXPECT_EQ(Run(DoShakeScreen, {280, 0x233, 10}), CallLog{"StopShake"});
    EXPECT_EQ(Run(DoShakeScreen, {280, 0x300, 10}), CallLog{});
}

// Distances come out at four units a pixel: 3 cells of 32 pixels are 3 * 32 * 4 = 384, of 16
// pixels 192. Bit 0x200 makes them pixels, 3 * 4 = 12. The second hex digit is passed on as the
// last value.
TEST_F(EffectCommandTest, ScrollDistancesInCellsOrPixels) {
    struct Case {
        int tileSize;
        int32_t flags, dx, dy;
        std::string call;
    } cases[] = {
        {32, 0x030, 3, -2, "Scroll 384,-256,3"},
        {32, 0x230, 3, 0, "Scroll 12,0,3"},
        {16, 0x080, 3, 1, "Scroll 192,64,8"},
        {16, 0x200, 3, 0, "Scroll 12,0,0"},  // pixels do not follow the tile size
    };
    for (const Case& c : cases) {
        TileSize = c.tileSize;
        EXPECT_EQ(Run(DoScrollScreen, {281, c.flags, c.dx, c.dy}), CallLog{c.call}) << c.call;
        EXPECT_EQ(System().scrollWait, 0);
    }
}

// 2000000000 cells times 128 is far outside int32, so the result must stop at the ends of the
// range and not wrap to the other sign.
TEST_F(EffectCommandTest, ScrollDistancesSaturate) {
    WriteV(1, 2000000000);
    WriteV(2, -2000000000);
    EXPECT_EQ(Run(DoScrollScreen, {281, 0, V(1), V(2)}), CallLog{"Scroll 2147483647,-2147483648,0"});
}

// The distance is the target view minus the camera, at 128 units a cell, with the hero given in
// half cells. halfX 40 is cell 20, so 20 - 9.5 = 10.5 cells, or 1344. At halfX 78 the 29.5 cells
// are cut to 40 - 20 = 20, or 2560, unless the map loops on that axis.
TEST_F(EffectCommandTest, BackToTheHeroIsHeldInsideMapsThatDoNotLoop) {
    struct Case {
        int32_t width, height;
        bool loopX, loopY;
        int32_t heroX, heroY, cameraX, cameraY;
        std::string call;
    } cases[] = {
        // 20 wide: the view stays at x 0 wherever the hero is.
        {20, 15, false, false, 36, 20, 0, 0, "Scroll 0,0,2"},
        {20, 15, false, false, 0, 0, 128, 64, "Scroll -128,-64,2"},
        // 40 wide: the hero 9.5 cells from the left, 7 from the top.
        {40, 30, false, false, 40, 30, 0, 0, "Scroll 1344,1024,2"},
        {40, 30, false, false, 78, 58, 0, 0, "Scroll 2560,1920,2"},  // the far edge
        {40, 30, false, false, 4, 4, 640, 0, "Scroll -640,0,2"},
        // A looping map follows the hero past its edges.
        {40, 30, true, true, 4, 4, 0, 0, "Scroll -960,-640,2"},
        {20, 15, true, false, 78, 4, 0, 0, "Scroll 3776,0,2"},
    };
    for (const Case& c : cases) {
        map.width = c.width, map.height = c.height, map.loopX = c.loopX, map.loopY = c.loopY;
        map.characters[kHeroId].halfX = c.heroX;
        map.characters[kHeroId].halfY = c.heroY;
        map.cameraX = c.cameraX, map.cameraY = c.cameraY;
        EXPECT_EQ(Run(DoScrollScreen, {281, 0x121}), CallLog{c.call}) << c.call;
        EXPECT_EQ(System().scrollWait, 1);
    }
}

TEST_F(EffectCommandTest, FixAndFreeTheView) {
    EXPECT_EQ(Run(DoScrollScreen, {281, 2}), CallLog{});
    EXPECT_EQ(MainInterpreter().scrollValue, 1);
    EXPECT_EQ(Run(DoScrollScreen, {281, 3}), CallLog{});
    EXPECT_EQ(MainInterpreter().scrollValue, 0);
}

TEST_F(EffectCommandTest, TheInterpreterWaitsWhileTheMapScrolls) {
    EventInterpreter it;
    it.StartInterpreterCopy(CommandListBuilder().Add({281, 0x100, 1, 0}).Add({121, V(1), 1}).Build(), -1, -1);
    map.scrolling = true;
    // The first run issues the scroll and the second finds the map still scrolling; neither may
    // reach the 121 behind it.
    it.RunInterpreter();
    it.RunInterpreter();
    EXPECT_EQ(ReadV(1), 0);
    EXPECT_TRUE(it.IsInterpreterRunning());
    map.scrolling = false;
    it.RunInterpreter();
    EXPECT_EQ(ReadV(1), 1);
    EXPECT_EQ(System().scrollWait, 0);
    // Without the wait bit the next command runs at once.
    EventInterpreter free;
    free.StartInterpreterCopy(CommandListBuilder().Add({281, 0, 1, 0}).Add({121, V(2), 1}).Build(), -1, -1);
    map.scrolling = true;
    free.RunInterpreter();
    EXPECT_EQ(ReadV(2), 1);
}

TEST_F(EffectCommandTest, PictureRangeEffects) {
    WriteV(1, 7);
    EXPECT_EQ(Run(DoEffect, {290, 0x30, 20, 2, V(1), 5, -6, 7}), CallLog{"PictureEffect 2,7,3,5,-6,7,20"});
    EXPECT_EQ(Run(DoEffect, {290, 0x30, 20, 5, 3, 5, 6, 7}), CallLog{});  // 5 to 3: no picture
}

TEST_F(EffectCommandTest, CharacterColourEffectIsClampedAndPacked) {
    // Each colour part is clamped to -100..100 and raised by 100 before packing: 150 becomes 200,
    // -150 becomes 0 and 0 becomes 100. Target -1 turns into event 4, which Run sets, while -2 is
    // passed on unchanged.
    map.characters[3] = {};
    WriteV(1, 150);
    WriteV(2, -150);
    struct Case {
        std::vector<int32_t> args;
        std::string call;
    } cases[] = {
        {{290, 0x01, 30, -2, 0, V(1), V(2), 0}, "Effect -2,13107300,30"},  // (200 << 16) + (0 << 8) + 100
        {{290, 0x01, 30, -1, 0, 0, 0, 0}, "Effect 4,6579300,30"},          // the running event
        {{290, 0x01, 30, 3, 0, 100, -100, 50}, "Effect 3,13107350,30"},
        {{290, 0x11, 12, -5, 0, 4, 2, 3}, "CharacterShake -5,4,2,3,12"},
        {{290, 0x21, 12, -2, 0, 4, 2, 3}, ""},
        {{290, 0x01, 12, 9, 0, 4, 2, 3}, ""},   // no such event
        {{290, 0x01, 12, -8, 0, 4, 2, 3}, ""},  // no such follower
    };
    map.characters[4] = {};
    for (const Case& c : cases) {
        const CallLog expected = c.call.empty() ? CallLog{} : CallLog{c.call};
        EXPECT_EQ(Run(DoEffect, c.args), expected) << c.call;
    }
}

// The low hex digit picks the target, 2 for the map zoom, and the next digit the kind, so 0x12 and
// 0x03 make no call.
TEST_F(EffectCommandTest, MapZoomAndOtherTargets) {
    EXPECT_EQ(Run(DoEffect, {290, 0x02, 60, 0, 0, 320, 240, 150}), CallLog{"Zoom 320,240,150,60"});
    EXPECT_EQ(Run(DoEffect, {290, 0x12, 60, 0, 0, 320, 240, 150}), CallLog{});
    EXPECT_EQ(Run(DoEffect, {290, 0x03, 60, 0, 9, 1, 2, 3}), CallLog{});
}

}  // namespace
}  // namespace vorn::test
