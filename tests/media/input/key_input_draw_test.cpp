// Drawing of key-input strings and of the composition, on a software image
// as the screen's, through the front end's box and string drawing, with the
// font double.
#include "media/input/key_input_draw.h"

#include <gtest/gtest.h>

#include <string>

#include "media/graphics/draw_state.h"
#include "media/input/entries.h"
#include "media/input/key_input.h"
#include "media/screen/screen.h"
#include "media/softrender/box_line.h"
#include "tests/media/font/font_fixture.h"

namespace vorn {
namespace {

// Paints key-input strings and input method compositions into a memory image and checks single
// pixels. Every element has its own colour, so a pixel's value tells which element was drawn there
// last. Typed and Compose change the shared key-input state, the first through the character ring
// and the second through an input method message, and DrawKeyInputStringBody then paints from that
// state. Boxes and glyphs both reach the image through the target pointer.
constexpr uint32_t kText = 0x0000FF, kCursor = 0x00FF00, kBack = 0xFFFF00, kImeCursor = 0x00FFFF,
                   kLine = 0xFF00FF, kConverting = 0xFF0000;
// The screen hook set in SetUp reads this pointer on each call, so a test can move drawing to a
// fresh image just by assigning it.
MemImg* target = nullptr;

// The double's glyphs at size 16: a 6 x 11 box one right of the pen and one
// below the top, its top-left pixel empty; advance 8. Lines are 19 apart.
class KeyInputDrawTest : public test::FontTest {
  protected:
    void SetUp() override {
        FontTest::SetUp();
        ASSERT_EQ(InitFontToHandleBody(), 0);
        InitKeyInput();
        target = image.get();
        // The image is the screen, and its size the screen's.
        Screen().width = image.get()->Width;
        Screen().height = image.get()->Height;
        SetScreenDrawImage([](int) { return target; });
        GetFontHost().drawTarget = GetDrawTargetImage;
        SetBoxDrawTarget(DrawTargetBoxes());
        // All bits set means the colour is not given, so only the first six are replaced. The call
        // must follow InitKeyInput, which sets the defaults.
        const uint64_t keep = ~uint64_t(0);
        const uint64_t colors[kKeyInputColors] = {kText, kCursor,     kBack, kImeCursor,
                                                  kLine, kConverting, keep,  keep,
                                                  keep,  keep,        keep,  keep};
        SetKeyInputStringColorBody(colors);
    }
    void TearDown() override {
        EndKeyInput();
        // The drawing hooks are cleared before target becomes null, so none of them is left
        // handing out the test's image.
        SetBoxDrawTarget(nullptr);
        SetScreenDrawImage(nullptr);
        Screen().width = Screen().height = 0;
        target = nullptr;
        FontTest::TearDown();
    }
    // The handle is made before the bytes are put, because making one empties the ring. It also
    // becomes the active handle, so a later call takes that role from an earlier one.
    int Typed(const std::string& bytes, int maxLength = 20) {
        int h = MakeKeyInputBody(maxLength, 0, 0, 0);
        SetActiveKeyInputBody(h);
        for (unsigned char c : bytes) PutKeyInputChar(c);
        ProcessKeyInput();
        return h;
    }
    // The cursor is a byte offset into the text. The clauses are byte offsets too, each start
    // followed by the end of the last: {0, 1, 2} is two clauses of one byte.
    static void Compose(const std::string& text, int cursorBytes, std::vector<int> clauses) {
        window::Message m = window::MakeMessage(window::MessageType::kImeComposition);
        m.text = text;
        m.a = cursorBytes;
        m.clauses = std::move(clauses);
        KeyInputIMEMessage(m);
    }

