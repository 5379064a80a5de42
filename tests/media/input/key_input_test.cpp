// Key-string input: the character ring, handles, editing and the input
// method's state, without a window.
#include "media/input/key_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/screen/screen.h"
#include "media/input/entries.h"
#include "platform/clock/clock.h"
#include "platform/window/fake_window.h"

namespace vorn {
namespace {

// Ring bytes in the tests: control codes spelled out.
const std::string kBs = "\x08", kDel = "\x10", kLeft = "\x1D", kRight = "\x1C", kEnter = "\r",
                  kEsc = "\x1B", kTab = "\t", kUp = "\x1E", kDown = "\x1F";
const std::string kA = "\x82\xA0";   // あ
const std::string kI = "\x82\xA2";   // い
const std::string kAsia = "\x88\x9F";  // 亜: its trail byte is also a lead byte

// Follows typed bytes from the character ring into a handle's text, and input method messages into
// the composition state, with no real window. PutKeyInputChar stores bytes in a ring of 1024, and
// ProcessKeyInput moves them into the active handle, applying control codes on the way. The
// entries then report text, cursor and end state. Making a handle empties the ring, so bytes have
// to be put after it, and each test starts and ends the key-input state itself through the
// fixture.
class KeyInputTest : public testing::Test {
  protected:
    void SetUp() override { InitKeyInput(); }
    void TearDown() override { EndKeyInput(); }

    // Goes through unsigned char so that bytes from 0x80 up arrive as positive values and not
    // sign-extended.
    static void Put(const std::string& bytes) {
        for (unsigned char c : bytes) PutKeyInputChar(c);
    }
    // One processing pass follows the bytes. What the handle does not take, such as bytes after an
    // enter, stays in the ring.
    static void Type(const std::string& bytes) {
        Put(bytes);
        ProcessKeyInput();
    }

