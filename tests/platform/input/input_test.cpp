/*
 * Checks how key scancodes turn into key codes, how hat bits turn into an angle, and how the fake
 * input system keeps pads and keys. The table and hat tests call plain functions that take one
 * number and give one back. Each fake test builds its own FakeInputSystem, changes it with
 * PlugPad, UnplugPad or SetKey, and reads the result back through the calls ReadPad, ReadKeys and
 * their like. Within such a test the order of calls matters, since slots and notices depend on
 * what came before.
 */
#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include <set>

#include "platform/input/fake_input.h"
#include "platform/input/input.h"

namespace vorn::input {
namespace {

TEST(KeyTable, NamedKeysReadAsTheirCodes) {
    struct Case {
        int scancode;
        int code;
    };
    // Several keys differ from a twin by 0x80 alone: Return is 0x1C and the keypad's Enter 0x9C,
    // keypad 8 is 0x48 and Up 0xC8. Swapping a pair would still yield plausible codes, so both
    // sides are listed.
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, 0x01},      {SDL_SCANCODE_1, 0x02},
        {SDL_SCANCODE_0, 0x0B},           {SDL_SCANCODE_MINUS, 0x0C},
        {SDL_SCANCODE_BACKSPACE, 0x0E},   {SDL_SCANCODE_TAB, 0x0F},
        {SDL_SCANCODE_Q, 0x10},           {SDL_SCANCODE_P, 0x19},
        {SDL_SCANCODE_RETURN, 0x1C},      {SDL_SCANCODE_LCTRL, 0x1D},
        {SDL_SCANCODE_A, 0x1E},           {SDL_SCANCODE_L, 0x26},
        {SDL_SCANCODE_SEMICOLON, 0x27},   {SDL_SCANCODE_LSHIFT, 0x2A},
        {SDL_SCANCODE_Z, 0x2C},           {SDL_SCANCODE_M, 0x32},
        {SDL_SCANCODE_COMMA, 0x33},       {SDL_SCANCODE_PERIOD, 0x34},
        {SDL_SCANCODE_SLASH, 0x35},       {SDL_SCANCODE_RSHIFT, 0x36},
        {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_LALT, 0x38},
        {SDL_SCANCODE_SPACE, 0x39},       {SDL_SCANCODE_CAPSLOCK, 0x3A},
        {SDL_SCANCODE_F1, 0x3B},          {SDL_SCANCODE_F10, 0x44},
        {SDL_SCANCODE_F11, 0x57},         {SDL_SCANCODE_F12, 0x58},
        {SDL_SCANCODE_SCROLLLOCK, 0x46},  {SDL_SCANCODE_KP_7, 0x47},
        {SDL_SCANCODE_KP_8, 0x48},        {SDL_SCANCODE_KP_MINUS, 0x4A},
        {SDL_SCANCODE_KP_4, 0x4B},        {SDL_SCANCODE_KP_6, 0x4D},
        {SDL_SCANCODE_KP_PLUS, 0x4E},     {SDL_SCANCODE_KP_2, 0x50},
        {SDL_SCANCODE_KP_0, 0x52},        {SDL_SCANCODE_KP_PERIOD, 0x53},
        {SDL_SCANCODE_KP_ENTER, 0x9C},    {SDL_SCANCODE_RCTRL, 0x9D},
        {SDL_SCANCODE_KP_DIVIDE, 0xB5},   {SDL_SCANCODE_PRINTSCREEN, 0xB7},
        {SDL_SCANCODE_RALT, 0xB8},        {SDL_SCANCODE_PAUSE, 0xC5},
        {SDL_SCANCODE_HOME, 0xC7},        {SDL_SCANCODE_UP, 0xC8},
        {SDL_SCANCODE_PAGEUP, 0xC9},      {SDL_SCANCODE_LEFT, 0xCB},
        {SDL_SCANCODE_RIGHT, 0xCD},       {SDL_SCANCODE_END, 0xCF},
        {SDL_SCANCODE_DOWN, 0xD0},        {SDL_SCANCODE_PAGEDOWN, 0xD1},
        {SDL_SCANCODE_INSERT, 0xD2},      {SDL_SCANCODE_DELETE, 0xD3},
        // The Japanese keyboard's own keys and places.
        {SDL_SCANCODE_EQUALS, 0x90},         {SDL_SCANCODE_LEFTBRACKET, 0x91},
        {SDL_SCANCODE_APOSTROPHE, 0x92},     {SDL_SCANCODE_GRAVE, 0x94},
        {SDL_SCANCODE_RIGHTBRACKET, 0x1A},   {SDL_SCANCODE_BACKSLASH, 0x1B},
        {SDL_SCANCODE_INTERNATIONAL1, 0x2B}, {SDL_SCANCODE_INTERNATIONAL2, 0x70},
        {SDL_SCANCODE_INTERNATIONAL3, 0x7D}, {SDL_SCANCODE_INTERNATIONAL4, 0x79},
        {SDL_SCANCODE_INTERNATIONAL5, 0x7B},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scancode);
        EXPECT_EQ(KeyCodeFromScancode(c.scancode), c.code);
    }
}

