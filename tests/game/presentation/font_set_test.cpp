/*
 * Checks the font set through a recording media double: which face, charset and type each font
 * slot gets, when a cached handle is reused or dropped, and how the icon tables are filled. The
 * tests write their input into shared state first (BasicData(), DataFolderPath and the faces,
 * files and images of the double), then call SetupMessageFonts or LoadIconList, which read it. The
 * results are read from the public tables and from the recorded calls, whose order matters where
 * the cache is cleared. The icon tests use the same FontSet object and end with a text measured
 * without icons.
 */
#include <gtest/gtest.h>

#include "game/core/run_values.h"
#include "game/data/game_basic_data.h"
#include "game/core/game_services.h"
#include "game/presentation/font_set.h"
#include "game/presentation/presentation_install.h"
#include "game/presentation/text_box.h"
#include "platform/text/text.h"
#include "tests/game/presentation/presentation_fixture.h"
#include "tests/support/temp_dir.h"

namespace vorn::test {
namespace {

std::string Gothic() { return text::Sjis("ＭＳ ゴシック"); }

class FontSetTest : public PresentationTest {};

// Strings 4 and 5 of the basic data land in font slots 1 and 2. Slots 0 and 3 get no name here and
// fall back to the Gothic face.
TEST_F(FontSetTest, EmptyNamesUseTheGothicFaceAndInstalledNamesTheDefaultCharset) {
    BasicData().strings.resize(8);
    BasicData().strings[4] = "Installed";
    BasicData().strings[5] = "Other";
    media->installedFaces = {Gothic(), "Installed"};
    FontSet& fonts = MessageFonts();
    fonts.SetupMessageFonts();
    EXPECT_EQ(fonts.fontNames, (std::vector<std::string>{Gothic(), "Installed", "Other", Gothic()}));
    // A face in the installed list gets charset -1. "Other" is not in it and gets 0.
    EXPECT_EQ(fonts.charsets, (std::array<int, 4>{-1, -1, 0, -1}));
    EXPECT_EQ(fonts.fontTypes, (std::array<int, 2>{2, 3}));
    EXPECT_EQ(media->calls, (std::vector<std::string>{"InitFontToHandle"}));
    // Set-up sizes each slot list in full, so that a lookup can index by font size without growing
    // it.
    for (const auto& byOutline : fonts.fontCache)
        for (const auto& slots : byOutline) EXPECT_EQ(slots.size(), size_t(FontSet::kSizeSlots));
    // A second set-up reads the basic data again: the types go from {2, 3} to {0, 1}.
    BasicData().settings[kSettingFontRendering] = 1;
    fonts.SetupMessageFonts();
    EXPECT_EQ(fonts.fontTypes, (std::array<int, 2>{0, 1}));
}

TEST_F(FontSetTest, TheCacheClearsAfterThirtyCreatedFonts) {
    FontSet& fonts = MessageFonts();
    fonts.SetupMessageFonts();
    // Sizes 10 to 40 create 31 fonts. The 31st lookup still finds a count of 30 and does not
    // clear, so the limit has to be passed, not just reached.
    for (int size = 10; size < 41; ++size) fonts.GetFontHandle(0, size, 5, 0);
    EXPECT_EQ(fonts.createdCount, 31);
    const int size10 = fonts.fontCache[0][0][10];
    const int size40 = fonts.fontCache[0][0][40];
    EXPECT_NE(size10, 0);
    media->calls.clear();
    // The next lookup clears first, then creates even a cached font anew.
    const int again = fonts.GetFontHandle(0, 40, 5, 0);
    // Size 40 was in the cache, so the old handle would come back if the lookup searched before it
    // cleared.
    EXPECT_NE(again, size40);
    EXPECT_EQ(fonts.createdCount, 1);
    EXPECT_EQ(fonts.fontCache[0][0][10], 0);
    EXPECT_EQ(fonts.fontCache[0][0][40], again);
    ASSERT_GE(media->calls.size(), 3u);
    // Both calls of the clear come before the creation, so the new handle goes into a cache that
    // has already been emptied.
    EXPECT_EQ(media->calls[0], "ChangeFont " + Gothic() + " -1");
    EXPECT_EQ(media->calls[1], "InitFontToHandle");
    EXPECT_EQ(media->calls[2].rfind("CreateFontToHandle", 0), 0u);
}

TEST_F(FontSetTest, AFaceThatCannotBeCreatedFallsBackForGood) {
    BasicData().strings.resize(8);
    BasicData().strings[5] = "Broken";
    media->failingFaces = {"Broken"};
    FontSet& fonts = MessageFonts();
    fonts.SetupMessageFonts();
    // The first, fourth and second arguments index the cache: this handle is kept at
    // fontCache[2][1][20].
    const int handle = fonts.GetFontHandle(2, 20, 5, 1);
    ASSERT_GE(handle, RecordingMedia::kFirstFont);
    ASSERT_EQ(reports.errorBoxes().size(), 1u);
    EXPECT_EQ(reports.errorBoxes()[0].line1, "Broken");
    EXPECT_EQ(reports.errorBoxes()[0].line2, text::Sjis("のフォントがありせんでした"));
    // The fallback overwrites the name in the slot itself. That is why size 21 below, which is not
    // cached, is created straight from Gothic with no second box.
    EXPECT_EQ(fonts.fontNames[2], Gothic());
    const auto& font = media->fonts[size_t(handle - RecordingMedia::kFirstFont)];
    EXPECT_EQ(font.face, Gothic());
    EXPECT_EQ(font.charSet, -1);
    // The type comes from fontTypes[1], chosen by the last argument of the lookup.
    EXPECT_EQ(font.type, 3);
    EXPECT_EQ(fonts.fontCache[2][1][20], handle);
    EXPECT_EQ(fonts.GetFontHandle(2, 20, 5, 1), handle);
    fonts.GetFontHandle(2, 21, 5, 1);
    EXPECT_EQ(reports.errorBoxes().size(), 1u);
    EXPECT_EQ(media->fonts.back().face, Gothic());
}

// There is no SetupMessageFonts here: the lookup has to manage without it, and with font 9 and a
// last argument of 4, both past the four names and two types.
TEST_F(FontSetTest, LookupsBeforeSetUpAndOutOfRangeSizesAreSafe) {
    FontSet& fonts = MessageFonts();
    EXPECT_GE(fonts.GetFontHandle(9, 20, 5, 4), RecordingMedia::kFirstFont);
    EXPECT_EQ(media->fonts.back().face, Gothic());
    const int big = fonts.GetFontHandle(0, 400, 5, 0);
    EXPECT_NE(fonts.GetFontHandle(0, 400, 5, 0), big);  // not cached
    // A negative size must not become an index; returning from the call is all that is checked.
    fonts.GetFontHandle(0, -3, 5, 0);
}

TEST_F(FontSetTest, TheInstalledServicesReachTheFontSet) {
    InstallPresentationServices();
    PresentationServices& p = *Services().presentation;
    p.SetupMessageFonts();
    EXPECT_EQ(MessageFonts().fontNames.size(), 4u);
    MessageFonts().GetFontHandle(0, 20, 5, 0);
    // Clearing through the services has to reach the same FontSet object that MessageFonts()
    // returns.
    p.ClearFontCache();
    EXPECT_EQ(MessageFonts().createdCount, 0);
    DataFolderPath = "D\\";
    media->files["D\\BasicData\\EncodedIconList.xxxxx"] = {"icon001.png"};
    media->images["BasicData\\icon001.png"] = {4, 4};
    p.LoadIconList();
    // The handle table ends at the highest icon number: one icon numbered 1 gives slots 0 and 1.
    EXPECT_EQ(MessageFonts().iconHandles.size(), 2u);
    Services().presentation.reset();
}

// Icon tests on a fixed data folder. listFile repeats that folder, so a test that changes
// DataFolderPath no longer reads the list registered under it.
class IconTest : public PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        DataFolderPath = "Data\\";
    }
    const std::string listFile = "Data\\BasicData\\EncodedIconList.xxxxx";
};

