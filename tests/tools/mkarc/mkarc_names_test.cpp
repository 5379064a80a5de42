// Names go into an archive as they come out: each name a folder on disk
// holds is kept in the form the player and the tools look it up by, so it
// comes back whole through packing, listing and extracting, and snddump,
// imgdump and the player's reader find it by its path on disk. A name the
// archive cannot keep is refused, naming the file, and nothing is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "media/file/archive.h"
#include "media/file/file.h"
#include "media/file/stream.h"
#include "platform/fs/fs.h"
#include "platform/text/text.h"
#include "tests/support/png_writer.h"
#include "tests/support/sound/sound_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_limit.h"

namespace vorn {
namespace {

namespace sfs = std::filesystem;

std::string ShellWord(const std::string& s) { return "'" + s + "'"; }

test::CommandResult RunProgram(const char* tool, const std::string& arguments) {
    return test::RunCommand(std::string(tool) + " " + arguments + " 2>&1");
}

// A file read whole through the installed file table, as the player reads.
std::optional<std::string> ReadThroughTable(const std::string& cp932) {
    const StreamHandle h = FileReadOpenBody(cp932.c_str(), 0, 1, 0);
    if (!h) return std::nullopt;
    std::string contents;
    char buffer[4096];
    size_t n;
    while ((n = StreamReadBytes(*GetFileStreamOps(), h, buffer, sizeof buffer)) > 0) contents.append(buffer, n);
    FileReadCloseBody(h);
    return contents;
}

// A sound or a picture of its own for each name, so that a name that comes
// back as another's shows.
std::string Contents(const std::string& name, int k) {
    if (name.ends_with(".png")) {
        const std::vector<uint32_t> pixels(size_t(4 + k) * 3, 0x102030u * uint32_t(k + 1));
        return test::BuildPngRgb(4 + k, 3, pixels);
    }
    const test::Bytes wave = test::PcmWave(1, 8000, 16, test::SampleBytes(test::Tone(400 + 40 * k, 1, 8000)));
    return std::string(wave.begin(), wave.end());
}

std::string Repeated(const std::string& s, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += s;
    return out;
}

// Six characters share a Shift-JIS code with a twin (the first of each pair
// below reads back as the second): both twins stand side by side.
const std::vector<std::string> kOddNames = {
    "back\\slash|pipe.png",
    "波〜ダッシュ.wav",  // U+301C
    "波～ダッシュ.wav",  // U+FF5E, what the code reads as
    "‖.wav",
    "∥.wav",
    "−.png",
    "－.png",
    "¢.wav",
    "￠.wav",
    "£.png",
    "￡.png",
    "¬.wav",
    "￢.wav",
    "ソース.wav",  // the second byte of its first character is '\'
    "x|41.png",    // reads as an escape of the disk-name form
    "caf\xE9.wav",  // Latin-1, not UTF-8
    "dir\\name/inner.wav",
    Repeated("〜", 28) + "abc.wav",  // 259 bytes in the archive, as many as a listing holds
};

class MkarcNames : public ::testing::Test {
protected:
    MkarcNames() { ArcInitialize(); }
    ~MkarcNames() override {
        SetFileFunctionTable(nullptr);
        ArcInitialize();
    }
    test::TempDir dir;
};

TEST_F(MkarcNames, OddNamesComeBackThroughPackingListingExtractingAndTheTools) {
    const std::string game = dir.path() + "/GAME";
    std::map<std::string, std::string> files;  // by the name below Data/Odd
    for (size_t k = 0; k < kOddNames.size(); ++k) {
        files[kOddNames[k]] = Contents(kOddNames[k], int(k));
        dir.Write("GAME/Data/Odd/" + kOddNames[k], files[kOddNames[k]]);
    }
    auto dump = [&](const std::string& name, const std::string& out) {
        const char* tool = name.ends_with(".png") ? VORN_IMGDUMP_PATH : VORN_SNDDUMP_PATH;
        return RunProgram(tool, "--key k " + ShellWord(game + "/Data/Odd/" + name) + " " + ShellWord(out));
    };
    // What the tools make of each file on disk.
    std::map<std::string, std::string> dumped;
    for (const auto& [name, contents] : files) {
        SCOPED_TRACE(text::PrintableUtf8Line(name));
        const std::string out = dir.path() + "/dump.out";
        const test::CommandResult r = dump(name, out);
        ASSERT_EQ(r.status, 0) << r.out;
        dumped[name] = test::ReadFile(out);
    }

    const test::CommandResult pack =
        RunProgram(VORN_MKARC_PATH, "--key k " + ShellWord(game + "/Data") + " " + ShellWord(game + "/Data.vorn"));
    ASSERT_EQ(pack.status, 0) << pack.out;
    sfs::rename(game + "/Data", dir.path() + "/Plain");

    // Listed as the file system names them.
    const test::CommandResult list = RunProgram(VORN_MKARC_PATH, "--list --key k " + ShellWord(game + "/Data.vorn"));
    ASSERT_EQ(list.status, 0) << list.out;
    size_t lines = 0;
    for (size_t at = 0; (at = list.out.find('\n', at)) != std::string::npos; ++at) ++lines;
    EXPECT_EQ(lines, files.size() + 2) << list.out;  // and the folders Odd and dir\name
    for (const auto& [name, contents] : files) {
        const std::string line = std::to_string(contents.size()) + "  Odd/" + text::PrintableUtf8Line(name) + "\n";
        EXPECT_NE(list.out.find(line), std::string::npos) << line << list.out;
    }

    // The tools, given the same paths, read each from the archive.
    for (const auto& [name, contents] : files) {
        SCOPED_TRACE(text::PrintableUtf8Line(name));
        const std::string out = dir.path() + "/dump.out";
        const test::CommandResult r = dump(name, out);
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_TRUE(test::ReadFile(out) == dumped[name]);
    }

    // The player's reader, by the path on disk and by the game's own
    // Shift-JIS spelling, which names the second twin as on disk.
    SetUseArchiveFlagBody(1);
    SetFileFunctionTable(nullptr);
    ArcSetExtension("vorn");
    ArcSetKeyString("k");
    const std::string odd = fs::DiskToCp932(game) + "\\Data\\Odd\\";
    for (const auto& [name, contents] : files) {
        SCOPED_TRACE(text::PrintableUtf8Line(name));
        EXPECT_EQ(ReadThroughTable(fs::DiskToCp932(game + "/Data/Odd/" + name)), contents);
    }
    for (const char* twin : {"波～ダッシュ.wav", "∥.wav", "－.png", "￠.wav", "￡.png", "￢.wav"}) {
        SCOPED_TRACE(twin);
        EXPECT_EQ(ReadThroughTable(odd + text::Utf8ToCp932(twin)), files.at(twin));
    }

    // Extracted to the same tree, no name split into folders.
    const std::string out = dir.path() + "/Out";
    const test::CommandResult extract =
        RunProgram(VORN_MKARC_PATH, "--extract --key k " + ShellWord(game + "/Data.vorn") + " " + ShellWord(out));
    ASSERT_EQ(extract.status, 0) << extract.out;
    std::vector<std::string> written;
    for (const sfs::directory_entry& e : sfs::recursive_directory_iterator(out))
        if (e.is_regular_file()) written.push_back(e.path().lexically_relative(out + "/Odd").string());
    EXPECT_EQ(written.size(), files.size());
    for (const auto& [name, contents] : files) {
        SCOPED_TRACE(text::PrintableUtf8Line(name));
        EXPECT_TRUE(test::ReadFile(out + "/Odd/" + name) == contents);
    }
}

// What an archive cannot keep: two names its reader cannot tell apart (it
// compares them in upper case), a file and a folder among them, and a name
// longer than a listing of the archive holds. The tool names the files and
// leaves no archive.
TEST_F(MkarcNames, NamesTheArchiveCannotKeepAreRefusedByName) {
    const std::string tooLong = Repeated("〜", 29) + ".wav";  // 265 bytes in the archive
    const struct {
        const char* what;
        std::vector<std::string> names;
        std::vector<std::string> says;
    } cases[] = {
        {"letter case", {"Door.wav", "door.wav"},
         {"/Door.wav and door.wav: names an archive cannot tell apart (its reader compares them in upper case)"}},
        {"a file and a folder", {"Sound/a.wav", "sound"}, {"/Sound and sound: names an archive cannot tell apart"}},
        {"too long", {"a.wav", tooLong},
         {"/" + tooLong + ": its name takes 265 bytes in an archive, more than the 259 a listing of one holds"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = "Data" + std::to_string(n++);
        for (const std::string& name : c.names) dir.Write(folder + "/" + name, "x");
        const std::string archive = dir.path() + "/" + folder + ".vorn";
        const test::CommandResult r =
            RunProgram(VORN_MKARC_PATH, ShellWord(dir.path() + "/" + folder) + " " + ShellWord(archive));
        EXPECT_EQ(r.status, 1) << r.out;
        for (const std::string& says : c.says) EXPECT_NE(r.out.find(says), std::string::npos) << r.out;
        EXPECT_FALSE(sfs::exists(archive));
        EXPECT_FALSE(sfs::exists(archive + ".part"));
    }
}

}  // namespace
}  // namespace vorn
