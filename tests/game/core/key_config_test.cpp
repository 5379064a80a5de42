/*
 * Checks how key settings are stored, read back and named, and how the processing location is
 * worded. A setting goes in through SetKeyConfig as a code and comes out through GetKeyConfig as a
 * code or GetKeyConfigText as a name. Keyboard codes are kept as they are, while a pad code such
 * as 301 is kept as a button mask and turned back into a code when read. The Japanese texts are
 * CP932, so they are converted to UTF-8 before they are compared.
 */
#include "game/core/key_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/processing_location.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

// A keyboard code is 100 plus the scan number: 0x90 is 144, scan 44, which KeyNames lists as Z.
// Pad codes count from 301, and 301 + n stands for the mask 0x10 << n.
TEST(KeyConfigTest, DefaultsAreZXCAndTheFirstThreeButtons) {
    const KeyConfig c;
    EXPECT_EQ(GetKeyConfig(kActionDecision, true, c), 0x90);
    EXPECT_EQ(GetKeyConfig(kActionCancel, true, c), 0x91);
    EXPECT_EQ(GetKeyConfig(kActionSub, true, c), 0x92);
    EXPECT_EQ(GetKeyConfig(kActionDecision, false, c), 301);
    EXPECT_EQ(GetKeyConfig(kActionCancel, false, c), 302);
    EXPECT_EQ(GetKeyConfig(kActionSub, false, c), 303);
    EXPECT_EQ(KeyRepeat{}.delay, 16);
    EXPECT_EQ(KeyRepeat{}.interval, 5);
}

TEST(KeyConfigTest, SettingSwapsWithTheActionThatHadTheKey) {
    struct Case {
        const char* name;
        int code, action;
        bool keyboard;
        // Three keyboard codes for decision, cancel and sub, then three pad masks in the same
        // order; {} means the defaults are untouched.
        KeyConfig expected;
    };
    // In "pad swap", code 303 becomes mask 0x40, which sub holds, so cancel takes 0x40 and sub
    // receives cancel's old 0x20.
    const std::vector<Case> cases = {
        {"decision takes cancel's key",
         0x91,
         kActionDecision,
         true,
         {0x91, 0x90, 0x92, 0x10, 0x20, 0x40}},
        {"sub takes decision's key", 0x90, kActionSub, true, {0x92, 0x91, 0x90, 0x10, 0x20, 0x40}},
        {"a free key swaps nothing",
         0x9E,
         kActionCancel,
         true,
         {0x90, 0x9E, 0x92, 0x10, 0x20, 0x40}},
        {"own key again", 0x90, kActionDecision, true, {0x90, 0x91, 0x92, 0x10, 0x20, 0x40}},
        {"pad code to mask", 305, kActionDecision, false, {0x90, 0x91, 0x92, 0x100, 0x20, 0x40}},
        {"pad swap", 303, kActionCancel, false, {0x90, 0x91, 0x92, 0x10, 0x40, 0x20}},
        {"pad 315", 315, kActionSub, false, {0x90, 0x91, 0x92, 0x10, 0x20, 0x40000}},
        {"other pad code kept as a mask",
         0x30,
         kActionSub,
         false,
         {0x90, 0x91, 0x92, 0x10, 0x20, 0x30}},
        {"unknown action", 0x91, 3, true, {}},
        {"negative action", 0x91, -1, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyConfig config;
        SetKeyConfig(c.code, c.action, c.keyboard, config);
        EXPECT_EQ(config, c.expected);
    }
}

// 0x30 has two button bits set and 0x8 lies below the first button bit 0x10, so neither turns back
// into a code. The result is 0 and the text is empty.
TEST(KeyConfigTest, PadCodesOfMasksThatAreNotOneButton) {
    KeyConfig c;
    SetKeyConfig(0x30, kActionSub, false, c);
    EXPECT_EQ(GetKeyConfig(kActionSub, false, c), 0);
    EXPECT_EQ(GetKeyConfigText(kActionSub, false, c), "");
    SetKeyConfig(0x8, kActionSub, false, c);
    EXPECT_EQ(GetKeyConfig(kActionSub, false, c), 0);
    EXPECT_EQ(GetKeyConfig(7, true, c), 0);
}

TEST(KeyConfigTest, ConfigTexts) {
    KeyConfig c;
    EXPECT_EQ(GetKeyConfigText(kActionDecision, true, c), "Z");
    EXPECT_EQ(text::Cp932ToUtf8(GetKeyConfigText(kActionCancel, false, c)), "ボタン2");
    SetKeyConfig(315, kActionCancel, false, c);
    EXPECT_EQ(text::Cp932ToUtf8(GetKeyConfigText(kActionCancel, false, c)), "ボタン15");
    // Codes 100 to 355 cover the 256 scans, so 99 and 356 lie just outside. The two int extremes
    // matter because subtracting 100 from the smallest int would overflow.
    const int outOfRange[] = {99, 356, -2147483647 - 1, 2147483647};
    for (int code : outOfRange) {
        SetKeyConfig(code, kActionSub, true, c);
        EXPECT_EQ(GetKeyConfigText(kActionSub, true, c), "") << code;
    }
    SetKeyConfig(100 + 200, kActionSub, true, c);
    EXPECT_EQ(text::Cp932ToUtf8(GetKeyConfigText(kActionSub, true, c)), "↑");
}

TEST(KeyConfigTest, KeyNames) {
    const std::vector<std::pair<int, std::string>> names = {
        {1, "ESC"},      {2, "1"},        {10, "9"},      {11, "0"},   {12, "-"},
        {13, ""},        {14, "BS"},      {16, "Q"},      {25, "P"},   {28, "Enter"},
        {29, "左Ctrl"},  {30, "A"},       {38, "L"},      {39, "；"},  {40, ""},
        {42, "左Shift"}, {43, "\\"},      {44, "Z"},      {50, "M"},   {51, "，"},
        {54, "右Shift"}, {55, ""},        {57, "SPACE"},  {59, "F1"},  {68, "F10"},
        {69, ""},        {87, "F11"},     {88, "F12"},    {125, "\\"}, {145, "@"},
        {146, "："},     {157, "右Ctrl"}, {184, "右Alt"}, {200, "↑"},  {203, "←"},
        {205, "→"},      {208, "↓"},      {211, "DEL"},   {0, ""},     {255, ""},
        {-1, ""},        {100000, ""},
    };
    for (const auto& [scan, name] : names)
        EXPECT_EQ(text::Cp932ToUtf8(GetKeyName(scan)), name) << scan;
}

TEST(ProcessingLocationTest, TextNamesTheThreePublishedNumbers) {
    // This is a global, so the test ends with it set back to zeros.
    CurrentProcessingLocation = {12, -1, 345};
    EXPECT_EQ(text::Cp932ToUtf8(GetProcessingLocationText()),
              "処理地点:【マップEv 12 コモンEv -1 行345】  　※もし並列処理のｴﾗｰなら地点不明です");
    CurrentProcessingLocation = {};
    EXPECT_EQ(text::Cp932ToUtf8(GetProcessingLocationText()),
              "処理地点:【マップEv 0 コモンEv 0 行0】  　※もし並列処理のｴﾗｰなら地点不明です");
}

}  // namespace
}  // namespace vorn
