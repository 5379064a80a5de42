#include <filesystem>

#include "game/core/base_utils.h"
#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "media/base/load_report.h"
#include "media/base/log.h"
#include "platform/fs/fs.h"
#include "platform/text/text.h"
#include "tests/game/commands/commands_fixture.h"
#include "tests/support/log_lines.h"
#include "tests/support/temp_dir.h"

namespace vorn {
namespace {

using test::kS0;
using test::kV0;

constexpr int32_t Flags(int kind, int operation, bool indirect = false, bool cancel = false) {
    return kind | (indirect ? 0x10 : 0) | operation << 8 | (cancel ? 0x1000 : 0);
}

class StringCommandTest : public test::CommandsTest {
protected:
    void Op(int32_t target, int32_t flags, int32_t a3 = 0, std::string text = {}) {
        Run(test::CommandListBuilder().Add({122, target, flags, a3}, 0, {std::move(text)}));
    }
};

TEST_F(StringCommandTest, SourcesAndCuts) {
    SetS(1, "a\r\nb\r\nc");
    Op(kS0 + 5, Flags(1, 3), kS0 + 1);
    EXPECT_EQ(S(5), "a\r");
    EXPECT_EQ(S(1), "b\r\nc");
    SetS(1, "one line");
    Op(kS0 + 5, Flags(1, 3), kS0 + 1);
    EXPECT_EQ(S(5), "one line");
    EXPECT_EQ(S(1), "");
    SetS(1, "x\ny\rz");
    Op(kS0 + 5, Flags(1, 2), kS0 + 1);
    EXPECT_EQ(S(5), "x");
    EXPECT_EQ(S(1), "x\ny\rz");  // operation 2 leaves the source
    // Kind 2: argument 3 is the source variable, or names it.
    SetS(1, "p\r\nq");
    Op(kS0 + 5, Flags(2, 3), kS0 + 1);
    EXPECT_EQ(S(5), "p\r");
    EXPECT_EQ(S(1), "q");  // after the first LF only
    SetV(6, kS0 + 2);
    SetS(2, "m\nn");
    Op(kS0 + 5, Flags(2, 3), kV0 + 6);
    EXPECT_EQ(S(5), "m");
    EXPECT_EQ(S(2), "n");
    // First character, double-byte aware.
    const std::string aiu = text::Sjis("あいう");
    SetS(1, aiu);
    Op(kS0 + 5, Flags(1, 4), kS0 + 1);
    EXPECT_EQ(S(5), text::Sjis("あ"));
    EXPECT_EQ(S(1), text::Sjis("いう"));
    SetS(1, "\x82");  // a lead byte whose trail is missing
    Op(kS0 + 5, Flags(1, 4), kS0 + 1);
    EXPECT_EQ(S(5), "\x82");
    EXPECT_EQ(S(1), "");
    Op(kS0 + 5, Flags(1, 4), kS0 + 1);
    EXPECT_EQ(S(5), "");
    // Append, indirect target, integer targets, escape codes.
    SetS(5, "ab");
    Op(kS0 + 5, Flags(0, 1), 0, "cd");
    EXPECT_EQ(S(5), "abcd");
    SetV(7, kS0 + 3);
    SetV(0, 42);
    Op(kV0 + 7, Flags(0, 0, true), 0, "v=\\v[0]");
    EXPECT_EQ(S(3), "v=42");
    for (auto [source, number] : {std::pair{"12abc", 12}, {"abc", 0}, {" -9", -9}, {"99999999999", 2147483647}}) {
        Op(kV0 + 8, Flags(0, 0), 0, source);
        EXPECT_EQ(V(8), number) << source;
    }
    EXPECT_TRUE(reports.errorBoxes().empty());
}

class StringFileTest : public StringCommandTest {
protected:
    test::TempDir dir;
    std::string game;
    std::unique_ptr<test::ScopedCwd> cwd;
    std::string savedProgramFolder = ProgramFolder;

