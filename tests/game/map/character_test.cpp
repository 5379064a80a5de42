/*
 * Tests one Character over the grid that GridScope puts in place. A character's x and y count half
 * cells, while drawnX and drawnY count quarter pixels and follow behind, so a test sets x and
 * calls UpdateCharacter until the two agree. Speeds, pattern counts and step sizes come from the
 * shared BasicData settings, TileSize and FramesPerTick, which a test has to write before it
 * builds or updates the character.
 */
#include "game/map/character.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "game/core/run_values.h"
#include "game/data/game_basic_data.h"
#include "game/map/hero.h"
#include "tests/game/map/character_grid.h"
#include "tests/support/report_recorder.h"

namespace vorn {
namespace {

using test::GridScope;
using test::MakeEvent;

// Frames until a character that steps one way from rest has arrived.
int FramesToArrive(Character& c) {
    // The moving flag is refreshed before each update, so a character already at its target counts
    // 0 frames. The cap of 1000 turns a character that does not arrive into a failed comparison
    // instead of a hang.
    int frames = 0;
    while (c.UpdateMovingFlag() && frames < 1000) {
        c.UpdateCharacter();
        ++frames;
    }
    return frames;
}

// A character copies the settings when it is constructed, so they are written first. A two-row or
// whole-cell byte of 2 acts like 0 here, so these bytes are not plain truth values. Five patterns,
// 0 to 4, have their centre at 2.
TEST(CharacterSettings, CopiedFromTheBasicData) {
    GridScope scope;
    struct Case {
        int twoRow, wholeCell, patterns, directions;
        uint8_t wantTwoRow;
        int32_t wantStep;
        int16_t wantCentre;
        uint8_t wantEight;
    } cases[] = {
        {1, 1, 5, 8, 1, 2, 2, 1},
        {0, 0, 3, 4, 0, 1, 1, 0},
        {2, 2, 4, 0, 0, 1, 1, 0},  // a pattern count of 4 leaves the default
    };
    for (const Case& c : cases) {
        BasicData().settings[kSettingTwoRowCollision] = int8_t(c.twoRow);
        BasicData().settings[kSettingWholeCellSteps] = int8_t(c.wholeCell);
        BasicData().settings[kSettingAnimationPatterns] = int8_t(c.patterns);
        BasicData().settings[kSettingCharacterDirections] = int8_t(c.directions);
        Character ch;
        EXPECT_EQ(ch.twoRow, c.wantTwoRow);
        EXPECT_EQ(ch.stepSize, c.wantStep);
        EXPECT_EQ(ch.animationCentre, c.wantCentre);
        EXPECT_EQ(ch.restPattern, c.wantCentre);
        EXPECT_EQ(ch.eightDirectionSheet, c.wantEight);
    }
}

// A cell of 32 pixels is 128 quarter pixels. The counts fit a step of 2^speed * multiplier / 4
// quarter pixels a frame: speed 4 and multiplier 4 give 16, so 128 / 16 = 8 frames. The smallest
// step is 1, hence 128 frames for speed -3 or multiplier 0.
TEST(CharacterMotion, WalkTiming) {
    struct Case {
        int tileSize, step, speed, multiplier, framesPerTick;
        bool hero;
        int frames;
    } cases[] = {
        {32, 2, 4, 4, 1, false, 8},  // a whole cell of 32-pixel tiles
        {32, 1, 4, 4, 1, false, 4},  // half a cell
        {16, 2, 4, 4, 1, false, 4},    {32, 2, 3, 4, 1, false, 16}, {32, 2, 4, 8, 1, false, 4},
        {32, 2, 4, 4, 2, false, 4},    {32, 2, 4, 2, 1, true, 16},  // the hero reads byte 16
        {32, 2, -3, 4, 1, false, 128},  // a speed below 1 pixel moves one quarter pixel
        {32, 2, 4, 0, 1, false, 128},  {32, 2, 40, 4, 1, false, 1},  // 2^speed saturates
    };
    for (const Case& c : cases) {
        GridScope scope;
        TileSize = c.tileSize;
        FramesPerTick = c.framesPerTick;
        // The byte this character should not read holds 4, so a mix-up shows: the hero case would
        // take 8 frames instead of 16.
        BasicData().settings[kSettingMoveSpeed1] = int8_t(c.hero ? 4 : c.multiplier);
        BasicData().settings[kSettingMoveSpeed2] = int8_t(c.hero ? c.multiplier : 4);
        Character ch;
        ch.heroFlag = c.hero ? 1 : 0;
        ch.moveSpeed = int16_t(c.speed);
        ch.x = c.step;
        EXPECT_EQ(FramesToArrive(ch), c.frames)
            << c.tileSize << " " << c.step << " " << c.speed << " " << c.multiplier;
        EXPECT_EQ(ch.drawnX, 2 * c.tileSize * c.step);
    }
}

// The stand counter grows by FramesPerTick, so two updates at 3 give 6. A diagonal step moves the
// full 16 quarter pixels on both axes, and the counter stays at 0 meanwhile.
TEST(CharacterMotion, StandingCountsAndDiagonalMovesBothAxes) {
    GridScope scope;
    FramesPerTick = 3;
    Character ch;
    ch.UpdateCharacter();
    ch.UpdateCharacter();
    EXPECT_EQ(ch.standCounter, 6);
    EXPECT_EQ(ch.drawnX, 0);
    Character d;
    FramesPerTick = 1;
    d.x = 2;
    d.y = 2;
    d.UpdateCharacter();
    EXPECT_EQ(d.drawnX, 16);
    EXPECT_EQ(d.drawnY, 16);
    EXPECT_EQ(d.standCounter, 0);
}

// The pattern shown at each animation step with walking animation on.
std::vector<int> PatternsWhileWalking(int steps) {
    Character ch;
    ch.animationSpeed = 2;
    ch.x = 200;  // far enough to walk throughout
    ch.moveSpeed = 0;
    std::vector<int> patterns;
    int last = ch.pattern;
    for (int frame = 0; frame < 2000 && int(patterns.size()) < steps; ++frame) {
        ch.UpdateCharacter();
        // The timer goes back to 0 on the frame that changes the pattern, so a zero after an
        // update marks a step.
        if (ch.animationTimer == 0.0) patterns.push_back(ch.pattern);
        last = ch.pattern;
    }
    (void)last;
    return patterns;
}

// Three patterns repeat after four steps and five after eight, so the last expected value equals
// the first.
TEST(CharacterAnimation, ThreeAndFivePatternCycles) {
    {
        GridScope scope;
        EXPECT_EQ(PatternsWhileWalking(5), (std::vector<int>{2, 1, 0, 1, 2}));
    }
    {
        GridScope scope;
        BasicData().settings[kSettingAnimationPatterns] = 5;
        EXPECT_EQ(PatternsWhileWalking(9), (std::vector<int>{3, 4, 3, 2, 1, 0, 1, 2, 3}));
    }
}

// A step comes once the timer is above the threshold, so a threshold of 10 means 11 frames between
// steps. Speeds outside 0 to 6 act as the nearest end: 9 gives 85 frames like 6, and -4 gives 1
// like 0.
TEST(CharacterAnimation, StepsOnTheFrameAfterTheThresholdIsPassed) {
    struct Case {
        int patterns, speed, framesBetween;
    } cases[] = {
        {3, 2, 11}, {3, 0, 1},  {3, 6, 85},
        {3, 9, 85}, {3, -4, 1}, {5, 2, 6},  // the five-pattern table halves entry 2
        {5, 5, 41}, {5, 6, 64},
    };
    for (const Case& c : cases) {
        GridScope scope;
        BasicData().settings[kSettingAnimationPatterns] = int8_t(c.patterns);
        Character ch;
        ch.animationSpeed = int16_t(c.speed);
        ch.x = 400;
        ch.moveSpeed = 0;
        std::vector<int> stepFrames;
        for (int frame = 1; frame <= 400 && stepFrames.size() < 2; ++frame) {
            const double before = ch.animationTimer;
            ch.UpdateCharacter();
            // Looking for a plain drop would miss a threshold of 0, where the timer is 0 both
            // before and after a step.
            if (ch.animationTimer < before + 0.5) stepFrames.push_back(frame);
        }
        ASSERT_EQ(stepFrames.size(), 2u) << c.patterns << " " << c.speed;
        EXPECT_EQ(stepFrames[1] - stepFrames[0], c.framesBetween) << c.patterns << " " << c.speed;
    }
}

// The thresholds are one table shared by the characters. The first update under five patterns
// halves entry 2 from 10 to 5, and that has to be remembered, or later updates would shrink it
// further.
TEST(CharacterAnimation, TableChangesOncePerRun) {
    GridScope scope;
    BasicData().settings[kSettingAnimationPatterns] = 5;
    Character ch;
    ch.UpdateCharacter();
    EXPECT_EQ(AnimationThreshold(2), 5);
    ch.UpdateCharacter();  // a second update does not halve again
    EXPECT_EQ(AnimationThreshold(2), 5);
    ResetAnimationThresholds();
    EXPECT_EQ(AnimationThreshold(2), 10);
}

TEST(CharacterAnimation, AStoppedCharacterReturnsToItsRestPattern) {
    GridScope scope;
    Character ch;
    ch.animationSpeed = 0;
    ch.pattern = 0;
    std::vector<int> patterns;
    for (int i = 0; i < 4; ++i) {
        ch.UpdateCharacter();
        patterns.push_back(ch.pattern);
    }
    // The cycle runs on until the stand counter passes 1.
    EXPECT_EQ(patterns, (std::vector<int>{2, 1, 1, 1}));
    // Phase 0 makes the next walk begin at the cycle's first step.
    EXPECT_EQ(ch.animationPhase, 0);
}

// For these cases a jump lasts 2 * ((dx + 15 - speed) / 2) frames in whole-number division, so the
// count is even and has a middle. Six half cells at speed 8 give 13 / 2 = 6, so 12 frames and a
// peak of 3 * 36 / 5 = 21 pixels.
TEST(CharacterJump, ArcAndLanding) {
    struct Case {
        int tileSize, dx, speed;
        size_t frames;
        int peak;  // pixels above the ground line at the middle frame
    } cases[] = {
        {32, 4, 4, 14, 3 * 49 / 5},   // four half cells: 2 x ((4 + 15 - 4) / 2) frames
        {16, 4, 4, 14, 3 * 49 / 10},  // a divisor of 10 for 16-pixel tiles
        {32, 0, 4, 10, 3 * 25 / 5},   // in place
        {32, 6, 8, 12, 3 * 36 / 5},   // six half cells at speed 8
    };
    for (const Case& c : cases) {
        GridScope scope;
        TileSize = c.tileSize;
        Character ch;
        ch.moveSpeed = int16_t(c.speed);
        ASSERT_TRUE(ch.JumpBy(c.dx, 0));
        EXPECT_EQ(ch.jumpRemaining, int(c.frames));
        std::vector<int> arc;
        while (ch.IsJumping()) {
            ch.UpdateCharacter();
            // Screen y grows downward, so base minus current is the height; reading it after the
            // update puts the landing frame's 0 last.
            arc.push_back(ch.GetScreenBaseY(false) - ch.GetScreenY(false));
        }
        ASSERT_EQ(arc.size(), c.frames) << c.tileSize << " " << c.dx;
        EXPECT_EQ(*std::max_element(arc.begin(), arc.end()), c.peak) << c.tileSize << " " << c.dx;
        EXPECT_EQ(arc.back(), 0);
        EXPECT_EQ(ch.drawnX, 2 * c.tileSize * c.dx);
        EXPECT_FALSE(ch.UpdateMovingFlag());
    }
}

TEST(CharacterJump, LandsExactlyAtSeveralFramesATick) {
    GridScope scope;
    FramesPerTick = 4;
    Character ch;
    ASSERT_TRUE(ch.JumpBy(0, 0));  // 10 frames: 4, 4, then 2 left
    // The third update takes just the 2 frames left, so the counter stops at 0 and not at -2.
    for (int i = 0; i < 3; ++i) ch.UpdateCharacter();
    EXPECT_EQ(ch.jumpRemaining, 0);
    EXPECT_EQ(ch.GetScreenY(false), ch.GetScreenBaseY(false));
}

// The arguments are the x and y amplitudes, the number of swings and the frames from rest to peak.
// Amplitude 8 over 4 frames changes the offset by 2 a frame; the first swing goes negative and the
// second positive.
TEST(CharacterShake, SwingsOutAndBack) {
    GridScope scope;
    Character ch;
    ch.SetCharacterShake(8, 4, 2, 4);
    std::vector<int> xs, ys;
    for (int i = 0; i < 17; ++i) {
        ch.UpdateCharacter();
        xs.push_back(ch.shakeOffsetX);
        ys.push_back(ch.shakeOffsetY);
    }
    // The last swing's final frame already shows the rest offset.
    EXPECT_EQ(xs, (std::vector<int>{0, -2, -4, -6, -8, -6, -4, -2, 0, 2, 4, 6, 8, 6, 4, 0, 0}));
    EXPECT_EQ(ys[4], -4);
    EXPECT_EQ(ch.shakeCount, 0);
}

TEST(CharacterShake, LargeAmplitudesDoNotOverflow) {
    GridScope scope;
    Character ch;
    // Even 2000000000 * 2 is beyond 32 bits, so amplitude times phase has no room there.
    ch.SetCharacterShake(2000000000, -2000000000, 1, 1000000000);
    ch.UpdateCharacter();
    ch.UpdateCharacter();
    EXPECT_GT(ch.shakeOffsetX, 0);
    EXPECT_LT(ch.shakeOffsetY, 0);
    Character zero;
    zero.SetCharacterShake(5, 5, 1, -3);  // a period below 1 counts as 1
    EXPECT_EQ(zero.shakePeriod, 1);
    EXPECT_EQ(zero.shakePhase, 2);
}

// The third update finds nothing left and must not take the count to -1; the value outlives the
// effect.
TEST(CharacterEffect, CountsDown) {
    GridScope scope;
    Character ch;
    ch.SetCharacterEffect(0x64C864, 2);
    EXPECT_EQ(ch.effectTotal, 2);
    ch.UpdateCharacter();
    ch.UpdateCharacter();
    ch.UpdateCharacter();
    EXPECT_EQ(ch.effectRemaining, 0);
    EXPECT_EQ(ch.effectValue, 0x64C864);
}

// Camera and drawn positions are in quarter pixels, results in pixels: (384 - 128) / 4 = 64, plus
// half a tile. Y is the bottom edge of the cell less the height offset, which the base y leaves
// out.
TEST(CharacterScreen, PositionsWithCameraHeightAndWrap) {
    GridScope scope;
    auto& grid = scope.grid();
    Character ch;
    ch.drawnX = 4 * 32 * 3;
    ch.drawnY = 4 * 32 * 2;
    ch.heightOffset = 5;
    grid.cameraX = 128;
    EXPECT_EQ(ch.GetScreenX(false), 2 * 32 + 16);
    EXPECT_EQ(ch.GetScreenY(false), 2 * 32 + 32 - 5);
    EXPECT_EQ(ch.GetScreenBaseY(false), 2 * 32 + 32);
    grid.loopX = true;
    grid.cameraX = 4 * 32 * 5;  // the character is two cells left of the view
    EXPECT_EQ(ch.GetScreenX(false), -2 * 32 + 16);
    EXPECT_EQ(ch.GetScreenX(true), -2 * 32 + 16 + 20 * 32);
    grid.loopY = true;
    grid.cameraY = 4 * 32 * 40;
    // Compared modulo the map height, so the number of heights added is left open: 96 - 1280 =
    // -1184 gives 256.
    EXPECT_EQ(ch.GetScreenBaseY(true) % (15 * 32),
              (2 * 32 + 32 - 40 * 32 + 15 * 32 * 3) % (15 * 32));
    EXPECT_GE(ch.GetScreenBaseY(true), 0);
    ch.shakeOffsetX = 3;
    EXPECT_EQ(ch.GetScreenX(true), -2 * 32 + 16 + 20 * 32 + 3);
}

// Cells become half cells, so cell 19, the last of 20 columns, is x 38. An axis inside the map
// keeps its value and the other goes to the nearest edge, with one error box for each such
// placement.
TEST(CharacterPlace, OnTheCellAndClampedOffTheMap) {
    GridScope scope;
    test::ReportRecorder reports;
    Character ch;
    ch.facingBeforeEvent = 6;
    ch.PlaceCharacter(3, 4);
    EXPECT_EQ(ch.x, 6);
    EXPECT_EQ(ch.y, 8);
    EXPECT_EQ(ch.drawnX, 6 * 64);
    EXPECT_EQ(ch.facingBeforeEvent, 0);
    EXPECT_TRUE(reports.errorBoxes().empty());
    struct Case {
        int cx, cy, wantX, wantY;
    } cases[] = {{20, 0, 38, 0}, {5, 99, 10, 28}, {-4, 2, 0, 4}, {3, -1, 6, 0}};
    for (const Case& c : cases) {
        ch.PlaceCharacter(c.cx, c.cy);
        EXPECT_EQ(ch.x, c.wantX);
        EXPECT_EQ(ch.y, c.wantY);
    }
    ASSERT_EQ(reports.errorBoxes().size(), 4u);
    EXPECT_NE(reports.errorBoxes()[0].line1.find("[X20 Y0](Map1)"), std::string::npos);
    EXPECT_NE(reports.errorBoxes()[0].line2.find("[19,14]"), std::string::npos);
}

TEST(CharacterFacingHold, TurnsOnceAndRestores) {
    GridScope scope;
    CurrentHero().x = 10;
    CurrentHero().y = 4;
    Character ch;
    ch.x = 10;
    ch.y = 10;
    ch.facing = 6;
    ch.TurnToHeroForEvent();
    EXPECT_EQ(ch.facing, 8);
    // 4 is neither the saved 6 nor the 8 that faces the hero, so a second turn would show.
    ch.facing = 4;
    ch.TurnToHeroForEvent();  // once per start
    EXPECT_EQ(ch.facing, 4);
    ch.RestoreFacingAfterEvent();
    EXPECT_EQ(ch.facing, 6);
    EXPECT_FALSE(ch.IsTurnedForEvent());
    ch.TurnToHeroForEvent();
    ch.PlaceCharacter(5, 5);  // a placement forgets the facing
    ch.RestoreFacingAfterEvent();
    EXPECT_EQ(ch.facing, 8);
    Character locked;
    locked.facingLock = 1;
    locked.facing = 2;
    locked.TurnToHeroForEvent();
    locked.RestoreFacingAfterEvent();
    EXPECT_EQ(locked.facing, 2);
}

// TakeMovedFlag reads the flag and clears it. An update that finds the character at rest still
// sets it once if the character was moving before.
TEST(CharacterFlags, MovingAndMovedAndBoost) {
    GridScope scope;
    Character ch;
    ch.x = 1;
    EXPECT_TRUE(ch.TakeMovedFlag() == false);
    EXPECT_TRUE(ch.UpdateMovingFlag());
    EXPECT_TRUE(ch.TakeMovedFlag());
    ch.x = 0;
    ch.UpdateMovingFlag();
    EXPECT_TRUE(ch.TakeMovedFlag());  // it moved before
    EXPECT_FALSE(ch.TakeMovedFlag());
    EXPECT_EQ(ch.GetPriorityBoost(), 0);
    ch.aboveAll = 1;
    EXPECT_EQ(ch.GetPriorityBoost(), 999);
    scope.grid().tags[{0, 0}] = 7;
    scope.grid().tags[{1, 0}] = 9;
    ch.x = 1;
    ch.y = 0;
    // The tag is asked for at half cell 1; rounding down to the cell's first half would give 7.
    EXPECT_EQ(ch.GetTileTagUnder(), 9);
}

}  // namespace
}  // namespace vorn
