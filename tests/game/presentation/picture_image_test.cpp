#include <gtest/gtest.h>

#include <string>

#include "game/core/base_utils.h"
#include "game/map/graphic_cache.h"
#include "game/presentation/picture_image.h"
#include "game/presentation/picture_list.h"
#include "game/presentation/presentation_install.h"
#include "media/graphics/entries.h"
#include "platform/text/text.h"
#include "tests/game/presentation/picture_fixture.h"

namespace vorn::test {
namespace {

using Images = PictureTest;

const std::vector<PictureImageEntry>& Entries() { return ThePictureImageCache().entries; }

TEST_F(Images, OneEntryPerFileAndDivisionSharedByThePictures) {
    fake->AddFile("Data\\a.png", 96, 32);
    Show(1, "a.png", 0, 0, 4, 1);
    Show(2, "a.png", 0, 0, 4, 1);
    Show(3, "a.png", 0, 0, 2, 2);
    ASSERT_EQ(Entries().size(), 2u);
    EXPECT_EQ(fake->reads["Data\\a.png"], 2);
    EXPECT_EQ(Find(1)->imageHandle, Find(2)->imageHandle);
    EXPECT_EQ(Find(1)->cells, Find(2)->cells);
    EXPECT_NE(Find(1)->imageHandle, Find(3)->imageHandle);
    EXPECT_EQ(Find(1)->cells.size(), 4u);
    EXPECT_EQ(Find(3)->cells.size(), 4u);
    EXPECT_EQ(Find(3)->cellWidth, 48);
    EXPECT_EQ(Find(3)->cellHeight, 16);
    // Names compare exactly.
    fake->AddFile("Data\\A.png", 8, 8);
    Show(4, "A.png");
    EXPECT_EQ(Entries().size(), 3u);
}

TEST_F(Images, CellsAreCutRowByRow) {
    fake->AddFile("Data\\a.png", 96, 32);
    Show(1, "a.png", 0, 0, 4, 2);
    const Picture& p = *Find(1);
    ASSERT_EQ(p.cells.size(), 8u);
    EXPECT_EQ(p.cellWidth, 24);
    EXPECT_EQ(p.cellHeight, 16);
    for (size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const FakeGraphics::Graph& g = fake->graphs[p.cells[i]];
        EXPECT_EQ(g.x, int(i % 4) * 24);
        EXPECT_EQ(g.y, int(i / 4) * 16);
        EXPECT_EQ(g.source, p.imageHandle);
    }
}

TEST_F(Images, ADivisionFinerThanTheImageGivesOneCellWithANotice) {
    fake->AddFile("Data\\a.png", 96, 32);
    Show(1, "a.png", 0, 0, 200, 1);
    ASSERT_EQ(reports.errorBoxes().size(), 1u);
    EXPECT_NE(reports.errorBoxes()[0].line1.find("200"), std::string::npos);
    const Picture& p = *Find(1);
    EXPECT_EQ(p.cells.size(), 1u);
    EXPECT_EQ(p.cellWidth, 96);
    EXPECT_EQ(p.cellHeight, 32);
    EXPECT_FALSE(p.remove);
    ASSERT_EQ(Entries().size(), 1u);
    EXPECT_EQ(Entries()[0].requestedColumns, 200);  // the key keeps what was asked
    // Too many cells for the graph table count as too fine as well.
    fake->AddFile("Data\\big.png", 4000, 4000);
    Show(2, "big.png", 0, 0, 1000, 1000);
    EXPECT_EQ(Find(2)->cells.size(), 1u);
}

// More cells than the player cuts a picture into is not a division finer
// than the picture: no box says so, standard error names the bound, and the
// picture shows whole.
TEST_F(Images, MoreCellsThanThePlayerCutsAreNamedForThatBound) {
    fake->AddFile("Data\\big.png", 1600, 1200);
    const struct {
        int32_t columns, rows;
        size_t cells;
        bool box;
        const char* line;  // on standard error, when one
    } cases[] = {
        {160, 120, 1, false,
         "vorn: picture \"Data/big.png\": 160 x 120 cells, more than the 16384 the player cuts a picture into; "
         "shown as one cell\n"},
        {128, 128, 16384, false, nullptr},
        {1601, 1, 1, true, nullptr},
    };
    int32_t number = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
        const size_t boxes = reports.errorBoxes().size();
        testing::internal::CaptureStderr();
        Show(number, "big.png", 0, 0, c.columns, c.rows);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, c.line ? c.line : "");
        ASSERT_EQ(reports.errorBoxes().size(), boxes + (c.box ? 1 : 0));
        if (c.box) {
            EXPECT_EQ(reports.errorBoxes().back().line1,
                      FormatText(text::Sjis("分割数が画像サイズより大きすぎます！ 横%d分割 縦%d分割  サイズX=%d Y=%d"),
                                 c.columns, c.rows, 1600, 1200));
        }
        EXPECT_EQ(Find(number)->cells.size(), c.cells);
        EXPECT_FALSE(Find(number)->remove);
        ++number;
    }
}

