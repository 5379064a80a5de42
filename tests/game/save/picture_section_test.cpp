// The picture record: which picture fields the saved values map to, pinned
// by round trips of pictures in every state and by the format tables.
#include <gtest/gtest.h>

#include "game/save/save_sections.h"
#include "tests/support/save_image_builder.h"

namespace vorn {
namespace {

// Gives the bare bytes of one picture record, without the picture count that stands in front of a
// list. Tests compare these bytes, so a field the writer leaves out cannot show up in such a
// comparison.
std::vector<uint8_t> Written(const Picture& p) {
    RecordWriter w;
    WritePicture(w, p);
    return w.Take();
}

// The record does not hold its format version, so the version is set on the cursor by hand. The
// check that nothing remains catches a reader that stops too early, even when the fields it did
// read look right.
Picture ReadBack(const std::vector<uint8_t>& bytes, int16_t version = 107) {
    SaveStreamCursor cursor(bytes);
    cursor.identityVersion = version;
    Picture p;
    EXPECT_TRUE(ReadPicture(cursor, p, false));
    EXPECT_EQ(cursor.remaining(), 0u);
    return p;
}

// Each later image-based entry is a copy of the first with one aspect changed, so a failure points
// at that aspect. The order matters: the cut test takes index 1, the moving picture, so new states
// belong at the end.
std::vector<Picture> PicturesInEveryState() {
    std::vector<Picture> all;
    Picture image;
    image.number = 3;
    image.fileName = "pic\\a.png";
    image.targetX = -40;
    image.targetY = 900;
    image.columns = 4;
    image.rows = 2;
    image.targetPattern = 5;
    image.targetOpacity = 128;
    image.targetBlend = 2;
    image.anchor = 1;
    image.remainingFrames = -1;
    image.totalFrames = 30;
    image.targetZoomX = 150;
    image.targetZoomY = 50;
    image.targetAngle = 1800;
    image.targetColour = {10, -20, 30};
    image.startColour = {-255, 0, 395};
    all.push_back(image);

    Picture moving = image;
    moving.remainingFrames = 12;
    moving.colourChange = {0x112233, 0x445566, 40, 7};
    moving.offset = {1, 2, 3, 4, 5, 6};
    moving.zoomAbout = {7, 8, 9, 10, 200, 50, 11, 12};
    moving.scrollLinked = 1;
    all.push_back(moving);

    Picture window = image;
    window.windowFlag = 1;
    window.columns = 320;
    window.rows = 96;
    all.push_back(window);

    Picture text;
    text.number = 100000;
    text.stringFlag = 1;
    text.textBox.pendingText = std::string(700, 'T');  // past any old buffer
    all.push_back(text);

    Picture erasing = image;
    erasing.erasing = 1;
    all.push_back(erasing);

    Picture failed = image;
    failed.remove = 1;
    all.push_back(failed);
    return all;
}

TEST(PictureSection, EveryStateRoundTrips) {
    for (const Picture& p : PicturesInEveryState()) {
        SCOPED_TRACE(p.number);
        const std::vector<uint8_t> bytes = Written(p);
        const Picture back = ReadBack(bytes);
        // Writing the read picture again compares the whole record, including fields not named
        // below. The field checks that follow are still needed, because a field skipped by both
        // the writer and the reader would leave the two byte strings equal.
        EXPECT_EQ(Written(back), bytes);
        EXPECT_EQ(back.erasing, p.erasing);
        EXPECT_EQ(back.remove, p.remove);
        EXPECT_EQ(back.windowFlag, p.windowFlag);
        EXPECT_EQ(back.columns, p.columns);
        EXPECT_EQ(back.rows, p.rows);
        EXPECT_EQ(back.targetOpacity, p.targetOpacity);
        EXPECT_EQ(back.colourChange.target, p.colourChange.target);
        EXPECT_EQ(back.zoomAbout.startZoom, p.zoomAbout.startZoom);
        EXPECT_EQ(back.scrollLinked, p.scrollLinked);
        // A loaded picture stands at its targets and is shown.
        EXPECT_EQ(back.startX, p.targetX);
        EXPECT_EQ(back.hidden, 0);
    }
}

TEST(PictureSection, ANewPictureMatchesTheFormatTablesDefaults) {
    Picture fresh;
    fresh.number = 1;
    test::SaveImageBuilder b("t", 107);
    test::SavedPicture saved;
    // Both frame counts are copied from the fresh picture, so this test does not pin those two
    // defaults; the other stored fields must agree with the builder's own defaults.
    saved.framesLeft = fresh.remainingFrames;
    saved.framesTotal = fresh.totalFrames;
    b.Pictures({saved});
    const std::vector<size_t> at = b.SectionStarts();
    const std::vector<uint8_t> plain = b.Plain();
    // at[1] is where the picture section starts and at[2] where the next one starts. The 2 skips
    // the section's two-byte picture count, which Written does not produce.
    const std::vector<uint8_t> table(plain.begin() + at[1] + 2, plain.begin() + at[2]);
    EXPECT_EQ(Written(fresh), table);
}

TEST(PictureSection, OlderVersionsKeepTheDefaultsOfEffectsAndScrollLink) {
    test::SaveImageBuilder b("t", 104);
    test::SavedPicture saved;
    saved.number = 8;
    // The saved effects and the scroll link differ from the defaults expected below, so a reader
    // that took them from a version 104 save would be noticed.
    saved.effects.fill(5);
    saved.scrollLinked = 1;
    b.Pictures({saved});
    const std::vector<size_t> at = b.SectionStarts();
    const std::vector<uint8_t> plain = b.Plain();
    // Here the count stays in front, unlike in the defaults test, because ReadPictureList reads it
    // itself.
    SaveStreamCursor cursor(std::vector<uint8_t>(plain.begin() + at[1], plain.begin() + at[2]));
    cursor.identityVersion = 104;
    PictureList list;
    ASSERT_TRUE(ReadPictureList(cursor, list, false));
    ASSERT_EQ(list.pictures.size(), 1u);
    EXPECT_EQ(list.pictures[0].colourChange.target, 0x646464);
    EXPECT_EQ(list.pictures[0].scrollLinked, 0);
}

TEST(PictureSection, CutRecordsAndImpossibleCountsFail) {
    std::vector<uint8_t> bytes = Written(PicturesInEveryState()[1]);
    // The cuts leave nothing, three bytes, half the record and all but its last byte. The last one
    // shows that even the final field is checked for its full length.
    for (size_t cut : {size_t(0), size_t(3), bytes.size() / 2, bytes.size() - 1}) {
        SaveStreamCursor cursor(std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut));
        // The version must be the one ReadBack uses. An older version expects fewer fields, so a
        // record only one byte short could then be read without failing.
        cursor.identityVersion = 107;
        Picture p;
        EXPECT_FALSE(ReadPicture(cursor, p, false)) << cut;
    }
    // The first two bytes are the count, low byte first: 0xFF, 0x7F is 0x7FFF, or 32767 pictures,
    // with only three bytes behind it. The list must stay empty, not be left holding pictures that
    // were never read.
    SaveStreamCursor huge(std::vector<uint8_t>{0xFF, 0x7F, 1, 2, 3});
    huge.identityVersion = 107;
    PictureList list;
    EXPECT_FALSE(ReadPictureList(huge, list, false));
    EXPECT_TRUE(list.pictures.empty());
}

}  // namespace
}  // namespace vorn