    clock::FakeClock clock;
    clock::ScopedClock scopedClock{clock};
    window::FakeWindowSystem window;
    window::ScopedWindowSystem scopedWindow{window};
};

// Each case types a script into a new handle and checks text, cursor and end state. The limit and
// the cursor count bytes, so one double-byte character adds 2 to both. Enter ends with 1; escape
// ends with 2, but only if the handle was made with cancel.
TEST_F(KeyInputTest, EditingTable) {
    struct Case {
        const char* name;
        int maxLength;
        int cancel, singleByte, digits;
        std::string typed;
        std::string text;
        int cursor;
        int check;  // CheckKeyInput afterwards
    };
    // At the limit the last character makes room: "abcd" in 3 bytes becomes "abd", and あ after
    // "ab" pushes out "b". A character larger than the whole buffer is dropped. The lookalike
    // cases hold 88 9F 41: seen from the end, 9F 41 could pass for one character, so a backspace
    // that looked at the previous bytes alone would cut 亜 in half. With digits only, a minus is
    // taken only at cursor 0, and only if the text has none in front yet.
    const std::vector<Case> cases = {
        {"plain", 10, 0, 0, 0, "abc", "abc", 3, 0},
        {"backspace in the middle", 10, 0, 0, 0, "abc" + kLeft + kLeft + kBs, "bc", 0, 0},
        {"backspace at 0", 10, 0, 0, 0, "ab" + kLeft + kLeft + kBs, "ab", 0, 0},
        {"delete at the end", 10, 0, 0, 0, "ab" + kDel, "ab", 2, 0},
        {"delete at the cursor", 10, 0, 0, 0, "ab" + kLeft + kLeft + kDel, "b", 0, 0},
        {"insert in the middle", 10, 0, 0, 0, "ac" + kLeft + "b", "abc", 2, 0},
        {"right stops at the end", 10, 0, 0, 0, "ab" + kRight + kRight, "ab", 2, 0},
        {"left stops at 0", 10, 0, 0, 0, "a" + kLeft + kLeft + "b", "ba", 1, 0},
        {"double-byte backspace", 10, 0, 0, 0, kA + kI + kBs, kA, 2, 0},
        {"double-byte left then backspace", 10, 0, 0, 0, kA + kI + kLeft + kBs, kI, 0, 0},
        {"double-byte right", 10, 0, 0, 0, kA + kI + kLeft + kLeft + kRight, kA + kI, 2, 0},
        {"double-byte delete", 10, 0, 0, 0, kA + "b" + kLeft + kLeft + kDel, "b", 0, 0},
        {"mixed widths", 10, 0, 0, 0, "a" + kA + "b" + kLeft + kLeft + kBs, kA + "b", 0, 0},
        {"trail byte that looks like a lead", 10, 0, 0, 0, kAsia + "A" + kBs, kAsia, 2, 0},
        {"trail lookalike twice", 10, 0, 0, 0, kAsia + kAsia + "A" + kBs + kBs, kAsia, 2, 0},
        {"trail lookalike, left", 10, 0, 0, 0, kAsia + "A" + kLeft + "x", kAsia + "xA", 3, 0},
        {"trail lookalike, left twice", 10, 0, 0, 0, kAsia + "A" + kLeft + kLeft + "x",
         "x" + kAsia + "A", 1, 0},
        {"at the limit the last character goes", 3, 0, 0, 0, "abcd", "abd", 3, 0},
        {"at the limit inside", 3, 0, 0, 0, "abc" + kLeft + kLeft + "x", "axb", 2, 0},
        {"double-byte at the limit", 3, 0, 0, 0, "ab" + kA, "a" + kA, 3, 0},
        {"double-byte larger than the buffer", 1, 0, 0, 0, kA + "b", "b", 1, 0},
        {"nothing fits in 0", 0, 0, 0, 0, "abc", "", 0, 0},
        {"digits only", 10, 0, 0, 1, "-12-a3" + kA, "-123", 4, 0},
        {"minus only first", 10, 0, 0, 1, "1-", "1", 1, 0},
        {"minus at cursor 0", 10, 0, 0, 1, "5" + kLeft + "-", "-5", 1, 0},
        {"one leading minus", 10, 0, 0, 1, "-" + kLeft + "-", "-", 0, 0},
        {"single byte only", 10, 0, 1, 0, "a" + kA + "b", "ab", 2, 0},
        {"enter ends", 10, 0, 0, 0, "ab" + kEnter + "cd", "ab", 2, 1},
        {"escape without cancel", 10, 0, 0, 0, "a" + kEsc + "b", "ab", 2, 0},
        {"escape with cancel", 10, 1, 0, 0, "a" + kEsc + "b", "a", 1, 2},
        {"tab up and down ignored", 10, 0, 0, 0, "a" + kTab + kUp + kDown + "b", "ab", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int h = MakeKeyInputBody(c.maxLength, c.cancel, c.singleByte, c.digits);
        ASSERT_NE(h, -1);
        ASSERT_EQ(SetActiveKeyInputBody(h), 0);
        Type(c.typed);
        KeyInputView v = GetKeyInputView(h);
        EXPECT_EQ(v.text, c.text);
        EXPECT_EQ(v.length, int(c.text.size()));
        EXPECT_EQ(v.cursor, c.cursor);
        EXPECT_EQ(CheckKeyInputBody(h), c.check);
        // Room for the limit and a terminator. The Z filling makes a missing terminator show up as
        // wrong text.
        std::vector<char> out(size_t(c.maxLength) + 1, 'Z');
        ASSERT_EQ(GetKeyInputStringBody(out.data(), h), 0);
        EXPECT_EQ(std::string(out.data()), c.text);
        ASSERT_EQ(DeleteKeyInputBody(h), 0);
        // Cases that end on enter or escape leave the rest of their script in the ring.
        FlushKeyInputRing();
    }
}

TEST_F(KeyInputTest, EndedHandleLeavesTheRestWaiting) {
    int h = MakeKeyInputBody(10, 0, 0, 0);
    SetActiveKeyInputBody(h);
    Type("ab" + kEnter + "cd");
    EXPECT_EQ(CheckKeyInputBody(h), 1);
    // The c and d typed after the enter.
    EXPECT_EQ(KeyInputRingUsed(), 2);
    ProcessKeyInput();
    EXPECT_EQ(GetKeyInputView(h).text, "ab") << "an ended handle takes nothing";
    // Activating an ended handle clears its end state but keeps its text, so the waiting bytes are
    // appended to "ab".
    SetActiveKeyInputBody(h);
    EXPECT_EQ(CheckKeyInputBody(h), 0) << "made active again, it types on";
    ProcessKeyInput();
    EXPECT_EQ(GetKeyInputView(h).text, "abcd");
}

TEST_F(KeyInputTest, DoubleByteCharacterWaitsForItsTrail) {
    int h = MakeKeyInputBody(10, 0, 0, 0);
    SetActiveKeyInputBody(h);
    // The first byte of あ alone. It has to wait, since taking it would leave half a character in
    // the text.
    Type(kA.substr(0, 1));
    EXPECT_EQ(GetKeyInputView(h).text, "");
    EXPECT_EQ(KeyInputRingUsed(), 1) << "the lead byte stays unread";
    Type(kA.substr(1));
    EXPECT_EQ(GetKeyInputView(h).text, kA);
}

TEST_F(KeyInputTest, RingTakesAtMost1024BytesAndDropsTheRest) {
    // All 1024 bytes are usable; no slot is kept free to tell a full ring from an empty one.
    for (int i = 0; i < 1024; ++i) ASSERT_EQ(PutKeyInputChar('a'), 0) << i;
    EXPECT_EQ(PutKeyInputChar('b'), -1);
    EXPECT_EQ(KeyInputRingUsed(), 1024);
    char c[2];
    ASSERT_EQ(GetKeyInputChar(c, 1), 1);
    EXPECT_EQ(c[0], 'a') << "the oldest byte, not overwritten";
    // Reading one byte freed exactly one place, so c fits and d does not.
    EXPECT_EQ(PutKeyInputChar('c'), 0);
    EXPECT_EQ(PutKeyInputChar('d'), -1);
    int n = 0;
    char last = 0;
    while (GetKeyInputChar(c, 1) == 1) {
        last = c[0];
        ++n;
    }
    // 1023 of the first bytes and the c, which comes out last.
    EXPECT_EQ(n, 1024);
    EXPECT_EQ(last, 'c');
}

TEST_F(KeyInputTest, FullRingNeverKeepsHalfACharacter) {
    // Leaves one free byte, too little for a double-byte character.
    for (int i = 0; i < 1023; ++i) ASSERT_EQ(PutKeyInputChar('a'), 0);
    EXPECT_EQ(PutKeyInputChar(0x82), -1) << "no room for both bytes";
    // The trail alone would fit, so the ring has to remember that it refused the lead. That memory
    // covers one byte only, as the b after it is accepted.
    EXPECT_EQ(PutKeyInputChar(0xA0), -1) << "its trail goes with it";
    EXPECT_EQ(KeyInputRingUsed(), 1023);
    EXPECT_EQ(PutKeyInputChar('b'), 0) << "the next character fits";
    char c[2];
    while (GetKeyInputChar(c, 1) > 0) {
        EXPECT_TRUE(c[0] == 'a' || c[0] == 'b');
    }
}

TEST_F(KeyInputTest, PeekLeavesTheByte) {
    Put(kA + "x");
    char c[2];
    // A second argument of 0 reads without removing and 1 removes. The result is the number of
    // bytes in the character, 2 here, or 0 when the ring is empty.
    ASSERT_EQ(GetKeyInputChar(c, 0), 2);
    EXPECT_EQ(std::string(c, 2), kA);
    ASSERT_EQ(GetKeyInputChar(c, 1), 2);
    ASSERT_EQ(GetKeyInputChar(c, 1), 1);
    EXPECT_EQ(c[0], 'x');
    EXPECT_EQ(GetKeyInputChar(c, 1), 0);
}

TEST_F(KeyInputTest, MakingAHandleFlushesTypedAhead) {
    Put("typed before");
    int h = MakeKeyInputBody(20, 0, 0, 0);
    // Keys pressed before the handle existed must not turn up in its text.
    EXPECT_EQ(KeyInputRingUsed(), 0);
    SetActiveKeyInputBody(h);
    Type("x");
    EXPECT_EQ(GetKeyInputView(h).text, "x");
}

TEST_F(KeyInputTest, TwentyHandlesThenRefusal) {
    std::vector<int> handles;
    for (int i = 0; i < kKeyInputHandles; ++i) {
        int h = MakeKeyInputBody(4, 0, 0, 0);
        ASSERT_NE(h, -1) << i;
        handles.push_back(h);
    }
    EXPECT_EQ(MakeKeyInputBody(4, 0, 0, 0), -1);
    // The table is full, so the next handle has to reuse this place. Its value still differs,
    // which lets the old handle be told apart and refused.
    ASSERT_EQ(DeleteKeyInputBody(handles[5]), 0);
    int again = MakeKeyInputBody(4, 0, 0, 0);
    EXPECT_NE(again, -1);
    EXPECT_NE(again, handles[5]) << "a new check value";
}

TEST_F(KeyInputTest, BadHandlesAndLengthsAreRefused) {
    int h = MakeKeyInputBody(4, 0, 0, 0);
    int gone = MakeKeyInputBody(4, 0, 0, 0);
    ASSERT_EQ(DeleteKeyInputBody(gone), 0);
    // Besides plain wrong numbers, the list has a deleted handle, a good one with one high bit
    // flipped, an index just past the table and a good one with the sign bit set. A handle is
    // accepted only when all of its parts match.
    const int bad[] = {-1, 0, gone, h + 1, h ^ (1 << 27), (10 << 27) | kKeyInputHandles,
                       int(0x80000000u) | h};
    char buffer[8];
    for (int b : bad) {
        SCOPED_TRACE(b);
        EXPECT_EQ(DeleteKeyInputBody(b), -1);
        EXPECT_EQ(SetActiveKeyInputBody(b), -1);
        EXPECT_EQ(CheckKeyInputBody(b), -1);
        EXPECT_EQ(GetKeyInputStringBody(buffer, b), -1);
    }
    // The handle is good here, so it is the null buffer that is refused.
    EXPECT_EQ(GetKeyInputStringBody(nullptr, h), -1);
    EXPECT_EQ(MakeKeyInputBody(-1, 0, 0, 0), -1);
    // Tests an absurdly large length; a negative one is refused in the same way.
    EXPECT_EQ(MakeKeyInputBody(1 << 30, 0, 0, 0), -1);
}

TEST_F(KeyInputTest, ActiveHandleDeletedLeavesNoActiveHandle) {
    int h = MakeKeyInputBody(4, 0, 0, 0);
    SetActiveKeyInputBody(h);
    EXPECT_EQ(GetActiveKeyInput(), h);
    DeleteKeyInputBody(h);
    EXPECT_EQ(GetActiveKeyInput(), -1);
    // With no active handle, processing returns 0 and leaves the byte in the ring.
    Put("a");
    EXPECT_EQ(ProcessKeyInput(), 0);
    EXPECT_EQ(KeyInputRingUsed(), 1);
}

TEST_F(KeyInputTest, InputMethodFollowsTheHandles) {
    EXPECT_FALSE(GetIMEView().enabled);
    int a = MakeKeyInputBody(4, 0, 0, 0);
    int b = MakeKeyInputBody(4, 0, 0, 0);
    EXPECT_TRUE(GetIMEView().enabled);
    // One handle remains, so the input method has to stay on.
    DeleteKeyInputBody(a);
    EXPECT_TRUE(GetIMEView().enabled);
    DeleteKeyInputBody(b);
    EXPECT_FALSE(GetIMEView().enabled) << "off with the last handle";
}

TEST_F(KeyInputTest, CompositionStateFromTheInputMethod) {
    int h = MakeKeyInputBody(20, 0, 0, 0);
    SetActiveKeyInputBody(h);
    KeyInputIMEMessage(window::MakeMessage(window::MessageType::kImeStartComposition));
    EXPECT_TRUE(GetIMEView().composing);
    window::Message m = window::MakeMessage(window::MessageType::kImeComposition);
    m.text = kA + "b" + kI;
    // The offset arrives in bytes and the view gives it in characters: 3 bytes are あ and b, so the
    // cursor becomes 2. The clauses stay in bytes.
    m.a = 3;  // after "あb"
    m.clauses = {0, 3, 5};
    KeyInputIMEMessage(m);
    IMEView v = GetIMEView();
    EXPECT_EQ(v.composition, kA + "b" + kI);
    EXPECT_EQ(v.cursor, 2);
    EXPECT_EQ(v.clauses, (std::vector<int>{0, 3, 5}));

    m.text = "";
    // The finished text arrives as the result, beside an empty composition. It goes through the
    // ring like typed keys, so it outlives the end message and reaches the handle only at
    // ProcessKeyInput.
    m.result = kA + "b";
    m.a = 0;
    // 99 lies far past the empty text, so this also feeds in a clause that does not fit.
    m.clauses = {0, 99};
    KeyInputIMEMessage(m);
    KeyInputIMEMessage(window::MakeMessage(window::MessageType::kImeEndComposition));
    v = GetIMEView();
    EXPECT_FALSE(v.composing);
    EXPECT_EQ(v.composition, "");
    ProcessKeyInput();
    EXPECT_EQ(GetKeyInputView(h).text, kA + "b") << "the result is typed";
}

TEST_F(KeyInputTest, LongCompositionIsKeptWholeCharacters) {
    window::Message m = window::MakeMessage(window::MessageType::kImeComposition);
    m.text = "a";
    // 1 + 600 * 2 = 1201 bytes. The single byte in front makes the pairs start at odd offsets, so
    // the 1023 bytes kept are a and 511 whole あ. The cursor given at the end of the full text is
    // pulled back to those 512 characters.
    for (int i = 0; i < 600; ++i) m.text += kA;
    m.a = int(m.text.size());
    KeyInputIMEMessage(m);
    IMEView v = GetIMEView();
    EXPECT_EQ(v.composition.size(), 1023u);
    EXPECT_EQ(v.composition.substr(v.composition.size() - 2), kA);
    EXPECT_EQ(v.cursor, 512);
}

TEST_F(KeyInputTest, RestoreMarkedOnlyWhileOpen) {
    // No handle exists yet, so the input method is off and the mark is ignored.
    MarkIMERestore();
    EXPECT_EQ(GetIMEView().restoreStep, 0);
    MakeKeyInputBody(4, 0, 0, 0);
    window::Message m = window::MakeMessage(window::MessageType::kImeComposition);
    m.text = kA;
    KeyInputIMEMessage(m);
    MarkIMERestore();
    EXPECT_EQ(GetIMEView().restoreStep, 1);
    // Processing typed keys must neither carry out the restore nor drop the composition.
    ProcessKeyInput();
    EXPECT_EQ(GetIMEView().restoreStep, 1) << "left for the window thread";
    EXPECT_EQ(GetIMEView().composition, kA);
}

TEST_F(KeyInputTest, DefaultColoursInTheScreensFormat) {
    struct Case {
        int bits;
        ddraw::PixelFormat format;
    };
    const Case cases[] = {{16, ddraw::PixelFormat::kR5G6B5}, {32, ddraw::PixelFormat::kX8R8G8B8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        // The format has to be set and its colour information built before InitKeyInput, which
        // works out the default colours from it.
        ResetScreenState();
        Screen().bits = c.bits;
        Screen().pixelFormat = c.format;
        LogColorFormatInfo();
        InitKeyInput();
        // Text, cursor, composition back and cursor, the unused seventh, the edge.
        const int rgb[][3] = {{255, 255, 255}, {255, 255, 255}, {255, 255, 0},
                              {0, 255, 255},   {255, 255, 255}, {255, 0, 0},
                              {255, 255, 20},  {0, 0, 0},       {0, 0, 0},
                              {0, 0, 0},       {255, 255, 0},   {0, 0, 0}};
        for (int i = 0; i < kKeyInputColors; ++i)
            EXPECT_EQ(GetKeyInputColor(i), GetColorCodeBody(rgb[i][0], rgb[i][1], rgb[i][2])) << i;
        if (c.bits == 16) {
            // Full red and green are 31 << 11 and 63 << 5, together 0xFFE0. In colour 6 the blue
            // of 20 loses its low three bits and becomes 2, giving 0xFFE2.
            EXPECT_EQ(GetKeyInputColor(2), 0xFFE0u) << "5-6-5 yellow";
            EXPECT_EQ(GetKeyInputColor(6), 0xFFE2u);
        }
    }
    ResetScreenState();
}

TEST_F(KeyInputTest, ColoursLeftAloneAndDerived) {
    const uint64_t keep = ~uint64_t(0);
    ResetScreenState();
    Screen().bits = 32;
    Screen().pixelFormat = ddraw::PixelFormat::kX8R8G8B8;
    LogColorFormatInfo();
    InitKeyInput();
    const uint32_t white = GetColorCodeBody(255, 255, 255), yellow = GetColorCodeBody(255, 255, 0);
    EXPECT_EQ(GetKeyInputColor(0), white);
    EXPECT_EQ(GetKeyInputColor(10), yellow) << "the frame defaults to colour 3";
    uint64_t colors[kKeyInputColors];
    std::fill(std::begin(colors), std::end(colors), keep);
    // Colour 10 is not given in this call, so it takes colour 2's new value, while colour 11
    // becomes black.
    colors[2] = 0x123456;
    colors[0] = 0x1'00ABCDEFull;  // only the low 32 bits
    SetKeyInputStringColorBody(colors);
    EXPECT_EQ(GetKeyInputColor(0), 0x00ABCDEFu);
    EXPECT_EQ(GetKeyInputColor(1), white);
    EXPECT_EQ(GetKeyInputColor(2), 0x123456u);
    EXPECT_EQ(GetKeyInputColor(10), 0x123456u);
    EXPECT_EQ(GetKeyInputColor(11), 0u);
    // Given directly, colours 10 and 11 keep their own values and are not derived.
    std::fill(std::begin(colors), std::end(colors), keep);
    colors[10] = 0x777777;
    colors[11] = 0x888888;
    SetKeyInputStringColorBody(colors);
    EXPECT_EQ(GetKeyInputColor(10), 0x777777u);
    EXPECT_EQ(GetKeyInputColor(11), 0x888888u);
    // Through the entry with nothing given. The 0x888888 set just before does not survive, so for
    // colour 11 "not given" means black and not unchanged.
    EXPECT_EQ(SetKeyInputStringColor(keep, keep, keep, keep, keep, keep, keep, keep, keep, keep,
                                     keep, keep),
              0);
    EXPECT_EQ(GetKeyInputColor(11), 0u) << "colour 12 not given turns black";
    ResetScreenState();
}

TEST_F(KeyInputTest, CharacterCountsAndBytes) {
    // Four characters in 6 bytes, with widths 1, 2, 1 and 2.
    const std::string t = "a" + kA + "b" + kAsia;
    struct Case {
        int chars, bytes;
    };
    const Case toBytes[] = {{0, 0}, {1, 1}, {2, 3}, {3, 4}, {4, 6}, {9, 6}};
    for (const Case& c : toBytes) EXPECT_EQ(CharCountToBytes(t.c_str(), c.chars), c.bytes);
    // A character that is only partly covered counts as whole, so 2 bytes and 3 bytes both give 2.
    // Counts past the end stop at the text's 4 characters, as 9 characters stop at 6 bytes above.
    const Case toChars[] = {{0, 0}, {1, 1}, {2, 2}, {2, 3}, {3, 4}, {4, 5}, {4, 6}, {4, 50}};
    for (const Case& c : toChars)
        EXPECT_EQ(BytesToCharCount(t.c_str(), c.bytes), c.chars) << c.bytes;
    // The missing trail must not carry the scan past the terminator, so the lone lead counts as
    // one byte.
    EXPECT_EQ(CharCountToBytes("\x82", 5), 1) << "a lead byte before the terminator";
}

}  // namespace
}  // namespace vorn
