/*
 * Checks what a picture list sends to its canvas: blend modes, brightness, corner coordinates,
 * rotation, text and the cell drawn. A test shows or moves pictures, steps the list with Frames,
 * then usually calls Draw, which empties the recorder, draws one band and returns the calls as
 * strings. The expected strings hold literal coordinates, so they depend on the image sizes
 * registered in SetUp. Tests of DrawingAtScale repeat at each display scale, with pixel positions
 * multiplied by it. Some tests write picture fields directly or call DrawPicture to reach a single
 * picture.
 */
#include <gtest/gtest.h>

#include "game/presentation/picture_list.h"
#include "tests/game/presentation/picture_fixture.h"

namespace vorn::test {
namespace {

using Strings = std::vector<std::string>;

class Drawing : public PictureTest {
  protected:
    // The base SetUp runs first because it installs the recorder and the map double. The sizes
    // feed the expected numbers: 48 by 48 cuts into nine window cells of 16 pixels, and 40 by 10
    // into four cells of 10.
    void SetUp() override {
        PictureTest::SetUp();
        fake->AddFile("Data\\a.png", 64, 32);
        fake->AddFile("Data\\w.png", 48, 48);
        fake->AddFile("Data\\strip.png", 40, 10);
    }
    static void ShowFull(int32_t number, const std::string& file, int32_t x, int32_t y, int32_t zoom, int32_t angle,
                         int32_t anchor, int32_t blend = 0, int32_t opacity = 255, int32_t time = 0,
                         int32_t colour = kPictureNoChangeColour) {
        // The number serves as both ends of the range, so one picture is shown, as a single cell
        // with pattern 1. The last flag is false, which makes this a plain picture and not a
        // window.
        ShowPictures(Pictures(), number, number, file, 1, 1, x, y, 1, opacity, blend, time, zoom, 0, angle, anchor,
                     colour, 0, false, false);
    }
    Strings Draw(int32_t band = 0) {
        // Clearing first means the result holds this pass alone. The calls stay in the recorder
        // afterwards, so canvas->Draws() can filter the same pass.
        canvas->calls.clear();
        DrawPictureBand(Pictures(), band);
        return canvas->calls;
    }
    // Handles are looked up at run time, so no test depends on their values. The index counts from
    // 0 while patterns count from 1, and the picture must exist because the result of Find is
    // dereferenced unchecked.
    std::string Cell(int32_t number, size_t index) { return std::to_string(Find(number)->cells[index]); }
};

// The fixture does not apply the parameter itself; a test has to copy it into DisplayScale before
// it draws.
class DrawingAtScale : public Drawing, public ::testing::WithParamInterface<int> {};

TEST_P(DrawingAtScale, ZoomAboutTheCentreAnchor) {
    DisplayScale = GetParam();
    const int s = GetParam();
    // At zoom 200 the 64 by 32 image becomes 128 by 64. Centred on 320, 240 it spans 256 to 384
    // and 208 to 272 before scaling.
    ShowFull(1, "a.png", 320, 240, 200, 0, 1);
    Frames(1);
    EXPECT_EQ(Draw(), (Strings{"blend 0 255", "bright 255 255 255",
                               "extend " + std::to_string(256 * s) + " " + std::to_string(208 * s) + " " +
                                   std::to_string(384 * s) + " " + std::to_string(272 * s) + " " + Cell(1, 0),
                               "blend 0 255", "bright 255 255 255"}));
}

TEST_P(DrawingAtScale, TurnedPicturesDrawAboutTheirCentre) {
    DisplayScale = GetParam();
    const int s = GetParam();
    // Angles are in tenths of a degree. A picture shown at 3600, a whole turn, is expected as a
    // plain extend, while 450 is 45 degrees, or 0.7854 radians, and needs the rotating call.
    ShowFull(1, "a.png", 100, 100, 100, 3600, 0);
    ShowFull(2, "a.png", 100, 100, 100, 450, 0);
    ShowFull(3, "a.png", 100, 100, 150, 450, 4);
    Frames(1);
    const std::string p = std::to_string(100 * s);
    // Updating alone must not draw, so the recorder is still empty here.
    EXPECT_EQ(canvas->Draws().size(), 0u);
    Draw();
    EXPECT_EQ(canvas->Draws(),
              (Strings{"extend " + p + " " + p + " " + std::to_string(164 * s) + " " + std::to_string(132 * s) + " " +
                           Cell(1, 0),
                       "rota " + std::to_string(132 * s) + " " + std::to_string(116 * s) + " " +
                           RecordingCanvas::Num(1.0 * s) + " 0.7854 " + Cell(2, 0),
                       // Bottom right anchor at zoom 150: the centre is half the zoomed cell up and left.
                       "rota " + std::to_string(52 * s) + " " + std::to_string(76 * s) + " " +
                           RecordingCanvas::Num(1.5 * s) + " 0.7854 " + Cell(3, 0)}));
}

TEST_F(Drawing, AnAngleThatMovedStaysTurnedEvenAtRest) {
    ShowFull(1, "a.png", 0, 0, 100, 0, 0);
    Frames(1);
    // A time of 0 frames makes the move immediate. The same 3600 given when a picture is shown
    // draws unrotated, but reached by a move it keeps the rotating call with 6.2832 radians.
    MovePictures(Pictures(), 1, 1, 0, 0, kPictureUnchanged, kPictureUnchanged, kPictureBlendUnchanged, 0,
                 kPictureUnchanged, 0, 3600, kPictureNoChangeColour, 0, false);
    Frames(2);
    ASSERT_TRUE(Find(1)->AtRest());
    Draw();
    ASSERT_EQ(canvas->Draws().size(), 1u);
    // rfind with position 0 is a prefix test, which leaves the cell handle at the end of the line
    // out of the comparison.
    EXPECT_EQ(canvas->Draws()[0].rfind("rota 32 16 1.0000 6.2832", 0), 0u) << canvas->Draws()[0];
}

TEST_F(Drawing, BlendValuesMapToModesByState) {
    struct Case {
        int32_t blend;
        // The canvas mode expected at rest and once a move is under way. The two differ for blend
        // 3 alone, and the moving mode also holds during the fade out.
        int rest, moving;
    } cases[] = {{0, 1, 1}, {1, 2, 2}, {2, 3, 3}, {3, 4, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blend);
        // Each case starts from an empty list, so the move and fade of the case before cannot
        // carry over.
        ClearPictureList(Pictures(), false);
        ShowFull(1, "a.png", 0, 0, 100, 0, 0, c.blend, 128);
        Frames(1);
        EXPECT_EQ(Draw()[0], "blend " + std::to_string(c.rest) + " 128");
        // The move takes 10 frames and a single one is stepped, so the picture is still in
        // transition when drawn.
        MovePictures(Pictures(), 1, 1, 50, 0, kPictureUnchanged, kPictureUnchanged, kPictureBlendUnchanged, 10,
                     kPictureUnchanged, 0, kPictureUnchanged, kPictureNoChangeColour, 0, false);
        Frames(1);
        EXPECT_EQ(Draw()[0], "blend " + std::to_string(c.moving) + " 128");
        FadeOutPictures(Pictures(), 1, 1, 4, 0, kPictureNoChangeColour);
        Frames(1);
        EXPECT_EQ(Draw()[0], "blend " + std::to_string(c.moving) + " 96");  // 128 * 3 / 4
    }
}

TEST_F(Drawing, AFullOpaquePictureDrawsWithoutBlendAndOpacityZeroDrawsNothing) {
    ShowFull(1, "a.png", 0, 0, 100, 0, 0, 0, 255);
    ShowFull(2, "a.png", 0, 0, 100, 0, 0, 0, 0);
    Frames(1);
    canvas->calls.clear();
    // Drawn directly, because a band pass would also record picture 1.
    Find(2)->DrawPicture();
    EXPECT_TRUE(canvas->Draws().empty());
    EXPECT_EQ(Draw()[0], "blend 0 255");
}

TEST_F(Drawing, ABrightenedChannelDrawsASecondAdditivePass) {
    // The colour packs red, green and blue as percentages, one byte each, with 100 as neutral. Red
    // at 200 exceeds neutral by 100 percent, so the second pass adds red at 255 and the other two
    // channels at 0.
    ShowFull(1, "a.png", 10, 20, 100, 0, 0, 0, 255, 0, 200 * 65536 + 100 * 256 + 100);
    Frames(1);
    const std::string e = "extend 10 20 74 52 " + Cell(1, 0);
    EXPECT_EQ(Draw(), (Strings{"blend 0 255", "bright 255 255 255", e, "bright 255 0 0", "blend 2 255", e,
                               "blend 0 255", "bright 255 255 255"}));
    // A darkened picture draws once, dimmed.
    ShowFull(1, "a.png", 10, 20, 100, 0, 0, 0, 255, 0, 50 * 65536 + 100 * 256 + 100);
    Frames(1);
    // A channel below 100 percent scales the brightness of the single pass: half of 255 is 127.5,
    // expected here as 128.
    EXPECT_EQ(Draw(), (Strings{"blend 0 255", "bright 128 255 255", e, "blend 0 255", "bright 255 255 255"}));
}

TEST_F(Drawing, AFlashFadesItsBrightening) {
    ShowFull(1, "a.png", 0, 0, 100, 0, 0);
    Frames(1);
    StartPictureEffectRange(Pictures(), 1, 1, 0, 100, 0, 0, 30);
    Frames(15);
    const Strings calls = Draw();
    // Index 3 is the brightness of the second pass, after the blend, brightness and draw of the
    // first. With 15 of 30 frames left the flash gives 127.5, cut to 127.
    EXPECT_EQ(calls[3], "bright 127 0 0");  // 255 * 15 / 30
    Frames(15);
    // Frames does not touch the recorder, so this still reads the pass drawn halfway through the
    // flash: the plain draw and the additive one.
    EXPECT_EQ(canvas->Draws().size(), 2u);
    // With the flash over, five calls remain: blend, brightness, one draw and the two resets.
    EXPECT_EQ(Draw().size(), 5u);
}

TEST_F(Drawing, ANewPictureFadesInFromOpacityZero) {
    ShowFull(1, "a.png", 0, 0, 100, 0, 0, 0, 255, 30);
    Frames(1);
    // One frame in, 29 of 30 remain. The integer division gives -246, which leaves 9.
    EXPECT_EQ(Draw()[0], "blend 1 9");  // 255 + (0 - 255) * 29 / 30
}

TEST_P(DrawingAtScale, WindowPicturesKeepTheirCornersAndStretchTheRest) {
    DisplayScale = GetParam();
    // With the last flag true, the arguments that otherwise count columns and rows give the
    // window's size, here 200 by 100.
    ShowPictures(Pictures(), 1, 1, "w.png", 200, 100, 0, 0, 1, 255, 0, 0, 100, 0, 0, 0, kPictureNoChangeColour, 0,
                 false, true);
    Frames(1);
    Draw();
    auto c = [&](size_t i, int x1, int y1, int x2, int y2) {
        const int s = GetParam();
        return "extend " + std::to_string(x1 * s) + " " + std::to_string(y1 * s) + " " + std::to_string(x2 * s) + " " +
               std::to_string(y2 * s) + " " + Cell(1, i);
    };
    // Corners stay 16 pixels square, while the middle column stretches to 168 and the middle row
    // to 68. Within each row the right cell is drawn before the middle one, and the comparison is
    // order sensitive.
    EXPECT_EQ(canvas->Draws(), (Strings{
                                   c(0, 0, 0, 16, 16),
                                   c(2, 184, 0, 200, 16),
                                   c(1, 16, 0, 184, 16),
                                   c(3, 0, 16, 16, 84),
                                   c(5, 184, 16, 200, 84),
                                   c(4, 16, 16, 184, 84),
                                   c(6, 0, 84, 16, 100),
                                   c(8, 184, 84, 200, 100),
                                   c(7, 16, 84, 184, 100),
                               }));
}

TEST_P(DrawingAtScale, ATransitionInterpolatesItsCorners) {
    DisplayScale = GetParam();
    const int s = GetParam();
    ShowFull(1, "a.png", 0, 0, 100, 0, 0);
    Frames(1);
    MovePictures(Pictures(), 1, 1, 100, 40, kPictureUnchanged, 128, kPictureBlendUnchanged, 10, 200, 0,
                 kPictureUnchanged, kPictureNoChangeColour, 0, false);
    Frames(5);
    // Halfway: position 50, 20; zoom shown 150.
    EXPECT_EQ(Draw(), (Strings{"blend 1 191", "bright 255 255 255",
                               "extend " + std::to_string(50 * s) + " " + std::to_string(20 * s) + " " +
                                   std::to_string(146 * s) + " " + std::to_string(68 * s) + " " + Cell(1, 0),
                               "blend 0 255", "bright 255 255 255"}));
}

// Runs the tests above at scales 1 and 2. A non-zero coordinate left unscaled would pass at 1 and
// show up at 2.
INSTANTIATE_TEST_SUITE_P(Scales, DrawingAtScale, ::testing::Values(1, 2));

TEST_F(Drawing, AWindowPictureNeedsNineCells) {
    // Under nine cells there is no frame to draw.
    fake->AddFile("Data\\tiny.png", 2, 2);
    // The 50 by 50 is the window size; the image itself is only 2 pixels wide, too few for three
    // whole-pixel columns.
    ShowPictures(Pictures(), 2, 2, "tiny.png", 50, 50, 0, 0, 1, 255, 0, 0, 100, 0, 0, 0, kPictureNoChangeColour, 0,
                 false, true);
    Frames(1);
    canvas->calls.clear();
    Find(2)->DrawPicture();
    EXPECT_TRUE(canvas->Draws().empty());
}

TEST_F(Drawing, APatternOutsideTheCellsDrawsNothing) {
    ShowPictures(Pictures(), 1, 1, "strip.png", 4, 1, 0, 0, 3, 255, 0, 0, 100, 0, 0, 0, kPictureNoChangeColour, 0,
                 false, false);
    Frames(1);
    // Pattern 3 selects cell index 2, one of four 10-pixel cells.
    EXPECT_EQ(Draw()[2], "extend 0 0 10 10 " + Cell(1, 2));
    for (int32_t pattern : {5, 0, -3}) {
        SCOPED_TRACE(pattern);
        // Written straight into the picture, so drawing itself has to reject numbers outside 1 to
        // 4.
        Find(1)->targetPattern = pattern;
        Draw();
        EXPECT_TRUE(canvas->Draws().empty());
    }
}

TEST_F(Drawing, ScrollLinkedPicturesWrapOnALoopingMap) {
    map->loopH = true;
    map->width = 20;
    map->cameraX = 400;  // 100 pixels
    // Adding 256 to the blend value links the picture to map scrolling.
    ShowPictures(Pictures(), 1, 1, "a.png", 1, 1, -90, 5, 1, 255, 256, 0, 100, 0, 0, 0, kPictureNoChangeColour, 0,
                 false, false);
    Frames(1);
    // Map x 10, camera 100: -90 on the screen, one map width (640) further right.
    EXPECT_EQ(Draw()[2], "extend 550 5 614 37 " + Cell(1, 0));
    EXPECT_EQ(Find(1)->loopOffsetX, 640);
    EXPECT_EQ(Find(1)->GetPictureValue(0), 550);
    // Without the loop it stays off the left edge.
    map->loopH = false;
    // No frame is stepped after the loop is switched off, so the draw itself must recompute the
    // loop offset.
    EXPECT_EQ(Draw()[2], "extend -90 5 -26 37 " + Cell(1, 0));
    EXPECT_EQ(Find(1)->loopOffsetX, 0);
}

TEST_F(Drawing, OffsetsShakeAndZoomAboutAPointMoveTheCorners) {
    ShowFull(1, "a.png", 10, 10, 100, 0, 0);
    Frames(1);
    // With a time of 0 the offset applies at once, moving the corner from 10, 10 to 50, 5.
    StartPictureEffectRange(Pictures(), 1, 1, 2, 40, -5, 0, 0);
    EXPECT_EQ(Draw()[2], "extend 50 5 114 37 " + Cell(1, 0));
    // Undoes the offset first, so that the zoom is measured alone.
    StartPictureEffectRange(Pictures(), 1, 1, 2, 0, 0, 0, 0);
    StartPictureEffectRange(Pictures(), 1, 1, 4, 0, 0, 200, 0);
    // Doubling distances from the point 0, 0 moves the corner from 10 to 20 and makes the picture
    // 128 by 64.
    EXPECT_EQ(Draw()[2], "extend 20 20 148 84 " + Cell(1, 0));
    StartPictureEffectRange(Pictures(), 1, 1, 4, 0, 0, 100, 0);
    // A shake of amplitude 8 and half-swing 4: the first swing starts at 0 and
    // peaks half a swing in.
    StartPictureEffectRange(Pictures(), 1, 1, 3, 8, 0, 1, 4);
    EXPECT_EQ(Draw()[2], "extend 10 10 74 42 " + Cell(1, 0));
    Frames(4);
    EXPECT_EQ(Draw()[2], "extend 18 10 82 42 " + Cell(1, 0));
}

TEST_F(Drawing, StringPicturesDrawThroughTheTextBoxAtDisplayScale) {
    DisplayScale = 2;
    ShowStringPictures(Pictures(), 1, 1, "abc", 30, 40, 1, 255, 0, 0, 150, 0, 0, 0, kPictureNoChangeColour, 0, false);
    Frames(1);
    Draw();
    // Position takes the display scale, 30 to 60 and 40 to 80, but the text scale passed on is the
    // zoom alone, 1.5.
    EXPECT_EQ(canvas->Draws(), (Strings{"text 60 80 1.5000 1.5000"}));
    // Scroll-linked text moves with the camera and does not wrap.
    map->loopH = true;
    map->cameraX = 400;
    ShowStringPictures(Pictures(), 1, 1, "abc", -200, 0, 1, 255, 256, 0, 100, 0, 0, 0, kPictureNoChangeColour, 0,
                       false);
    Frames(1);
    Draw();
    EXPECT_EQ(canvas->Draws(), (Strings{"text -400 0 1.0000 1.0000"}));
}

TEST_F(Drawing, BandsSplitByNumber) {
    // The numbers sit on both sides of each band edge. The x position doubles as a label: the
    // remainder keeps the sign of the number, so -100001 gives -1 and -99999 gives -999.
    for (int32_t n : {-100001, -100000, -99999, -1, 0, 99999, 100000})
        ShowPictures(Pictures(), n, n, "a.png", 1, 1, n % 1000, 0, 1, 255, 0, 0, 100, 0, 0, 0, kPictureNoChangeColour,
                     0, false, false);
    Frames(1);
    auto drawn = [&](int32_t band) {
        Draw(band);
        std::vector<std::string> xs;
        // Skips the seven characters of "extend " and takes the text up to the next space, which
        // is x1.
        for (const std::string& d : canvas->Draws()) xs.push_back(d.substr(7, d.find(' ', 7) - 7));
        return xs;
    };
    EXPECT_EQ(drawn(-2), (Strings{"-1", "0"}));
    EXPECT_EQ(drawn(-1), (Strings{"-999", "-1"}));
    EXPECT_EQ(drawn(0), (Strings{"0", "999"}));
    EXPECT_EQ(drawn(1), (Strings{"0"}));
    EXPECT_TRUE(drawn(2).empty());
    canvas->calls.clear();
    // Takes the route through the installed service, which must reach the same list.
    Services().pictures->DrawPictureBand(1);
    EXPECT_EQ(canvas->Draws().size(), 1u);
}

TEST_F(Drawing, AFadingPictureLeavesTheDrawStateAsItFoundIt) {
    ShowFull(1, "a.png", 0, 0, 100, 0, 0, 1, 200, 0, 150 * 65536 + 100 * 256 + 100);
    Frames(1);
    FadeOutPictures(Pictures(), 1, 1, 10, 0, kPictureNoChangeColour);
    Frames(5);
    const Strings calls = Draw();
    ASSERT_GE(calls.size(), 2u);
    // Halfway through the fade, opacity 200 is down to 100.
    EXPECT_EQ(calls[0], "blend 2 100");
    // The raised red adds a second pass, so the resets are found by counting from the end.
    EXPECT_EQ(calls[calls.size() - 2], "blend 0 255");
    EXPECT_EQ(calls.back(), "bright 255 255 255");
    // Hidden pictures draw nothing at all.
    Find(1)->hidden = 1;
    EXPECT_TRUE(Draw().empty());
}

}  // namespace
}  // namespace vorn::test

