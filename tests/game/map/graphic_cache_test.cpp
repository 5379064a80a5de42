/*
 * Checks how image files become graph handles and how those handles are kept, rebuilt and freed.
 * LoadGraphic reads a file once, stores the whole image as entry 0 of a handle list and its cells
 * after it, and gives the name a number that indexes the parallel lists of the cache. A graphics
 * double logs reads, cuts and deletions, so the tests can follow each handle from creation to
 * release. The cache is global, so the fixture empties it before and after each test. The last
 * tests cover freeing picture images by file name and the order of the steps after a device loss.
 */
#include "game/map/graphic_cache.h"

#include <gtest/gtest.h>

#include "game/core/game_services.h"
#include "game/core/run_values.h"
#include "media/base/load_report.h"
#include "media/graphics/entries.h"
#include "platform/text/text.h"
#include "tests/support/graphic_double.h"
#include "tests/support/quiet_services.h"
#include "tests/support/report_recorder.h"

namespace vorn {
namespace {

using test::FakeGraphics;

class GraphicCacheTest : public ::testing::Test {
  protected:
    // The double is a member and so is in place before this body runs. ReleaseAllGraphics may log
    // deletions of handles left by earlier tests, so the log is cleared after it and each test
    // starts with an empty one.
    GraphicCacheTest() : savedDataFolder_(DataFolderPath) {
        DataFolderPath = "Data\\";
        ReleaseAllGraphics();
        fake->deleted.clear();
    }
    // The release runs in the destructor body, while the double still exists, so handles it made
    // are given back to it and not to whatever is installed next.
    ~GraphicCacheTest() override {
        ReleaseAllGraphics();
        DataFolderPath = savedDataFolder_;
    }

    test::ScopedFakeGraphics fake;
    test::ReportRecorder reports;

