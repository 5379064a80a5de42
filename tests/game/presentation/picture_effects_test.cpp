/*
 * Checks how picture effects run over time, by reading the picture's fields and current values and
 * not what is drawn. SetUp leaves picture 1 shown and stepped by one frame; a test then starts
 * effects by kind and advances the list with Frames. The recurring rule is that a colour change,
 * an offset or a zoom begins where the previous one stands. The last tests cover which numbers a
 * range reaches and what a fade out does to running effects.
 */
#include <gtest/gtest.h>

#include "game/presentation/picture_list.h"
#include "tests/game/presentation/picture_fixture.h"

namespace vorn::test {
namespace {

class Effects : public PictureTest {
  protected:
    void SetUp() override {
        PictureTest::SetUp();
        fake->AddFile("Data\\a.png", 10, 10);
        Show(1, "a.png");
        Frames(1);
    }
    // Dereferences without a check, so it is usable only while picture 1 is in the list.
    Picture& P() { return *Find(1); }
    // The meaning of a, b and c depends on the kind: channel changes for 0 and 1, x and y for 2, x
    // and y amplitude and swing count for 3, and centre and zoom for 4.
    static void Effect(int32_t kind, int32_t a, int32_t b, int32_t c, int32_t frames) {
        StartPictureEffectRange(Pictures(), 1, 1, kind, a, b, c, frames);
    }
};

TEST_F(Effects, AColourChangeStartsFromTheColourInEffect) {
    Effect(1, 50, 0, 0, 20);
    Frames(10);
    EXPECT_EQ(P().ColourChangeInEffect()[0], 125);
    Effect(1, -50, 0, 0, 20);
    // The new start is the 125 reached halfway, but the target counts from the neutral 100, so -50
    // gives 50 and not 75.
    EXPECT_EQ(P().colourChange.start, 125 * 65536 + 100 * 256 + 100);
    EXPECT_EQ(P().colourChange.target, 50 * 65536 + 100 * 256 + 100);
    Frames(20);
    EXPECT_EQ(P().ColourChangeInEffect()[0], 50);
    Frames(5);
    EXPECT_EQ(P().ColourChangeInEffect()[0], 50);  // stays at its target
    // Channels clamp to 0..200 percent.
    Effect(1, 300, -300, 0, 0);
    EXPECT_EQ(P().colourChange.target, 200 * 65536 + 0 * 256 + 100);
}

TEST_F(Effects, AnOffsetStaysAndASecondOneStartsWhereItStands) {
    Effect(2, 40, 0, 0, 10);
    Frames(10);
    EXPECT_EQ(P().OffsetXInEffect(), 40);
    Frames(3);
    EXPECT_EQ(P().OffsetXInEffect(), 40);
    // Offsets are absolute: 0 leads back to the picture's own position, passing 20 after half of
    // the 10 frames.
    Effect(2, 0, 0, 0, 10);
    Frames(5);
    EXPECT_EQ(P().OffsetXInEffect(), 20);
    Frames(5);
    EXPECT_EQ(P().OffsetXInEffect(), 0);
}

TEST_F(Effects, AShakeOfThreeSwingsOfFiveFramesLastsThirtyUpdates) {
    Effect(3, 4, 2, 3, 5);
    // Each swing has two halves of 5 frames, so three swings take 30 updates and the last is still
    // running after 29.
    Frames(29);
    EXPECT_EQ(P().shake.swingsLeft, 1);
    Frames(1);
    EXPECT_EQ(P().shake.swingsLeft, 0);
    // A half-swing of 0 frames does not start.
    Effect(3, 4, 2, 3, 0);
    EXPECT_EQ(P().shake.swingsLeft, 0);
    // The refused call leaves the earlier setting of 5 untouched.
    EXPECT_EQ(P().shake.halfSwing, 5);
}

TEST_F(Effects, AZoomAboutAPointTakesItsCentreAtOnceWhenNoneIsActive) {
    Effect(4, 300, 200, 200, 10);
    EXPECT_EQ(P().zoomAbout.startX, 300);
    EXPECT_EQ(P().zoomAbout.startZoom, 100);
    Frames(5);
    EXPECT_EQ(P().ZoomAboutZoomInEffect(), 150);
    // A second one glides its centre from where the first stands.
    Effect(4, 100, 0, 100, 10);
    EXPECT_EQ(P().zoomAbout.startX, 300);
    EXPECT_EQ(P().zoomAbout.startZoom, 150);
    Frames(10);
    // On arrival the start value takes over the target.
    EXPECT_EQ(P().zoomAbout.startZoom, 100);
    EXPECT_EQ(P().ZoomAboutZoomInEffect(), 100);
}

TEST_F(Effects, AFlashFadesToNothingAndOtherKindsChangeNothing) {
    Effect(0, 100, 0, -100, 30);
    EXPECT_EQ(P().flash.colour, 200 * 65536 + 100 * 256 + 0);
    Frames(30);
    EXPECT_EQ(P().flash.remaining, 0);
    // A copy, not a reference, so the later comparison is with the state before the two unknown
    // kinds.
    const Picture before = P();
    Effect(5, 1, 2, 3, 4);
    Effect(-1, 1, 2, 3, 4);
    EXPECT_EQ(P().flash.colour, before.flash.colour);
    EXPECT_EQ(P().offset.targetX, before.offset.targetX);
    EXPECT_EQ(P().zoomAbout.targetZoom, before.zoomAbout.targetZoom);
}

TEST_F(Effects, TheRangeStopsAtTheFirstNumberAboveIt) {
    Show(3, "a.png");
    Show(7, "a.png");
    // Of pictures 1, 3 and 7 only 3 lies between 2 and 6; numbers in the range with no picture are
    // passed over.
    StartPictureEffectRange(Pictures(), 2, 6, 2, 9, 9, 0, 5);
    EXPECT_EQ(Find(1)->offset.targetX, 0);
    EXPECT_EQ(Find(3)->offset.targetX, 9);
    EXPECT_EQ(Find(7)->offset.targetX, 0);
}

TEST_F(Effects, AnErasingPictureFreezesItsEffectsAndTransition) {
    Effect(2, 40, 0, 0, 10);
    MovePictures(Pictures(), 1, 1, 100, 0, kPictureUnchanged, kPictureUnchanged, kPictureBlendUnchanged, 10,
                 kPictureUnchanged, 0, kPictureUnchanged, kPictureNoChangeColour, 0, false);
    Frames(2);
    FadeOutPictures(Pictures(), 1, 1, 5, 0, kPictureNoChangeColour);
    const int32_t offset = P().offset.remaining;
    Frames(3);
    EXPECT_EQ(P().offset.remaining, offset);
    // This counter now belongs to the fade: three of its five frames have passed.
    EXPECT_EQ(P().remainingFrames, 2);
    // While it fades, the position reported is where it is drawn.
    EXPECT_EQ(P().GetPictureValue(0), 100);
    EXPECT_EQ(P().GetPictureValue(5), 255 * 2 / 5);
    // A picture removed with delayed commands loses them with it.
    MovePictures(Pictures(), 1, 1, 0, 0, 1, 1, 0, 0, 100, 0, 0, kPictureNoChangeColour, 50, false);
    Frames(2);
    EXPECT_EQ(Find(1), nullptr);
}

}  // namespace
}  // namespace vorn::test