// Cells are cut only while the graph table has room for them beyond the
// graphs kept free: a picture whose cells would pass it shows as one cell,
// and standard error names the room; one within it is cut whole.
TEST_F(Images, CellsBeyondTheTablesRoomShowAsOneCellNamingTheRoom) {
    fake->AddFile("Data\\big.png", 1600, 1200);
    // Room for 16000 cells once a picture's whole image is made.
    fake->otherGraphs = kMaxGraphCount - kGraphsKeptFree - 16001;
    testing::internal::CaptureStderr();
    Show(1, "big.png", 0, 0, 128, 126);
    Show(2, "big.png", 0, 0, 100, 100);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vorn: picture \"Data/big.png\": 128 x 126 cells, more than the 16000 the graph table has room for; "
              "shown as one cell\n");
    EXPECT_TRUE(reports.errorBoxes().empty());
    EXPECT_EQ(Find(1)->cells.size(), 1u);
    EXPECT_EQ(Find(1)->cellWidth, 1600);
    EXPECT_FALSE(Find(1)->remove);
    // The first picture's whole image and cell came out of the room.
    EXPECT_EQ(Find(2)->cells.size(), 10000u);
    EXPECT_EQ(CellRoom(), 16001 - 2 - 1 - 10000);
}

TEST_F(Images, ChangingTheFileFreesTheOldOneUnlessAnotherPictureShowsIt) {
    fake->AddFile("Data\\a.png", 8, 8);
    fake->AddFile("Data\\b.png", 8, 8);
    Show(1, "a.png");
    Show(2, "a.png");
    Show(1, "b.png");
    EXPECT_TRUE(fake->deleted.empty());
    Show(2, "b.png");
    EXPECT_EQ(fake->deleted.size(), 2u);
    ASSERT_EQ(Entries().size(), 1u);
    EXPECT_EQ(Entries()[0].fileName, "b.png");
    // A string picture lets its image go too.
    ShowStringPictures(Pictures(), 1, 2, "t", 0, 0, 1, 255, 0, 0, 100, 0, 0, 0, kPictureNoChangeColour, 0, false);
    EXPECT_TRUE(Entries().empty());
    EXPECT_EQ(Find(1)->imageHandle, 0);
}

TEST_F(Images, ClearingTheListWithImagesDeletesEveryCachedGraph) {
    fake->AddFile("Data\\a.png", 16, 8);
    Show(1, "a.png", 0, 0, 2, 1);
    ClearPictureList(Pictures(), false);
    EXPECT_TRUE(fake->deleted.empty());
    EXPECT_EQ(Entries().size(), 1u);
    ClearPictureList(Pictures(), true);
    EXPECT_EQ(fake->deleted.size(), 3u);
    EXPECT_TRUE(Entries().empty());
}

TEST_F(Images, ReleaseByNameSeesTheRunsPictures) {
    fake->AddFile("Data\\a.png", 8, 8);
    Show(1, "a.png");
    ReleaseGraphicByName("a.png", true, 1);
    EXPECT_EQ(Entries().size(), 1u);
    ReleaseGraphicByName("a.png", false, 1);
    EXPECT_TRUE(Entries().empty());
}

TEST_F(Images, RestoreReadsEveryEntryAgainAndBindsThePictures) {
    fake->AddFile("Data\\a.png", 16, 8);
    fake->AddFile("Data\\w.png", 48, 48);
    Show(1, "a.png", 0, 0, 2, 1);
    ShowPictures(Pictures(), 2, 2, "w.png", 200, 100, 0, 0, 1, 255, 0, 0, 100, 0, 0, 0, kPictureNoChangeColour, 0,
                 false, true);
    const int32_t oldImage = Find(1)->imageHandle;
    // The presentation's restore reaches the pictures' through the seam.
    InstallPresentationServices();
    Services().presentation->RePictureControl();
    Services().presentation.reset();
    EXPECT_EQ(fake->reads["Data\\a.png"], 2);
    EXPECT_NE(Find(1)->imageHandle, oldImage);
    EXPECT_EQ(Find(1)->imageHandle, Entries()[0].image);
    EXPECT_EQ(Find(1)->cells, Entries()[0].cells);
    EXPECT_EQ(fake->deleted.size(), 3u + 10u);
    // The window picture keeps its size.
    EXPECT_EQ(Find(2)->columns, 200);
    EXPECT_EQ(Find(2)->rows, 100);
    EXPECT_EQ(Find(2)->cells.size(), 9u);
}

TEST_F(Images, RestoreStopsAtTheFirstMissingFile) {
    fake->AddFile("Data\\a.png", 8, 8);
    fake->AddFile("Data\\b.png", 8, 8);
    fake->AddFile("Data\\c.png", 8, 8);
    Show(1, "a.png");
    Show(2, "b.png");
    Show(3, "c.png");
    const int32_t oldC = Find(3)->imageHandle;
    const int32_t oldA = Find(1)->imageHandle;
    fake->RemoveFile("Data\\b.png");
    RePictureControl(Pictures());
    ASSERT_EQ(reports.messageBoxes().size(), 1u);
    EXPECT_NE(reports.messageBoxes()[0].text.find("RePictureControl"), std::string::npos);
    EXPECT_EQ(Entries()[2].image, oldC);  // not reached
    EXPECT_NE(Entries()[0].image, oldA);
    // No picture was bound again.
    EXPECT_EQ(Find(1)->imageHandle, oldA);
}

TEST_F(Images, ANameLeavingTheDataFolderIsNotRead) {
    fake->AddFile("Data\\..\\secret.png", 8, 8);
    Show(1, "..\\secret.png");
    EXPECT_TRUE(Find(1)->remove);
    EXPECT_TRUE(fake->reads.empty());
}

}  // namespace
}  // namespace vorn::test