    void SetUp() override {
        game = dir.MakeDir("game");
        dir.Write("outside.txt", "secret");
        cwd = std::make_unique<test::ScopedCwd>(game);
        ProgramFolder = ProgramFolderOf(text::Utf8ToCp932(game + "/player"));
    }
    void TearDown() override {
        cwd.reset();
        ProgramFolder = savedProgramFolder;
        TestPlayFlag = 0;
    }
};

TEST_F(StringFileTest, ReadsThroughTheResolver) {
    dir.Write("game/Data/Text/Letter.txt", "Dear \\v[0],\r\nline 2");
    dir.Write("game/Data/Text/手紙.Txt", text::Sjis("手紙です"));
    SetV(0, 5);
    struct Case {
        std::string name, expected;
    } cases[] = {
        {"Data\\TEXT\\letter.TXT", "Dear 5,\r\nline 2"},
        {"data/text/Letter.txt", "Dear 5,\r\nline 2"},
        {text::Sjis("Data\\Text\\手紙.tXT"), text::Sjis("手紙です")},
        {"Data\\Text\\none.txt", "<NoFile>"},
        {"..\\outside.txt", "<NoFile>"},
        {"Data\\..\\..\\outside.txt", "<NoFile>"},
        {"", "<NoFile>"},
    };
    for (const Case& c : cases) {
        Op(kS0 + 1, Flags(0, 5), 0, c.name);
        EXPECT_EQ(S(1), c.expected) << c.name;
    }
    // A file with a zero byte reads up to it.
    dir.Write("game/z.txt", std::string("ab\0cd", 5));
    Op(kS0 + 1, Flags(0, 5), 0, "Z.TXT");
    EXPECT_EQ(S(1), "ab");
}

// A string variable takes the first 16 MB of a text file; a longer file is
// cut there, and the cut is named on standard error and in the log, once a
// run for each file, however often the game reads it. A file of 2 GB or
// more, whose size the file layer cannot give, is cut the same way. (The
// text ends at its first zero byte: files padded with zeros are cut and
// named as any other, and cost no 16 MB of text to expand.)
TEST_F(StringFileTest, AFileOver16MbIsCutThereAndTheCutNamedOnce) {
    constexpr size_t kCut = size_t{16} << 20;
    auto padded = [&](const std::string& name, const std::string& text, uint64_t size) {
        const std::string file = dir.Write("game/Data/" + name, text);
        std::filesystem::resize_file(file, size);  // sparse: the zeros take no disk
    };
    dir.Write("game/Data/Over.txt", std::string(kCut, 'o') + "!");
    padded("Exact.txt", "exact", kCut);
    padded("Twice.txt", "twice", kCut + 1);
    padded("Huge.txt", "huge", (uint64_t{2} << 30) + 1);
    struct Case {
        std::string name;
        int reads;
        size_t length;
        bool cut;
    } cases[] = {
        {"Data\\Over.txt", 1, kCut, true},
        {"Data\\Exact.txt", 1, 5, false},
        {"Data\\Twice.txt", 2, 5, true},
        {"Data\\Huge.txt", 1, 4, true},
    };
    test::TempDir logDir;
    SetStartupDirectory(logDir.path());
    ForgetReportedLines();
    testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        for (int read = 0; read < c.reads; ++read) {
            SetS(1, "");
            Op(kS0 + 1, Flags(0, 5), 0, c.name);
            EXPECT_EQ(S(1).size(), c.length) << c.name;
        }
    }
    EXPECT_EQ(S(1), "huge");
    const std::string err = testing::internal::GetCapturedStderr();
    SetStartupDirectory("");
    const std::string log = test::ReadFile(logDir.path() + "/Log.txt");
    for (const Case& c : cases) {
        const std::string said = "text file \"" + c.name +
                                 "\" is over 16 MB: a string variable takes its first 16777216 bytes";
        EXPECT_EQ(test::CountOf(err, "vorn: " + said + "\n"), c.cut ? 1u : 0u) << err;
        if (c.cut) {
            EXPECT_TRUE(test::StandsOnceAsALogLine(log, said)) << log;
        }
    }
    EXPECT_EQ(test::CountOf(err, "vorn: "), 3u) << err;
    EXPECT_TRUE(reports.errorBoxes().empty());
}

TEST_F(StringFileTest, WritesWithCarriageReturns) {
    dir.MakeDir("game/Save");
    SetS(1, text::Sjis("一行目\n二行目\n"));
    Op(kS0 + 1, Flags(0, 6), 0, text::Sjis("save\\メモ.txt"));
    EXPECT_EQ(test::ReadFile(game + "/Save/メモ.txt"), text::Sjis("一行目\r\n二行目\r\n"));
    EXPECT_FALSE(std::filesystem::exists(game + "/save"));  // the folder's own spelling was kept
    EXPECT_EQ(S(1), text::Sjis("一行目\n二行目\n"));  // nothing stored
    EXPECT_TRUE(reports.errorBoxes().empty());
    // Refused names and missing folders: the cannot-write box, nothing written.
    for (std::string name : {"..\\outside.txt", "Nowhere\\x.txt", "\\tmp\\x.txt"}) {
        Op(kS0 + 1, Flags(0, 6), 0, name);
        ASSERT_FALSE(reports.errorBoxes().empty()) << name;
        EXPECT_EQ(reports.errorBoxes().back().line1,
                  text::Sjis("ファイルを出力できませんでした、アクセス制限されている可能性があります"));
        EXPECT_EQ(reports.errorBoxes().back().line2, name);
    }
    EXPECT_EQ(test::ReadFile(dir.path() + "/outside.txt"), "secret");
    const size_t boxes = reports.errorBoxes().size();
    Op(kS0 + 1, Flags(0, 6), 0, "");
    EXPECT_EQ(reports.errorBoxes().size(), boxes);  // an empty name is reported in test play only
    TestPlayFlag = 1;
    Op(kS0 + 1, Flags(0, 6), 0, "");
    ASSERT_EQ(reports.errorBoxes().size(), boxes + 1);
    EXPECT_EQ(reports.errorBoxes().back().line1,
              text::Sjis("[文字列操作] テスト専用エラー:書き込み先が空欄です。ファイル出力しませんでした。"));
}

TEST_F(StringFileTest, ListsFoldersSortedWithoutChangingTheCurrentFolder) {
    dir.Write("game/Data/b.txt", "");
    dir.Write("game/Data/A.txt", "");
    dir.Write("game/Data/手紙.txt", "");
    dir.MakeDir("game/Data/Sub");
    dir.Write("game/Odd/!first", "");
    dir.Write("game/Odd/#hash", "");
    dir.Write("game/Odd/Z", "");
    const std::string before = fs::CurrentDirectory();
    struct Case {
        std::string folder, expected;
    } cases[] = {
        {"data", "A.txt\nb.txt\nSub\n" + std::string(text::Sjis("手紙.txt"))},
        // Names that sort before "." and "..": those two are listed first, as
        // Windows lists them, and leave no empty line between the names.
        {"Odd", "!first\n#hash\nZ"},
        {"Missing", "Data\nOdd"},
        {"..", "Data\nOdd"},
        {"", "Data\nOdd"},
    };
    for (const Case& c : cases) {
        Op(kS0 + 1, Flags(0, 7), 0, c.folder);
        EXPECT_EQ(S(1), c.expected) << c.folder;
        EXPECT_EQ(fs::CurrentDirectory(), before);
    }
}

TEST_F(StringCommandTest, KeyboardInput) {
    MainInterpreterState& main = MainInterpreter();
    main.fontSize = 20;
    DisplayScale = 2;
    SetV(1, 0);
    SetS(5, "old");
    Op(kS0 + 5, Flags(3, 1, false, true), kV0 + 1);
    DisplayScale = 1;
    ASSERT_EQ(world.keyInput.made.size(), 1u);
    EXPECT_EQ(world.keyInput.made[0], std::make_pair(1, true));  // a length of 0 is taken as 1
    EXPECT_EQ(world.keyInput.fontSize, 40);
    EXPECT_EQ(world.keyInput.active, 1);
    EXPECT_EQ(main.textInputResult, 1);
    EXPECT_EQ(S(5), "");  // emptied while the input runs
    EXPECT_EQ(it.textInputHandle, 1);
    world.keyInput.inputs[1].state = 2;  // cancelled
    it.RunInterpreter();
    EXPECT_EQ(S(5), "old");
    EXPECT_EQ(main.textInputResult, -1);

    SetV(1, 2000000000);
    Op(kS0 + 5, Flags(3, 0), kV0 + 1);
    EXPECT_EQ(world.keyInput.made.back(), std::make_pair(kKeyInputLimit, false));
    world.keyInput.inputs[2] = {1, "typed"};
    it.RunInterpreter();
    EXPECT_EQ(S(5), "typed");
    EXPECT_EQ(main.textInputResult, 0);

    // An input that cannot be made changes nothing but the result.
    world.keyInput.refuseMake = true;
    Op(kS0 + 5, Flags(3, 0), 10);
    EXPECT_EQ(S(5), "typed");
    EXPECT_EQ(main.textInputResult, -1);
    EXPECT_EQ(it.textInputHandle, 0);
}

}  // namespace
}  // namespace vorn