  private:
    std::string savedDataFolder_;
};

TEST_F(GraphicCacheTest, EachNameIsReadOnceAndKeepsItsFirstDivision) {
    fake->AddFile("Data\\a.png", 64, 64);
    ASSERT_TRUE(LoadGraphic("a.png", 2, 2, 0));
    // The second division is ignored because the name is already cached. The list keeps 1 + 2 * 2
    // = 5 entries; a 4 by 4 cut would have made 17.
    ASSERT_TRUE(LoadGraphic("a.png", 4, 4, 0));
    EXPECT_EQ(fake->reads["Data\\a.png"], 1);
    const int32_t number = FindGraphic("a.png");
    ASSERT_EQ(number, 0);
    EXPECT_EQ(TheGraphicCache().handles[0].size(), 5u);
    EXPECT_EQ(TheGraphicCache().columns[0], 2);
    EXPECT_EQ(TheGraphicCache().rows[0], 2);
    // An empty name is "cached" without a read.
    EXPECT_TRUE(LoadGraphic("", 1, 1, 0));
    // Success from LoadGraphic does not imply a number: the empty name has none, so a caller must
    // be ready for -1 here.
    EXPECT_EQ(FindGraphic(""), -1);
    EXPECT_TRUE(reports.messageBoxes().empty());
}

TEST_F(GraphicCacheTest, CellSizeModeCutsRowByRow) {
    fake->AddFile("Data\\chara.png", 96, 128);
    // In mode 1 the two numbers are a cell's width and height, not counts. 96 / 32 gives 3 columns
    // and 128 / 32 gives 4 rows, so the list holds the whole image and 12 cells.
    ASSERT_TRUE(LoadGraphic("chara.png", 32, 32, 1));
    const std::vector<int32_t>& list = TheGraphicCache().handles[0];
    ASSERT_EQ(list.size(), 13u);
    EXPECT_EQ(TheGraphicCache().columns[0], 3);
    EXPECT_EQ(TheGraphicCache().rows[0], 4);
    ASSERT_EQ(fake->derivations.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        const auto& d = fake->derivations[static_cast<size_t>(i)];
        EXPECT_EQ(d.x, (i % 3) * 32) << i;
        EXPECT_EQ(d.y, (i / 3) * 32) << i;
        EXPECT_EQ(d.width, 32);
        EXPECT_EQ(d.height, 32);
        EXPECT_EQ(d.source, list[0]);
        // Derivation i becomes list entry i + 1, since entry 0 is the whole image.
        EXPECT_EQ(fake->graphs[list[static_cast<size_t>(i + 1)]].x, (i % 3) * 32);
    }
    // Cell (column 2, row 1) is entry 1 + 1 * 3 + 2.
    EXPECT_EQ(fake->graphs[GraphicHandle(0, 6)].x, 64);
    EXPECT_EQ(fake->graphs[GraphicHandle(0, 6)].y, 32);
    // The valid entries are 0 to 12 and the one valid number is 0. An index past the list, an
    // unknown number and a negative number each give -1 instead of reading out of range.
    EXPECT_EQ(GraphicHandle(0, 13), -1);
    EXPECT_EQ(GraphicHandle(1, 0), -1);
    EXPECT_EQ(GraphicHandle(-1, 0), -1);
}

TEST_F(GraphicCacheTest, DivisionsThatGiveNoCellMakeOnlyTheWholeImage) {
    // Each division leaves no usable cell in a 48 by 48 image. For example, a 64-pixel cell does
    // not fit once, and 100 columns would make cells 0 pixels wide.
    struct Case {
        int32_t across, down, mode;
    } cases[] = {
        {64, 32, 1},  // cell wider than the image
        {0, 32, 1},   // cell size 0
        {16, -8, 1},  // negative cell size
        {0, 2, 0},    // 0 columns
        {2, 0, 0},    // 0 rows
        {100, 1, 0},  // more columns than pixels
    };
    for (const Case& c : cases) {
        // Without this the name would stay cached from the previous case and the new division
        // would not be tried at all.
        ReleaseAllGraphics();
        fake->derivations.clear();
        fake->AddFile("Data\\small.png", 48, 48);
        ASSERT_TRUE(LoadGraphic("small.png", c.across, c.down, c.mode))
            << c.across << "," << c.down;
        EXPECT_EQ(TheGraphicCache().handles[0].size(), 1u) << c.across << "," << c.down;
        EXPECT_TRUE(fake->derivations.empty());
        // The load counts as a success, but both counts are stored as 0, even where one of the two
        // numbers was usable by itself, as in 2 columns by 0 rows.
        EXPECT_EQ(TheGraphicCache().columns[0], 0);
        EXPECT_EQ(TheGraphicCache().rows[0], 0);
    }
}

TEST_F(GraphicCacheTest, MissingOrUndecodableFilesShowTheBoxAndStayUncached) {
    // The last argument makes a file that exists but cannot be decoded, to be treated just like
    // one that is missing.
    fake->AddFile("Data\\broken.png", 32, 32, false);
    for (const char* name : {"none.png", "broken.png"}) {
        EXPECT_FALSE(LoadGraphic(name, 1, 1, 0));
        // A failure is not remembered, so the same call reads again and shows its box again: two
        // names tried twice make the 4 boxes counted below.
        EXPECT_FALSE(LoadGraphic(name, 1, 1, 0));
        EXPECT_EQ(FindGraphic(name), -1);
        EXPECT_EQ(fake->reads[std::string("Data\\") + name], 2);
    }
    EXPECT_TRUE(TheGraphicCache().handles.empty());
    ASSERT_EQ(reports.messageBoxes().size(), 4u);
    const auto& box = reports.messageBoxes()[0];
    EXPECT_EQ(box.text, std::string(text::Sjis("■LoadGraphic error:ファイル ")) + "Data\\none.png" +
                            text::Sjis(" が見つかりません\n"));
    EXPECT_EQ(box.caption, text::Sjis("ファイル読み込みエラー"));
    EXPECT_EQ(box.buttons, MessageBoxButtons::OkCancel);
    // A name that climbs out of the data folder is never read.
    EXPECT_FALSE(LoadGraphic("..\\..\\etc\\passwd", 1, 1, 0));
    // The map holds one key for each path tried, here none.png and broken.png; a third key would
    // mean that the refused name had reached the reader.
    EXPECT_EQ(fake->reads.size(), 2u);
}

TEST_F(GraphicCacheTest, LoadGraphicSpFillsTheCallersListOnlyForSeveralCells) {
    fake->AddFile("Data\\win.png", 96, 64);
    // Arbitrary contents that make it visible whether a call touched the list.
    std::vector<int32_t> list{7, 8};
    const int32_t whole = LoadGraphicSP("win.png", 1, 1, &list);
    EXPECT_NE(whole, -1);
    EXPECT_EQ(list, (std::vector<int32_t>{7, 8}));

    // With several cells the old contents are replaced, not added to: the returned whole image
    // comes first, then 3 * 2 cells, which makes 7. Entry 6 is the cell in column 2 of row 1, at
    // 64, 32.
    const int32_t again = LoadGraphicSP("win.png", 3, 2, &list);
    ASSERT_EQ(list.size(), 7u);
    EXPECT_EQ(list[0], again);
    EXPECT_NE(again, whole);  // nothing is cached
    EXPECT_EQ(fake->graphs[list[6]].x, 64);
    EXPECT_EQ(fake->graphs[list[6]].y, 32);
    EXPECT_TRUE(TheGraphicCache().handles.empty());

    EXPECT_EQ(LoadGraphicSP("", 3, 2, &list), -1);
    // The last argument set to true keeps the box away; the same call with false shows it. Neither
    // failure changes the list, which still has its 7 entries at the end.
    EXPECT_EQ(LoadGraphicSP("gone.png", 3, 2, &list, true), -1);
    EXPECT_TRUE(reports.messageBoxes().empty());
    EXPECT_EQ(LoadGraphicSP("gone.png", 3, 2, &list, false), -1);
    ASSERT_EQ(reports.messageBoxes().size(), 1u);
    EXPECT_EQ(reports.messageBoxes()[0].text,
              std::string(text::Sjis("■LoadGraphicSP error:ファイル ")) + "Data\\gone.png" +
                  text::Sjis(" (分割 3,2)が見つかりません\n"));
    EXPECT_EQ(list.size(), 7u);
}

TEST_F(GraphicCacheTest, ReloadKeepsNumbersAndCountsAndReplacesHandles) {
    fake->AddFile("Data\\b.png", 64, 32);
    fake->AddFile("Data\\a.png", 32, 32);
    ASSERT_TRUE(LoadGraphic("b.png", 2, 1, 0));
    ASSERT_TRUE(LoadGraphic("a.png", 16, 16, 1));
    // This has to be a copy, since the reload replaces the handles in the cache itself. The
    // variable after, by contrast, is a reference to the live lists.
    const auto before = TheGraphicCache().handles;
    ASSERT_TRUE(ReLoadGraphic());
    // Numbers come from the order of loading, b before a, and must survive the reload because
    // holders of a number use it as an index.
    EXPECT_EQ(FindGraphic("b.png"), 0);
    EXPECT_EQ(FindGraphic("a.png"), 1);
    const auto& after = TheGraphicCache().handles;
    ASSERT_EQ(after[0].size(), 3u);
    ASSERT_EQ(after[1].size(), 5u);
    for (size_t g = 0; g < 2; ++g)
        for (size_t i = 0; i < after[g].size(); ++i) {
            EXPECT_NE(after[g][i], before[g][i]);
            EXPECT_EQ(fake->graphs.count(before[g][i]), 0u);  // the old ones were deleted
            EXPECT_EQ(fake->graphs.count(after[g][i]), 1u);
        }
    // a.png was loaded by cell size, 16 by 16 in a 32 by 32 image, and is recorded as 2 columns
    // and 2 rows. The counts are what the cache keeps, whichever mode was used.
    EXPECT_EQ(TheGraphicCache().columns, (std::vector<int32_t>{2, 2}));
    EXPECT_EQ(TheGraphicCache().rows, (std::vector<int32_t>{1, 2}));
}

// Cells are cut only while the graph table has room for them beyond the
// graphs kept free: a sheet whose cells would pass it keeps the whole rows
// that fit (its other cells draw nothing), standard error says so once, and
// a reload cuts as many.
TEST_F(GraphicCacheTest, CellsBeyondTheTablesRoomAreCutByWholeRows) {
    // A line that was already reported is not printed again, so one left over from an earlier test
    // would make the capture below come out empty.
    ForgetReportedLines();
    fake->AddFile("Data\\MapChip\\Big.png", 256, 1024);  // 8 x 32 tiles of 32
    fake->AddFile("Data\\Chara.png", 96, 128);
    // Room for 100 cells once the whole image is made.
    fake->otherGraphs = kMaxGraphCount - kGraphsKeptFree - 101;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(LoadGraphic("MapChip\\Big.png", 32, 32, 1));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "vorn: picture \"Data/MapChip/Big.png\": 8 x 32 cells, more than the 100 the graph table has "
                   "room for; its first 12 rows are cut, the others draw nothing\n");
    const int32_t big = FindGraphic("MapChip\\Big.png");
    EXPECT_EQ(TheGraphicCache().handles[size_t(big)].size(), 1u + 96u);
    // Entry 96 is the last cell of the twelfth row, so its top is at 11 * 32 = 352.
    EXPECT_EQ(fake->graphs[GraphicHandle(big, 96)].y, 11 * 32);
    EXPECT_EQ(GraphicHandle(big, 97), -1);
    EXPECT_EQ(TheGraphicCache().rows[size_t(big)], 12);
    EXPECT_EQ(CellRoom(), 4);

