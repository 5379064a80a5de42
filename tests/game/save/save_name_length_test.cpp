// Save names against the length of names the disk takes: a name the file
// system cannot hold (in its bytes on disk, UTF-8, with the suffix of the
// temporary file the write goes through) is refused before anything is
// written, with the name, its bytes and the most it may take.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "game/core/input_log.h"
#include "game/save/save_writer.h"
#include "platform/fs/fs.h"
#include "platform/text/text.h"
#include "tests/game/save/save_fixture.h"

namespace vorn::test {
namespace {

std::string Repeat(const std::string& unit, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) out += unit;
    return out;
}

// Every file and folder below `root`, relative.
std::set<std::string> Tree(const std::string& root) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        names.insert(std::filesystem::relative(entry.path(), root).string());
    return names;
}

class SaveNameLength : public SaveTest {
protected:
    void SetUp() override {
        const long nameMax = ::pathconf(dir.path().c_str(), _PC_NAME_MAX);
        ASSERT_GT(nameMax, 0);
        nameMax_ = size_t(nameMax);
        // The cases below need the common limit (255 on Linux's file
        // systems) to be below what 90 katakana take.
        ASSERT_LT(nameMax_, 270 + fs::kAtomicWriteSuffix.size());
    }
    // The most a save's own file name may take: the rest is the temporary
    // file's suffix.
    size_t FileRoom() const { return nameMax_ - fs::kAtomicWriteSuffix.size(); }
    size_t nameMax_ = 0;
};

TEST_F(SaveNameLength, ANameLongerThanTheDiskTakesIsRefusedBeforeWriting) {
    const std::string kana80 = Repeat("ア", 80), kana90 = Repeat("ア", 90);
    struct Case {
        std::string name;  // UTF-8
        bool saved;
        std::string part;  // the name the cause gives
        size_t bytes, room;
    };
    const Case cases[] = {
        {kana80, true, "", 0, 0},
        {kana90, false, kana90, 270, FileRoom()},
        {"Save\\" + kana90, false, kana90, 270, FileRoom()},
        // At the edge, in single bytes: the file's name and the suffix of
        // its temporary file fill the name exactly.
        {std::string(FileRoom(), 'f'), true, "", 0, 0},
        {std::string(FileRoom() + 1, 'f'), false, std::string(FileRoom() + 1, 'f'), FileRoom() + 1, FileRoom()},
        // A folder to be made takes the whole name; its temporary file's
        // suffix is the file's alone.
        {std::string(nameMax_, 'd') + "\\x", true, "", 0, 0},
        {std::string(nameMax_ + 1, 'd') + "\\x", false, std::string(nameMax_ + 1, 'd'), nameMax_ + 1, nameMax_},
    };
    ASSERT_TRUE(SaveGame(SlotStore(), 3, true, kDefaultSaveName));
    const std::vector<uint8_t> kept = ReadBytes("Save/SaveData03.sav");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 40));
        const std::string name = text::Utf8ToCp932(c.name);
        const std::set<std::string> before = Tree(dir.path());
        const size_t boxes = Boxes(), entries = ReplayLog.kinds.size();
        EXPECT_EQ(SaveGame(SlotStore(), 0, true, name), c.saved);
        if (c.saved) {
            EXPECT_EQ(Boxes(), boxes);
            std::string onDisk = c.name;
            std::replace(onDisk.begin(), onDisk.end(), '\\', '/');
            EXPECT_TRUE(FileExists(onDisk));
            continue;
        }
        ASSERT_EQ(Boxes(), boxes + 1);
        const ReportRecorder::ErrorBox& box = reports->errorBoxes().back();
        EXPECT_EQ(text::Cp932ToUtf8(box.line1), "セーブデータ「" + c.name + "」を保存できませんでした");
        EXPECT_EQ(text::Cp932ToUtf8(box.line2), "セーブ名の「" + c.part + "」はディスク上で" +
                                                    std::to_string(c.bytes) + "バイトあり、" +
                                                    std::to_string(c.room) + "バイトまでしか置けません");
        EXPECT_EQ(text::Cp932ToUtf8(box.line3), "前のセーブファイルはそのまま残っています");
        // Refused as the other names are: no folder, no temporary file, no
        // entry in the input log.
        EXPECT_EQ(Tree(dir.path()), before);
        EXPECT_EQ(ReplayLog.kinds.size(), entries);
    }
    EXPECT_EQ(ReadBytes("Save/SaveData03.sav"), kept);
}

// A path longer than the system takes, of names that each fit: refused for
// the path, before a folder of it is made.
TEST_F(SaveNameLength, APathLongerThanTheSystemTakesIsRefusedBeforeAFolderIsMade) {
    const long pathMax = ::pathconf(dir.path().c_str(), _PC_PATH_MAX);
    ASSERT_GT(pathMax, 0);
    std::string name;
    while (dir.path().size() + 1 + name.size() < size_t(pathMax)) name += "a\\";
    name += "x";
    const std::set<std::string> before = Tree(dir.path());
    EXPECT_FALSE(SaveGame(SlotStore(), 0, true, name));
    ASSERT_EQ(Boxes(), 1u);
    const std::string cause = text::Cp932ToUtf8(reports->errorBoxes()[0].line2);
    const size_t bytes = dir.path().size() + 1 + name.size();
    const size_t room = size_t(pathMax) - 1 - fs::kAtomicWriteSuffix.size();
    EXPECT_EQ(cause, "セーブファイルのパスはディスク上で" + std::to_string(bytes) + "バイトあり、" +
                         std::to_string(room) + "バイトまでしか置けません");
    EXPECT_EQ(Tree(dir.path()), before);
}

// The log of a test play names the refused save's path and what it met.
TEST_F(SaveNameLength, TheLogNamesTheRefusalAndItsBytes) {
    const std::string name = text::Utf8ToCp932(Repeat("ア", 90));
    const std::string lines = LoggedWhile([&] { EXPECT_FALSE(SaveGame(SlotStore(), 0, true, name)); });
    const std::string want = "save refused, a name of its path is longer than the disk takes (270 bytes, at most " +
                             std::to_string(FileRoom()) + "): " + text::Utf8ToCp932(dir.path()) + "/" + name +
                             "\r\n";
    EXPECT_NE(lines.find(want), std::string::npos) << text::Cp932ToUtf8(lines);
}

}  // namespace
}  // namespace vorn::test
