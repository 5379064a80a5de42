/*
 * Runs the picture commands on a fake graphics layer and steps the picture list frame by frame. A
 * command finds or inserts its numbered records and stores start values, target values and a time
 * in them, or queues itself there when it has a delay. The frame update then runs the commands
 * that are due, moves the values toward their targets and takes out records marked for removal. So
 * the tests read a record right after a command to see what was stored, and after Frames to see
 * what came of it. Loaded images sit in a shared cache until no picture shows them.
 */
#include <gtest/gtest.h>

#include "game/presentation/picture_list.h"
#include "media/base/load_report.h"
#include "platform/text/text.h"
#include "tests/game/presentation/picture_fixture.h"
#include "tests/support/temp_dir.h"

namespace vorn::test {
namespace {

using Commands = PictureTest;

TEST_F(Commands, ShowsInsertMissingNumbersInOrderAndReuseExistingOnes) {
    fake->AddFile("Data\\a.png", 64, 32);
    Show(1, "a.png");
    Show(3, "a.png", 50);
    Picture* three = Find(3);
    ASSERT_NE(three, nullptr);
    three->flash.colour = 77;  // marks the old record; a show leaves effects alone
    // The range 2 to 4 meets an existing 3: numbers 2 and 4 are inserted around it, and 3 keeps
    // its record, as the 77 still in it shows.
    ShowPictures(Pictures(), 2, 4, "a.png", 1, 1, 9, 9, 1, 255, 0, 0, 100, 0, 0, 0, kPictureNoChangeColour, 0, false,
                 false);
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(Find(3)->flash.colour, 77);
    EXPECT_EQ(Find(4)->targetX, 9);

    ShowStringPictures(Pictures(), -1, 1, "hi", 0, 0, 1, 255, 0, 0, 100, 0, 0, 0, kPictureNoChangeColour, 0, false);
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{-1, 0, 1, 2, 3, 4}));
    // Picture 1 turns from a file picture into a text picture under the same number; picture 2,
    // outside the range, stays as it was.
    EXPECT_TRUE(Find(1)->stringFlag);
    EXPECT_FALSE(Find(2)->stringFlag);
}

TEST_F(Commands, ARangeOverTenThousandNumbersIsRefusedWithANotice) {
    fake->AddFile("Data\\a.png", 8, 8);
    // 0 to 10000 is 10001 numbers, one too many, and the whole range is refused. 5 to 10004 below
    // is exactly 10000 and goes through.
    ShowPictures(Pictures(), 0, 10000, "a.png", 1, 1, 0, 0, 1, 255, 0, 0, 100, 0, 0, 0, kPictureNoChangeColour, 0,
                 false, false);
    EXPECT_TRUE(List().empty());
    ASSERT_EQ(reports.errorBoxes().size(), 1u);
    ShowPictures(Pictures(), 5, 10004, "a.png", 1, 1, 0, 0, 1, 255, 0, 0, 100, 0, 0, 0, kPictureNoChangeColour, 0,
                 false, false);
    EXPECT_EQ(List().size(), 10000u);
    // A reversed range shows nothing and says nothing.
    ShowPictures(Pictures(), 3, 2, "a.png", 1, 1, 0, 0, 1, 255, 0, 0, 100, 0, 0, 0, kPictureNoChangeColour, 0, false,
                 false);
    EXPECT_EQ(reports.errorBoxes().size(), 1u);
    // The list starts at 5, so the reversed range would have been seen inserting number 3.
    EXPECT_EQ(Find(3), nullptr);
}

