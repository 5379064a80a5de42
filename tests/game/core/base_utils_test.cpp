#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>

#include "game/core/base_utils.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

TEST(GetSjisByteKind, WalksFromTheStart) {
    struct Case {
        std::string text;
        int index;
        int kind;
    };
    const Case cases[] = {
        {"\x82\xA0\x41", 0, kSjisLead},
        {"\x82\xA0\x41", 1, kSjisTrail},
        {"\x82\xA0\x41", 2, kSjisSingle},
        {"\x5C", 0, kSjisSingle},                  // a backslash alone is a character of its own
        {"\x95\x5C", 1, kSjisTrail},               // the backslash of a double-byte character is not
        {"\x82\x95\x95", 1, kSjisTrail},           // 0x95 could lead, but after a lead byte it trails
        {"\x82\x95\x95", 2, kSjisLead},            // ... and then a new pair starts
        {"\x82\x95\x95\x40", 3, kSjisTrail},
        {"\x82\x7F", 1, kSjisSingle},              // 0x7F is no trail byte: the pair ends
        {"\x82\x30", 1, kSjisSingle},
        {"\xE0\xFC", 1, kSjisTrail},
        {"\xFD\x40", 0, kSjisSingle},              // 0xFD leads nothing
        {std::string("\x82\0\x82\xA0", 4), 3, kSjisSingle},  // a NUL before the index ends the text
        {"AB", 5, kSjisSingle},                    // past the end
        {"\x82\xA0", -1, kSjisSingle},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetSjisByteKind(c.text, c.index), c.kind) << "index " << c.index;
}

TEST(IntToText, DecimalFormOfEveryRange) {
    EXPECT_EQ(IntToText(0), "0");
    EXPECT_EQ(IntToText(-1), "-1");
    EXPECT_EQ(IntToText(1234567), "1234567");
    EXPECT_EQ(IntToText(INT_MAX), "2147483647");
    EXPECT_EQ(IntToText(INT_MIN), "-2147483648");
}

TEST(FormatText, FormatsBeyondAnyFixedBuffer) {
    std::string long_text(5000, 'x');
    EXPECT_EQ(FormatText("%s|%d", long_text.c_str(), -3), long_text + "|-3");
    EXPECT_EQ(FormatText("%s", ""), "");
}

TEST(ProgramFolderOf, KeepsTheFolderWithATrailingBackslash) {
    struct Case {
        std::string file, folder;
    };
    const Case cases[] = {
        {"/opt/game/vorn-player", "\\opt\\game\\"},
        {"C:\\Games\\Demo\\Game.exe", "C:\\Games\\Demo\\"},
        {"/opt/\x95\x5C/player", "\\opt\\\x95\x5C\\"},  // the trail byte 0x5C is no separator
        {"/player", "\\"},
        {"player", ".\\"},
    };
    for (const Case& c : cases) EXPECT_EQ(ProgramFolderOf(c.file), c.folder) << c.file;
}

TEST(ProgramFolderOf, RunningProgramIsFound) {
    std::string folder = GetProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '\\');
    std::string expected = std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/";
    for (char& c : expected)
        if (c == '/') c = '\\';
    EXPECT_EQ(text::Cp932ToUtf8(folder), expected);
}

}  // namespace
}  // namespace vorn
