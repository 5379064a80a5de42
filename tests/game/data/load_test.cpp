// Loading through the media library's file functions, over a temporary game folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/data/common_event.h"
#include "game/data/data_file.h"
#include "game/data/database.h"
#include "game/data/game_basic_data.h"
#include "game/data/tileset.h"
#include "media/base/load_report.h"
#include "platform/text/text.h"
#include "tests/support/byte_writer.h"
#include "tests/support/game_dat_fixture.h"
#include "tests/support/report_recorder.h"
#include "tests/support/temp_dir.h"

namespace vorn {
namespace {

// Writes data files into a temporary folder, makes it the working directory and runs the loaders
// on them through relative paths. The tests look at what a loader returns or stores and at which
// boxes it shows, as caught by a recorder. Game.dat loads into the one shared BasicData(), so the
// fixture sets that back to its defaults before and after each test, and no test sees another's
// values. The folder is declared before the working directory, so at the end the directory is
// restored before the folder is destroyed.
class GameFolder : public ::testing::Test {
protected:
    GameFolder() : cwd(dir.path()) { BasicData() = GameBasicData(); }
    ~GameFolder() override { BasicData() = GameBasicData(); }

    // The string is built from the byte range, so zero bytes are kept and do not end the content.
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        dir.Write(name, std::string(bytes.begin(), bytes.end()));
    }