// Each byte is a percentage with 100 as neutral, turned into (byte - 100) * 255 / 100 and cut
// toward zero: 50 gives -127.5, so -127, and 255 gives 395. The highest byte comes first in the
// result.
TEST_F(Commands, ColoursPackAsPercentOffsets) {
    struct Case {
        int32_t packed;
        std::array<int32_t, 3> offsets;
    } cases[] = {
        {0x646464, {0, 0, 0}},
        {200 * 65536 + 100 * 256 + 50, {255, 0, -127}},
        {0, {-255, -255, -255}},
        {0xFFFFFF, {395, 395, 395}},
        {101 * 65536 + 99 * 256 + 100, {2, -2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.packed);
        EXPECT_EQ(UnpackPictureColour(c.packed), c.offsets);
    }
}

TEST_F(Commands, ANewPictureFadesInAndATimedMoveGlides) {
    fake->AddFile("Data\\a.png", 10, 10);
    Show(1, "a.png", 100, 50, 1, 1, 30);
    Picture& p = *Find(1);
    // Kind 5 is the opacity: a new picture with a time starts at 0 and rises to its target.
    EXPECT_EQ(p.GetPictureValue(5), 0);
    Frames(15);
    // The division cuts toward zero: -3825 / 30 gives -127, hence 128 and not 127.
    EXPECT_EQ(p.GetPictureValue(5), 128);  // 255 + (0 - 255) * 15 / 30
    EXPECT_EQ(p.GetPictureValue(0), 100);
    Frames(15);
    EXPECT_EQ(p.GetPictureValue(5), 255);
    Frames(1);
    // The target is reached when 30 frames have passed; the count goes to -1, at rest, one frame
    // later.
    EXPECT_EQ(p.remainingFrames, -1);

    // A move issued halfway through another starts where the picture stands
    // after this frame's step.
    MovePictures(Pictures(), 1, 1, 200, 50, kPictureUnchanged, kPictureUnchanged, kPictureBlendUnchanged, 20, 200, 0,
                 kPictureUnchanged, kPictureNoChangeColour, 0, false);
    // Halfway through 20 frames, x from 100 to 200 and the zoom from 100 to 200 both stand at 150.
    Frames(10);
    EXPECT_EQ(p.GetPictureValue(0), 150);
    EXPECT_EQ(p.GetPictureValue(7), 150);
    MovePictures(Pictures(), 1, 1, 0, 50, kPictureUnchanged, kPictureUnchanged, kPictureBlendUnchanged, 10, 100, 0,
                 kPictureUnchanged, kPictureNoChangeColour, 0, false);
    EXPECT_EQ(p.startX, 155);  // 200 + (100 - 200) * 9 / 20
    EXPECT_EQ(p.startZoomX, 155);
    EXPECT_EQ(p.GetPictureValue(0), 155);
    // The pattern was passed as unchanged in both moves and is still 1.
    EXPECT_EQ(p.GetPictureValue(4), 1);
}

TEST_F(Commands, AShowWithTimeZeroIsVisibleInTheSameFrame) {
    fake->AddFile("Data\\a.png", 10, 10);
    Show(1, "a.png", 5, 6);
    Frames(1);
    // A time of zero needs one update to settle: the picture is at rest and fully opaque with no
    // fade.
    EXPECT_TRUE(Find(1)->AtRest());
    EXPECT_EQ(Find(1)->GetPictureValue(5), 255);
    EXPECT_EQ(Find(1)->GetPictureValue(0), 5);
}

TEST_F(Commands, AFirstShowStartsUnchangedValuesAtTheirResetValues) {
    fake->AddFile("Data\\a.png", 40, 10);
    // "Unchanged" keeps what a record has, but a new record has nothing to keep. It gets pattern
    // 1, blend 0, zoom 100, angle 0 and no colour offset, as starts and not only as targets.
    ShowPictures(Pictures(), 1, 1, "a.png", 4, 1, 0, 0, kPictureUnchanged, kPictureUnchanged, kPictureBlendUnchanged,
                 10, kPictureUnchanged, 0, kPictureUnchanged, 0, kPictureNoChangeColour | kPictureColourUnchanged, 0,
                 false, false);
    const Picture& p = *Find(1);
    EXPECT_EQ(p.startPattern, 1);
    EXPECT_EQ(p.targetPattern, 1);
    EXPECT_EQ(p.startBlend, 0);
    EXPECT_EQ(p.startZoomX, 100);
    EXPECT_EQ(p.startZoomY, 100);
    EXPECT_EQ(p.startAngle, 0);
    EXPECT_EQ(p.targetZoomX, 100);
    EXPECT_EQ(p.startColour, (std::array<int32_t, 3>{0, 0, 0}));
}

TEST_F(Commands, ReshowingWithAnotherAnchorKeepsThePlaceOnTheScreen) {
    fake->AddFile("Data\\a.png", 64, 32);
    ShowPictures(Pictures(), 1, 1, "a.png", 1, 1, 100, 100, 1, 255, 0, 0, 150, 0, 0, 0, kPictureNoChangeColour, 0,
                 false, false);
    Frames(1);
    // Centre anchor: the start moves by half the cell times the zoom.
    ShowPictures(Pictures(), 1, 1, "a.png", 1, 1, 300, 300, 1, 255, 0, 20, 150, 0, 0, 1, kPictureNoChangeColour, 0,
                 false, false);
    const Picture& p = *Find(1);
    // Half of the 64 x 32 cell at zoom 150 is 48 x 24. Without this shift the picture would jump
    // up and left as the anchor changes.
    EXPECT_EQ(p.startX, 100 + 48);
    EXPECT_EQ(p.startY, 100 + 24);
    EXPECT_EQ(p.anchor, 1);
    // The anchor is remembered at once, so the next show measures its shift from the new one.
    EXPECT_EQ(p.previousAnchor, 1);
    // Anchor 4 back to anchor 0: the start moves up and left by the whole cell.
    Frames(30);
    ShowPictures(Pictures(), 1, 1, "a.png", 1, 1, 0, 0, 1, 255, 0, 0, 150, 0, 0, 4, kPictureNoChangeColour, 0, false,
                 false);
    Frames(1);
    ShowPictures(Pictures(), 1, 1, "a.png", 1, 1, 0, 0, 1, 255, 0, 10, 100, 0, 0, 0, kPictureNoChangeColour, 0, false,
                 false);
    // The shift uses the zoom the picture stands at, 150, and not the new target of 100: 64 * 1.5
    // = 96 and 32 * 1.5 = 48.
    EXPECT_EQ(Find(1)->startX, -96);
    EXPECT_EQ(Find(1)->startY, -48);
}

TEST_F(Commands, ScrollLinkAddsTheCameraOnce) {
    fake->AddFile("Data\\a.png", 8, 8);
    // The camera counts in quarter pixels: 400 is 100 pixels and -80 is -20.
    map->cameraX = 400;  // 100 pixels
    map->cameraY = -80;
    // The blend argument carries the scroll link as 256 on top of the blend mode, here 2.
    ShowPictures(Pictures(), 1, 1, "a.png", 1, 1, 10, 10, 1, 255, 256 + 2, 0, 100, 0, 0, 0, kPictureNoChangeColour, 0,
                 false, false);
    Picture& p = *Find(1);
    EXPECT_TRUE(p.scrollLinked);
    // The stored target is a map position, 10 + 100 and 10 - 20, while GetPictureValue below takes
    // the camera off again and answers 10.
    EXPECT_EQ(p.targetX, 110);
    EXPECT_EQ(p.targetY, -10);
    EXPECT_EQ(p.targetBlend, 2);
    EXPECT_EQ(p.GetPictureValue(0), 10);
    Frames(1);
    // Relative and already linked: no camera term.
    ShowPictures(Pictures(), 1, 1, "a.png", 1, 1, 5, 5, 1, 255, 256, 0, 100, 0, 0, 0, kPictureNoChangeColour, 0, true,
                 false);
    // 110 + 5: adding the camera again on each relative show would make the picture drift by 100
    // every time.
    EXPECT_EQ(p.targetX, 115);
    // A move takes map positions as they are.
    Frames(1);
    MovePictures(Pictures(), 1, 1, 30, 30, kPictureUnchanged, kPictureUnchanged, kPictureBlendUnchanged, 0,
                 kPictureUnchanged, 0, kPictureUnchanged, kPictureNoChangeColour, 0, false);
    EXPECT_EQ(p.targetX, 30);
    EXPECT_TRUE(p.scrollLinked);
    // Unlinking relatively takes the camera off.
    Frames(1);
    ShowPictures(Pictures(), 1, 1, "a.png", 1, 1, 0, 0, 1, 255, 0, 0, 100, 0, 0, 0, kPictureNoChangeColour, 0, true,
                 false);
    EXPECT_FALSE(p.scrollLinked);
    // Back to screen positions from the 30, 30 of the move: 30 - 100 = -70 and 30 + 20 = 50.
    EXPECT_EQ(p.targetX, -70);
    EXPECT_EQ(p.targetY, 50);
}

TEST_F(Commands, FadeOutRemovesAfterItsTimeAndOnlyOnce) {
    fake->AddFile("Data\\a.png", 8, 8);
    Show(1, "a.png");
    Show(2, "a.png");
    Frames(1);
    FadeOutPictures(Pictures(), 1, 1, 3, 0, 200 * 65536 + 100 * 256 + 100);
    Picture& p = *Find(1);
    EXPECT_TRUE(p.erasing);
    EXPECT_EQ(p.targetColour[0], 255);
    // A picture that is already fading out ignores a second fade, so its time stays 3 and its
    // colour stays as the first one set it.
    FadeOutPictures(Pictures(), 1, 1, 50, 0, 0x646464);
    EXPECT_EQ(p.totalFrames, 3);
    EXPECT_EQ(p.targetColour[0], 255);
    // The record lives through two of its three frames and is taken out in the third update.
    Frames(2);
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{1, 2}));
    Frames(1);
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{2}));
    // Picture 2 still shows the file: nothing was freed.
    EXPECT_TRUE(fake->deleted.empty());
    FadeOutPictures(Pictures(), 2, 2, 0, 0, 0x646464);
    Frames(1);
    EXPECT_TRUE(List().empty());
    EXPECT_EQ(fake->deleted.size(), 2u);  // the image and its one cell
    // With the last picture gone its cache entry goes too, so a later show has to load the file
    // again.
    EXPECT_TRUE(ThePictureImageCache().entries.empty());
}

