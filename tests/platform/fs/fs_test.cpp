#include "platform/fs/fs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "platform/fs/whole_file.h"
#include "platform/text/text.h"
#include "tests/support/temp_dir.h"

namespace vorn::fs {
namespace {

using test::ReadFile;
using test::ScopedCwd;
using test::TempDir;

std::string Sj(const char* utf8) { return text::Utf8ToCp932(utf8); }

TEST(PathParse, SeparatorsDrivesAndDots) {
    struct Case {
        std::string in;
        bool absolute;
        std::vector<std::string> parts;
    } cases[] = {
        {"Data\\Map/a.mps", false, {"Data", "Map", "a.mps"}},
        {"C:\\Game\\Data", true, {"Game", "Data"}},
        {"c:Data", true, {"Data"}},
        {"/x//y/", true, {"x", "y"}},
        {".\\a\\.\\b\\..\\c", false, {"a", "c"}},
        {"..\\up", false, {"..", "up"}},
        {"\\..\\root", true, {"root"}},
        // "表" ends in 0x5C: it is a character, not a separator.
        {Sj("Data\\表\\x"), false, {"Data", Sj("表"), "x"}},
        {"", false, {}},
    };
    for (auto& c : cases) {
        ParsedPath p = ParseWindowsPath(c.in);
        EXPECT_EQ(p.absolute, c.absolute) << c.in;
        EXPECT_EQ(p.parts, c.parts) << c.in;
    }
}

class FsTest : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(FsTest, ResolvesMixedCaseAndBothSeparators) {
    dir.Write("Data/BasicData/SysDataBase.dat", "sys");
    ScopedCwd cwd(dir.path());
    for (const char* p : {"Data\\BasicData\\SysDataBase.dat", "data/basicdata/sysdatabase.DAT",
                          "DATA\\basicData/SYSDATABASE.dat", ".\\Data\\..\\Data\\BasicData\\SysDataBase.dat"}) {
        auto r = Resolve(p);
        ASSERT_TRUE(r) << p;
        EXPECT_EQ(ReadFile(*r), "sys") << p;
    }
    EXPECT_FALSE(Resolve("Data\\BasicData\\Missing.dat"));
    EXPECT_FALSE(Resolve("Data\\Nope\\SysDataBase.dat"));
    EXPECT_EQ(FileSize("data\\basicdata\\sysdatabase.dat"), 3u);
    EXPECT_TRUE(IsDirectory("DATA"));
    EXPECT_FALSE(IsDirectory("Data\\BasicData\\SysDataBase.dat"));
}

TEST_F(FsTest, ExactSpellingWinsOverOtherCases) {
    dir.Write("pic.png", "lower");
    dir.Write("PIC.png", "upper");
    ScopedCwd cwd(dir.path());
    EXPECT_EQ(ReadFile(*Resolve("PIC.png")), "upper");
    EXPECT_EQ(ReadFile(*Resolve("pic.png")), "lower");
    // No exact match: the first in sorted order answers, every time.
    EXPECT_EQ(ReadFile(*Resolve("Pic.png")), "upper");
}

TEST_F(FsTest, DrivePrefixMapsToTheRoot) {
    dir.Write("a.txt", "x");
    std::string winPath = "C:" + dir.path() + "\\A.TXT";
    auto r = Resolve(winPath);
    ASSERT_TRUE(r);
    EXPECT_EQ(ReadFile(*r), "x");
}

TEST_F(FsTest, ShiftJisNamesAreUtf8OnDisk) {
    dir.Write("Data/表示/ピクチャ.png", "jp");
    ScopedCwd cwd(dir.path());
    auto r = Resolve(Sj("data\\表示\\ピクチャ.PNG"));
    ASSERT_TRUE(r);
    EXPECT_EQ(ReadFile(*r), "jp");
    auto list = ListDirectory("Data");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0].name, Sj("表示"));
    EXPECT_TRUE((*list)[0].directory);
}

TEST_F(FsTest, ListingIsSortedByUpperCasedName) {
    for (const char* n : {"b.txt", "A.txt", "_x", "a_1", "C", "Ab"}) dir.Write(n, "1234");
    auto list = ListDirectory(dir.path());
    ASSERT_TRUE(list);
    std::vector<std::string> names;
    for (auto& e : *list) names.push_back(e.name);
    // Upper-cased, '_' (0x5F) sorts after the letters, as on Windows.
    EXPECT_EQ(names, (std::vector<std::string>{"A.txt", "Ab", "a_1", "b.txt", "C", "_x"}));
    EXPECT_EQ((*list)[0].size, 4u);
    EXPECT_FALSE(ListDirectory(dir.path() + "/none"));
}

