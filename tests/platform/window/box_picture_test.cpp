// The system message box's picture and keys, without a display.
#include "platform/window/box_picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/font/freetype_font.h"
#include "platform/fs/fs.h"
#include "platform/text/text.h"
#include "platform/window/box_window.h"
#include "tests/support/box_text.h"

namespace vorn::window {
namespace {

TEST(BoxLines, EveryLineEndEndsOneLine) {
    const struct {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {""}},
        {"one", {"one"}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\rc", {"a", "b", "c"}},
        // As the database reports write a blank line: LF CR twice.
        {"a\n\r\n\rb", {"a", "", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"end\r\n", {"end", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(BoxLines(c.text), c.lines) << c.text;
}

TEST(BoxKeyOf, DecisionCancelAndFocusKeys) {
    const struct {
        int key;
        bool shift;
        BoxKey does;
    } cases[] = {
        {kKeyReturn, false, BoxKey::kDecide},   {kKeyKeypadEnter, false, BoxKey::kDecide},
        {kKeySpace, false, BoxKey::kDecide},    {29 /* Z */, false, BoxKey::kDecide},
        {kKeyEscape, false, BoxKey::kCancel},   {27 /* X */, false, BoxKey::kCancel},
        {kKeyRight, false, BoxKey::kNext},      {kKeyDown, false, BoxKey::kNext},
        {kKeyTab, false, BoxKey::kNext},        {kKeyLeft, false, BoxKey::kPrevious},
        {kKeyUp, false, BoxKey::kPrevious},     {kKeyTab, true, BoxKey::kPrevious},
        {kKeyA, false, BoxKey::kNone},          {kKeyBackspace, false, BoxKey::kNone},
    };
    for (const auto& c : cases) EXPECT_EQ(BoxKeyOf(c.key, c.shift), c.does) << c.key << (c.shift ? " shifted" : "");
}

TEST(BoxPicture, EachKindHasItsButtonsSideBySideUnderTheText) {
    const struct {
        MessageBoxButtons kind;
        std::vector<int> answers;
        std::vector<const char*> labels;
    } cases[] = {
        {MessageBoxButtons::kOk, {kAnswerOk}, {"OK"}},
        {MessageBoxButtons::kOkCancel, {kAnswerOk, kAnswerCancel}, {"OK", "キャンセル"}},
        {MessageBoxButtons::kYesNo, {kAnswerYes, kAnswerNo}, {"はい", "いいえ"}},
    };
    for (const auto& c : cases) {
        BoxPicture p;
        ASSERT_TRUE(p.Lay(font::FreeTypeSystem(), text::Sjis("一行目\r\n二行目"), c.kind));
        ASSERT_EQ(p.buttons().size(), c.answers.size());
        int left = 0;
        for (size_t i = 0; i < c.answers.size(); ++i) {
            const BoxButton& b = p.buttons()[i];
            EXPECT_EQ(b.answer, c.answers[i]);
            EXPECT_EQ(text::Cp932ToUtf8(b.label), c.labels[i]);
            EXPECT_GT(b.rect.left, left);
            EXPECT_LE(b.rect.right, p.width());
            EXPECT_LE(b.rect.bottom, p.height());
            // Under both text lines.
            EXPECT_GT(b.rect.top, p.baseline() + 16);
            EXPECT_EQ(p.ButtonAt((b.rect.left + b.rect.right) / 2, (b.rect.top + b.rect.bottom) / 2), int(i));
            left = b.rect.right;
        }
        EXPECT_EQ(p.ButtonAt(0, 0), -1);
        EXPECT_EQ(p.ButtonAt(left, p.buttons()[0].rect.top), -1);
    }
}

// A line wider than a box shows wraps, character by character (never in
// the middle of a double-byte one), and the box stays on the desktop.
TEST(BoxPicture, ALongLineWrapsAndTheBoxGrowsDownward) {
    BoxPicture one, many;
    ASSERT_TRUE(one.Lay(font::FreeTypeSystem(), text::Sjis("あ"), MessageBoxButtons::kOk));
    std::string text;
    for (int i = 0; i < 200; ++i) text += text::Sjis("あ");
    ASSERT_TRUE(many.Lay(font::FreeTypeSystem(), text, MessageBoxButtons::kOk));
    EXPECT_LE(many.width(), 700);
    // 200 characters of 16 pixels in lines of at most 600 pixels: 6 lines.
    const int grown = many.height() - one.height();
    EXPECT_GE(grown, 5 * 16);
    EXPECT_LE(grown, 5 * 24);
    EXPECT_EQ(many.buttons()[0].rect.top - one.buttons()[0].rect.top, grown);
    many.Draw(0, -1);
    ASSERT_EQ(many.pixels().size(), size_t(many.width()) * size_t(many.height()));
}

// A box is as wide as the widest piece of its wrapped lines, wherever that
// piece stands, and every character of every line shows inside it: a path
// that wraps must not be cut to the width of its last piece.
TEST(BoxPicture, TheWidestPieceSetsTheWidthAndEveryCharacterShows) {
    const auto repeat = [](const char* utf8, int times) {
        std::string out;
        for (int i = 0; i < times; ++i) out += utf8;
        return out;
    };
    // 37 characters of 16 pixels fill a piece: 592 pixels.
    const std::string wraps = repeat("あ", 40);
    const std::string path = "■PictureControl error:ファイル /home/player/games/" + repeat("deep-folder/", 8) +
                             "Data\\Picture/Title.png が見つかりません";
    const struct {
        const char* name;
        std::string utf8;
        int textWidth;  // 0: at most the widest a box shows
    } cases[] = {
        {"wrapped, short last piece", wraps, 592},
        {"wrapped, then a short line", wraps + "\r\n短い行", 592},
        {"a short line, then wrapped", "短い行\r\n" + wraps, 592},
        {"wrapped twice", repeat("あ", 80), 592},
        {"a long path", path, 0},
        {"a long path between lines", "上\n" + path + "\n下", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BoxPicture p;
        ASSERT_TRUE(p.Lay(font::FreeTypeSystem(), text::Sjis(c.utf8.c_str()), MessageBoxButtons::kOkCancel));
        const int textWidth = p.width() - 2 * p.textX();
        if (c.textWidth > 0) {
            EXPECT_EQ(textWidth, c.textWidth);
        }
        EXPECT_GT(textWidth, 500);
        EXPECT_LE(textWidth, 600);
        p.Draw(0, -1);
        for (const std::string& line : BoxLines(text::Sjis(c.utf8.c_str()))) {
            std::string why;
            EXPECT_TRUE(test::ShowsWholeLine(p.pixels(), p.width(), p.height(), line, &why))
                << text::Cp932ToUtf8(line) << ": " << why;
        }
    }
}

// A box text that names a file in a folder Shift-JIS cannot spell holds
// the program's escaped form of the name; the box draws the name as the
// disk has it, its letters by their own code points, and a byte outside
// UTF-8 as '?' (the box's face has no U+FFFD).
TEST(BoxPicture, AFileIsNamedAsTheDiskHasIt) {
    const struct {
        std::string disk, drawn;
    } cases[] = {
        {"/home/jeu-é über/ça", "/home/jeu-é über/ça"},
        {"/home/caf\xE9", "/home/caf?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drawn);
        BoxPicture p;
        const std::string text = text::Sjis("■PictureControl error:ファイル ") + fs::DiskToCp932(c.disk) +
                                 "\\Data\\Picture/Title.png" + text::Sjis(" が見つかりません\n");
        ASSERT_TRUE(p.Lay(font::FreeTypeSystem(), text, MessageBoxButtons::kOk));
        p.Draw(0, -1);
        std::string why;
        EXPECT_TRUE(test::ShowsWholeUtf8Line(p.pixels(), p.width(), p.height(),
                                             "■PictureControl error:ファイル " + c.drawn +
                                                 "\\Data\\Picture/Title.png が見つかりません",
                                             &why))
            << why;
    }
}

}  // namespace
}  // namespace vorn::window