TEST_F(IconTest, TheListFileNamesTheIcons) {
    media->files[listFile] = {"icon005.png", "ab", "", "icon2.png", "icon-01.png", "missing003.png",
                              "icon005b.png", "icon998.png", "icon9"};
    media->images = {{"BasicData\\icon005.png", {24, 24}},
                     {"BasicData\\icon2.png", {16, 20}},
                     {"BasicData\\icon-01.png", {8, 8}},
                     {"BasicData\\icon005b.png", {30, 32}},
                     {"BasicData\\icon998.png", {1, 2}},
                     {"BasicData\\icon9", {5, 6}}};
    FontSet& fonts = MessageFonts();
    fonts.LoadIconList();
    ASSERT_EQ(fonts.iconHandles.size(), 999u);
    // icon005b.png comes later with the same number: it takes the slot, and
    // the graph it replaces is deleted.
    const int first = 500, second = 502;
    // Handles count up from 500: icon005.png gets 500, icon2.png 501 and icon-01.png none, so
    // icon005b.png gets 502.
    EXPECT_EQ(fonts.iconHandles[5], second);
    EXPECT_EQ(media->deletedGraphs, (std::vector<int>{first}));
    EXPECT_EQ(fonts.iconWidths[5], 30);
    EXPECT_EQ(fonts.iconHeights[5], 32);
    EXPECT_EQ(fonts.iconWidths[2], 16);
    EXPECT_EQ(fonts.iconHandles[3], 0);
    EXPECT_EQ(fonts.iconHeights[998], 2);
    // A name under seven bytes gives the number its bytes hold.
    EXPECT_EQ(fonts.iconWidths[9], 5);
    // The width table keeps its fixed size, while the handle table is only as long as the highest
    // number needs.
    EXPECT_EQ(fonts.iconWidths.size(), size_t(FontSet::kIconSlots));
    // A reload deletes every graph it held.
    media->deletedGraphs.clear();
    media->files[listFile] = {};
    fonts.LoadIconList();
    EXPECT_TRUE(fonts.iconHandles.empty());
    // The four are the icons held under 2, 5, 9 and 998; handle 500 was deleted when its slot was
    // taken.
    EXPECT_EQ(media->deletedGraphs.size(), 4u);
}