TEST_F(FsTest, WritesReuseAnExistingFolderSpelling) {
    dir.MakeDir("save");
    ScopedCwd cwd(dir.path());
    ASSERT_TRUE(WriteFileAtomic("Save\\SaveData01.sav", "one", 3));
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/save/SaveData01.sav"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/Save"));
    // Overwrite keeps one file and leaves no temporary behind.
    ASSERT_TRUE(WriteFileAtomic("SAVE\\savedata01.SAV", "two", 3));
    EXPECT_EQ(ReadFile(dir.path() + "/save/SaveData01.sav"), "two");
    int count = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path() + "/save")) (void)e, ++count;
    EXPECT_EQ(count, 1);
    ASSERT_TRUE(MakeDirectories("SAVE\\Sub\\Deeper"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "/save/Sub/Deeper"));
    ASSERT_TRUE(AppendFile("save\\sub\\log.txt", "a", 1));
    ASSERT_TRUE(AppendFile("Save\\SUB\\Log.txt", "b", 1));
    EXPECT_EQ(ReadFile(dir.path() + "/save/Sub/log.txt"), "ab");
    EXPECT_TRUE(RemoveFile("save\\sub\\LOG.TXT"));
    EXPECT_FALSE(RemoveFile("save\\sub\\LOG.TXT"));
}

TEST_F(FsTest, AtomicWriteFailureKeepsTheOldFile) {
    dir.Write("keep.txt", "old");
    ScopedCwd cwd(dir.path());
    // A folder in the way of the target: the rename fails, nothing is lost.
    dir.MakeDir("blocked.sav");
    dir.Write("blocked.sav/inner", "x");
    EXPECT_FALSE(WriteFileAtomic("blocked.sav", "new", 3));
    EXPECT_EQ(ReadFile(dir.path() + "/keep.txt"), "old");
    EXPECT_FALSE(WriteFileAtomic("no\\such\\folder\\f.sav", "x", 1));
}

TEST_F(FsTest, CurrentDirectoryRoundTrips) {
    dir.MakeDir("日本語");
    ScopedCwd cwd(dir.path());
    ASSERT_TRUE(ChangeDirectory(Sj("日本語")));
    std::string cur = CurrentDirectory();
    EXPECT_EQ(text::Cp932ToUtf8(cur), dir.path() + "/日本語");
    EXPECT_FALSE(ChangeDirectory("missing"));
}

TEST(Confine, RefusesNamesThatLeaveTheFolder) {
    struct Case {
        std::string name;
        bool ok;
    } cases[] = {
        {"Save\\a.sav", true}, {"a\\..\\b", true},   {"..\\x", false},  {"a\\..\\..\\x", false},
        {"\\etc\\passwd", false}, {"/etc", false},  {"C:\\x", false},  {"a:b", false},
        {"", false},             {Sj("表\\x"), true}, {"./.", true},    {"a/../../b", false},
    };
    for (auto& c : cases) {
        auto r = ConfineToFolder("G", c.name);
        EXPECT_EQ(r.has_value(), c.ok) << c.name;
        if (r) {
            EXPECT_EQ(*r, "G\\" + c.name);
        }
    }
    EXPECT_FALSE(ConfineToFolder("G", std::string("a\0b", 3)));
}

