// The save writer: file names, the identity section, the image against the
// format tables, the atomic write and the seed-check entries.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "game/commands/save_commands.h"
#include "game/core/event_interpreter.h"
#include "game/core/game_random.h"
#include "game/core/input_log.h"
#include "game/core/main_interpreter.h"
#include "game/core/variable_store.h"
#include "game/map/hero.h"
#include "game/presentation/picture_list.h"
#include "game/save/save_loader.h"
#include "game/save/save_sections.h"
#include "game/save/save_writer.h"
#include "game/save/slot_variables.h"
#include "platform/text/text.h"
#include "tests/game/save/save_fixture.h"
#include "tests/support/interpreter_doubles.h"

namespace vorn::test {
namespace {

class SaveWriterTest : public SaveTest {
protected:
    // What the game folder holds at its top.
    std::set<std::string> TopEntries() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            names.insert(entry.path().filename().string());
        return names;
    }
    // A game to save: five play seconds, no pictures, an empty map.
    static void ResetRunningGameForSave() {
        MainInterpreter().values() = MainInterpreterValues();
        MainInterpreter().playSeconds = 5;
        Variables() = VariableStore();
        CurrentHero() = Hero();
        Pictures() = PictureList();
        SlotStore() = SaveSlotStore();
    }
};

TEST_F(SaveWriterTest, FileNamesOfNumberedAndNamedSlots) {
    struct Case {
        int32_t slot;
        std::string name, file, absent;
    };
    const Case cases[] = {
        {7, "Save\\SaveData", "Save/SaveData07.sav", ""},
        {123, "Save\\SaveData", "Save/SaveData123.sav", ""},
        {0, "Save\\SaveData", "Save/SaveData", "Save/SaveData00.sav"},
        {0, "Save\\Sub\\Named", "Save/Sub/Named", "Save/Sub/Named00.sav"},
        // A separator at the join counts once, as Windows reads the path.
        {0, "\\Save\\Lead", "Save/Lead", ""},
        {0, "/Slash", "Slash", ""},
        // The trail byte of 表 is a backslash, not the end of a folder.
        {0, text::Utf8ToCp932("Save\\表"), "Save/表", ""},
        // DEL is a character of a file name, on Windows as here.
        {0, "Save\\Del\x7F", "Save/Del\x7F", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_TRUE(SaveGame(SlotStore(), c.slot, true, c.name));
        EXPECT_TRUE(FileExists(c.file));
        if (!c.absent.empty()) {
            EXPECT_FALSE(FileExists(c.absent));
        }
    }
    EXPECT_TRUE(SlotStore().Loaded(7));
    EXPECT_EQ(SlotStore().SlotCount(), 124);
    EXPECT_EQ(SlotStore().names.size(), 6u);
    EXPECT_EQ(Boxes(), 0u);
    // No folder was made from a part of a file name.
    size_t folders = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(OnDisk("Save")))
        folders += entry.is_directory();
    EXPECT_EQ(folders, 1u) << "Save/Sub only";
}

// Every save refused for its slot or name tells the player which and why,
// and writes nothing.
TEST_F(SaveWriterTest, ASaveRefusedForItsNameIsToldAndWritesNothing) {
    struct Case {
        int32_t slot;
        std::string name, line1, cause;
    };
    const std::string leaves = "はゲームのフォルダの外を指しています";
    const Case cases[] = {
        {0, "..\\Outside", "セーブデータ「..\\Outside」を保存できませんでした", "セーブ名「..\\Outside」" + leaves},
        {0, "Save\\..\\..\\Outside", "セーブデータ「Save\\..\\..\\Outside」を保存できませんでした",
         "セーブ名「Save\\..\\..\\Outside」" + leaves},
        {0, "\\..\\Outside", "セーブデータ「\\..\\Outside」を保存できませんでした", "セーブ名「\\..\\Outside」" + leaves},
        {0, "C:\\Outside", "セーブデータ「C:\\Outside」を保存できませんでした", "セーブ名「C:\\Outside」" + leaves},
        {0, "Save\\a:b", "セーブデータ「Save\\a:b」を保存できませんでした",
         "セーブ名「Save\\a:b」にはファイル名に使えない文字があります"},
        // Control bytes (an escape such as "\\." leaves one) are shown by letter.
        {0, "..\x0E..\x0Ex", "セーブデータ「..^N..^Nx」を保存できませんでした",
         "セーブ名「..^N..^Nx」にはファイル名に使えない文字があります"},
        {0, "Save\x1F\\Hero", "セーブデータ「Save^_\\Hero」を保存できませんでした",
         "セーブ名「Save^_\\Hero」にはファイル名に使えない文字があります"},
        {0, std::string("Save\\A\0B", 8), "セーブデータ「Save\\A^@B」を保存できませんでした",
         "セーブ名「Save\\A^@B」にはファイル名に使えない文字があります"},
        {0, "Del\x7F:", "セーブデータ「Del^?:」を保存できませんでした", "セーブ名「Del^?:」にはファイル名に使えない文字があります"},
        {0, "", "セーブデータ「」を保存できませんでした", "セーブ名「」はファイルを指していません"},
        {0, "Save\\", "セーブデータ「Save\\」を保存できませんでした", "セーブ名「Save\\」はファイルを指していません"},
        {-1, kDefaultSaveName, "セーブデータ-01を保存できませんでした", "セーブデータの番号がマイナスです"},
    };
    ASSERT_TRUE(SaveGame(SlotStore(), 3, true, kDefaultSaveName));
    const std::vector<uint8_t> kept = ReadBytes("Save/SaveData03.sav");
    const size_t entries = ReplayLog.kinds.size();
    const std::set<std::string> top = TopEntries();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t boxes = Boxes();
        EXPECT_FALSE(SaveGame(SlotStore(), c.slot, true, c.name));
        ASSERT_EQ(Boxes(), boxes + 1);
        const test::ReportRecorder::ErrorBox& box = reports->errorBoxes().back();
        EXPECT_EQ(text::Cp932ToUtf8(box.line1), c.line1);
        EXPECT_EQ(text::Cp932ToUtf8(box.line2), c.cause);
        EXPECT_EQ(text::Cp932ToUtf8(box.line3), "前のセーブファイルはそのまま残っています");
    }
    EXPECT_EQ(ReplayLog.kinds.size(), entries);
    EXPECT_FALSE(FileExists("../Outside"));
    EXPECT_FALSE(std::filesystem::exists("/Outside"));
    EXPECT_EQ(ReadBytes("Save/SaveData03.sav"), kept);
    std::vector<std::string> saves;
    for (const auto& entry : std::filesystem::directory_iterator(OnDisk("Save")))
        saves.push_back(entry.path().filename().string());
    EXPECT_EQ(saves, std::vector<std::string>{"SaveData03.sav"});
    EXPECT_EQ(TopEntries(), top) << "no folder named with a control byte";
}