TEST_F(Commands, DelayedCommandsRunInOrderOnceDue) {
    fake->AddFile("Data\\a.png", 8, 8);
    fake->AddFile("Data\\b.png", 16, 8);
    ShowPictures(Pictures(), 1, 1, "a.png", 1, 1, 10, 0, 1, 255, 0, 0, 100, 0, 0, 0, kPictureNoChangeColour, 3, false,
                 false);
    Picture* p = Find(1);
    ASSERT_NE(p, nullptr);
    // The record exists from the moment of the command but stays hidden, so that the delayed move
    // below has a picture to attach to.
    EXPECT_TRUE(p->hidden);
    MovePictures(Pictures(), 1, 1, 40, 0, kPictureUnchanged, kPictureUnchanged, kPictureBlendUnchanged, 0,
                 kPictureUnchanged, 0, kPictureUnchanged, kPictureNoChangeColour, 3, false);
    Frames(3);
    EXPECT_TRUE(Find(1)->hidden);
    // A delay of 3 lasts three whole updates; the fourth runs both commands, in the order they
    // were given.
    Frames(1);
    p = Find(1);
    EXPECT_FALSE(p->hidden);
    EXPECT_EQ(p->targetX, 40);  // the show ran first, then the move
    EXPECT_TRUE(p->delayedCommands.empty());

    // Cancelling drops the pending ones; a new delayed show keeps its own name.
    ShowPictures(Pictures(), 1, 1, "a.png", 1, 1, 0, 0, 1, 255, 0, 0, 100, 0, 0, 0, kPictureNoChangeColour, 5, false,
                 false);
    // The range may include numbers that have no picture.
    CancelDelayedPictureCommands(Pictures(), 0, 5);
    EXPECT_TRUE(Find(1)->delayedTexts.empty());
    ShowPictures(Pictures(), 1, 1, "b.png", 1, 1, 0, 0, 1, 255, 0, 0, 100, 0, 0, 0, kPictureNoChangeColour, 1, false,
                 false);
    Frames(2);
    // Each delayed command finds its own file name: a text left over from the cancelled show would
    // have brought back "a.png".
    EXPECT_EQ(Find(1)->fileName, "b.png");
    EXPECT_EQ(Find(1)->cellWidth, 16);
}