    test::TestImage image{200, 100, kMemImgXrgb32, 0};
};

TEST_F(KeyInputDrawTest, TextAndCursor) {
    int h = Typed("AB");
    ASSERT_EQ(DrawKeyInputStringBody(10, 5, h), 0);
    struct Pixel {
        int x, y;
        uint32_t colour;
    };
    // With an advance of 8 the cursor after "AB" stands at 10 + 2 * 8 = 26. It is 2 wide and 16
    // high, so it covers x 26 to 27 and y 5 to 20, and the pixels just outside stay 0.
    const Pixel pixels[] = {
        {26, 5, kCursor}, {27, 20, kCursor}, {26, 21, 0}, {28, 10, 0},  // cursor after "AB"
        {12, 7, kText},   {11, 6, 0},        {20, 8, kText},            // the glyphs
    };
    for (const Pixel& p : pixels) EXPECT_EQ(image.At(p.x, p.y), p.colour) << p.x << "," << p.y;

    test::TestImage again(200, 100, kMemImgXrgb32, 0);
    // A fresh image, so the old cursor at 26 cannot be mistaken for a new one.
    target = again.get();
    PutKeyInputChar(kCtrlLeft);
    ProcessKeyInput();
    ASSERT_EQ(DrawKeyInputStringBody(10, 5, h), 0);
    EXPECT_EQ(again.At(18, 7), kCursor) << "one character back";
    EXPECT_EQ(again.At(19, 6), kCursor) << "the glyph's empty corner shows the cursor";
    EXPECT_EQ(again.At(19, 7), kText) << "text over the cursor";
    EXPECT_EQ(again.At(26, 5), 0u);
}

TEST_F(KeyInputDrawTest, BadAndEndedHandlesDrawNothing) {
    // The carriage return ends the input, and an ended handle is refused for drawing just like a
    // deleted one.
    int ended = Typed("A\r");
    int gone = MakeKeyInputBody(4, 0, 0, 0);
    DeleteKeyInputBody(gone);
    for (int h : {ended, gone, -1, 0}) EXPECT_EQ(DrawKeyInputStringBody(10, 5, h), -1) << h;
    EXPECT_TRUE(image.Differing(0).empty());
}

TEST_F(KeyInputDrawTest, TextPastTheRightEdgeGoesOnBelow) {
    // 40 pixels hold five advances of 8, so A to E fill the first line and F to H go to y 19. The
    // cursor then stands at 3 * 8 = 24 on that line.
    SoftRenderDrawState().DrawArea = {0, 0, 40, 100};
    int h = Typed("ABCDEFGH");
    ASSERT_EQ(DrawKeyInputStringBody(0, 0, h), 0);
    EXPECT_EQ(image.At(2, 2), kText) << "A on the first line";
    EXPECT_EQ(image.At(34, 2), kText) << "E, the last that fits";
    EXPECT_EQ(image.At(2, 21), kText) << "F starts the second line";
    EXPECT_EQ(image.At(18, 21), kText) << "H";
    EXPECT_EQ(image.At(24, 19), kCursor) << "the cursor follows the text";
    for (auto [x, y] : image.Differing(0)) EXPECT_LT(x, 40) << "inside the area";
}

TEST_F(KeyInputDrawTest, StartPastTheRightEdgeMovesDownLines) {
    SoftRenderDrawState().DrawArea = {0, 0, 40, 100};
    int h = Typed("A");
    // 85 is past the edge at 40, so 40 is taken off twice, leaving x 5, and each time the text
    // moves down 19. The top comes out at 38, so the negative y counts as 0. The cursor follows
    // one advance later at x 13.
    ASSERT_EQ(DrawKeyInputStringBody(85, -30, h), 0);
    EXPECT_EQ(image.At(7, 40), kText) << "two lines down, 80 pixels left";
    EXPECT_EQ(image.At(13, 38), kCursor);
}

TEST_F(KeyInputDrawTest, CompositionWithClausesAndCursor) {
    int h = Typed("");
    KeyInputIMEMessage(window::MakeMessage(window::MessageType::kImeStartComposition));
    Compose("AB", 1, {0, 1, 2});
    ASSERT_EQ(DrawKeyInputStringBody(10, 5, h), 0);
    struct Pixel {
        int x, y;
        uint32_t colour;
    };
    // A fills x 10 to 17 and B 18 to 25. The second clause, where the cursor stands, gets the
    // converting colour, and the cursor covers its first two columns. Each underline is one pixel
    // high at y 22 and stops two pixels short of its clause at both ends: 12 to 15 and 20 to 23.
    const Pixel pixels[] = {
        {10, 5, kBack},       {14, 5, kBack},       {25, 20, kConverting},  // background, clause 2
        {20, 5, kConverting}, {18, 5, kImeCursor},  {19, 20, kImeCursor},
        {12, 8, 0},           {20, 8, 0},                               // black text
        {12, 22, kLine},      {15, 22, kLine},      {16, 22, 0},       {12, 23, 0},
        {20, 22, kLine},      {23, 22, kLine},      {24, 22, 0},        // clause underlines
    };
    for (const Pixel& p : pixels) EXPECT_EQ(image.At(p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST_F(KeyInputDrawTest, OneClauseIsNotMarkedAsConverting) {
    int h = Typed("");
    Compose("AB", 0, {0, 2});
    ASSERT_EQ(DrawKeyInputStringBody(10, 5, h), 0);
    // B keeps the plain background here, where the two-clause test finds the converting colour.
    EXPECT_EQ(image.At(20, 5), kBack);
    EXPECT_EQ(image.At(10, 5), kImeCursor);
}

TEST_F(KeyInputDrawTest, CompositionOnlyForTheActiveHandle) {
    int active = Typed("");
    // Making a handle does not activate it, so the composition still belongs to the first one.
    int other = MakeKeyInputBody(4, 0, 0, 0);
    Compose("AB", 0, {0, 2});
    ASSERT_EQ(DrawKeyInputStringBody(10, 5, other), 0);
    EXPECT_NE(image.At(14, 5), kBack);
    ASSERT_EQ(DrawKeyInputStringBody(10, 5, active), 0);
    EXPECT_EQ(image.At(14, 5), kBack);
}

TEST_F(KeyInputDrawTest, NoCompositionDrawsOnlyTheCursor) {
    int h = Typed("");
    ASSERT_EQ(DrawKeyInputString(10, 5, h), 0) << "through the entry";
    auto drawn = image.Differing(0);
    // The cursor's 2 by 16 box is all that changes: no background and no underline.
    EXPECT_EQ(drawn.size(), 2u * 16u);
    for (auto [x, y] : drawn) EXPECT_EQ(image.At(x, y), kCursor);
}

}  // namespace
}  // namespace vorn