// The log names a refused save as the boxes do, as it names a refused load:
// a control byte by its letter, never raw.
TEST_F(SaveWriterTest, TheLogShowsARefusedNameAsTheBoxDoes) {
    const std::string lines = LoggedWhile([] {
        EXPECT_FALSE(SaveGame(SlotStore(), 0, true, "Save\x0EHero\x7F:"));
        EXPECT_FALSE(LoadGame(SlotStore(), 0, true, false, "Save\x0EHero\x7F:"));
    });
    EXPECT_NE(lines.find("save refused for its slot or name: 0 Save^NHero^?:\r\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find("load refused for its name: Save^NHero^?:\r\n"), std::string::npos) << lines;
    EXPECT_EQ(lines.find_first_of("\x0E\x7F"), std::string::npos);
}

TEST_F(SaveWriterTest, AReplayWritesNothingAndSucceeds) {
    ReplayFlag = 1;
    const size_t entries = ReplayLog.kinds.size();
    EXPECT_TRUE(SaveGame(SlotStore(), 3, true, kDefaultSaveName));
    EXPECT_FALSE(FileExists("Save/SaveData03.sav"));
    EXPECT_EQ(ReplayLog.kinds.size(), entries);
}

TEST_F(SaveWriterTest, IdentityOfATenByteTitle) {
    RecordWriter w;
    WriteGameIdentity(w);
    ASSERT_EQ(w.bytes().size(), 2u + 11u + 2u);
    EXPECT_EQ(w.bytes()[0], 11);
    EXPECT_EQ(w.bytes()[12], 0);
    EXPECT_EQ(w.bytes()[13] | (w.bytes()[14] << 8), 107);
}

TEST_F(SaveWriterTest, AnUnscrambledSaveMatchesTheImageFromTheFormatTables) {
    FixedSeedSource zeros{{{0, 0, 0}}};
    ScopedSeedSource plain(zeros);
    Variables().WriteVariable(2000002, 5);
    ReplayLog = InputLog(1234u);
    ReplayLog.RecordInputFrame(FrameOfKeyByte(0x10));
    ReplayLog.RecordInputFrame(FrameOfKeyByte(0x10));
    ReplayLog.RecordInputFrame(FrameOfKeyByte(0x10));
    DbTypeData type;
    type.columns = {DbColumnDescriptor(kDbKindInt, 0)};
    type.rows.assign(1, DbDataRow{{9}, {}});
    VariableDatabase().types = {type};
    GameRandom(kGameRandomSet, 0);
    ASSERT_TRUE(SaveGame(SlotStore(), 1, true, kDefaultSaveName));

    // The save added its seed-check entry after closing the pending run.
    SaveImageBuilder expected =
        NewGameImageFor(107, true, MainInterpreterState(), {{250, 1234}, {3, 0x10}, {251, 0}});
    std::vector<uint8_t> file = ReadBytes("Save/SaveData01.sav");
    std::vector<uint8_t> want = expected.Plain();
    // Header filler bytes are not part of the format.
    std::fill(file.begin(), file.begin() + 20, 0);
    ASSERT_EQ(file.size(), want.size());
    EXPECT_EQ(file, want);
}

TEST_F(SaveWriterTest, EverySaveAddsASeedCheckEntry) {
    const size_t before = ReplayLog.kinds.size();
    ASSERT_TRUE(SaveGame(SlotStore(), 1, true, kDefaultSaveName));
    ASSERT_TRUE(SaveGame(SlotStore(), 2, true, kDefaultSaveName));
    ASSERT_EQ(ReplayLog.kinds.size(), before + 2);
    EXPECT_EQ(ReplayLog.kinds[before], kLogSeedCheck);
    EXPECT_EQ(ReplayLog.kinds[before + 1], kLogSeedCheck);
}

TEST_F(SaveWriterTest, AFailingWriteKeepsThePreviousSaveAndSaysSo) {
    MainInterpreter().playSeconds = 11;
    ASSERT_TRUE(SaveGame(SlotStore(), 4, true, kDefaultSaveName));
    const std::vector<uint8_t> before = ReadBytes("Save/SaveData04.sav");
    SaveFiles().writeFile = [](const std::string&, const std::vector<uint8_t>&) { return false; };
    MainInterpreter().playSeconds = 99;
    EXPECT_FALSE(SaveGame(SlotStore(), 4, true, kDefaultSaveName));
    EXPECT_EQ(ReadBytes("Save/SaveData04.sav"), before);
    ASSERT_EQ(Boxes(), 1u);
    EXPECT_EQ(text::Cp932ToUtf8(reports->errorBoxes()[0].line1), "セーブデータ04を保存できませんでした");
    EXPECT_EQ(text::Cp932ToUtf8(reports->errorBoxes()[0].line2), "セーブファイルを書き込めませんでした");
    // The slot answers with what its file holds, not what failed to go in.
    ResetSaveFileLayer();
    EXPECT_EQ(ReadSaveIntVariable(SlotStore(), 4, 9000029, ""), 11);
    // The previous save still loads.
    SlotStore() = SaveSlotStore();
    ASSERT_TRUE(LoadGame(SlotStore(), 4, true, false, kDefaultSaveName));
    EXPECT_EQ(MainInterpreter().playSeconds, 11);
}

TEST_F(SaveWriterTest, AValueItsFieldCannotHoldRefusesTheSaveBeforeTheFileIsTouched) {
    InstallSaveCommands();
    MoveCommand longText;
    longText.code = 1;
    longText.text = std::string(255, 'm');  // a string8 holds 254 bytes and the NUL
    const std::string tooLong = "文字列変数が長すぎます（32766バイトまで）";
    struct Case {
        const char* name;
        std::function<void()> spoil;
        std::string cause;
    };
    const Case cases[] = {
        {"hero route text", [&] { CurrentHero().route.commands = {longText}; },
         "主人公か仲間の画像名か動作指定の文字列が長すぎます"},
        {"follower saved route text", [&] { CurrentHero().followers[2].savedRoute.commands = {longText}; },
         "主人公か仲間の画像名か動作指定の文字列が長すぎます"},
        {"string variable", [] { Variables().WriteStringVariable(3000004, std::string(32767, 's')); }, tooLong},
        {"common event string", [] { Variables().WriteStringVariable(15000005, std::string(32767, 'c')); }, tooLong},
        {"system string", [] { MainInterpreter().systemString2 = std::string(32767, 'x'); },
         "システム文字列かパーティの画像名が長すぎます"},
        {"hero graphic name", [] { CurrentHero().graphicFile = std::string(260, 'g'); },
         "主人公か仲間の画像名か動作指定の文字列が長すぎます"},
        {"too many pictures", [] { Pictures().pictures.resize(32768); },
         "ピクチャの数が多すぎるか、その文字列が長すぎます"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetRunningGameForSave();
        ASSERT_TRUE(SaveGame(SlotStore(), 3, true, kDefaultSaveName));
        const std::vector<uint8_t> before = ReadBytes("Save/SaveData03.sav");
        const InputLog log = ReplayLog;
        const size_t boxes = Boxes();
        MainInterpreter().playSeconds = 7;
        c.spoil();
        EXPECT_FALSE(SaveGame(SlotStore(), 3, true, kDefaultSaveName));
        // The save command refuses the same way: the event goes on.
        MainInterpreter().StartInterpreterCopy(CommandListBuilder().Add({220, 0, 3}).Build(), -1, -1);
        MainInterpreter().RunInterpreter();
        EXPECT_FALSE(MainInterpreter().IsInterpreterRunning());
        EXPECT_EQ(ReadBytes("Save/SaveData03.sav"), before);
        EXPECT_EQ(ReplayLog.kinds, log.kinds);
        // Each refusal tells the player the slot and the cause.
        ASSERT_EQ(Boxes(), boxes + 2);
        for (size_t i = boxes; i < Boxes(); ++i) {
            const test::ReportRecorder::ErrorBox& box = reports->errorBoxes()[i];
            EXPECT_EQ(text::Cp932ToUtf8(box.line1), "セーブデータ03を保存できませんでした");
            EXPECT_EQ(text::Cp932ToUtf8(box.line2), c.cause);
            EXPECT_EQ(text::Cp932ToUtf8(box.line3), "前のセーブファイルはそのまま残っています");
        }
        // The slot answers with what is on disk, not with the state that was
        // refused; and so does a fresh store.
        EXPECT_EQ(ReadSaveIntVariable(SlotStore(), 3, 9000029, ""), 5);
        SlotStore() = SaveSlotStore();
        EXPECT_EQ(ReadSaveIntVariable(SlotStore(), 3, 9000029, ""), 5);
    }
}

TEST_F(SaveWriterTest, ARefusedNamedSaveNamesItsFileAndAWriteIntoASlotIsRefusedToo) {
    ASSERT_TRUE(SaveGame(SlotStore(), 0, true, "Save\\Named"));
    Variables().WriteStringVariable(3000001, std::string(32767, 's'));
    EXPECT_FALSE(SaveGame(SlotStore(), 0, true, "Save\\Named"));
    ASSERT_EQ(Boxes(), 1u);
    EXPECT_EQ(text::Cp932ToUtf8(reports->errorBoxes()[0].line1), "セーブデータ「Save\\Named」を保存できませんでした");
    // Command 222's write of a string its field cannot hold: refused, told,
    // and the slot's next read gives the file's value.
    ASSERT_TRUE(SaveGame(SlotStore(), 5, false, kDefaultSaveName));
    WriteSaveStringVariable(SlotStore(), 5, 3000002, std::string(40000, 'w'), "");
    EXPECT_EQ(Boxes(), 2u);
    EXPECT_EQ(ReadSaveStringVariable(SlotStore(), 5, 3000002, ""), "");
    // Commands 222 and 221 with a name that leaves the game folder: the
    // write is told once, as the save it is; the read as the load it is.
    WriteSaveIntVariable(SlotStore(), 0, 2000001, 5, "..\\Outside");
    ASSERT_EQ(Boxes(), 3u);
    EXPECT_EQ(text::Cp932ToUtf8(reports->errorBoxes()[2].line1), "セーブデータ「..\\Outside」を保存できませんでした");
    EXPECT_EQ(ReadSaveIntVariable(SlotStore(), 0, 2000001, "..\\Outside"), 0);
    ASSERT_EQ(Boxes(), 4u);
    EXPECT_EQ(text::Cp932ToUtf8(reports->errorBoxes()[3].line1), "セーブデータ「..\\Outside」を読み込めませんでした");
    EXPECT_FALSE(FileExists("../Outside"));
}

TEST_F(SaveWriterTest, LowDiskSpaceIsReportedAndTheFileStillWritten) {
    SaveFiles().freeBytes = [](const std::string&) { return std::optional<uint64_t>(0); };
    EXPECT_TRUE(SaveGame(SlotStore(), 2, true, kDefaultSaveName));
    ASSERT_EQ(Boxes(), 1u);
    EXPECT_TRUE(FileExists("Save/SaveData02.sav"));
}

TEST_F(SaveWriterTest, AnEmptyPictureListIsOneInt16) {
    RecordWriter w;
    WritePictureList(w, PictureList());
    EXPECT_EQ(w.bytes(), (std::vector<uint8_t>{0, 0}));
}

}  // namespace
}  // namespace vorn::test