    // A sheet within the room is cut whole.
    fake->otherGraphs -= 9;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(LoadGraphic("Chara.png", 32, 32, 1));
    EXPECT_EQ(TheGraphicCache().handles[size_t(FindGraphic("Chara.png"))].size(), 13u);
    EXPECT_EQ(CellRoom(), 0);

    // A reload cuts as many rows; a load with the same room does not say
    // the same line again.
    ASSERT_TRUE(ReLoadGraphic());
    EXPECT_EQ(TheGraphicCache().handles[size_t(big)].size(), 1u + 96u);
    EXPECT_EQ(TheGraphicCache().handles[size_t(FindGraphic("Chara.png"))].size(), 13u);
    ReleaseAllGraphics();
    // Brings back the first room of 100, so that the load meets the same shortage with the same
    // wording. The capture has been open since before Chara.png was loaded, so the empty text
    // covers that load and the reload too.
    fake->otherGraphs += 9;
    ASSERT_TRUE(LoadGraphic("MapChip\\Big.png", 32, 32, 1));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // No room: the whole image alone.
    fake->otherGraphs = kMaxGraphCount;
    std::vector<int32_t> list;
    testing::internal::CaptureStderr();
    EXPECT_NE(LoadGraphicSP("Chara.png", 3, 4, &list), -1);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vorn: picture \"Data/Chara.png\": 3 x 4 cells, more than the 0 the graph table has room for; none "
              "are cut, they draw nothing\n");
}

