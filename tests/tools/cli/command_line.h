// The tools and the player run as a user runs them, on a scratch folder of
// games, damaged files and sounds made once for the suite.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/text/text.h"
#include "tests/support/made_game.h"
#include "tests/support/sound/sound_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_limit.h"

namespace vorn::tool_runs {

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

inline std::string Quote(const std::string& s) { return "'" + s + "'"; }

class CommandLine : public testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<test::TempDir>();
        const std::string& d = dir_->path();
        std::string error;
        ASSERT_TRUE(test::MakeGameOnce(VORN_DEMO_SOURCE, d + "/packed", {.pack = true}, &error)) << error;
        ASSERT_TRUE(test::MakeGameOnce(VORN_DEMO_SOURCE, d + "/plain", {}, &error)) << error;
        dir_->Write("empty/Game.dat", "");
        dir_->Write("empty/Empty.vorn", "");
        dir_->Write("empty/empty.png", "");
        dir_->Write("empty/file", "");
        dir_->MakeDir("empty/folder");
        // Games damaged in one place each.
        const auto copy = sfs::copy_options::recursive;
        sfs::copy(d + "/packed", d + "/truncated", copy);
        sfs::resize_file(d + "/truncated/Data.vorn", sfs::file_size(d + "/packed/Data.vorn") / 2);
        sfs::create_directories(d + "/cut");
        sfs::copy_file(d + "/plain/Game.dat", d + "/cut/Game.dat");
        sfs::resize_file(d + "/cut/Game.dat", sfs::file_size(d + "/plain/Game.dat") / 2);
        sfs::copy_file(d + "/plain/Data/Picture/Title.png", d + "/cut/Title.png");
        sfs::resize_file(d + "/cut/Title.png", sfs::file_size(d + "/plain/Data/Picture/Title.png") / 2);
        // An event file with a start condition the game does not know.
        dir_->Write("plain/Data/mistake.txt", text::Utf8ToCp932("知らない条件,1\r\n条件終了\r\nイベント終了\r\n"));
        WriteSounds();
        // A folder of a sound and a picture packed by mkarc under a key, with
        // no game above it to give the key.
        sfs::create_directories(d + "/keyed/Se");
        sfs::copy_file(d + "/sound/tone.wav", d + "/keyed/Se/tone.wav");
        sfs::copy_file(d + "/plain/Data/Picture/Title.png", d + "/keyed/Se/Title.png");
        const test::CommandResult packed = test::RunCommand(Quote(VORN_MKARC) + " --key-hex " + kKeyHex + " " +
                                                            Quote(d + "/keyed/Se") + " " + Quote(d + "/keyed/Se.vorn"));
        ASSERT_EQ(packed.status, 0) << packed.out;
        sfs::remove_all(d + "/keyed/Se");
    }

    // The key of the archive in "keyed".
    static constexpr char kKeyHex[] = "8396A5";

    // Sounds whole, damaged, and with what players step over (an ID3 tag,
    // a tail of junk that even holds one frame header).
    static void WriteSounds() {
        using test::Bytes;
        auto write = [](const std::string& name, const Bytes& bytes) {
            dir_->Write("sound/" + name, std::string(bytes.begin(), bytes.end()));
        };
        auto join = [](std::initializer_list<Bytes> parts) {
            Bytes all;
            for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
            return all;
        };
        const Bytes wave = test::PcmWave(1, 8000, 16, test::SampleBytes(test::Tone(4000, 1, 8000)));
        write("tone.wav", wave);
        write("cut.wav", Bytes(wave.begin(), wave.begin() + 3000));
        write("empty.wav", test::PcmWave(1, 8000, 16, {}));
        const Bytes frame = test::SilentMp3Frame(1);
        const Bytes header(frame.begin(), frame.begin() + 4);
        write("id3.mp3", join({{'I', 'D', '3', 3, 0, 0, 0, 0, 0, 20}, Bytes(20, 0), test::SilentMp3(10, 1)}));
        write("tail.mp3", join({test::SilentMp3(10, 1), Bytes(50, 0), header, Bytes(30, 0)}));
        write("gap.mp3", join({test::SilentMp3(5, 1), Bytes(100, 0), test::SilentMp3(5, 1)}));
        // One frame header and too little of its frame for a decoder to give a sample.
        write("nothing.mp3", join({Bytes(200, 0), Bytes(frame.begin(), frame.begin() + 100)}));
        const Bytes ogg = test::EncodeVorbis(test::Tone(10 * 22050, 1, 22050), 1, 22050);
        write("tail.ogg", join({ogg, Bytes(300, 'j')}));
        write("cut.ogg", Bytes(ogg.begin(), ogg.begin() + ptrdiff_t(ogg.size() * 2 / 3)));
        Bytes hole = ogg;
        for (size_t i = hole.size() / 2; i < hole.size() / 2 + 64; ++i) hole[i] ^= 0x5A;
        write("hole.ogg", hole);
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
        r.status = test::RunCommand(command).status;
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
            // Usage on standard output for --help, on standard error for a
            // usage error; failed work says why on standard error.
            if (c.status == 2) {
                EXPECT_NE(r.err.find("usage:"), std::string::npos) << r.err;
            }
            if (c.args == std::vector<std::string>{"--help"}) {
                EXPECT_NE(r.out.find("usage:"), std::string::npos) << r.out;
                EXPECT_EQ(r.err, "");
            }
            if (c.status == 1) {
                EXPECT_NE(r.err, "") << r.out;
            }
        }
    }

    inline static std::unique_ptr<test::TempDir> dir_;
};

}  // namespace vorn::tool_runs
