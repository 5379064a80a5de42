#include <string>

#include "media/font/entries.h"
#include "tests/media/font/font_fixture.h"

namespace vorn::test {
namespace {

// The entries that draw or measure with the default font, and those given
// its handle by the caller, while the default font is refused for its
// settings: the refusal is logged once, and a draw that asks for the
// default font adds nothing, at every frame that draws it. A handle passed
// in is the caller's: invalid, it is reported at each call, even when it is
// the default font's missing one.
TEST_F(FontTest, DrawsWithARefusedDefaultFontLogNothingMore) {
    static TestImage* target = nullptr;
    TestImage image(64, 32, kMemImgXrgb32, 0);
    target = &image;
    GetFontHost().drawTarget = [] { return target->get(); };
    const struct {
        const char* name;
        int (*call)();
        bool draws;
        size_t badLinesPerCall;
    } entries[] = {
        {"DrawString", [] { return DrawString(0, 0, "01:02:03", 0xFFFFFF, 0); }, true, 0},
        {"DrawFormatString", [] { return DrawFormatString(0, 0, 0xFFFFFF, "%.2i:%.2i", 1, 2); }, true, 0},
        {"GetDrawStringWidth", [] { return GetDrawStringWidth("abc", -1, 0); }, false, 0},
        {"GetDrawStringWidthToHandle, the default handle",
         [] { return GetDrawStringWidthToHandle("abc", -1, GetDefaultFontHandle(), 0); }, false, 0},
        {"DrawStringToHandle, the default handle",
         [] { return DrawStringToHandle(0, 0, "abc", 0xFFFFFF, GetDefaultFontHandle(), 0, 0); }, true, 1},
        {"DrawExtendStringToHandle, the default handle",
         [] { return DrawExtendStringToHandle(0, 0, 1.0, 1.0, "abc", 0xFFFFFF, GetDefaultFontHandle(), 0, 0); },
         true, 1},
    };
    const struct {
        const char* name;
        int size;
    } refusals[] = {{"size out of range", 600}, {"cell too wide", 511}};
    const std::string refused = text::Sjis("フォントの作成に失敗しました: ");
    const std::string bad = text::Sjis("フォントハンドル値が異常です");
    for (const auto& r : refusals) {
        for (const auto& e : entries) {
            SCOPED_TRACE(testing::Message() << r.name << ", " << e.name);
            ResetFontTables();
            Lines().clear();
            FillMemImg(image.get(), nullptr, 0);
            ASSERT_EQ(SetFontSize(r.size), 0);
            ASSERT_EQ(GetDefaultFontHandle(), -1);
            // A hundred frames of the replay clock.
            for (int i = 0; i < 100; ++i) EXPECT_EQ(e.call(), -1);
            EXPECT_EQ(CountOf(Lines(), refused), 1u) << Lines();
            EXPECT_EQ(CountOf(Lines(), bad), 100 * e.badLinesPerCall) << Lines();
            // Another setting is another request: tried and logged once.
            ASSERT_EQ(SetFontThickness(3), 0);
            for (int i = 0; i < 10; ++i) EXPECT_EQ(e.call(), -1);
            EXPECT_EQ(CountOf(Lines(), refused), 2u) << Lines();
            EXPECT_EQ(CountOf(Lines(), bad), 110 * e.badLinesPerCall) << Lines();
            EXPECT_TRUE(image.Differing(0).empty());
            // A size that can be made: drawn and measured as before.
            ASSERT_EQ(SetFontSize(20), 0);
            EXPECT_GE(e.call(), e.draws ? 0 : 1);
            EXPECT_EQ(e.draws, !image.Differing(0).empty());
            EXPECT_EQ(CountOf(Lines(), refused), 2u) << Lines();
            EXPECT_EQ(CountOf(Lines(), bad), 110 * e.badLinesPerCall) << Lines();
        }
    }
    target = nullptr;
}

// A default font missing for want of a free slot was not refused for its
// settings: it is tried at every draw, and each draw without it says so.
TEST_F(FontTest, ADefaultFontMissingForAFullTableIsStillReportedAtEachDraw) {
    static TestImage* target = nullptr;
    TestImage image(64, 32, kMemImgXrgb32, 0);
    target = &image;
    GetFontHost().drawTarget = [] { return target->get(); };
    for (int i = 0; i < kFontTableSize; ++i) ASSERT_GE(MakeFont(), 0);
    ASSERT_EQ(SetFontSize(20), 0);
    ASSERT_EQ(GetDefaultFontHandle(), -1);
    Lines().clear();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(DrawString(0, 0, "abc", 0xFFFFFF, 0), -1);
    EXPECT_EQ(CountOf(Lines(), text::Sjis("フォントハンドル値が異常です")), 3u) << Lines();
    target = nullptr;
}

}  // namespace
}  // namespace vorn::test