    test::TempDir dir;
    test::ScopedCwd cwd;
    test::ReportRecorder reports;
};

TEST_F(GameFolder, GameDatLoadsIntoTheBasicData) {
    test::GameDatFixture f = test::BuildGameDatFixture();
    // The settings are one byte each after the four-byte count, so + 4 + n is setting n. The
    // loader replaces all three values set here: 0 becomes 1, 24 becomes 32 and 0 becomes 60,
    // while setting 5, left alone, reads 105.
    f.plain[f.settingCountAt + 4 + 3] = 0;   // MIDI use 0 in the file
    f.plain[f.settingCountAt + 4 + 0] = 24;  // no such tile size
    f.plain[f.settingCountAt + 4 + 4] = 0;   // no frame rate
    Write("GAME.DAT", f.File());             // found whatever its case on disk

    ASSERT_TRUE(LoadGameDat("Game.dat"));
    EXPECT_TRUE(reports.errorBoxes().empty());
    EXPECT_TRUE(reports.messageBoxes().empty());
    const GameBasicData& d = BasicData();
    EXPECT_EQ(d.String(kStringTitle), test::GameDatFixture::Title());
    EXPECT_EQ(d.String(kStringArchiveKey), "Vorn!");
    EXPECT_EQ(d.settings.size(), 20u);
    EXPECT_EQ(d.Setting(kSettingMidiUse), 1);
    EXPECT_EQ(d.Setting(kSettingTileSize), 32);
    EXPECT_EQ(d.Setting(kSettingFrameRate), 60);
    EXPECT_EQ(d.Setting(5), 105);
}

TEST_F(GameFolder, MissingGameDatShowsTheMessageBoxAndFails) {
    ASSERT_FALSE(LoadGameDat("Game.dat"));
    ASSERT_EQ(reports.messageBoxes().size(), 1u);
    const auto& box = reports.messageBoxes()[0];
    EXPECT_EQ(text::Cp932ToUtf8(box.text), "基本情報データ Game.dat がありません");
    EXPECT_EQ(text::Cp932ToUtf8(box.caption), "読み込みエラー");
    EXPECT_EQ(box.buttons, MessageBoxButtons::OkCancel);
    EXPECT_TRUE(reports.errorBoxes().empty());
    // A failed load must leave the shared data as a new GameBasicData has it.
    EXPECT_EQ(BasicData().String(kStringTitle), GameBasicData().String(kStringTitle));
}

TEST_F(GameFolder, WrongEndByteIsReportedAndTheGameGoesOn) {
    test::GameDatFixture f = test::BuildGameDatFixture();
    // Only the end byte is wrong, so the load reports the damage but still returns true and keeps
    // the key and the frame rate from the file.
    f.plain[f.endByteAt] = 0xC3;
    Write("Game.dat", f.File());
    ASSERT_TRUE(LoadGameDat("Game.dat"));
    ASSERT_EQ(reports.errorBoxes().size(), 1u);
    EXPECT_EQ(text::Cp932ToUtf8(reports.errorBoxes()[0].line1), "基本情報データ Game.dat が破損しています");
    EXPECT_EQ(reports.errorBoxes()[0].line2, "");
    EXPECT_EQ(BasicData().String(kStringArchiveKey), "Vorn!");
    EXPECT_EQ(BasicData().Setting(kSettingFrameRate), 30);
}

TEST_F(GameFolder, DamagedGameDatIsReportedAndLeavesTheDefaults) {
    const std::string defaultTitle = GameBasicData().String(kStringTitle);
    test::GameDatFixture truncated = test::BuildGameDatFixture();
    std::vector<uint8_t> file = truncated.File();
    file.resize(truncated.firstStringAt + 6);
    test::GameDatFixture absurd = test::BuildGameDatFixture();
    // Asks for far more settings than the file has bytes, so the count has to be checked against
    // what is left.
    absurd.Patch(absurd.settingCountAt, 0x7FFFFFFF);
    for (const std::vector<uint8_t>& bytes : {file, absurd.File(), std::vector<uint8_t>{1, 2, 3}}) {
        Write("Game.dat", bytes);
        // A recorder for each file, so that one box is the right count on every pass instead of
        // growing to three.
        test::ReportRecorder one;
        EXPECT_FALSE(LoadGameDat("Game.dat"));
        ASSERT_EQ(one.errorBoxes().size(), 1u);
        EXPECT_EQ(text::Cp932ToUtf8(one.errorBoxes()[0].line1), "基本情報データ Game.dat が破損しています");
        EXPECT_TRUE(one.messageBoxes().empty());
        EXPECT_EQ(BasicData().String(kStringTitle), defaultTitle);
        EXPECT_EQ(BasicData().Setting(kSettingTileSize), 32);
    }
}

TEST_F(GameFolder, ScrambledDataFileLoadsFromTheDataFolder) {
    test::ByteWriter b;
    // Twenty bytes come first and the cursor starts after them: the first value it gives is 42.
    b.Zeros(20).I32(42).Str32("name").U8(0x66);
    Write("Data/Map001.mps", test::FinishScrambled(b.bytes(), test::kMapHeader, {3, 4, 5}));

    // The path asks for the file in another case and with backslashes, and must still find it.
    std::optional<DataFileCursor> cursor = LoadScrambledDataFile("data\\MAP001.MPS", kMapLayout, "Map001.mps");
    ASSERT_TRUE(cursor);
    int32_t number;
    std::string name;
    uint8_t end;
    // The && keeps the reads in file order and stops at the first that fails, as each read starts
    // where the one before it ended.
    ASSERT_TRUE(cursor->ReadInt32(number) && cursor->ReadString32(name) && cursor->ReadUint8(end));
    EXPECT_EQ(number, 42);
    EXPECT_EQ(name, "name");
    EXPECT_EQ(end, 0x66);
    EXPECT_TRUE(cursor->CheckMatches());

    // A missing file gives no cursor, while an empty one gives a cursor that has already failed,
    // so a caller has to check for both.
    EXPECT_FALSE(LoadScrambledDataFile("Data\\Map002.mps", kMapLayout, "Map002.mps"));
    Write("Data/Empty.mps", {});
    std::optional<DataFileCursor> empty = LoadScrambledDataFile("Data\\Empty.mps", kMapLayout, "Empty.mps");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->failed());
}