TEST_F(GraphicCacheTest, ReloadStopsAtTheFirstMissingFileInNameOrder) {
    // Loaded c, b, a; reloaded in name order a, b, c.
    for (const char* name : {"c.png", "b.png", "a.png"}) {
        fake->AddFile(std::string("Data\\") + name, 32, 32);
        ASSERT_TRUE(LoadGraphic(name, 1, 1, 0));
    }
    const auto before = TheGraphicCache().handles;
    fake->RemoveFile("Data\\b.png");
    // Drops the three reads of the first loads, so the log shows the reload alone. c.png is still
    // there but is not read, because the reload gives up at b.png.
    fake->calls.clear();
    EXPECT_FALSE(ReLoadGraphic());
    EXPECT_EQ(fake->calls, (std::vector<std::string>{"read Data\\a.png", "read Data\\b.png"}));
    const auto& after = TheGraphicCache().handles;
    EXPECT_NE(after[2], before[2]);  // a, number 2, was rebuilt
    EXPECT_EQ(after[1], before[1]);  // b and c keep their lost handles
    EXPECT_EQ(after[0], before[0]);
    ASSERT_EQ(reports.messageBoxes().size(), 1u);
    EXPECT_EQ(reports.messageBoxes()[0].text,
              std::string(text::Sjis("■ReLoadGraphic error:ファイル ")) + "Data\\b.png" +
                  text::Sjis(" が見つかりません\n") + "b.png");
}