// Separators at the join count once, as in "base\" + name; each refusal
// says whether the name leaves the folder or is no name at all.
TEST(Confine, JoinInsideFolderCountsSeparatorsAtTheJoinOnce) {
    struct Case {
        std::string name;
        std::optional<std::string> path;
        NameRefusal why;
    } cases[] = {
        {"a", "G\\a", NameRefusal::None},
        {"\\a", "G\\a", NameRefusal::None},
        {"/a", "G\\a", NameRefusal::None},
        {"\\/\\Save\\x", "G\\Save\\x", NameRefusal::None},
        {"\\\\server\\share", "G\\server\\share", NameRefusal::None},
        {"", "G", NameRefusal::None},
        {"\\", "G", NameRefusal::None},
        {"\\..\\x", std::nullopt, NameRefusal::LeavesFolder},
        {"/a/../../x", std::nullopt, NameRefusal::LeavesFolder},
        {"C:\\x", std::nullopt, NameRefusal::LeavesFolder},
        {"\\C:\\x", std::nullopt, NameRefusal::LeavesFolder},
        {"\\ab:c", std::nullopt, NameRefusal::NotAName},
        {std::string("\\a\0b", 4), std::nullopt, NameRefusal::NotAName},
        {Sj("\\表\\x"), "G\\" + Sj("表\\x"), NameRefusal::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NameRefusal why = NameRefusal::NotAName;
        EXPECT_EQ(JoinInsideFolder("G", c.name, &why), c.path);
        EXPECT_EQ(why, c.why);
    }
    // ConfineToFolder itself keeps refusing a leading separator.
    NameRefusal why = NameRefusal::None;
    EXPECT_FALSE(ConfineToFolder("G", "\\a", &why));
    EXPECT_EQ(why, NameRefusal::LeavesFolder);
    EXPECT_FALSE(ConfineToFolder("G", "", &why));
    EXPECT_EQ(why, NameRefusal::NotAName);
}

TEST(Confine, EndsInFileNameLooksAtTheLastComponent) {
    struct Case {
        std::string path;
        bool file;
    } cases[] = {
        {"a", true},      {"Save\\a", true}, {"Save/a", true}, {"", false},         {"\\", false},
        {"Save\\", false}, {"Save/", false},   {"a\\.", false}, {"a\\..", false}, {"..", false},
        // The trail byte of 表 is a backslash: it ends a name, not a folder.
        {Sj("Save\\表"), true},
    };
    for (const Case& c : cases) EXPECT_EQ(EndsInFileName(c.path), c.file) << c.path;
}

TEST(Wildcard, WindowsPatterns) {
    struct Case {
        std::string pattern;
        std::string name;
        bool match;
    } cases[] = {
        {"*.*", "anything", true},   {"*", "x.y", true},          {"*.png", "A.PNG", true},
        {"*.png", "a.pngx", false},  {"a?c", "abc", true},        {"a?c", "ac", false},
        {"data*", "DATABASE", true}, {"*base*", "DataBase.dat", true}, {"x*.*", "x", true},
        {"*.dat", "a.dat.bak", false}, {"?", "", false},         {"", "", true},
        {"*.txt", Sj("表.txt"), true},  {"?.txt", Sj("表.txt"), true},
        // Case folds only single bytes: ア (83 41) and ヂ (83 61) differ
        // in a trail byte that reads as a letter.
        {Sj("ア*"), Sj("ヂ.png"), false}, {Sj("ヂ.PNG"), Sj("ヂ.png"), true},
    };
    for (auto& c : cases) EXPECT_EQ(MatchWildcard(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
}

}  // namespace
}  // namespace vorn::fs

namespace vorn::fs {
namespace {

TEST(FsFreeBytes, AnExistingFolderAnswersAMissingOneDoesNot) {
    vorn::test::TempDir dir;
    const std::optional<uint64_t> free = FreeBytes(dir.path());
    ASSERT_TRUE(free.has_value());
    EXPECT_GT(*free, 0u);
    EXPECT_FALSE(FreeBytes(dir.path() + "/no/such/folder").has_value());
}

// Names as the file system holds them come back byte for byte from their
// CP932 form; what CP932 spells stays readable, everything else is escaped.
TEST(DiskNames, RoundTripAnyBytesAndKeepWhatCp932Spells) {
    struct Case {
        std::string disk;
        std::string cp932;  // "" when only the round trip is checked
    } cases[] = {
        {"Data", "Data"},
        {"日本語のゲーム", Sj("日本語のゲーム")},
        {"jeu-é über", "jeu-|C3|A9 |C3|BCber"},
        {"a|b\\c", "a|7Cb|5Cc"},
        {"latin1-\xFC", "latin1-|FC"},           // not UTF-8 at all
        {"cut-\xE3\x81", "cut-|E3|81"},           // a sequence cut short
        {"表|示", Sj("表") + "|7C" + Sj("示")},  // "表" ends in 0x5C itself
        {"〜～∥‖－−", ""},                      // characters CP932 maps together
        {"😀 emoji", "|F0|9F|98|80 emoji"},
        // Windows takes no byte below 0x20 into a name; DEL it does.
        {"line\nfeed\ttab\x1B[2J\x7F", "line|0Afeed|09tab|1B[2J\x7F"},
    };
    for (const Case& c : cases) {
        const std::string cp932 = DiskToCp932(c.disk);
        if (!c.cp932.empty()) {
            EXPECT_EQ(cp932, c.cp932) << c.disk;
        }
        EXPECT_EQ(Cp932ToDisk(cp932), c.disk) << c.disk;
        // A program path built on it still splits where it should.
        EXPECT_EQ(ParseWindowsPath(cp932 + "\\x").parts.size(), 2u) << c.disk;
    }
    // A '|' that starts no escape is taken as written.
    EXPECT_EQ(Cp932ToDisk("a|zz|4"), "a|zz|4");
}

// A lead byte without its trail takes no byte with it: names that differ
// after one stay apart on disk, and a '/' or '*' after one keeps its meaning.
// Bytes that begin no character are those bytes on disk.
TEST(DiskNames, ALeadByteWithoutItsTrailKeepsTheNextByte) {
    const struct {
        std::string cp932, disk;
    } names[] = {
        {"pic\x81.png", "pic\x81.png"},
        {"pic\x81,png", "pic\x81,png"},
        {"\x81\x7F", "\x81\x7F"},
        {Sj("表") + "\x81", "表\x81"},
        // A pair no character has: its lead byte, then the next byte read
        // on its own (here a half-width katakana).
        {"\x85\xC3x", "\x85\xEF\xBE\x83x"},
        {"\x80\xA0\xFD\xFE\xFF", "\x80\xA0\xFD\xFE\xFF"},
    };
    for (const auto& c : names) EXPECT_EQ(Cp932ToDisk(c.cp932), c.disk) << c.cp932;
    const struct {
        std::string path;
        std::vector<std::string> parts;
    } paths[] = {
        {"a\x81/b", {"a\x81", "b"}},
        {"a\x81\\b", {"a\x81\\b"}},  // 0x5C is a trail byte: one character
        {std::string("a\x81\0b", 4), {"a\x81"}},
    };
    for (const auto& c : paths) EXPECT_EQ(ParseWindowsPath(c.path).parts, c.parts) << c.path;
    EXPECT_TRUE(MatchWildcard("\x81*", "\x81.png"));
}

// Every name of up to three bytes drawn from bytes that begin characters,
// begin none, or take part in either: no two find the same file, and each
// one that reads as itself comes back from its disk name as it was, so the
// game finds its own name in a listing. Only the pairs CP932 gives one
// character twice are left out (no byte here leads into them).
TEST(DiskNames, NamesThatDifferFindDifferentFiles) {
    const std::string bytes = std::string("a.@I\x7F\x80\x81\x85\x9F\xA0\xBC\xC3\xE3\xEF\xFD\xFF");
    std::vector<std::string> names;
    for (char a : bytes) {
        names.push_back(std::string(1, a));
        for (char b : bytes) {
            names.push_back(std::string{a, b});
            for (char c : bytes) names.push_back(std::string{a, b, c});
        }
    }
    std::map<std::string, std::string> seen;  // disk name -> CP932 name
    for (const std::string& name : names) {
        const std::string disk = Cp932ToDisk(name);
        const auto [at, fresh] = seen.emplace(disk, name);
        EXPECT_TRUE(fresh) << "\"" << text::PrintableUtf8Line(name) << "\" and \"" << text::PrintableUtf8Line(at->second)
                           << "\" share a disk name";
        // A name ending in a lead byte alone would take a separator after it.
        size_t last = 0;
        for (size_t i = 0; i < name.size(); i += text::CharSize(name, i)) last = i;
        const bool loneLeadAtEnd =
            last + 1 == name.size() && text::IsLeadByte(static_cast<unsigned char>(name[last]));
        const std::string back = DiskToCp932(disk);
        if (!loneLeadAtEnd) {
            EXPECT_EQ(back, name) << text::PrintableUtf8Line(name);
        }
        EXPECT_EQ(Cp932ToDisk(back), disk) << text::PrintableUtf8Line(name);
    }
    // "！" and a pair no character has followed by the bytes of its UTF-8.
    EXPECT_NE(Cp932ToDisk(Sj("！")), Cp932ToDisk("\xEF\xBC\x81"));
}

// Disk names in any bytes come back byte for byte from their CP932 form, and
// that form still splits where a program path should, into itself. "Ы" is
// 0x84 0x5C in CP932: a lone 0x85 before it would take its 0x84 as a trail.
TEST(DiskNames, AnyDiskNameComesBackAndSplitsAsOne) {
    const std::string names[] = {
        "pic\x81", "x\xE3", "\x81\x81", "\x85\\x", "\x85|41", "\xEF\x80\x80", "\xE3" "A", "caf\xE9-\x81.png",
        "\xC0\xAF", "\xED\xA0\x80", "\x9B[31m", "\x85Ы", "\x85Ыa", "\x85Ы\\*", "\xE0表示",
        "\x85\xD0\xAB\\*.*\x85\xD0\xBB\\*.*\\\\\xFF\xFF\xFF\xFF\xFF\xFFL",  // found by the path fuzz target
    };
    for (const std::string& disk : names) {
        const std::string cp932 = DiskToCp932(disk);
        EXPECT_EQ(Cp932ToDisk(cp932), disk) << text::PrintableUtf8Line(disk);
        EXPECT_EQ(ParseWindowsPath(cp932 + "\\x").parts, (std::vector<std::string>{cp932, "x"}))
            << text::PrintableUtf8Line(disk);
    }
}

// A text that holds a program path shows the path's name as the disk has
// it: each escape the disk-name conversion writes is the byte it stands
// for, the rest the text's own characters. What that conversion never
// writes stays as it is: an escape of another ASCII byte, lower-case
// digits, a '|' that is a trail byte.
TEST(DiskNames, TextsNameFilesAsTheDiskDoes) {
    const std::string bad = "\xEF\xBF\xBD";
    for (const std::string disk : {"/jeu-é über", "/a|b\\c", "/😀", "/latin1-\xFC", "/cut-\xE3\x81", "/〜～∥‖－−",
                                   "/\x9B[31m", "/表|示"}) {
        const std::string path = DiskToCp932(disk) + "\\Data\\" + Sj("ピクチャ.png");
        EXPECT_EQ(TextWithDiskNames(Sj("ファイル ") + path + Sj(" が見つかりません")),
                  "ファイル " + disk + "\\Data\\ピクチャ.png が見つかりません")
            << text::PrintableUtf8Line(disk);
    }
    const struct {
        std::string cp932, utf8;
    } texts[] = {
        {"HP|41|7c|zz|C", "HP|41|7c|zz|C"},
        {Sj("ポ") + "C3|A9", "ポC3\xA9"},  // "ポ" ends in 0x7C
        {"\x81.map", bad + ".map"},        // as Cp932ToUtf8 gives it
        {"", ""},
    };
    for (const auto& t : texts) EXPECT_EQ(TextWithDiskNames(t.cp932), t.utf8) << text::PrintableLine(t.cp932);
    // A byte below 0x20 of a name shows as '?': a line feed there never
    // breaks the text's line. The text's own line feeds stay.
    EXPECT_EQ(TextWithDiskNames(DiskToCp932("/a\nb\tc\x1B[2J") + Sj("\\d.png が\r\nない")),
              "/a?b?c?[2J\\d.png が\r\nない");
}

TEST_F(FsTest, NamesDifferingInALoneLeadByteAreDifferentFiles) {
    ScopedCwd cwd(dir.path());
    ASSERT_TRUE(MakeDirectories("Save"));
    const std::string names[] = {"pic\x81.png", "pic\x9F.png", "pic\xE0.png", "pic\x80.png", "pic\x85\x40.png",
                                 "pic\x85\x41.png"};
    for (const std::string& name : names) ASSERT_TRUE(WriteFileAtomic("Save\\" + name, name.data(), name.size()));
    for (const std::string& name : names) {
        const WholeFile read = ReadWholeFile("save\\" + name, name.size());
        EXPECT_EQ(std::string(read.bytes.begin(), read.bytes.end()), name);
    }
    const auto list = ListDirectory("Save");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), std::size(names));
    // Listed as the game named them, so that each opens again by its name.
    std::set<std::string> listed;
    for (const DirEntry& e : *list) listed.insert(e.name);
    EXPECT_EQ(listed, std::set<std::string>(std::begin(names), std::end(names)));
}

TEST_F(FsTest, AFolderNamedOutsideCp932HoldsTheGamesShiftJisNames) {
    dir.Write("jeu-é über/Data/表示/ピクチャ.png", "jp");
    dir.Write("jeu-é über/Save/\xFC.sav", "latin");
    ScopedCwd cwd(dir.path() + "/jeu-é über");
    const std::string here = CurrentDirectory();
    EXPECT_EQ(Cp932ToDisk(here), dir.path() + "/jeu-é über");
    auto r = Resolve(here + "\\data\\" + Sj("表示\\ピクチャ.PNG"));
    ASSERT_TRUE(r);
    EXPECT_EQ(ReadFile(*r), "jp");
    // Listed names open again, whatever they hold.
    auto list = ListDirectory(here + "\\Save");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0].name, "\xFC.sav");  // a lead byte alone, as the game would name it
    EXPECT_EQ(ReadFile(*Resolve("Save\\" + (*list)[0].name)), "latin");
    ASSERT_TRUE(WriteFileAtomic(here + "\\Game.ini", "ini", 3));
    EXPECT_EQ(ReadFile(dir.path() + "/jeu-é über/Game.ini"), "ini");
    ASSERT_TRUE(ChangeDirectory(here + "\\Data"));
    ASSERT_TRUE(ChangeDirectory(here));
    EXPECT_EQ(CurrentDirectory(), here);
}

}  // namespace
}  // namespace vorn::fs