TEST_F(GameFolder, ReadDataFileGivesTheWholeFile) {
    std::vector<uint8_t> bytes(200'003);
    // The pattern repeats only after 256 bytes, so a piece moved by any other distance shows in
    // the comparison.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 31 + 7);
    Write("Data/BasicData/Big.dat", bytes);
    DataFileRead read = ReadDataFile("Data\\BasicData\\Big.dat");
    EXPECT_EQ(read.status, DataFileStatus::Ok);
    EXPECT_EQ(read.bytes, bytes);
    EXPECT_EQ(ReadDataFile("Data\\BasicData\\None.dat").status, DataFileStatus::Missing);
    dir.MakeDir("Data/Folder.dat");
    // For a folder with a file's name only the refusal is fixed, not the status it gets.
    EXPECT_NE(ReadDataFile("Data\\Folder.dat").status, DataFileStatus::Ok);
}

// A file over the cap it is read under is refused by its size, and the
// reason names the cap and the size; pictures are read under a cap of their
// own.
TEST_F(GameFolder, FilesOverTheirCapAreNamedForIt) {
    // One MB is 1,048,576 bytes here, so 256 MB is 268,435,456 and the first case is one byte
    // over. Held in a signed 32-bit number, 2,600,000,000 would turn into -1,694,967,296 and seem
    // to be under the cap.
    const struct {
        const char* name;
        uint64_t size;
        size_t cap;
        const char* reason;
    } cases[] = {
        {"Data/BGM/Long.wav", kMaxDataFileSize + 1, kMaxDataFileSize,
         "a file of 268435457 bytes, larger than the 256 MB the player reads whole"},
        {"Data/Picture/Huge.png", kMaxPictureFileSize + 1, kMaxPictureFileSize,
         "a file of 553648129 bytes, larger than the 528 MB the player reads whole"},
        // 2 GB and more: sizes are 64-bit.
        {"Data/BGM/Hours.wav", 2'600'000'000, kMaxDataFileSize,
         "a file of 2600000000 bytes, larger than the 256 MB the player reads whole"},
        {"Data/Picture/Wide.png", 2'200'000'000, kMaxPictureFileSize,
         "a file of 2200000000 bytes, larger than the 528 MB the player reads whole"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.WriteSized(c.name, "RIFF", c.size);
        const DataFileRead read = ReadDataFile(c.name, c.cap);
        EXPECT_EQ(read.status, DataFileStatus::Damaged);
        EXPECT_TRUE(read.bytes.empty());
        EXPECT_EQ(DataFileFailure(read), c.reason);
    }
}

// Data files over their cap are taken as damaged, each with its box, and
// standard error names the cap; one at the cap is read.
TEST_F(GameFolder, DataFilesOverTheCapAreNamedForIt) {
    // The loaders take different forms of the path, such as one with neither the Data folder nor
    // an extension, yet the error line must name the file as the table has it, with forward
    // slashes.
    const struct {
        const char* file;
        uint64_t size;
        std::function<void()> load;
    } cases[] = {
        {"Game.dat", kMaxDataFileSize + 1, [] { EXPECT_FALSE(LoadGameDat("Game.dat")); }},
        {"Game.dat", 2'200'000'000, [] { EXPECT_FALSE(LoadGameDat("Game.dat")); }},
        {"Data/BasicData/DataBase.dat", kMaxDataFileSize + 1,
         [] { EXPECT_NE(Database().LoadDatabase("BasicData\\DataBase"), DbLoadResult::Loaded); }},
        {"Data/BasicData/CommonEvent.dat", kMaxDataFileSize + 1,
         [] { EXPECT_FALSE(CommonEventTable().LoadCommonEventFile("BasicData\\CommonEvent.dat")); }},
        {"Data/BasicData/TileSetData.dat", kMaxDataFileSize + 1, [] {
             TilesetList list;
             EXPECT_FALSE(LoadTilesetData(list, "Data\\", "BasicData\\TileSetData.dat"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        dir.WriteSized(c.file, "", c.size);
        test::ReportRecorder boxes;
        ForgetReportedLines();
        // The capture spans just the load and its text is compared whole, so a second line would
        // fail the case.
        testing::internal::CaptureStderr();
        c.load();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, "vorn: data file \"" + std::string(c.file) + "\": a file of " + std::to_string(c.size) +
                           " bytes, larger than the 256 MB the player reads whole\n");
        // Either kind of box will do, so the two are added up: one in total.
        EXPECT_EQ(boxes.errorBoxes().size() + boxes.messageBoxes().size(), 1u);
        // Removed before the next case, so that files of more than 256 MB do not pile up.
        std::filesystem::remove(dir.path() + "/" + c.file);
    }
    // At the cap: read whole (its zeros read as a Game.dat of defaults).
    dir.WriteSized("Game.dat", "", kMaxDataFileSize);
    testing::internal::CaptureStderr();
    // The result is left unchecked, as only the absence of the cap's line matters here.
    LoadGameDat("Game.dat");
    EXPECT_EQ(test::CountOf(testing::internal::GetCapturedStderr(), "data file"), 0u);
}

}  // namespace
}  // namespace vorn