TEST_F(GraphicCacheTest, ReleaseAllEmptiesTheCacheAndNumbersRestart) {
    fake->AddFile("Data\\a.png", 64, 64);
    fake->AddFile("Data\\b.png", 64, 64);
    ASSERT_TRUE(LoadGraphic("a.png", 2, 2, 0));
    ASSERT_TRUE(LoadGraphic("b.png", 1, 1, 0));
    // Collected before the release, which empties the lists. The deletions must match in order:
    // number by number, with each whole image before its cells.
    std::vector<int32_t> all;
    for (const auto& list : TheGraphicCache().handles)
        all.insert(all.end(), list.begin(), list.end());
    EXPECT_TRUE(ReleaseAllGraphics());
    EXPECT_EQ(fake->deleted, all);
    EXPECT_TRUE(TheGraphicCache().names.empty());
    EXPECT_TRUE(TheGraphicCache().handles.empty());
    EXPECT_TRUE(TheGraphicCache().columns.empty());
    EXPECT_TRUE(TheGraphicCache().rows.empty());
    ASSERT_TRUE(LoadGraphic("b.png", 1, 1, 0));
    // b.png had number 1 before and now gets 0, so a number kept from before a release may point
    // to another image.
    EXPECT_EQ(FindGraphic("b.png"), 0);
    EXPECT_EQ(fake->reads["Data\\b.png"], 2);
}

// A picture list and a picture image cache of parallel lists.
class FakePictureImages : public PictureImageSource {
  public:
    std::vector<PictureFile> pictures;
    std::vector<std::string> files;
    std::vector<int32_t> wholes;
    std::vector<std::vector<int32_t>> cells;

    // Appends to all three lists at once, which keeps one index valid for the file, its whole
    // image and its cells.
    void AddEntry(std::string file, int32_t whole, std::vector<int32_t> c) {
        files.push_back(std::move(file));
        wholes.push_back(whole);
        cells.push_back(std::move(c));
    }
    std::vector<PictureFile> PictureFiles() const override { return pictures; }
    std::vector<std::string> CachedImageFiles() const override { return files; }
    // Hands the handles to the caller, the whole image first, and forgets the entry without
    // deleting any graph. The entries behind it move down by one, so a caller that goes through
    // the indexes must allow for that. A bad index throws from at() before anything is erased.
    std::vector<int32_t> TakeCachedImage(size_t index) override {
        std::vector<int32_t> handles{wholes.at(index)};
        handles.insert(handles.end(), cells.at(index).begin(), cells.at(index).end());
        files.erase(files.begin() + static_cast<std::ptrdiff_t>(index));
        wholes.erase(wholes.begin() + static_cast<std::ptrdiff_t>(index));
        cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(index));
        return handles;
    }
};

