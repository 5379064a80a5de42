/*
 * Feeds short escape texts to a TextBox and checks the strings, fonts, colours and positions that
 * reach the recording media, together with the fields a walk leaves in the box. A text goes
 * through Coded into pendingText; RenderTextBox walks it as far as the typewriter count allows,
 * and AdvanceTypewriter moves that count between frames. Tests that are not about timing set
 * showAll to reveal the text at once. MeasureText walks the same text for its line widths, tops
 * and heights. Settings, system variables and colour rows must be in place before the walk that
 * reads them.
 */
#include <gtest/gtest.h>

#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "game/core/system_state.h"
#include "game/core/system_variables.h"
#include "game/data/game_basic_data.h"
#include "game/presentation/coded_text.h"
#include "game/presentation/font_set.h"
#include "game/presentation/text_box.h"
#include "platform/text/text.h"
#include "tests/game/presentation/presentation_fixture.h"

namespace vorn::test {
namespace {

// Glyphs of the default size 22 are 11 pixels a byte.
constexpr int kByte = 11;

// Expected positions are worked out from the default origin (100, 50) of Box and from kByte, so
// changing either default moves the numbers in many tests.
class TextBoxTest : public PresentationTest {
protected:
    TextBox Box(const std::string& escapes, int x = 100, int y = 50) {
        TextBox box(x, y);
        box.pendingText = Coded(escapes);
        return box;
    }
    // Draws one frame and returns the text drawn.
    std::string Frame(TextBox& box) {
        // Without this the returned text would also hold the draws of earlier frames.
        media->draws.clear();
        box.RenderTextBox(true, 1.0, 1.0);
        return media->DrawnText();
    }
    // Finds the first draw whose text is exactly `s`, so the tests give each character they look
    // up its own letter. With a shadow on, the first match would be the shadow.
    const RecordingMedia::Draw& DrawOf(const std::string& s) {
        for (const auto& d : media->draws)
            if (d.text == s) return d;
        ADD_FAILURE() << "not drawn: " << s;
        // ADD_FAILURE lets the test run on, so a reference to something that outlives the call is
        // still needed.
        static RecordingMedia::Draw none{};
        return none;
    }
};

TEST_F(TextBoxTest, ConstructionSetsTheDefaultFont) {
    TextBox box(3, 4);
    EXPECT_EQ(media->calls, (std::vector<std::string>{"ChangeFontType 2", "SetFontThickness 0"}));
    // The constructed box holds 24, yet texts without a size code are drawn at 22 in the tests
    // below.
    EXPECT_EQ(box.fontSize, 24);
    EXPECT_EQ(box.speed, 240.0);
}

TEST_F(TextBoxTest, CodeBytesTakeNoTypewriterTime) {
    TextBox box = Box(R"(ab\c[1]\E\f[22]cd)");
    box.speed = 30.0;  // one byte a frame
    // One entry per frame, for counts 0 to 5. Were the codes between b and c counted as text, "ab"
    // would stay for several frames before "abc".
    const char* expected[] = {"", "a", "ab", "abc", "abcd", "abcd"};
    box.RenderTextBox(true, 1.0, 1.0);
    for (const char* shown : expected) {
        EXPECT_EQ(Frame(box), shown) << box.typewriterCount;
        box.AdvanceTypewriter();
    }
    EXPECT_TRUE(box.IsTextFullyShown());
}

TEST_F(TextBoxTest, TheSpeedCodeRestartsASlowerStart) {
    TextBox box = Box(R"(\sp[10]abcdef)");
    box.RenderTextBox(false, 1.0, 1.0);
    box.AdvanceTypewriter();  // 240 / 30 = 8 bytes
    EXPECT_EQ(Frame(box), "");
    EXPECT_EQ(box.speed, 10.0);
    EXPECT_DOUBLE_EQ(box.typewriterCount, 10.0 / 30.0);
    // The restarted count is 1/3, and two more steps of 10 / 30 bring it to 1, just enough for the
    // first byte.
    for (int i = 0; i < 2; ++i) box.AdvanceTypewriter();
    EXPECT_EQ(Frame(box), "a");
    // Later in a text the code only changes the speed.
    TextBox later = Box(R"(abc\sp[10]def)");
    later.RenderTextBox(false, 1.0, 1.0);
    // No walk comes between these advances, so they all run at the starting speed of 240: 3 * 8 =
    // 24, and the code in mid-text leaves that count alone.
    later.AdvanceTypewriter();
    later.AdvanceTypewriter();
    later.AdvanceTypewriter();
    EXPECT_EQ(Frame(later), "abcdef");
    EXPECT_DOUBLE_EQ(later.typewriterCount, 24.0);
    EXPECT_EQ(later.speed, 10.0);
    // 0 stands for system variable 11.
    SetSystemVariable(11, 77);
    TextBox byDefault = Box(R"(a\sp[0]b)");
    byDefault.showAll = true;
    byDefault.ResetTextBox();
    Frame(byDefault);
    EXPECT_EQ(byDefault.speed, 77.0);
}

TEST_F(TextBoxTest, KeyWaitsAndPausesStopTheWalk) {
    // A single-byte character right behind the code is still drawn before the walk stops, while a
    // double-byte one is held back. That is why the first case shows "ab" and the second only "a".
    struct Case {
        std::string escapes;
        const char* shown;
        bool keyWait;
        int pauseFrames;
    } cases[] = {
        {R"(a\!bc)", "ab", true, 0},
        {std::string("a\\!") + text::Sjis("漢") + "x", "a", true, 0},
        {R"(a\.bc)", "ab", false, 16},
        {R"(abc)", "abc", false, 0},
    };
    for (const Case& c : cases) {
        TextBox box = Box(c.escapes);
        // With the whole text revealed, only the code itself can stop the walk.
        box.showAll = true;
        box.ResetTextBox();
        EXPECT_EQ(Frame(box), c.shown) << c.escapes;
        EXPECT_EQ(box.keyWait, c.keyWait) << c.escapes;
        EXPECT_EQ(box.shortPauseFrames, c.pauseFrames) << c.escapes;
    }
    // The key wait holds the typewriter until the owner clears it.
    TextBox box = Box(R"(a\!bc)");
    box.speed = 30.0;
    // Six advances at one byte each would be enough for all three letters, so it is the wait that
    // keeps the text at "ab".
    for (int i = 0; i < 6; ++i) {
        box.AdvanceTypewriter();
        Frame(box);
    }
    EXPECT_TRUE(box.keyWait);
    EXPECT_EQ(Frame(box), "ab");
    const double held = box.typewriterCount;
    box.AdvanceTypewriter();
    EXPECT_EQ(box.typewriterCount, held);
    // Clearing the flag is enough to go on: the next walk passes the same code without stopping
    // there again.
    box.keyWait = false;
    box.AdvanceTypewriter();
    EXPECT_EQ(Frame(box), "abc");
    // The short pause counts its frames down, then the walk goes on.
    TextBox paused = Box(R"(a\.bc)");
    paused.showAll = true;
    paused.ResetTextBox();
    Frame(paused);
    // The pause is 16 frames long, so 15 advances still leave "ab" and the sixteenth lets the rest
    // through.
    for (int i = 0; i < 15; ++i) paused.AdvanceTypewriter();
    EXPECT_EQ(Frame(paused), "ab");
    paused.AdvanceTypewriter();
    EXPECT_EQ(Frame(paused), "abc");
}

TEST_F(TextBoxTest, KeyWaitsAreIgnoredInChoices) {
    TextBox box = Box(R"(a\!bc)");
    // The same text stops at "ab" outside choice mode.
    box.choiceMode = true;
    box.showAll = true;
    box.ResetTextBox();
    EXPECT_EQ(Frame(box), "abc");
    EXPECT_FALSE(box.keyWait);
}

TEST_F(TextBoxTest, CloseWithoutKeyIsMeasuredAsACharacter) {
    TextBox box = Box(R"(ab\^)");
    int w = 0, h = 0;
    box.MeasureText(w, h);
    // The code counts as one more byte of 11 pixels, 33 instead of the 22 that "ab" takes,
    // although the drawing walk shows nothing for it. Measuring leaves the flag alone; only the
    // drawing walk raises it.
    EXPECT_EQ(w, 3 * kByte);
    EXPECT_FALSE(box.closeWithoutKey);
    box.showAll = true;
    box.ResetTextBox();
    EXPECT_EQ(Frame(box), "ab");
    EXPECT_TRUE(box.closeWithoutKey);
}

TEST_F(TextBoxTest, LineMetricsFollowSizesHeightsAndSpacing) {
    BasicData().settings[kSettingTextSpacing1] = 8;
    TextBox box = Box("ab\ncdef\n\n" R"(\f[30]x)" "\n" R"(z\m[120]y)");
    int w = 0, h = 0;
    box.MeasureText(w, h);
    EXPECT_EQ(box.lineWidths, (std::vector<int>{2 * kByte, 4 * kByte, 0, 15, 30}));
    // The empty line records no width or top, only the height its line feed set.
    EXPECT_EQ(box.lineTops, (std::vector<int>{0, 30, 0, 90, 128}));
    // An empty line keeps the font size; \m[120] sets the line's height.
    EXPECT_EQ(box.lineHeights, (std::vector<int>{22, 22, 22, 30, 120}));
    EXPECT_EQ(w, 4 * kByte);
    EXPECT_EQ(h, 128 + 120);
    // A second measuring walk gives the same.
    const auto widths = box.lineWidths, tops = box.lineTops, heights = box.lineHeights;
    box.MeasureText(w, h);
    EXPECT_EQ(box.lineWidths, widths);
    EXPECT_EQ(box.lineTops, tops);
    EXPECT_EQ(box.lineHeights, heights);
}

TEST_F(TextBoxTest, TheLineSpacingCodeReplacesTheDefault) {
    BasicData().settings[kSettingTextSpacing1] = 8;
    TextBox box = Box(R"(\space[-6]a)" "\nb\n" R"(\space[16]c)" "\nd");
    int w = 0, h = 0;
    box.MeasureText(w, h);
    // The spacing in force at a line feed places the next line and lasts until another code: 22 -
    // 6 = 16, 16 + 22 - 6 = 32, then 32 + 22 + 16 = 70. The code in front of c does not move c's
    // own line, and the setting of 8 is not used at all.
    EXPECT_EQ(box.lineTops, (std::vector<int>{0, 16, 32, 70}));
}

TEST_F(TextBoxTest, AlignmentUsesTheMeasuredWidths) {
    struct Case {
        const char* code;
        // The widest line is 44 and "ab" is 22, so centring moves it by (44 - 22) / 2 = 11 and
        // right alignment by 22. The widest line itself stays at the left edge.
        int offset;
    } cases[] = {{"<L>", 0}, {"<C>", kByte}, {"<R>", 2 * kByte}};
    for (const Case& c : cases) {
        TextBox box = Box(std::string(c.code) + "ab\ncdef");
        box.showAll = true;
        int w = 0, h = 0;
        // Measured before drawing, since the drawing walk takes the line widths from here.
        box.MeasureText(w, h);
        Frame(box);
        EXPECT_EQ(DrawOf("a").x, 100 + c.offset) << c.code;
        EXPECT_EQ(DrawOf("b").x, 100 + kByte + c.offset) << c.code;
        EXPECT_EQ(DrawOf("c").x, 100) << c.code;
        EXPECT_EQ(DrawOf("a").y, 50);
    }
}

TEST_F(TextBoxTest, ColoursComeFromTheTableClamped) {
    // Row r is (r, 0, 0), so the expected colour names the row. With 20 rows \c[150] ends at the
    // last one, 19.
    struct Case {
        int rows;
        const char* escapes;
        uint32_t colour;
    } cases[] = {
        {20, "a", 0},
        {20, R"(\c[5]a)", 5u << 16},
        {20, R"(\c[150]a)", 19u << 16},
        {0, R"(\c[5]a)", 0xFFFFFF},  // an empty table draws white
        {0, "a", 0xFFFFFF},
    };
    for (const Case& c : cases) {
        SetColourRows(c.rows);
        TextBox box = Box(c.escapes);
        box.showAll = true;
        box.ResetTextBox();
        Frame(box);
        EXPECT_EQ(DrawOf("a").colour, c.colour) << c.escapes << " " << c.rows;
    }
}

TEST_F(TextBoxTest, TheShadowIsDrawnFirstInBlack) {
    SetSystemVariable(21, 1);
    // Colour 3 keeps the character distinct from its shadow, as row 0 is black as well.
    TextBox box = Box(R"(\c[3]a)");
    box.showAll = true;
    box.ResetTextBox();
    Frame(box);
    ASSERT_EQ(media->draws.size(), 2u);
    EXPECT_EQ(media->draws[0].colour, 0u);
    // The shadow lies one pixel right and down, and being drawn first it ends up under the
    // character.
    EXPECT_EQ(media->draws[0].x, media->draws[1].x + 1);
    EXPECT_EQ(media->draws[0].y, media->draws[1].y + 1);
    EXPECT_EQ(media->draws[1].colour, 3u << 16);
}

TEST_F(TextBoxTest, LetterSpacingAndNarrowingChangeTheStep) {
    // The code takes its number off the 11 pixel step, so -3 widens it to 14. The setting counts
    // half, 4 taking off 2, and a number larger than the glyph stops at a step of 0 and does not
    // run backwards.
    struct Case {
        const char* escapes;
        int narrowing;
        int step;
    } cases[] = {
        {R"(\-[0]ab)", 0, kByte},
        {R"(\-[2]ab)", 0, kByte - 2},
        {R"(\-[-3]ab)", 0, kByte + 3},
        {R"(ab)", 4, kByte - 2},
        {R"(\-[100]ab)", 0, 0},
    };
    for (const Case& c : cases) {
        BasicData().settings[kSettingCharacterSpacing] = int8_t(c.narrowing);
        TextBox box = Box(c.escapes);
        box.showAll = true;
        box.ResetTextBox();
        Frame(box);
        EXPECT_EQ(DrawOf("b").x - DrawOf("a").x, c.step) << c.escapes;
    }
}

TEST_F(TextBoxTest, FontsAreLookedUpByIndexOutlineAndSize) {
    MessageFonts().SetupMessageFonts();
    TextBox box = Box(R"(a\font[2]\E\f[40]b\N\font[7]c)");
    box.showAll = true;
    box.ResetTextBox();
    Frame(box);
    const auto& fonts = media->fonts;
    // Handles count up from kFirstFont in the order of creation, so the difference is the index
    // into `fonts`.
    auto fontOf = [&](const char* s) { return fonts[size_t(DrawOf(s).handle - RecordingMedia::kFirstFont)]; };
    EXPECT_EQ(fontOf("a").size, 22);
    EXPECT_EQ(fontOf("a").type, 2);
    EXPECT_EQ(fontOf("b").size, 40);
    EXPECT_EQ(fontOf("b").type, 3);
    EXPECT_EQ(fontOf("c").type, 2);
    // The cache is indexed by font, outline and size. \font[7] ends at index 3, \N has switched
    // the outline off, and size 40 stays in force from \f[40].
    EXPECT_EQ(MessageFonts().fontCache[3][0][40], DrawOf("c").handle);
    EXPECT_EQ(MessageFonts().fontCache[2][1][40], DrawOf("b").handle);
    // A second frame creates nothing.
    const size_t created = fonts.size();
    Frame(box);
    EXPECT_EQ(media->fonts.size(), created);
}

TEST_F(TextBoxTest, RubyIsCentredOverItsBase) {
    // Wider than the base: one string centred, in colour 13.
    TextBox wide = Box(R"(x\r[a,rubyy]z)");
    wide.showAll = true;
    wide.ResetTextBox();
    Frame(wide);
    const auto& ruby = DrawOf("rubyy");
    EXPECT_EQ(ruby.colour, 13u << 16);
    // The ruby is 5 pixels a byte, 25 wide. Its base runs from 11 to 22, with the middle at 33 / 2
    // = 16, so it starts at 100 + 16 - 12 = 104.
    EXPECT_EQ(ruby.x, 100 + (kByte + 2 * kByte) / 2 - 25 / 2);
    EXPECT_EQ(ruby.y, 50 + 22 - 22 - 10);
    // The ruby takes up no room in the line: z follows directly behind the base, even though the
    // ruby is wider.
    EXPECT_EQ(DrawOf("z").x, 100 + 2 * kByte);
    // Colour 13 holds for the ruby only; the text behind it is back in its own colour.
    EXPECT_EQ(DrawOf("z").colour, 0u);
    // Narrower: each character over its share of the base.
    TextBox narrow = Box(R"(\r[abcd,xy])");
    narrow.showAll = true;
    narrow.ResetTextBox();
    Frame(narrow);
    // The base is 44 wide, a share of 22 for each of the two characters. A 5 pixel glyph centred
    // in its share starts 8 pixels in, at 108 and 130.
    EXPECT_EQ(DrawOf("x").x, 100 + 0 + (22 - 5) / 2);
    EXPECT_EQ(DrawOf("y").x, 100 + 22 + (22 - 5) / 2);
    // With fewer than 14 colours the ruby takes the last row.
    SetColourRows(5);
    Frame(narrow);
    EXPECT_EQ(DrawOf("x").colour, 4u << 16);
}

TEST_F(TextBoxTest, RubyIsRevealedWhole) {
    TextBox box = Box(R"(\r[ab,xy]c)");
    box.speed = 30.0;
    box.RenderTextBox(false, 1.0, 1.0);
    box.AdvanceTypewriter();
    // The count is raised to the byte after "]" with the code's two bytes
    // not deducted, which also reveals the character behind the group.
    EXPECT_EQ(Frame(box), "abxyc");
    // Two code bytes, "ab", the comma, "xy" and "]" make 8 bytes, so one advance to a count of 1
    // is enough to lift it to 8.
    EXPECT_DOUBLE_EQ(box.typewriterCount, 8.0);
}

TEST_F(TextBoxTest, TextsCutShortEndTheWalk) {
    // Covers codes that break off, ruby groups left open, zero bytes inside a group and the first
    // half of a double-byte character. The explicit lengths matter for the zero bytes, where a
    // plain literal would end early.
    const std::string cases[] = {
        std::string("ab\x01", 3),
        std::string("ab\x01\x02", 4),
        std::string("ab\x01\x16\x0E", 5),
        Coded(R"(a\r[bc)"),
        Coded(R"(a\r[bc,de)"),
        std::string("a\x01\x09") + std::string("b\0,\0]", 5),
        std::string("\x81", 1),
    };
    for (const std::string& coded : cases) {
        TextBox box(0, 0);
        box.pendingText = coded;
        box.showAll = true;
        int w = 0, h = 0;
        box.MeasureText(w, h);
        box.RenderTextBox(true, 1.0, 1.0);
        // Scaled text goes through a different drawing call, so the cut texts are walked that way
        // too.
        box.RenderTextBox(true, 2.0, 0.5);
        // However the text is cut, the last walk may not end beyond its length.
        EXPECT_LE(box.walkIndex, int(coded.size()));
    }
    TextBox nul(0, 0);
    nul.pendingText = std::string("a\x01\x09") + std::string("b\0,\0]", 5);
    nul.showAll = true;
    Frame(nul);
    // Each zero byte is drawn as a backslash, one in the base behind b and one as the ruby.
    EXPECT_EQ(media->DrawnText(), "ab\\\\");
}

TEST_F(TextBoxTest, ScaledDrawingScalesPositions) {
    TextBox box = Box("ab\ncd");
    box.showAll = true;
    box.ResetTextBox();
    media->draws.clear();
    box.RenderTextBox(true, 2.0, 0.5);
    const auto& d = DrawOf("d");
    EXPECT_EQ(d.kind, RecordingMedia::Draw::ExtendString);
    // Only the offsets from the box's origin are scaled: 11 * 2 = 22 across and 22 * 0.5 = 11
    // down, while 100 and 50 stay as they are.
    EXPECT_EQ(d.x, 100 + 2 * kByte);
    EXPECT_EQ(d.y, 50 + 11);
    EXPECT_EQ(d.scaleX, 2.0);
}

TEST_F(TextBoxTest, CharactersOffScreenAreNotDrawnButAdvance) {
    // The box starts at 630, so a reaches one pixel past 640 and is still drawn, while b would
    // begin at 641.
    TextBox box = Box("abc", 640 - kByte + 1);
    box.showAll = true;
    box.ResetTextBox();
    EXPECT_EQ(Frame(box), "a");
    // The pen moves on by the full 33 pixels, whether or not a character was drawn.
    EXPECT_EQ(box.penX, 3 * kByte);
}

TEST_F(TextBoxTest, IconsTakeTheirSizeAndDrawStretched) {
    FontSet& fonts = MessageFonts();
    // Only slot 2 has a graph. \i[1] finds handle 0 and \i[999] lies outside the list; both draw
    // nothing and take no width, which leaves 4 * 11 + 24 = 68 for the line.
    fonts.iconHandles = {0, 0, 77};
    fonts.iconWidths.assign(FontSet::kIconSlots, 0);
    fonts.iconHeights.assign(FontSet::kIconSlots, 0);
    fonts.iconWidths[2] = 24;
    fonts.iconHeights[2] = 30;
    TextBox box = Box(R"(a\i[2]b\i[1]c\i[999]d)");
    box.showAll = true;
    int w = 0, h = 0;
    box.MeasureText(w, h);
    EXPECT_EQ(box.lineHeights, (std::vector<int>{30}));
    EXPECT_EQ(w, 4 * kByte + 24);
    Frame(box);
    int graphs = 0;
    for (const auto& d : media->draws) {
        if (d.kind != RecordingMedia::Draw::Graph) continue;
        ++graphs;
        EXPECT_EQ(d.handle, 77);
        EXPECT_EQ(d.x, 100 + kByte);
        EXPECT_EQ(d.y, 50);
        EXPECT_EQ(d.x2, 100 + kByte + 24);
        EXPECT_EQ(d.y2, 50 + 30);
    }
    EXPECT_EQ(graphs, 1);
    EXPECT_EQ(DrawOf("b").x, 100 + kByte + 24);
    EXPECT_EQ(DrawOf("c").x, 100 + 2 * kByte + 24);
    // The icon raises the line to 30 pixels and the smaller text stands on its bottom edge, at 50
    // + 30 - 22 = 58.
    EXPECT_EQ(DrawOf("b").y, 50 + 30 - 22);
}

TEST_F(TextBoxTest, ChoicesKeepOneHeightPerItem) {
    System().choiceItemCount = 2;
    BasicData().settings[kSettingTextSpacing2] = 4;
    TextBox box = Box("a\nb\nc");
    box.choiceMode = true;
    int w = 0, h = 0;
    box.MeasureText(w, h);
    EXPECT_EQ(box.lineHeights.size(), 2u);
    // Choices take the second spacing setting: 22 + 4 = 26 from line to line. The third line is
    // beyond the two items, so it has a top but no height of its own.
    EXPECT_EQ(box.lineTops, (std::vector<int>{0, 26, 52}));
}

TEST_F(TextBoxTest, FontSizesAreClampedAndMovedOnOldPlatforms) {
    // Platform 2 changes a size only at the limits, which depend on the tile size: 3 becomes 7 at
    // tile size 32, but 1 becomes 2 at 16. Platforms 0 and 1 also move sizes within the limits,
    // such as 22 to 21, while 12 stays.
    struct Case {
        int tile, platform, size, mapped;
    } cases[] = {
        {32, 2, 3, 7}, {32, 2, 200, 129}, {32, 2, 22, 22}, {32, 1, 22, 21}, {32, 1, 11, 9},
        {32, 1, 12, 12}, {16, 2, 1, 2}, {16, 2, 90, 80}, {16, 2, 5, 5}, {16, 1, 5, 6}, {16, 0, 13, 12},
    };
    for (const Case& c : cases) {
        TileSize = c.tile;
        System().platformId = c.platform;
        EXPECT_EQ(MapFontSize(c.size), c.mapped) << c.tile << " " << c.platform << " " << c.size;
    }
}

TEST_F(TextBoxTest, ANewPendingTextResetsTheBox) {
    TextBox box = Box("abc");
    box.speed = 30.0;
    box.AdvanceTypewriter();
    box.AdvanceTypewriter();
    Frame(box);
    box.keyWait = true;
    // pendingText stays set from frame to frame, so it is the change of text that starts the box
    // over, dropping the key wait and the count reached so far.
    box.pendingText = "xy";
    Frame(box);
    EXPECT_EQ(box.text, "xy");
    EXPECT_EQ(box.takenText, "xy");
    EXPECT_FALSE(box.keyWait);
    EXPECT_EQ(box.typewriterCount, 0.0);
    // An empty pending text does nothing.
    box.pendingText.clear();
    media->draws.clear();
    box.RenderTextBox(true, 1.0, 1.0);
    EXPECT_TRUE(media->draws.empty());
    // The text taken last stays in the box; emptying pendingText does not clear it.
    EXPECT_EQ(box.text, "xy");
}

}  // namespace
}  // namespace vorn::test
