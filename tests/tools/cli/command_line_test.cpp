// Each tool and the player on a missing input, an empty one, --help, an
// unknown option and a good input: the exit status (0 done, 1 the work
// failed, 2 a usage error) and a message that names the actual cause.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tools/mkgame/mkgame.h"

namespace vorn {
namespace {

namespace sfs = std::filesystem;

enum class Stream { kOut, kErr };

struct Case {
    const char* tool;
    std::vector<std::string> args;  // "@" at the start stands for the scratch folder
    int status;
    Stream stream;
    std::string says;     // must appear on that stream
    std::string cwd = "";  // run from this folder ("@..." as above) when set
};

struct Outcome {
    int status = -1;
    std::string out, err;
};

std::string Quote(const std::string& s) { return "'" + s + "'"; }

class CommandLine : public testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<test::TempDir>();
        const std::string& d = dir_->path();
        std::string error;
        ASSERT_TRUE(mkgame::MakeGame(VORN_DEMO_SOURCE, d + "/packed", {.pack = true}, &error)) << error;
        ASSERT_TRUE(mkgame::MakeGame(VORN_DEMO_SOURCE, d + "/plain", {}, &error)) << error;
        dir_->Write("empty/Game.dat", "");
        dir_->Write("empty/Empty.vorn", "");
        dir_->Write("empty/empty.png", "");
        dir_->Write("empty/file", "");
        dir_->MakeDir("empty/folder");
        // Games damaged in one place each.
        const auto copy = sfs::copy_options::recursive;
        sfs::copy(d + "/packed", d + "/truncated", copy);
        sfs::resize_file(d + "/truncated/Data.vorn", sfs::file_size(d + "/packed/Data.vorn") / 2);
    }
    static void TearDownTestSuite() { dir_.reset(); }

    static std::string Expand(const std::string& s) {
        return !s.empty() && s[0] == '@' ? dir_->path() + s.substr(1) : s;
    }

    static Outcome RunCase(const Case& c) {
        Outcome r;
        std::string command;
        if (!c.cwd.empty()) command = "cd " + Quote(Expand(c.cwd)) + " && ";
        command += Quote(c.tool);
        for (const std::string& a : c.args) command += " " + Quote(Expand(a));
        const std::string out = dir_->path() + "/out.txt", err = dir_->path() + "/err.txt";
        command += " >" + Quote(out) + " 2>" + Quote(err);
        const int s = std::system(command.c_str());
        r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
        r.out = test::ReadFile(out);
        r.err = test::ReadFile(err);
        return r;
    }

    static void Check(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            std::string line = c.tool;
            for (const std::string& a : c.args) line += " " + a;
            SCOPED_TRACE(line);
            const Outcome r = RunCase(c);
            EXPECT_EQ(r.status, c.status) << r.out << r.err;
            const std::string& text = c.stream == Stream::kOut ? r.out : r.err;
            EXPECT_NE(text.find(c.says), std::string::npos) << "stdout:\n" << r.out << "stderr:\n" << r.err;
            // Usage on standard output for --help, on standard error for a usage error.
            if (c.status == 2) {
                EXPECT_NE(r.err.find("usage:"), std::string::npos) << r.err;
            }
        }
    }

    static std::unique_ptr<test::TempDir> dir_;
};

std::unique_ptr<test::TempDir> CommandLine::dir_;

const char kNoFile[] = "No such file or directory";

TEST_F(CommandLine, Datdump) {
    Check({
        {VORN_DATDUMP, {"@/nowhere/Game.dat"}, 1, Stream::kErr, "nowhere/Game.dat: " + std::string(kNoFile)},
        {VORN_DATDUMP, {"@/empty/Game.dat"}, 1, Stream::kOut, "damaged: the file is empty"},
        {VORN_DATDUMP, {"@/empty/folder"}, 1, Stream::kErr, "folder: a folder, not a file"},
        {VORN_DATDUMP, {"--help"}, 0, Stream::kOut, "usage: datdump"},
        {VORN_DATDUMP, {"--bogus", "@/plain/Game.dat"}, 2, Stream::kErr, "unknown option --bogus"},
        {VORN_DATDUMP, {"--format", "bogus", "@/plain/Game.dat"}, 2, Stream::kErr,
         "unknown format \"bogus\"; the formats are game, database, map, tileset, commonevent"},
        {VORN_DATDUMP, {"--format", "game", "@/nowhere"}, 1, Stream::kErr, kNoFile},
        {VORN_DATDUMP, {"@/empty/file"}, 2, Stream::kErr, "name one with --format"},
        {VORN_DATDUMP, {"@/plain/Game.dat"}, 0, Stream::kOut, "archive key: \"VornDemoKey\""},
        {VORN_DATDUMP, {"@/plain/Data/MapData/Village.map"}, 0, Stream::kOut, "check byte"},
    });
}

TEST_F(CommandLine, Imgdump) {
    Check({
        {VORN_IMGDUMP, {"@/nowhere.png"}, 1, Stream::kErr, "nowhere.png: " + std::string(kNoFile)},
        {VORN_IMGDUMP, {"@/empty/empty.png"}, 1, Stream::kOut, "empty file, no loader accepts it"},
        {VORN_IMGDUMP, {"@/plain/Game.dat"}, 1, Stream::kOut, "Game.dat: no loader accepts it"},
        {VORN_IMGDUMP, {"--help"}, 0, Stream::kOut, "usage: imgdump"},
        {VORN_IMGDUMP, {"--bogus", "@/plain/Data/Picture/Title.png"}, 2, Stream::kErr, "unknown option --bogus"},
        {VORN_IMGDUMP, {}, 2, Stream::kErr, "give an image"},
        {VORN_IMGDUMP, {"@/plain/Data/Picture/Title.png", "@/nowhere/out.png"}, 1, Stream::kOut,
         "cannot be written"},
        {VORN_IMGDUMP, {"@/plain/Data/Picture/Title.png", "@/title.png"}, 0, Stream::kOut, "Title.png: PNG"},
    });
}