TEST_F(Commands, FramesPerTickStepsDelaysAndTransitions) {
    FramesPerTick = 2;
    fake->AddFile("Data\\a.png", 8, 8);
    ShowPictures(Pictures(), 1, 1, "a.png", 1, 1, 0, 0, 1, 255, 0, 10, 100, 0, 0, 0, kPictureNoChangeColour, 4, false,
                 false);
    // Each update takes 2 off the delay, 4 to 2 to 0, and the command runs in the update after
    // that.
    Frames(2);
    EXPECT_TRUE(Find(1)->hidden);
    Frames(1);
    EXPECT_FALSE(Find(1)->hidden);
    EXPECT_EQ(Find(1)->remainingFrames, 8);  // run, then stepped by 2
}

TEST_F(Commands, AMissingFileRemovesThePictureInTheNextUpdate) {
    fake->AddFile("Data\\a.png", 8, 8);
    Show(1, "a.png");
    Show(2, "gone.png");
    Show(3, "a.png");
    // The box comes up during the show itself, while the record stays in the list until the next
    // update removes it.
    ASSERT_EQ(reports.messageBoxes().size(), 1u);
    EXPECT_NE(reports.messageBoxes()[0].text.find("Data\\gone.png"), std::string::npos);
    Frames(1);
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{1, 3}));
    // "<<ERROR>>" and an empty name show no box.
    Show(4, "<<ERROR>>");
    Show(5, "");
    EXPECT_EQ(reports.messageBoxes().size(), 1u);
    Frames(1);
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{1, 3}));
}

