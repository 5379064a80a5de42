/*
 * Drives the system variables, IDs 9000000 plus an index, and the system strings, IDs 9900000 plus
 * an index, through the variable store. A write may be stored, clamped, dropped or passed on to
 * the map, sound or platform double, so the tests look both at the value read back and at the
 * state behind it. Some reads follow live state instead of a stored number. Globals such as
 * TileSize are changed along the way and set again before later steps depend on them.
 */
#include <gtest/gtest.h>

#include "game/core/game_ini.h"
#include "game/core/input_devices.h"
#include "game/core/input_state.h"
#include "game/core/key_config.h"
#include "game/core/processing_location.h"
#include "game/core/run_values.h"
#include "game/core/main_interpreter.h"
#include "game/core/system_state.h"
#include "game/core/system_variables.h"
#include "game/core/variable_store.h"
#include "tests/support/interpreter_doubles.h"
#include "tests/support/report_recorder.h"

namespace vorn {
namespace {

// Sv and SetSv take the bare index but go through the full ID, so the store's routing is tested
// along with the variable. main refers to the shared interpreter state, not to a copy.
class SystemVariableTest : public ::testing::Test {
protected:
    test::InterpreterWorld world;
    test::ReportRecorder reports;
    MainInterpreterState& main = MainInterpreter();
    static int32_t Sv(int32_t index) { return Variables().ReadVariable(9000000 + index); }
    static void SetSv(int32_t index, int32_t value) { Variables().WriteVariable(9000000 + index, value); }
};

TEST_F(SystemVariableTest, StoredValuesWithTheirClamps) {
    // Some indices keep 16 bits: 0x12345 reads 0x2345, 0x18000 reads -32768 and 70000 reads 70000
    // - 65536 = 4464. Index 15 is raised to at least 1 and index 22 is held within 0 to 3. Where 5
    // is written and 0 or -1 is read, the write does not show in the variable.
    struct Case {
        int32_t index, written, read;
    } cases[] = {
        {0, 5, 5},          {1, -7, -7},       {5, 0x12345, 0x2345}, {6, 0x18000, -32768}, {8, 30, 30},
        {9, 3, 3},          {10, 4, 4},        {11, 6, 6},           {15, 0, 1},           {15, -9, 1},
        {16, 7, 7},         {17, 2, 2},        {19, 3, 3},           {21, 8, 8},           {22, 9, 3},
        {22, -1, 0},        {25, 11, 11},      {28, 99, 99},         {29, 3600, 3600},     {30, 500, 500},
        {36, 70000, 4464},  {37, -1, -1},      {40, 12, 12},         {41, 13, 13},         {59, 1, 1},
        {60, 2, 2},         {61, 3, 3},        {65, 9, 9},           {66, 4, 4},           {68, 5, 5},
        {73, 6, 6},         {87, 7, 7},        {91, 8, 8},           {102, -5, -5},        {14, 7, -1},
        {26, 5, -1},        {27, 5, -1},       {34, 5, -1},          {38, 5, -1},          {42, 5, -1},
        {49, 5, -1},        {58, 5, -1},       {69, 5, -1},          {75, 5, -1},          {83, 5, -1},
        {86, 5, -1},        {92, 5, -1},       {99, 5, -1},          {103, 5, -1},         {106, 5, -1},
        {99999, 5, -1},     {31, 5, 0},        {32, 5, 0},           {24, 5, 0},           {39, 5, 0},
        {12, 5, 0},         {13, 5, 0},        {20, 5, -1},          {43, 5, 0},           {48, 5, -1},
    };
    for (const Case& c : cases) {
        SetSv(c.index, c.written);
        EXPECT_EQ(Sv(c.index), c.read) << c.index;
    }
    // Index 14 reads -1 even after a write, so the stored 7 can be seen only in the field.
    EXPECT_EQ(main.choiceOption, 7);  // 14 writes the choice option byte
    EXPECT_TRUE(reports.errorBoxes().empty());
}

TEST_F(SystemVariableTest, FrameSkipModeIsLimitedAndSetsTheSpeed) {
    // The mode is held within 0 to 2 before the speed is chosen, so 7 gives mode 2 with 0.34 and
    // -3 gives mode 0 with full speed. The global FrameSkip must follow the same limited value.
    struct Case {
        int32_t written, mode;
        float speed;
    } cases[] = {{1, 1, 0.5f}, {2, 2, 0.34f}, {7, 2, 0.34f}, {-3, 0, 1.0f}, {0, 0, 1.0f}};
    for (const Case& c : cases) {
        SetSv(33, c.written);
        EXPECT_EQ(Sv(33), c.mode) << c.written;
        EXPECT_EQ(main.gameSpeed, c.speed) << c.written;
        EXPECT_EQ(FrameSkip, c.mode);
    }
}

TEST_F(SystemVariableTest, MapAndRunningStateAreReadLive) {
    world.map.mapNumber = 3;
    EXPECT_EQ(Sv(23), 3);
    // Once a map change is requested, index 23 gives the pending map, 8, although the map double
    // still says 3.
    System().mapChangeRequest = 1;
    System().pendingMap = 8;
    EXPECT_EQ(Sv(23), 8);
    world.map.heroMoving = true;
    EXPECT_EQ(Sv(35), 1);
    main.StartInterpreterCopy({EventCommand()}, -1, -1);
    EXPECT_EQ(Sv(13), 1);
    System().messageWindowShown = 1;
    EXPECT_EQ(Sv(12), 1);
    TileSize = 16;
    EXPECT_EQ(Sv(84), 0);
    TileSize = 32;
    EXPECT_EQ(Sv(84), 1);
    CurrentDownload().status = 2;
    EXPECT_EQ(Sv(48), 2);
    CurrentDownload() = {};
    // The clock cannot be fixed here, so only ranges are checked. Months count from 1, unlike the
    // tm_mon field of the C library.
    const int32_t hour = Sv(80), minute = Sv(81), month = Sv(78);
    EXPECT_GE(hour, 0);
    EXPECT_LE(hour, 23);
    EXPECT_GE(minute, 0);
    EXPECT_LE(minute, 59);
    EXPECT_GE(month, 1);
    EXPECT_LE(month, 12);
    EXPECT_GE(Sv(77), 2000);
}

TEST_F(SystemVariableTest, KeyConfigurationThroughTheVariables) {
    EXPECT_EQ(Sv(52), 0x90);
    EXPECT_EQ(Sv(55), 301);
    SetSv(53, 0x1C);
    EXPECT_EQ(main.keyConfig.cancelKey, 0x1C);
    // A pad button is a number from 301 upwards in the variable but a bit mask in the
    // configuration: 303 is stored as 0x40. Reading converts back, as the 305 below shows.
    SetSv(57, 303);
    EXPECT_EQ(main.keyConfig.subPad, 0x40);
    SetSv(56, 305);
    EXPECT_EQ(Sv(56), 305);
}

TEST_F(SystemVariableTest, MouseWritesMoveTheCursorWithoutDividingByZero) {
    world.platform.rate = 2.0;
    SetSv(71, 10);
    SetSv(72, 20);
    EXPECT_EQ(Sv(71), 10);
    EXPECT_EQ(Sv(72), 20);
    // Each coordinate write moves the cursor, so two writes give two points. The second combines
    // the x kept from the first write with the new y, both doubled by the rate of 2.
    ASSERT_EQ(world.platform.mousePoints.size(), 2u);
    EXPECT_EQ(world.platform.mousePoints[1], std::make_pair(20, 40));
    // With 16-pixel tiles the scale is twice as large: 10 x 2 x 2 = 40, and the kept y of 20
    // becomes 80.
    TileSize = 16;
    SetSv(71, 10);
    EXPECT_EQ(world.platform.mousePoints.back(), std::make_pair(40, 80));
    // A tile size of 0 leaves just the rate as the scale, so 10 and 5 become 20 and 10.
    TileSize = 0;
    SetSv(72, 5);
    EXPECT_EQ(world.platform.mousePoints.back(), std::make_pair(20, 10));
    TileSize = 32;
    SetSv(74, 0);
    EXPECT_EQ(Sv(74), 0);
    SetSv(74, 1);
    EXPECT_EQ(Sv(74), 1);
}

TEST_F(SystemVariableTest, SoundVolumesAndSpeeds) {
    // The sent volume is the base volume times the written percentage: 50 x 60% = 30 for index 95
    // and 80 x 100% = 80 for index 97. A negative percentage counts as 0.
    main.volumes = {50, 80, 100};
    SetSv(95, 60);
    SetSv(97, 100);
    world.sound.entryVolume[0] = 70;
    SetSv(100, 40);  // the playing BGM's own 70 x 40%
    SetSv(101, -10);
    ASSERT_EQ(world.sound.volumeChanges.size(), 4u);
    EXPECT_EQ(world.sound.volumeChanges[0].volume, 30);
    EXPECT_EQ(world.sound.volumeChanges[1].kind, 1);
    EXPECT_EQ(world.sound.volumeChanges[1].volume, 80);
    EXPECT_EQ(world.sound.volumeChanges[2].volume, 28);
    EXPECT_EQ(world.sound.volumeChanges[3].volume, 0);
    EXPECT_EQ(Sv(101), 0);

    world.sound.midi = true;
    // For MIDI the percentage becomes a tempo change, and the two sides of 100 scale differently:
    // 50 gives -100 while 120 gives only 10.
    SetSv(96, 50);
    SetSv(96, 120);
    EXPECT_EQ(world.sound.tempos, (std::vector<int32_t>{-100, 10}));
    EXPECT_EQ(Sv(96), 120);
    world.sound.midi = false;
    // Other sounds get a playback rate, the loaded frequency times the percentage: 22050 x 200% =
    // 44100. Index 96 acts on entry 0 and index 98 on entry 1.
    world.sound.loadedFrequency[0] = 22050;
    SetSv(96, 200);
    EXPECT_EQ(world.sound.frequency[0], 44100);
    SetSv(96, 0);
    EXPECT_EQ(world.sound.frequency[0], 0) << "the recorded rate";
    world.sound.loadedFrequency[1] = 44100;
    SetSv(98, -50);
    EXPECT_EQ(world.sound.frequency[1], -22050);
    // Past int32 the rate stays one the sound refuses.
    SetSv(98, INT32_MAX);
    EXPECT_EQ(world.sound.frequency[1], INT32_MAX);
    SetSv(98, INT32_MIN);
    EXPECT_EQ(world.sound.frequency[1], INT32_MIN);
}

TEST_F(SystemVariableTest, CameraIsKeptInsideTheMap) {
    // The x limits fit 32-pixel tiles and a view 640 wide: 30 tiles are 960, so the camera stops
    // at 320, and 10 tiles are 320, which puts it at -320. A looping map lets it go about half a
    // view past either edge. The y limits 161, -241 and 401 do not mirror the x ones, so take them
    // from the table.
    struct Case {
        int32_t width, height;
        bool loop;
        int index, written, pixels;
    } cases[] = {
        {30, 20, false, 104, 1000, 320}, {30, 20, false, 104, -5, 0},   {10, 10, false, 104, 50, -320},
        {30, 20, true, 104, -1000, -319}, {30, 20, true, 104, 5000, 640}, {30, 20, false, 105, 1000, 161},
        {30, 20, true, 105, -1000, -241}, {30, 20, true, 105, 5000, 401},
    };
    for (const Case& c : cases) {
        world.map.width = c.width;
        world.map.height = c.height;
        world.map.loopX = world.map.loopY = c.loop;
        SetSv(c.index, c.written);
        EXPECT_EQ(Sv(c.index), c.pixels) << c.index << " " << c.written;
        // The map holds the camera in quarter pixels, so 320 is kept as 1280.
        EXPECT_EQ(c.index == 104 ? world.map.cameraX : world.map.cameraY, c.pixels * 4);
    }
}

TEST_F(SystemVariableTest, SystemStrings) {
    auto read = [](int32_t i) { return Variables().ReadStringVariable(9900000 + i); };
    auto write = [](int32_t i, const std::string& t) { Variables().WriteStringVariable(9900000 + i, t); };
    write(10, "CharaChip/Hero.png");
    EXPECT_EQ(world.map.graphics[kHeroId], "CharaChip/Hero.png");
    EXPECT_EQ(read(10), "CharaChip/Hero.png");
    // Slot 15 lands under a negative character number, so graphics has to accept keys below zero.
    write(15, "f5");
    EXPECT_EQ(world.map.graphics[-7], "f5");
    write(26, "one");
    write(27, "two");
    EXPECT_EQ(main.systemString1, "one");
    EXPECT_EQ(read(27), "two");
    write(20, "proxy");
    EXPECT_EQ(read(20), "proxy");
    write(7, "x");
    EXPECT_EQ(read(7), "");
    // Slot 25 mirrors the last message text, and a write to it changes nothing.
    System().lastMessageText = "last";
    write(25, "ignored");
    EXPECT_EQ(read(25), "last");
    EXPECT_EQ(SetSystemString(26, "z"), "");
    EXPECT_FALSE(read(1).empty());
}

}  // namespace
}  // namespace vorn