class ReleaseByNameTest : public GraphicCacheTest {
  protected:
    // Three entries share p.png under different divisions, between entries of other files. Picture
    // 10 shows q.png, picture 20 shows p.png, and no picture shows r.png. The installed source is
    // owned elsewhere; images is a plain pointer that is good until the destructor puts the
    // previous source back.
    ReleaseByNameTest() {
        auto source = std::make_unique<FakePictureImages>();
        images = source.get();
        previous_ = SetPictureImageSource(std::move(source));
        images->AddEntry("p.png", 1, {2, 3});
        images->AddEntry("q.png", 4, {});
        images->AddEntry("p.png", 5, {6});
        images->AddEntry("p.png", 7, {});
        images->AddEntry("r.png", 8, {9});
        images->pictures = {{10, "q.png"}, {20, "p.png"}};
    }
    ~ReleaseByNameTest() override { SetPictureImageSource(std::move(previous_)); }

    FakePictureImages* images;

  private:
    std::unique_ptr<PictureImageSource> previous_;
};

TEST_F(ReleaseByNameTest, FreesEveryDivisionOfAFileNoOtherPictureShows) {
    // With false, picture 20 does not count as a user of the file, and no other picture shows
    // p.png. All three entries go, in cache order: 1, 2, 3, then 5, 6, then 7. r.png stays
    // although no picture shows it, because its name was not asked for.
    ReleaseGraphicByName("p.png", false, 20);
    EXPECT_EQ(fake->deleted, (std::vector<int>{1, 2, 3, 5, 6, 7}));
    EXPECT_EQ(images->files, (std::vector<std::string>{"q.png", "r.png"}));
    EXPECT_EQ(images->wholes, (std::vector<int32_t>{4, 8}));
    EXPECT_EQ(images->cells, (std::vector<std::vector<int32_t>>{{}, {9}}));
}

TEST_F(ReleaseByNameTest, KeepsAFileThatAPictureStillShows) {
    struct Case {
        std::string file;
        bool anyPicture;
        int32_t number;
    } cases[] = {
        {"p.png", true, 20},   // the named picture counts too
        {"p.png", false, 10},  // another picture is skipped, picture 20 shows it
        {"q.png", false, 20},
        {"", true, 0},
    };
    // The cases share one cache without a reset, which works because none of them may change it:
    // all 5 entries have to be there after each.
    for (const Case& c : cases) {
        ReleaseGraphicByName(c.file, c.anyPicture, c.number);
        EXPECT_TRUE(fake->deleted.empty()) << c.file << c.number;
        EXPECT_EQ(images->files.size(), 5u);
    }
    // A file no cache entry holds frees nothing either.
    ReleaseGraphicByName("s.png", true, 0);
    EXPECT_TRUE(fake->deleted.empty());
}

// Records the window, icon and picture steps into the graph double's log.
class RecordingPresentation : public vorn::test::QuietPresentation {
  public:
    // Holds a reference to the log and not a copy, so its steps and those of the graphics double
    // fall into one sequence. The log must outlive this object.
    explicit RecordingPresentation(std::vector<std::string>& log) : log_(log) {}
    void LoadChoiceWindowImages() override { log_.push_back("choice"); }
    void LoadMessageWindowImage() override { log_.push_back("message"); }
    void LoadIconList() override { log_.push_back("icons"); }
    void RePictureControl() override { log_.push_back("pictures"); }

  private:
    std::vector<std::string>& log_;
};

TEST_F(GraphicCacheTest, RestoreRunsItsStepsInOrder) {
    fake->AddFile("Data\\a.png", 32, 32);
    ASSERT_TRUE(LoadGraphic("a.png", 1, 1, 0));
    auto previous = std::move(Services().presentation);
    Services().presentation = std::make_unique<RecordingPresentation>(fake->calls);
    fake->calls.clear();
    RestoreGraphicsAfterDeviceLoss();
    // Put back before the check, so the recorder, which refers to this test's log, does not stay
    // installed after the double is gone.
    Services().presentation = std::move(previous);
    // The cache step shows up as its read.
    EXPECT_EQ(fake->calls, (std::vector<std::string>{"enter", "reload", "choice", "message",
                                                     "read Data\\a.png", "icons", "pictures"}));
}

}  // namespace
}  // namespace vorn