TEST(KeyTable, UnknownAndOutOfRangeScancodesHaveNoCode) {
    // 0 means no code. The values lie below the range, at its unknown entry, one past its end and
    // far beyond it; F24 is a real scancode that simply has no code.
    for (int s : {-1, 0, int(SDL_SCANCODE_UNKNOWN), int(SDL_NUM_SCANCODES), 1 << 20, int(SDL_SCANCODE_F24)})
        EXPECT_EQ(KeyCodeFromScancode(s), 0) << s;
}

TEST(KeyTable, NoTwoMainKeysShareACode) {
    // Keys that stand for the same key on other boards may share; letters,
    // digits, function and cursor keys never do.
    std::set<int> seen;
    // SDL numbers the letters, digits, function keys and cursor keys in one run from A to Up, so a
    // single loop covers them.
    for (int s = SDL_SCANCODE_A; s <= SDL_SCANCODE_UP; ++s) {
        int code = KeyCodeFromScancode(s);
        // Keys without a code all give 0 and would count as duplicates of each other.
        if (code == 0 || s == SDL_SCANCODE_NONUSHASH || s == SDL_SCANCODE_NONUSBACKSLASH) continue;
        EXPECT_TRUE(seen.insert(code).second) << "scancode " << s << " code " << code;
    }
}

TEST(Pov, HatDirectionsReadClockwiseFromUp) {
    struct Case {
        int hat;
        uint32_t pov;
    };
    // The hat is a sum of bits, up 1, right 2, down 4 and left 8, and the angle is in hundredths
    // of a degree: 3 is up and right, so 4500. Up with down, 5, points nowhere and reads as
    // centred.
    const Case cases[] = {{0, kPovCentred}, {1, 0},     {3, 4500},  {2, 9000},
                          {6, 13500},       {4, 18000}, {12, 22500}, {8, 27000},
                          {9, 31500},       {5, kPovCentred}};
    for (const Case& c : cases) EXPECT_EQ(PovFromHat(c.hat), c.pov) << c.hat;
}

TEST(FakeInput, PadsTakeTheFirstFreeSlotAndLeaveIt) {
    FakeInputSystem f;
    EXPECT_EQ(f.PlugPad({"a", "A"}), 0);
    EXPECT_EQ(f.PlugPad({"b", "B"}), 1);
    f.UnplugPad(0);
    PadState s;
    EXPECT_FALSE(f.ReadPad(0, &s));
    // The emptied slot still counts, so the pad in slot 1 keeps its number.
    EXPECT_EQ(f.PadSlots(), 2);
    EXPECT_EQ(f.PlugPad({"c", "C"}), 0);
    PadNames n;
    ASSERT_TRUE(f.GetPadNames(0, &n));
    EXPECT_EQ(n.instance, "c");
    // Slots 0 and 1 are taken again here, so this fills the rest and the next plug finds no room.
    for (int i = 2; i < kMaxPads; ++i) EXPECT_EQ(f.PlugPad({"x", "X"}), i);
    EXPECT_EQ(f.PlugPad({"y", "Y"}), -1);
    EXPECT_FALSE(f.ReadPad(kMaxPads, &s));
    EXPECT_FALSE(f.ReadPad(-1, &s));
}

TEST(FakeInput, RumbleOnlyWherePadsCanRumble) {
    FakeInputSystem f;
    int a = f.PlugPad({"a", "A"}, true);
    int b = f.PlugPad({"b", "B"}, false);
    EXPECT_TRUE(f.Rumble(a, 5000, 100));
    EXPECT_FALSE(f.Rumble(b, 5000, 100));
    EXPECT_FALSE(f.Rumble(5, 5000, 100));
    // The two refused calls leave no record.
    EXPECT_EQ(f.Snapshot().rumbles, (std::vector<FakeInputSystem::RumbleCall>{{a, 5000, 100}}));
}

TEST(FakeInput, KeyChangesRaiseOneNotice) {
    FakeInputSystem f;
    EXPECT_FALSE(f.TakeKeyboardNotice());
    f.SetKey(kKeyZ, true);
    // Indices outside the key array must be ignored, not written.
    f.SetKey(-1, true);
    f.SetKey(256, true);
    EXPECT_TRUE(f.TakeKeyboardNotice());
    // Taking the notice clears it.
    EXPECT_FALSE(f.TakeKeyboardNotice());
    // Left uninitialised, so the loop below also depends on ReadKeys writing every entry.
    std::array<uint8_t, kKeyCount> keys;
    f.ReadKeys(&keys);
    for (int i = 0; i < kKeyCount; ++i) EXPECT_EQ(keys[size_t(i)], i == kKeyZ ? 0x80 : 0) << i;
}

}  // namespace
}  // namespace vorn::input