// An event may show a picture at every frame: where no box says that it
// failed ("<<ERROR>>"), standard error names the file once; where a box
// does, the file and the reason stand with each box.
TEST_F(Commands, AFailureWithoutABoxIsNamedOnce) {
    // Lines already reported in this run are forgotten first, as otherwise an earlier test could
    // have used up the single line expected here.
    ForgetReportedLines();
    testing::internal::CaptureStderr();
    // Each update removes the failed pictures, so every pass shows them anew and fails anew.
    for (int frame = 0; frame < 3; ++frame) {
        Show(1, "<<ERROR>>");
        Show(2, "gone.png");
        Frames(1);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(CountOf(err, "vorn: picture \"Data/<<ERROR>>\": no such file\n"), 1u) << err;
    EXPECT_EQ(CountOf(err, "vorn: picture \"Data/gone.png\": no such file\n"), 3u) << err;
    EXPECT_EQ(reports.messageBoxes().size(), 3u);
}

TEST_F(Commands, AFileNoLoaderReadsIsAFailedLoad) {
    // The last argument makes a file that exists but that no loader can read, unlike one that is
    // not there.
    fake->AddFile("Data\\bad.png", 8, 8, false);
    Show(1, "bad.png");
    // A failed load leaves nothing in the cache, and the record is only marked until the update
    // takes it out.
    EXPECT_TRUE(ThePictureImageCache().entries.empty());
    EXPECT_TRUE(Find(1)->remove);
    Frames(1);
    EXPECT_TRUE(List().empty());
}

TEST_F(Commands, APatternBeyondTheCellsIsNoticedAndKeepsTheOldTime) {
    fake->AddFile("Data\\a.png", 40, 10);
    Show(1, "a.png", 0, 0, 4, 1);
    Frames(1);
    // Pattern 5 of 4 x 1 cells brings a notice. The pattern is stored all the same, but the 30
    // frames are not: the time stays at 0.
    MovePictures(Pictures(), 1, 1, 0, 0, 5, kPictureUnchanged, kPictureBlendUnchanged, 30, kPictureUnchanged, 0,
                 kPictureUnchanged, kPictureNoChangeColour, 0, false);
    ASSERT_EQ(reports.errorBoxes().size(), 1u);
    EXPECT_NE(reports.errorBoxes()[0].line1.find("5(Max4)"), std::string::npos);
    EXPECT_EQ(Find(1)->totalFrames, 0);
    EXPECT_EQ(Find(1)->GetPictureValue(4), 5);
}

TEST_F(Commands, DivisionsBelowOneAreRaisedWithATestPlayNotice) {
    fake->AddFile("Data\\a.png", 40, 10);
    // Zero columns are raised to one without a word here; only with TestPlayFlag set does the same
    // correction bring a notice.
    Show(1, "a.png", 0, 0, 0, 1);
    EXPECT_TRUE(reports.errorBoxes().empty());
    TestPlayFlag = 1;
    Show(2, "a.png", 0, 0, 2, -3);
    ASSERT_EQ(reports.errorBoxes().size(), 1u);
    // Only the value below one is raised: 2 and -3 become 2 and 1.
    EXPECT_EQ(Find(2)->columns, 2);
    EXPECT_EQ(Find(2)->rows, 1);
    EXPECT_EQ(Find(1)->cells.size(), 1u);
}

TEST_F(Commands, PropertiesAnswerByKind) {
    fake->AddFile("Data\\a.png", 64, 32);
    fake->AddFile("Data\\w.png", 48, 48);
    // Two columns make a cell of 32 x 32 out of 64 x 32. The angle of 450 is answered as given,
    // not brought below 360.
    ShowPictures(Pictures(), 1, 1, "a.png", 2, 1, 7, 8, 2, 200, 0, 0, 100, 0, 450, 0, kPictureNoChangeColour, 0,
                 false, false);
    // The 1 after the zoom confines the 150 to the height and leaves the width at 100.
    ShowPictures(Pictures(), 2, 2, "a.png", 1, 1, 0, 0, 1, 255, 0, 0, 150, 1, 0, 0, kPictureNoChangeColour, 0, false,
                 false);
    // With the last argument true, 200 and 100 are the size to draw and not divisions; at zoom 50
    // the answer is 100 x 50.
    ShowPictures(Pictures(), 3, 3, "w.png", 200, 100, 0, 0, 1, 255, 0, 0, 50, 0, 0, 0, kPictureNoChangeColour, 0,
                 false, true);
    Frames(1);
    // A kind outside 0 to 7, or a number with no picture, answers -1.
    struct Case {
        int32_t number, kind, value;
    } cases[] = {
        {1, 0, 7}, {1, 1, 8}, {1, 2, 32}, {1, 3, 32}, {1, 4, 2}, {1, 5, 200}, {1, 6, 450}, {1, 7, 100},
        {2, 7, 150},  // zoom x 100 and zoom y 150 answer y
        {3, 2, 100}, {3, 3, 50}, {1, 8, -1}, {1, -1, -1}, {9, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.number) + "/" + std::to_string(c.kind));
        EXPECT_EQ(GetPictureProperty(Pictures(), c.number, c.kind), c.value);
        // The installed service has to give the same answer as the direct call.
        EXPECT_EQ(Services().pictures->GetPictureProperty(c.number, c.kind), c.value);
    }
}

}  // namespace
}  // namespace vorn::test
