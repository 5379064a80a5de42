// The writer over folders on disk: each file is read as its data is
// written, so the tool holds one file (and its packed form) at a time, and
// what it writes reads back through the player's own reader.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "media/file/archive.h"
#include "media/file/archive_format.h"
#include "media/file/archive_key.h"
#include "tests/support/byte_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_limit.h"
#include "tools/mkarc/archive_writer.h"

namespace vorn {
namespace {

namespace sfs = std::filesystem;

// Lines of a script: packs to a fraction.
std::string ScriptLines(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    static const char* const kWords[] = {"Picture", "Sound", "Variable", "Message",
                                         "Wait",    "If",    "Else",     "Event"};
    std::string s;
    while (s.size() < n) {
        s += "@" + std::to_string(rng() % 500) + "\t";
        for (int w = 0; w < 5; ++w)
            s += std::string(kWords[rng() % 8]) + " " + std::to_string(rng() % 100) + ",";
        s += "\r\n";
    }
    s.resize(n);
    return s;
}

// What the file table says of each file: its size and its compressed size.
struct TableEntry {
    uint32_t size = 0, packed = 0;
};
std::map<std::string, TableEntry> FileTableOf(const std::string& archivePath, const char* key) {
    std::string a = test::ReadFile(archivePath);
    ArcKeyXor(a.size(), a.data(), 0, ArcMakeKey(key));
    const auto* p = reinterpret_cast<const uint8_t*>(a.data());
    const size_t block = ArcGet32(p + kArcHeaderBlockStart);
    const size_t files = block + ArcGet32(p + kArcHeaderFileTable);
    const size_t dirs = block + ArcGet32(p + kArcHeaderDirTable);
    const size_t entryBytes = ArcFileEntryBytes(ArcGet16(p + kArcHeaderVersion));
    std::map<std::string, TableEntry> out;
    for (size_t e = files; e + entryBytes <= dirs; e += entryBytes) {
        if (ArcGet32(p + e + kArcFileEntryAttributes) & kArcAttributeFolder) continue;
        const uint8_t* name = p + block + ArcGet32(p + e + kArcFileEntryName);
        const char* written = reinterpret_cast<const char*>(name + 4 + 4 * ArcGet16(name));
        out[written] = {ArcGet32(p + e + kArcFileEntrySize),
                        entryBytes > kArcFileEntryCompressed
                            ? ArcGet32(p + e + kArcFileEntryCompressed)
                            : kArcStored};
    }
    return out;
}

// Runs mkarc on its own (no shell between) within the wait limit: its
// peak resident memory in KB, or -1 when it did not succeed.
long MkarcPeakKilobytes(const std::vector<std::string>& arguments) {
    std::vector<std::string> words = {VORN_MKARC_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    // The sanitizer's quarantine keeps freed blocks: without it, memory
    // the tool let go of does not count as held.
    std::vector<std::string> environment;
    const char* asan = std::getenv("ASAN_OPTIONS");
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "ASAN_OPTIONS=", 13) != 0) environment.push_back(*e);
    environment.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") +
                          ":quarantine_size_mb=0");
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) {
        ADD_FAILURE() << "cannot run mkarc";
        return -1;
    }
    const test::Deadline deadline;
    for (;;) {
        int status = 0;
        struct rusage usage {};
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? usage.ru_maxrss : -1;
        if (done < 0 && errno != EINTR) return -1;
        if (deadline.passed()) {
            test::KillAndReap(pid);
            test::FailWaiting("mkarc writing an archive");
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Ten files of 4 MB, noise (as packed pictures) and two of script text:
// the tool's peak memory above that of a folder of one small file stays
// within one file and its packed form (with the match search's tables),
// where the whole folder used to be held, two or three times over.
TEST(MkarcDisk, HoldsOneFileAtATime) {
    constexpr size_t kFileBytes = 4 << 20;
    test::TempDir dir;
    const std::string lines = ScriptLines(1 << 18, 1);
    for (int i = 0; i < 10; ++i) {
        std::string contents = test::RandomBytes(kFileBytes, uint32_t(i));
        const bool text = i == 4 || i == 9;
        for (size_t at = 0; text && at < contents.size(); at += lines.size())
            contents.replace(at, lines.size(), lines);
        dir.Write("Big/file" + std::to_string(i) + (text ? ".txt" : ".png"), contents);
    }
    dir.Write("Small/one.txt", "one");
    const struct {
        const char* option;
        size_t bound;
    } modes[] = {
        {"--store", kFileBytes},  // copied through a small buffer
        {"--compress", 2 * kFileBytes + (12 << 20)},
    };
    for (const auto& m : modes) {
        SCOPED_TRACE(m.option);
        const long small =
            MkarcPeakKilobytes({m.option, dir.path() + "/Small", dir.path() + "/Small.vorn"});
        const long big =
            MkarcPeakKilobytes({m.option, dir.path() + "/Big", dir.path() + "/Big.vorn"});
        ASSERT_GT(small, 0);
        ASSERT_GT(big, 0);
        EXPECT_LT(size_t(big - small) * 1024, m.bound)
            << "peak " << big << " KB against " << small << " KB";
        EXPECT_GE(sfs::file_size(dir.path() + "/Big.vorn"),
                  m.option == std::string("--store") ? 10 * kFileBytes : 5 * kFileBytes);
    }
}

// A folder of every kind of data, written from disk in every mode, then
// listed, extracted and read through the game's file table: the bytes
// come back, and each file is stored or compressed as the mode and its
// data call for.
TEST(MkarcDisk, RoundTripsEveryKindOfData) {
    ArcInitialize();
    test::TempDir dir;
    const std::string text = ScriptLines(300'000, 1);
    const std::string noise = test::RandomBytes(200'000, 2);
    std::map<std::string, std::string> files = {
        {"text.txt", text},
        {"noise.ogg", noise},
        {"noise then text.bin", noise + text},
        {"text then noise.bin", text + noise},
        {"empty.dat", ""},
    };
    // A folder of many small files in many folders.
    for (int i = 0; i < 400; ++i)
        files["Many/F" + std::to_string(i % 20) + "/n" + std::to_string(i) + ".txt"] =
            std::to_string(i * i);
    for (const auto& [name, contents] : files) dir.Write("Data/" + name, contents);
    struct Mode {
        const char* options;
        bool textPacked, noisePacked, mixedPacked;
    };
    const Mode modes[] = {
        {"--store", false, false, false},
        {"", true, false, true},
        {"--compress-all", true, true, true},
        {"--version 1", false, false, false},
    };
    const std::string archive = dir.path() + "/Data.vorn";
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.options);
        const std::string command = std::string(VORN_MKARC_PATH) + " " + m.options + " --key k '" +
                                    dir.path() + "/Data' '" + archive + "' 2>&1";
        const test::CommandResult run = test::RunCommand(command);
        ASSERT_EQ(run.status, 0) << run.out;

        const std::map<std::string, TableEntry> table = FileTableOf(archive, "k");
        ASSERT_EQ(table.size(), files.size());
        const struct {
            const char* name;
            bool packed;
        } expected[] = {{"text.txt", m.textPacked},
                        {"noise.ogg", m.noisePacked},
                        {"noise then text.bin", m.mixedPacked},
                        {"text then noise.bin", m.mixedPacked}};
        for (const auto& e : expected) {
            SCOPED_TRACE(e.name);
            EXPECT_EQ(table.at(e.name).packed != kArcStored, e.packed);
            EXPECT_EQ(table.at(e.name).size, files.at(e.name).size());
        }
        // The text after the noise packs too: the search took up again.
        if (m.mixedPacked && m.textPacked) {
            EXPECT_LT(table.at("noise then text.bin").packed,
                      noise.size() + table.at("text.txt").packed * 5 / 4);
        }

        std::vector<mkarc::ListedEntry> listed;
        std::string error;
        ASSERT_TRUE(mkarc::ListArchive(archive, std::string("k"), &listed, &error)) << error;
        size_t listedFiles = 0;
        for (const mkarc::ListedEntry& e : listed) {
            if (e.folder) continue;
            std::string name = e.path;
            std::replace(name.begin(), name.end(), '\\', '/');
            ASSERT_EQ(files.count(name), 1u) << name;
            EXPECT_EQ(e.size, files.at(name).size()) << name;
            ++listedFiles;
        }
        EXPECT_EQ(listedFiles, files.size());
        const std::string out = dir.path() + "/out";
        sfs::remove_all(out);
        ASSERT_TRUE(mkarc::ExtractArchive(archive, out, std::string("k"), &error)) << error;
        for (const auto& [name, contents] : files)
            EXPECT_TRUE(test::ReadFile(out + "/" + name) == contents) << name;
        ArcInitialize();
    }
}

// Files are read when their data is written: one that went away by then
// fails the write, names the file, and leaves no archive, not even half a
// one beside it; an archive written before stays as it was.
TEST(MkarcDisk, AFileGoneByItsTurnLeavesTheArchiveAsItWas) {
    test::TempDir dir;
    dir.Write("Data/a.txt", ScriptLines(50'000, 3));
    dir.Write("Data/b.txt", "b");
    const std::string archive = dir.Write("Data.vorn", "the archive written before");
    for (mkarc::Compression c : {mkarc::Compression::kStore, mkarc::Compression::kAuto}) {
        SCOPED_TRACE(int(c));
        dir.Write("Data/b.txt", "b");
        mkarc::ArchiveBuilder builder;
        std::string error;
        ASSERT_TRUE(builder.AddTree(dir.path() + "/Data", &error)) << error;
        sfs::remove(dir.path() + "/Data/b.txt");
        mkarc::ArchiveOptions options;
        options.compression = c;
        EXPECT_FALSE(builder.WriteFile(options, archive, &error));
        EXPECT_NE(error.find("b.txt: cannot read (No such file or directory)"), std::string::npos)
            << error;
        EXPECT_EQ(test::ReadFile(archive), "the archive written before");
        EXPECT_FALSE(sfs::exists(archive + ".part"));
    }
    // An archive that cannot be made names itself.
    mkarc::ArchiveBuilder builder;
    ASSERT_TRUE(builder.AddFile("x.txt", "x"));
    std::string error;
    EXPECT_FALSE(
        builder.WriteFile(mkarc::ArchiveOptions{}, dir.path() + "/no such folder/x.vorn", &error));
    EXPECT_NE(error.find("x.vorn: cannot be written (No such file or directory)"),
              std::string::npos)
        << error;
}

}  // namespace
}  // namespace vorn
