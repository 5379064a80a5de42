// Every tool, and the player, on files, folders and words named with a
// terminal's escape sequences, and on game data that holds them: nothing
// either prints holds a byte the terminal would obey, and each such name is
// still there, with '?' for every control. And on folders named outside
// Shift-JIS, which every tool reads and names as the file system does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/text/text.h"
#include "tests/support/terminal_controls.h"
#include "tests/support/xvfb.h"
#include "tests/tools/cli/command_line.h"

namespace vorn {
namespace {

using namespace tool_runs;

// A colour change (ESC) and a bell; a C1 control in UTF-8 (CSI, U+009B).
const std::string kMark = "\x1B[31m\x07";
const std::string kShown = "?[31m?";
const std::string kCsi = "\xC2\x9B";

using test::FirstControl;

struct NamedRun {
    const char* tool;
    std::vector<std::string> args;  // "@" at the start stands for the scratch folder
    int status;
    std::vector<std::string> says;  // each on standard output or error
    std::string writes = "";        // a file it writes ("@" as above), if any
};

class NamedRuns : public CommandLine {
protected:
    // Runs a tool: its status, what it says, nothing a terminal would obey
    // in either stream, and the file it writes.
    static void Expect(const NamedRun& run) {
        std::string line = run.tool;
        for (const std::string& a : run.args) line += " " + text::PrintableUtf8Line(a);
        SCOPED_TRACE(line);
        const std::string written = Expand(run.writes);
        if (!written.empty()) sfs::remove(written);
        const Outcome r = RunCase({run.tool, run.args, run.status, Stream::kErr, ""});
        const std::string printed = "stdout:\n" + r.out + "stderr:\n" + r.err;
        EXPECT_EQ(r.status, run.status) << printed;
        EXPECT_EQ(FirstControl(r.out), "") << printed;
        EXPECT_EQ(FirstControl(r.err), "") << printed;
        for (const std::string& says : run.says)
            EXPECT_NE((r.out + r.err).find(says), std::string::npos) << says << "\n" << printed;
        if (!written.empty()) {
            EXPECT_TRUE(sfs::is_regular_file(written) && sfs::file_size(written) > 0) << printed;
        }
    }
};

class PrintedNames : public NamedRuns {
protected:
    // Beside the suite's files, a folder named with the mark holding copies
    // of them, a game whose scenario names a file with the mark, and game
    // sources with the mark in a font name and in a setting.
    static void SetUpTestSuite() {
        CommandLine::SetUpTestSuite();
        const std::string& d = dir_->path();
        const std::string esc = d + "/esc" + kMark;
        const std::vector<std::pair<std::string, std::string>> copies = {
            {"plain/Game.dat", "Game.dat"},
            {"plain/Data/BasicData/DataBase.dat", "DataBase.dat"},
            {"plain/Data/BasicData/DataBase.project", "DataBase.project"},
            {"cut/Game.dat", "cut/Game.dat"},
            {"plain/Data/Picture/Title.png", "Title.png"},
            {"plain/Data/Picture/Title.png", "Title_a.png"},
            {"cut/Title.png", "cut/Title.png"},
            {"sound/tone.wav", "tone.wav"},
            {"sound/empty.wav", "empty.wav"},
            {"sound/cut.wav", "cut.wav"},
        };
        for (const auto& [from, to] : copies) {
            sfs::create_directories(sfs::path(esc + "/" + to).parent_path());
            sfs::copy_file(d + "/" + from, esc + "/" + to);
        }
        sfs::create_directories(esc + "/empty");
        std::string error;
        ASSERT_TRUE(test::MakeGameOnce(VORN_DEMO_SOURCE, esc + "/game", {}, &error)) << error;
        dir_->Write("esc" + kMark + "/game/Data/mistake" + kMark + ".txt",
                    text::Utf8ToCp932("知らない条件,1\r\n条件終了\r\nイベント終了\r\n"));
        dir_->Write("esc" + kMark + "/game/Data/Mine" + kMark + "/Event_Free/b.txt",
                    text::Utf8ToCp932("イベント名,B" + kMark + "\r\n条件終了\r\nEVENT_END\r\n"));
        // Sources: one with the mark in its first message font, one with an
        // unknown setting named with it.
        for (const char* source : {"/fonts", "/bad"})
            sfs::copy(VORN_DEMO_SOURCE, esc + source, sfs::copy_options::recursive);
        std::string game = test::ReadFile(esc + "/fonts/game.txt");
        const std::string font = "font 0 \"ＭＳ ゴシック\"";
        ASSERT_NE(game.find(font), std::string::npos);
        game.replace(game.find(font), font.size(), "font 0 \"ＭＳ" + kMark + " ゴシック\"");
        std::ofstream(esc + "/fonts/game.txt", std::ios::binary | std::ios::trunc) << game;
        std::ofstream(esc + "/bad/game.txt", std::ios::binary | std::ios::app) << "\nbogus" << kMark << " 1\n";
        ASSERT_TRUE(test::MakeGameOnce(esc + "/fonts", esc + "/fontgame", {}, &error)) << error;
    }
};

TEST_F(PrintedNames, NoToolPrintsAControlByte) {
    test::XvfbServer server;  // for textshot
    ASSERT_TRUE(server.ok()) << server.error();
    const std::string e = "@/esc" + kMark, shown = "esc" + kShown;
    const std::string wav = e + "/out.wav", png = e + "/text.png";
    const std::string gone = " (No such file or directory)";
    const NamedRun runs[] = {
        {VORN_DATDUMP, {e + "/Game.dat"}, 0, {"file " + dir_->path() + "/" + shown + "/Game.dat (game)"}},
        {VORN_DATDUMP, {e + "/DataBase.dat"}, 0, {"definitions: " + dir_->path() + "/" + shown + "/DataBase.project"}},
        {VORN_DATDUMP, {e + "/cut/Game.dat"}, 1, {"datdump: " + dir_->path() + "/" + shown + "/cut/Game.dat: damaged"}},
        {VORN_DATDUMP, {e + "/nowhere.dat"}, 1, {shown + "/nowhere.dat: No such file"}},
        {VORN_DATDUMP, {e + "/Title.png"}, 2, {"no format answers for the name of " + dir_->path() + "/" + shown}},
        {VORN_DATDUMP, {"--bogus" + kMark}, 2, {"unknown option --bogus" + kShown}},
        {VORN_DATDUMP, {"--format", "x" + kMark, e + "/Game.dat"}, 2, {"unknown format \"x" + kShown + "\""}},
        {VORN_IMGDUMP, {e + "/Title.png"}, 0, {shown + "/Title.png: PNG", shown + "/Title_a.png: alpha image"}},
        {VORN_IMGDUMP, {e + "/cut/Title.png"}, 1, {shown + "/cut/Title.png: not a picture"}},
        {VORN_IMGDUMP, {e + "/nowhere.png"}, 1, {shown + "/nowhere.png: No such file"}},
        {VORN_IMGDUMP, {e + "/Title.png", e + "/no/out.png"}, 1, {shown + "/no/out.png: cannot be written"}},
        {VORN_IMGDUMP, {"--bogus" + kMark}, 2, {"--bogus" + kShown}},
        {VORN_SNDDUMP, {e + "/tone.wav", wav}, 0, {shown + "/tone.wav: PCM WAVE"}},
        {VORN_SNDDUMP, {e + "/Game.dat", wav}, 1, {shown + "/Game.dat: not a sound the player plays"}},
        {VORN_SNDDUMP, {e + "/empty.wav", wav}, 1, {shown + "/empty.wav: damaged"}},
        {VORN_SNDDUMP, {e + "/cut.wav", wav}, 1, {shown + "/cut.wav: damaged", shown + "/out.wav holds the"}},
        {VORN_SNDDUMP, {e + "/nowhere.wav", wav}, 1, {shown + "/nowhere.wav: No such file"}},
        {VORN_SNDDUMP, {e + "/tone.wav", e + "/no/out.wav"}, 1, {shown + "/no/out.wav: cannot be written" + gone}},
        {VORN_SCNDUMP, {e + "/game", "mistake" + kMark + ".txt"}, 1,
         {"mistake" + kShown + ".txt: the game reports 1 mistake(s)"}},
        {VORN_SCNDUMP, {e + "/game", "none" + kMark + ".txt"}, 1,
         {"none" + kShown + ".txt: no such file in " + dir_->path() + "/" + shown + "/game/Data"}},
        {VORN_SCNDUMP, {"--folder", e + "/game", "Mine" + kMark}, 0, {"folder: Mine" + kShown, "B" + kShown}},
        {VORN_SCNDUMP, {"--folder", e + "/game", "none" + kMark}, 1, {"none" + kShown + ": no such folder in "}},
        {VORN_SCNDUMP, {e + "/nowhere", "x.txt"}, 1, {shown + "/nowhere: No such file"}},
        {VORN_SCNDUMP, {"--bogus" + kMark}, 2, {"--bogus" + kShown}},
        {VORN_TEXTSHOT, {e + "/fontgame", "a\xEE\x80\x80" "b", png}, 1, {"ＭＳ" + kShown + " ゴシック"}},
        {VORN_TEXTSHOT, {e + "/game", "a" + kMark + kCsi + "b", png}, 1, {"\"?\" (U+009B): no Shift-JIS code"}},
        {VORN_TEXTSHOT, {e + "/game", "text", e + "/no/text.png"}, 1,
         {shown + "/no/text.png: the picture could not be written"}},
        {VORN_TEXTSHOT, {e + "/nowhere", "text", png}, 1, {shown + "/nowhere: No such file"}},
        {VORN_TEXTSHOT, {"--bogus" + kMark}, 2, {"--bogus" + kShown}},
        {VORN_MKGAME, {e + "/bad", e + "/made"}, 1, {"game.txt:", ": unknown setting: bogus" + kShown}},
        {VORN_MKGAME, {e + "/empty", e + "/made"}, 1, {shown + "/empty/game.txt: cannot be read"}},
        {VORN_MKGAME, {e + "/nowhere", e + "/made"}, 1, {shown + "/nowhere: No such file"}},
        {VORN_MKGAME, {"--bogus" + kMark}, 2, {"--bogus" + kShown}},
        {VORN_MKARC, {e + "/nowhere", e + "/out.vorn"}, 1, {shown + "/nowhere: No such file"}},
        {VORN_MKARC, {"--list", e + "/empty/none.vorn"}, 1, {shown + "/empty/none.vorn"}},
        {VORN_MKARC, {"--bogus" + kMark}, 2, {"--bogus" + kShown}},
        {VORN_PLAYER, {e + "/nowhere"}, 1, {"no game folder at " + dir_->path() + "/" + shown + "/nowhere"}},
        {VORN_PLAYER, {"--bogus" + kMark}, 2, {"--bogus" + kShown}},
    };
    for (const NamedRun& run : runs) Expect(run);
}

// Folders named outside Shift-JIS: in UTF-8, in Latin-1 (whose 0xE9 and 0xFC
// are lead bytes in Shift-JIS, one alone and one before a byte that pairs
// with it), and with a byte an 8-bit terminal obeys (CSI, 0x9B) in no UTF-8
// character. Each holds "café.png", "café.wav", a game with a scenario file
// "café.txt" and an archive of sounds as a game packs its folders
// ("Sound.vorn" for "Sound").
struct ForeignFolder {
    std::string name;   // on disk
    std::string shown;  // as every tool and the player print it
};
const ForeignFolder kForeign[] = {
    {"jeu-é über", "jeu-é über"},
    {"jeu-\xE9 \xFC" "ber", "jeu-\xE9 \xFC" "ber"},
    {"csi\x9B[31m", "csi?[31m"},
};

class ForeignNames : public NamedRuns {
protected:
    static void SetUpTestSuite() {
        CommandLine::SetUpTestSuite();
        const std::string& d = dir_->path();
        for (const ForeignFolder& f : kForeign) {
            const std::string at = d + "/" + f.name;
            sfs::create_directories(at + "/Sound");
            sfs::copy_file(d + "/plain/Data/Picture/Title.png", at + "/café.png");
            sfs::copy_file(d + "/sound/tone.wav", at + "/café.wav");
            sfs::copy_file(d + "/sound/tone.wav", at + "/Sound/beep.wav");
            const test::CommandResult packed =
                test::RunCommand(Quote(VORN_MKARC) + " " + Quote(at + "/Sound") + " " + Quote(at + "/Sound.vorn"));
            ASSERT_EQ(packed.status, 0) << f.shown;
            sfs::remove_all(at + "/Sound");
            sfs::copy(d + "/plain", at + "/game", sfs::copy_options::recursive);
            dir_->Write(f.name + "/game/Data/café.txt",
                        text::Utf8ToCp932("イベント名,カフェ\r\n条件終了\r\nイベント終了\r\n"));
        }
    }
};

// Every tool reads files and games in such folders, writes beside them, and
// names them as the file system does, with '?' for the control.
TEST_F(ForeignNames, EveryToolReadsEveryFolderAndNamesItAsItIs) {
    test::XvfbServer server;  // for textshot
    ASSERT_TRUE(server.ok()) << server.error();
    for (const ForeignFolder& f : kForeign) {
        const std::string e = "@/" + f.name, shown = dir_->path() + "/" + f.shown;
        const NamedRun runs[] = {
            {VORN_IMGDUMP, {e + "/café.png", e + "/out é.png"}, 0, {shown + "/café.png: PNG", "no alpha image"},
             e + "/out é.png"},
            {VORN_IMGDUMP, {e + "/nowhere é.png"}, 1, {shown + "/nowhere é.png: No such file"}},
            {VORN_SNDDUMP, {e + "/café.wav", e + "/out é.wav"}, 0, {shown + "/café.wav: PCM WAVE"}, e + "/out é.wav"},
            {VORN_SNDDUMP, {e + "/Sound/beep.wav", e + "/beep.wav"}, 0, {shown + "/Sound/beep.wav: PCM WAVE"},
             e + "/beep.wav"},
            {VORN_SNDDUMP, {e + "/Sound/gone.wav", e + "/gone.wav"}, 1,
             {shown + "/Sound/gone.wav: not in the archive \"" + shown + "/Sound.vorn\""}},
            {VORN_TEXTSHOT, {e + "/game", "テキスト", e + "/shot é.png"}, 0, {}, e + "/shot é.png"},
            {VORN_TEXTSHOT, {e + "/nowhere", "text", e + "/shot.png"}, 1, {shown + "/nowhere: No such file"}},
            {VORN_DATDUMP, {e + "/game/Game.dat"}, 0, {"file " + shown + "/game/Game.dat (game)"}},
            {VORN_DATDUMP, {e + "/game/Data/BasicData/DataBase.dat"}, 0,
             {"definitions: " + shown + "/game/Data/BasicData/DataBase.project in format"}},
            {VORN_SCNDUMP, {e + "/game", "café.txt"}, 0, {"event: café.txt", "name: カフェ"}},
            {VORN_MKARC, {"--list", e + "/Sound.vorn"}, 0, {"beep.wav"}},
            {VORN_MKARC, {"--extract", e + "/Sound.vorn", e + "/out é"}, 0, {}, e + "/out é/beep.wav"},
            {VORN_PLAYER, {e + "/nowhere"}, 1, {"no game folder at " + shown + "/nowhere"}},
        };
        for (const NamedRun& run : runs) Expect(run);
    }
}

}  // namespace
}  // namespace vorn
