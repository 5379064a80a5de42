/*
 * Checks which installed faces are listed, in what order and how they are cut to fit the caller's
 * buffer, and that text still draws when its helper surface cannot be made. Both tests set up the
 * fixture's doubles first and then call the library.
 */
#include <string>
#include <vector>

#include "media/font/entries.h"
#include "tests/media/font/font_fixture.h"

namespace vorn::test {
namespace {

// Names lie in slots of kFontNameBytes, each ended by a zero byte, so count must not exceed the
// slots filled.
std::vector<std::string> Names(const std::vector<char>& buffer, int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.emplace_back(&buffer[size_t(i) * kFontNameBytes]);
    return out;
}

TEST_F(FontTest, EnumFontNameByOption) {
    const std::string gothic = text::Sjis("ＭＳ ゴシック");
    const std::string longName(80, 'L');
    fake_.faces = {
        {"@" + gothic, true, true},  // vertical writing
        {gothic, true, true},       {"Arial", true, false}, {gothic, true, true},  // listed twice
        {"Fixed", false, true},     {longName, true, true},
    };
    struct Case {
        int option, limit;
        // A limit of 0 means no limit. Option 0 drops the "@" face and the repeat; option 1 also
        // drops Arial and Fixed, which each have one flag false. The 80-character name is cut to
        // 63.
        std::vector<std::string> want;
    } cases[] = {
        {0, 0, {gothic, "Arial", "Fixed", longName.substr(0, 63)}},
        {1, 0, {gothic, longName.substr(0, 63)}},
        {0, 2, {gothic, "Arial"}},
        {1, 1, {gothic}},
        {2, 0, {}},
        {-1, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.option << " " << c.limit);
        std::vector<char> buffer(size_t(kFontNameBytes) * 8, 'x');
        const int count = EnumFontNameBody(buffer.data(), c.limit, c.option);
        ASSERT_EQ(count, int(c.want.size()));
        EXPECT_EQ(Names(buffer, count), c.want);
        // Without a buffer only the count.
        EXPECT_EQ(EnumFontNameBody(nullptr, c.limit, c.option), count);
        // The slot after the last is untouched.
        EXPECT_EQ(buffer[size_t(count) * kFontNameBytes], 'x');
    }
    EXPECT_EQ(EnumFontName(nullptr, 0, 0), 4);
}

// A text surface that cannot be made is reported; strings are then drawn
// straight onto the target.
TEST_F(FontTest, TextSurfaceFailureDrawsWithoutIt) {
    GetGraphicsPlatform().requestedScreenBits = 32;
    // At 4 bytes a pixel, 2^20 by 2^20 pixels come to 4 TiB, far more than a surface can get.
    GetGraphicsPlatform().screenWidth = 1 << 20;
    GetGraphicsPlatform().screenHeight = 1 << 20;
    const int h = MakeFont(16, 1, 1);
    ASSERT_GE(h, 0);
    EXPECT_TRUE(Logged("フォント用描画スクリーンの作成に失敗しました"));
    EXPECT_EQ(GetFontData(h)->TextSurface, nullptr);
    TestImage image(64, 32, kMemImgXrgb32, 0);
    ASSERT_EQ(DrawStringSoftware(image.get(), 0, 0, "A", 0xFFFFFF, h, 0xFF0000, 0), 0);
    EXPECT_EQ(image.At(3, 3), 0xFFFFFFu);
    EXPECT_EQ(image.At(2, 2), 0xFF0000u);
    TestImage scaled(64, 32, kMemImgXrgb32, 0);
    ASSERT_EQ(DrawExtendStringSoftware(scaled.get(), 0, 0, 2, 2, "A", 0xFFFFFF, h, 0xFF0000, 0), 0);
    EXPECT_EQ(scaled.At(3, 3), 0xFFFFFFu);
}

}  // namespace
}  // namespace vorn::test