TEST_F(IconTest, WithoutAListThePlainFolderIsSearched) {
    TempDir dir;
    dir.Write("BasicData/icon002.png", "x");
    dir.Write("BasicData/ICON001.PNG", "x");
    dir.Write("BasicData/icon03.png", "x");
    dir.Write("BasicData/icon004.png.bak", "x");
    // A folder with a fitting name, and with an image registered below: only its being a folder
    // keeps it out. Were it taken, the table would have six slots instead of three.
    dir.MakeDir("BasicData/icon005.png");
    DataFolderPath = dir.path() + "/";
    media->images = {{"BasicData\\icon002.png", {10, 10}}, {"BasicData\\ICON001.PNG", {12, 12}},
                     {"BasicData\\icon005.png", {14, 14}}};
    FontSet& fonts = MessageFonts();
    fonts.LoadIconList();
    ASSERT_EQ(fonts.iconHandles.size(), 3u);
    // Loaded in the order Windows lists them.
    EXPECT_EQ(fonts.iconHandles[1], 500);
    EXPECT_EQ(fonts.iconHandles[2], 501);
    EXPECT_EQ(fonts.iconWidths[1], 12);
}

TEST_F(IconTest, NoIconsAtAllLeaveTheTableEmpty) {
    TempDir dir;
    DataFolderPath = dir.path() + "/";
    FontSet& fonts = MessageFonts();
    fonts.LoadIconList();
    EXPECT_TRUE(fonts.iconHandles.empty());
    TextBox box(0, 0);
    // The icon escape names number 0 while the icon table is empty, so measuring must not index
    // into that table.
    box.pendingText = ExpandMessageText(R"(a\i[0]b)", 0, 0, 0, false, false, {}, {}, false);
    box.showAll = true;
    int w = 0, h = 0;
    box.MeasureText(w, h);
    EXPECT_EQ(w, 22);
}

}  // namespace
}  // namespace vorn::test