TEST_F(CommandLine, Scndump) {
    Check({
        {VORN_SCNDUMP, {"--help"}, 0, Stream::kOut, "usage: scndump GAME FILE"},
        {VORN_SCNDUMP, {}, 2, Stream::kErr, "give a game folder and one file"},
        {VORN_SCNDUMP, {"--bogus", "@/plain", "x.txt"}, 2, Stream::kErr, "unknown option --bogus"},
        {VORN_SCNDUMP, {"@/nowhere", "x.txt"}, 1, Stream::kErr, "nowhere: " + std::string(kNoFile)},
        {VORN_SCNDUMP, {"@/empty/file", "x.txt"}, 1, Stream::kErr, "file: not a folder"},
        {VORN_SCNDUMP, {"@/plain", "DataOfficial/none.txt"}, 1, Stream::kErr, "no such file"},
        {VORN_SCNDUMP, {"@/plain", "DataOfficial/Event_Auto/01_opening.txt"}, 0, Stream::kOut, "reports: 0"},
    });
}

TEST_F(CommandLine, Mkarc) {
    Check({
        {VORN_MKARC, {"--list", "@/nowhere.vorn"}, 1, Stream::kErr, "nowhere.vorn: " + std::string(kNoFile)},
        {VORN_MKARC, {"--extract", "@/nowhere.vorn", "@/out"}, 1, Stream::kErr, kNoFile},
        {VORN_MKARC, {"@/nowhere", "@/Out.vorn"}, 1, Stream::kErr, "nowhere: " + std::string(kNoFile)},
        {VORN_MKARC, {"--list", "@/empty/Empty.vorn"}, 1, Stream::kErr, "an empty file, not an archive"},
        {VORN_MKARC, {"--help"}, 0, Stream::kOut, "mkarc --list [KEY] ARCHIVE"},
        {VORN_MKARC, {"--bogus"}, 2, Stream::kErr, "unknown option --bogus"},
        // An archive made with a key: the message names the options that give it.
        {VORN_MKARC, {"--list", "@/packed/Data.vorn"}, 1, Stream::kErr, "give it with --key TEXT or --key-hex HEX"},
        {VORN_MKARC, {"--extract", "@/packed/Data.vorn", "@/out"}, 1, Stream::kErr, "--key TEXT"},
        {VORN_MKARC, {"--list", "--key", "Wrong", "@/packed/Data.vorn"}, 1, Stream::kErr,
         "not under the key given with --key or --key-hex"},
        {VORN_MKARC, {"--list", "--key", "VornDemoKey", "@/truncated/Data.vorn"}, 1, Stream::kErr,
         "not an archive"},
        {VORN_MKARC, {"--list", "--key", "VornDemoKey", "@/packed/Data.vorn"}, 0, Stream::kOut,
         "BasicData\\SysDataBase.dat"},
    });
}

TEST_F(CommandLine, Mkgame) {
    Check({
        {VORN_MKGAME, {"@/nowhere", "@/out"}, 1, Stream::kErr, "nowhere: " + std::string(kNoFile)},
        {VORN_MKGAME, {"@/empty/file", "@/out"}, 1, Stream::kErr, "file: not a folder"},
        {VORN_MKGAME, {"@/empty/folder", "@/out"}, 1, Stream::kErr,
         "empty/folder/game.txt: cannot be read (" + std::string(kNoFile) + ")"},
        {VORN_MKGAME, {"--help"}, 0, Stream::kOut, "usage: mkgame"},
        {VORN_MKGAME, {"--bogus", VORN_DEMO_SOURCE, "@/out"}, 2, Stream::kErr, "unknown option --bogus"},
        {VORN_MKGAME, {VORN_DEMO_SOURCE}, 2, Stream::kErr, "give a source folder and an output folder"},
        {VORN_MKGAME, {VORN_DEMO_SOURCE, "@/made"}, 0, Stream::kErr, ""},
    });
    EXPECT_TRUE(sfs::exists(dir_->path() + "/made/Game.dat"));
}

TEST_F(CommandLine, Player) {
    Check({
        {VORN_PLAYER, {"@/nowhere"}, 1, Stream::kErr, "no game folder at "},
        {VORN_PLAYER, {"@/nowhere"}, 1, Stream::kErr, kNoFile},
        {VORN_PLAYER, {"@/empty/file"}, 1, Stream::kErr, "file: not a folder"},
        {VORN_PLAYER, {"@/empty/folder"}, 1, Stream::kErr, "could not be read: \"Game.dat\""},
        {VORN_PLAYER, {"@/empty"}, 1, Stream::kErr, "could not be read: \"Game.dat\""},
        {VORN_PLAYER, {"--help"}, 0, Stream::kOut, "usage: vorn-player"},
        {VORN_PLAYER, {"--bogus"}, 2, Stream::kErr, "unknown option --bogus"},
        {VORN_PLAYER, {"@/packed", "@/plain"}, 2, Stream::kErr, "give one game folder"},
        // On good data it plays: tests/app runs it under a display.
        // Without an argument the current folder is the game folder.
        {VORN_PLAYER, {}, 1, Stream::kErr, "could not be read: \"Game.dat\"", "@/empty/folder"},
    });
}

}  // namespace
}  // namespace vorn