namespace vorn::test {
namespace {

TEST_F(Drawing, AStringPictureIsMeasuredAndDrawnByItsTextBox) {
    ShowStringPictures(Pictures(), 1, 1, "abc", 30, 40, 1, 255, 0, 0, 100, 0, 0, 1, kPictureNoChangeColour, 0, false);
    const Picture& p = *Find(1);
    // Glyphs of the recording media are half the font size wide per byte.
    EXPECT_GT(p.cellWidth, 0);
    EXPECT_GT(p.cellHeight, 0);
    EXPECT_EQ(GetPictureProperty(Pictures(), 1, 2), p.cellWidth);
    EXPECT_EQ(GetPictureProperty(Pictures(), 1, 3), p.cellHeight);
    Frames(1);
    media->draws.clear();
    // Taking the recorder out hands its ownership to this local. It must go back before the test
    // ends, since the fixture's canvas pointer refers to it.
    auto recorder = SetPictureCanvas(nullptr);  // the library's canvas draws text through the box
    Find(1)->textBox.showAll = true;
    Find(1)->textBox.ResetTextBox();
    Find(1)->DrawPicture();
    SetPictureCanvas(std::move(recorder));
    EXPECT_EQ(media->DrawnText(), "abc");
    ASSERT_FALSE(media->draws.empty());
    // Centre anchor: the text's top left is half its size up and left.
    EXPECT_EQ(media->draws[0].x, int(30 - p.cellWidth / 2.0));
}

}  // namespace
}  // namespace vorn::test
