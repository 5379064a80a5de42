// The mkarc writer: its compression against the library's decoder, and the
// command line end to end (write, list and extract read back through the
// library's reader).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "media/file/archive.h"
#include "media/file/archive_format.h"
#include "media/file/archive_key.h"
#include "platform/text/text.h"
#include "tests/support/byte_writer.h"
#include "tests/support/image_writers.h"
#include "tests/support/jpeg_writer.h"
#include "tests/support/picture_pixels.h"
#include "tests/support/sound/encoded_music.h"
#include "tests/support/sound/sound_fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/testdata.h"
#include "tests/support/wait_limit.h"
#include "tools/mkarc/archive_writer.h"

namespace vorn {
namespace {

namespace sfs = std::filesystem;

std::string Decompressed(const std::string& block) {
    auto* b = reinterpret_cast<const uint8_t*>(block.data());
    int64_t size = ArcDecode(b, block.size(), nullptr, 0);
    if (size < 0) return "<bad header>";
    std::string out(size_t(size), '\0');
    if (ArcDecode(b, block.size(), reinterpret_cast<uint8_t*>(out.data()), out.size()) != size)
        return "<damaged>";
    return out;
}

TEST(MkarcCompression, BlocksDecodeToTheirData) {
    std::mt19937 rng(11);
    auto random = [&](size_t n) {
        std::string s(n, '\0');
        for (char& c : s) c = char(rng());
        return s;
    };
    std::string allBytes;
    for (int i = 0; i < 256 * 40; ++i) allBytes += char(i * 7);
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "Message " + std::to_string(i % 37) + "\r\n";
    // Long enough without a match that bytes are passed over unsearched.
    const std::string noise = random(300'000);
    // A phrase repeated at distances beyond one and two distance bytes.
    std::string far = random(300);
    std::string farData = far + random(70'000) + far + random(1'000'000) + far;
    struct Case {
        const char* name;
        std::string data;
        bool shrinks;
    };
    const Case cases[] = {
        {"empty", "", false},
        {"one byte", "x", false},
        {"every byte value, so the escape byte occurs", allBytes, true},
        {"long run: extended lengths", std::string(100'000, '\0'), true},
        {"run longer than one match", std::string(8195 * 3 + 17, 'r'), true},
        {"noise", random(50'000), false},
        {"far repeats", farData, false},
        {"text", text, true},
        // Matches found after bytes passed over, and the text after them.
        {"noise, then a repeat of it", noise + noise.substr(1000, 100'000), false},
        {"noise, then text", noise + text, false},
        {"noise between runs of zeros", std::string(40, '\0') + noise + std::string(40, '\0'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string block = mkarc::CompressBlock(c.data);
        EXPECT_EQ(ArcGet32(reinterpret_cast<const uint8_t*>(block.data()) + 4), block.size());
        EXPECT_TRUE(Decompressed(block) == c.data);
        if (c.shrinks) {
            EXPECT_LT(block.size(), c.data.size() / 2);
        }
    }
}

// Lines of a script, some 400 KB, that pack to a fraction.
std::string ScriptText() {
    std::mt19937 rng(3);
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "Message " + std::to_string(rng() % 1000) + ", wait " + std::to_string(rng() % 60) + "\r\n";
    return text;
}

// Data that yields no match is passed over more and more sparsely (a
// search of every byte took minutes for tens of megabytes), while every
// byte stays indexed: what repeats it later is found whole, and text after
// it packs as it would alone.
TEST(MkarcCompression, NoiseIsSearchedSparinglyAndRepeatsOfItAreFound) {
    const std::string noise = test::RandomBytes(4 << 20, 5);
    size_t searches = 0;
    const std::string block = mkarc::CompressBlock(noise, &searches);
    EXPECT_LT(searches, noise.size() / 16);
    EXPECT_LT(block.size(), noise.size() + noise.size() / 128);

    // Some way back: a sparse search looks at the nearer candidates.
    const std::string repeated = noise + noise.substr(noise.size() - 200'000, 500'000);
    EXPECT_LT(mkarc::CompressBlock(repeated).size(), block.size() + 4096);

    const std::string text = ScriptText();
    const size_t alone = mkarc::CompressBlock(text).size();
    ASSERT_LT(alone, text.size() / 2);
    EXPECT_LT(mkarc::CompressBlock(noise + text).size(), block.size() + alone + 1024);
}

// Music and pictures packed already (Ogg Vorbis, MP3, JPEG), or music
// recorded so that nothing repeats exactly (PCM), yield a short match of a
// byte or two of gain every hundred bytes or so, and MP3 a run of its
// encoder's padding now and then: they are searched as sparingly as noise all
// the same (a search of nearly every byte took minutes for tens of
// megabytes), and what follows them that packs is packed as it would be
// alone.
TEST(MkarcCompression, PackedMediaIsSearchedSparinglyWhateverItsMatches) {
    const std::vector<int16_t> music = test::MusicLike(44100 * 20, 44100);
    const test::Bytes ogg = test::EncodeVorbis(music, 2, 44100);
    const test::Bytes pcm = test::SampleBytes(music);
    const test::Bytes mp3 = test::EncodeMp3(test::CalmMusic(44100 * 60, 44100), 2, 44100);
    const test::Bytes wave = test::Mp3Wave(2, mp3);
    const std::string text = ScriptText();
    const size_t textAlone = mkarc::CompressBlock(text).size();
    ASSERT_LT(textAlone, text.size() / 2);
    const struct {
        const char* name;
        std::string data;
    } cases[] = {
        {"Ogg Vorbis", std::string(ogg.begin(), ogg.end())},
        {"PCM", std::string(pcm.begin(), pcm.begin() + (1 << 20))},
        {"MP3", std::string(mp3.begin(), mp3.end())},
        {"MP3 in WAVE", std::string(wave.begin(), wave.end())},
        {"JPEG", test::BuildPhotoJpeg(1600, 1200, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.data.size(), 200'000u);
        size_t searches = 0;
        const std::string block = mkarc::CompressBlock(c.data, &searches);
        EXPECT_LT(searches, c.data.size() / 10);
        EXPECT_LT(block.size(), c.data.size() + c.data.size() / 128);
        EXPECT_TRUE(Decompressed(block) == c.data);
        const std::string then = c.data + text;
        const std::string both = mkarc::CompressBlock(then);
        EXPECT_LT(both.size(), block.size() + textAlone + 1024);
        EXPECT_TRUE(Decompressed(both) == then);
    }
}

// Text and drawn pictures pack as small as a search of every byte packs
// them: what makes the search of packed media sparse never cuts into them.
TEST(MkarcCompression, TextAndPicturesPackAsASearchOfEveryByte) {
    auto bmp = [](int bits, uint32_t seed) {
        test::BmpLayout layout;
        layout.width = layout.height = 512;
        layout.bitCount = bits;
        layout.pixels = test::TilePixels(512, 512, seed);
        return test::BuildBmp(layout);
    };
    const struct {
        const char* name;
        std::string data;
    } cases[] = {
        {"script text", ScriptText()},
        {"24-bit BMP of tiles", bmp(24, 1)},
        {"32-bit BMP of tiles", bmp(32, 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string block = mkarc::CompressBlock(c.data);
        EXPECT_LT(block.size(), c.data.size() * 3 / 4);
        EXPECT_EQ(block.size(), mkarc::CompressBlock(c.data, nullptr, mkarc::Search::kEveryByte).size());
        EXPECT_TRUE(Decompressed(block) == c.data);
    }
}

// The same of pictures from outside the project (PngSuite's images saved as
// BMP by an image editor).
TEST(MkarcCompression, OutsideBmpsPackAsASearchOfEveryByte) {
    VORN_REQUIRE_TESTDATA(data);
    size_t files = 0;
    for (const sfs::directory_entry& e : sfs::directory_iterator(data + "/pngsuite/bmp")) {
        const std::string bytes = test::ReadFile(e.path().string());
        SCOPED_TRACE(e.path().filename().string());
        EXPECT_EQ(mkarc::CompressBlock(bytes).size(),
                  mkarc::CompressBlock(bytes, nullptr, mkarc::Search::kEveryByte).size());
        ++files;
    }
    EXPECT_GT(files, 100u);
}

TEST(MkarcBuilder, RefusesWhatCannotBeStored) {
    mkarc::ArchiveBuilder b;
    EXPECT_TRUE(b.AddFile("A\\x.txt", "x"));
    EXPECT_FALSE(b.AddFile("a\\X.TXT\\y", "y"));  // X.TXT is a file
    EXPECT_FALSE(b.AddFolder("a\\x.txt"));         // names compare in upper case
    EXPECT_FALSE(b.AddFile("a", "file over a folder"));
    EXPECT_FALSE(b.AddFile("", "empty name"));
    EXPECT_FALSE(b.AddFile("A\\..\\x", "climbing"));
    EXPECT_FALSE(b.AddFile("A\\\\x", "empty component"));
    EXPECT_TRUE(b.AddFile("a\\x.TXT", "replaced"));
    mkarc::ArchiveOptions bad;
    bad.version = 4;
    std::string error;
    EXPECT_TRUE(b.Build(bad, &error).empty());
    EXPECT_FALSE(error.empty());
}

// Runs a command line; its exit status and standard output (or, with
// `stderrOnly`, its standard error).
std::pair<int, std::string> RunTool(const std::string& arguments, bool stderrOnly = false) {
    const test::CommandResult run = test::RunCommand(std::string(VORN_MKARC_PATH) + " " + arguments +
                                                     (stderrOnly ? " 2>&1 >/dev/null" : " 2>/dev/null"));
    return {run.status, run.out};
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

class MkarcTool : public ::testing::Test {
protected:
    MkarcTool() { ArcInitialize(); }
    ~MkarcTool() override { ArcInitialize(); }
    test::TempDir dir;
};

TEST_F(MkarcTool, WritesListsAndExtractsEveryVersion) {
    std::string big(200'000, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = char((i * i) >> 7);
    dir.Write("Data/BasicData/Text.txt", "hello\r\nworld\r\n");
    dir.Write("Data/ピクチャ/表示.png", big);
    dir.Write("Data/Sound/Empty.wav", "");
    dir.MakeDir("Data/Nothing");
    const std::string src = dir.path() + "/Data";
    const std::string archive = dir.path() + "/Data.vorn";
    const std::string expected =
        "    <folder>  BasicData/\n"
        "    <folder>  Nothing/\n"
        "    <folder>  Sound/\n"
        "    <folder>  ピクチャ/\n"
        "          14  BasicData/Text.txt\n"
        "           0  Sound/Empty.wav\n"
        "      200000  ピクチャ/表示.png\n";
    const char* variants[] = {"--version 0", "--version 1", "--version 2 --store", "--version 2 --compress-all",
                              "--version 3", "--version 3 --compress-all"};
    for (const char* v : variants) {
        SCOPED_TRACE(v);
        ASSERT_EQ(RunTool(std::string(v) + " --key 鍵 " + Quote(src) + " " + Quote(archive)).first, 0);
        EXPECT_EQ(RunTool("--list --key 鍵 " + Quote(archive)), std::make_pair(0, expected));
        const std::string out = dir.path() + "/out";
        sfs::remove_all(out);
        ASSERT_EQ(RunTool("--extract --key 鍵 " + Quote(archive) + " " + Quote(out)).first, 0);
        EXPECT_EQ(test::ReadFile(out + "/ピクチャ/表示.png"), big);
        EXPECT_EQ(test::ReadFile(out + "/BasicData/Text.txt"), "hello\r\nworld\r\n");
        EXPECT_TRUE(sfs::is_regular_file(out + "/Sound/Empty.wav"));
        EXPECT_TRUE(sfs::is_directory(out + "/Nothing"));
    }
    // Another key, or none: not an archive under it.
    EXPECT_EQ(RunTool("--list --key other " + Quote(archive)).first, 1);
    EXPECT_EQ(RunTool("--list " + Quote(archive)).first, 1);
    // The same key given as bytes.
    const std::string hex = [] {
        std::string h;
        for (unsigned char c : text::Utf8ToCp932("鍵")) {
            char b[3];
            std::snprintf(b, sizeof b, "%02x", c);
            h += b;
        }
        return h;
    }();
    EXPECT_EQ(RunTool("--list --key-hex " + hex + " " + Quote(archive)).first, 0);
    // The retry key opens under any key.
    ASSERT_EQ(RunTool("--retry-key " + Quote(src) + " " + Quote(archive)).first, 0);
    EXPECT_EQ(RunTool("--list --key whatever " + Quote(archive)).first, 0);
}

TEST_F(MkarcTool, InProcessReadBackMatchesTheTree) {
    mkarc::ArchiveBuilder b;
    b.AddFile("A\\B\\deep.bin", std::string(5000, 'd'));
    b.AddFile("top.txt", "top");
    mkarc::ArchiveOptions o;
    o.keyString = "k";
    dir.Write("Pack.dat", b.Build(o));
    std::vector<mkarc::ListedEntry> entries;
    std::string error;
    ASSERT_TRUE(mkarc::ListArchive(dir.path() + "/Pack.dat", std::string("k"), &entries, &error)) << error;
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].path, "A");
    EXPECT_TRUE(entries[0].folder);
    EXPECT_EQ(entries[1].path, "top.txt");
    EXPECT_EQ(entries[1].size, 3u);
    EXPECT_EQ(entries[2].path, "A\\B");
    EXPECT_EQ(entries[3].path, "A\\B\\deep.bin");
    EXPECT_EQ(entries[3].size, 5000u);
    EXPECT_FALSE(mkarc::ListArchive(dir.path() + "/Missing.dat", std::string("k"), &entries, &error));
    EXPECT_FALSE(mkarc::ListArchive(dir.path() + "/NoExtension", std::string("k"), &entries, &error));
}

// The archive (made under `key`) with plain bytes at an offset changed,
// enciphered again.
std::string Changed(const std::string& archive, const char* key, size_t at, const std::string& bytes) {
    const ArcKey arcKey = ArcMakeKey(key);
    std::string plain = archive;
    ArcKeyXor(plain.size(), plain.data(), 0, arcKey);
    plain.replace(at, bytes.size(), bytes);
    ArcKeyXor(plain.size(), plain.data(), 0, arcKey);
    return plain;
}

// An archive under the key "k" of one file of 5000 bytes.
std::string OneFileArchive(const std::string& name) {
    mkarc::ArchiveBuilder b;
    EXPECT_TRUE(b.AddFile(name, std::string(5000, 'd')));
    mkarc::ArchiveOptions o;
    o.keyString = "k";
    return b.Build(o);
}

// Where the first file's compressed block states its size, and a size
// that claims more bytes than it has.
const std::string kBlockSizePastTheData = "\xFF\xFF\xFF\xFF";
constexpr size_t kFirstBlockSizeAt = kArcHeaderBytes + 4;

// An archive whose header reads right under its key but whose tables or
// data do not hold is named damaged, not "no archive, or made with a key".
TEST_F(MkarcTool, DamageBehindAGoodHeaderIsNamed) {
    const std::string archive = OneFileArchive("A\\x.txt");
    ASSERT_GT(archive.size(), kArcHeaderBytes + 40);
    const ArcKey key = ArcMakeKey("k");
    auto changed = [&](size_t at, const std::string& bytes) { return Changed(archive, "k", at, bytes); };
    std::string plainHead = archive.substr(0, kArcHeaderBytes);
    ArcKeyXor(plainHead.size(), plainHead.data(), 0, key);
    const auto* h = reinterpret_cast<const uint8_t*>(plainHead.data());
    const size_t block = ArcGet32(h + kArcHeaderBlockStart);
    const size_t rootDir = block + ArcGet32(h + kArcHeaderDirTable);
    const struct {
        const char* name;
        std::string bytes;
        const char* key;
        const char* says;
    } cases[] = {
        {"cut to half", archive.substr(0, archive.size() / 2), "k", ": damaged: cut short, its tables lie past the end"},
        {"cut to its header", archive.substr(0, kArcHeaderBytes), "k", ": damaged: cut short"},
        {"a root folder with a parent", changed(rootDir + kArcDirEntryParent, std::string(4, '\0')), "k",
         ": damaged: its tables do not hold together"},
        {"version 4", changed(kArcHeaderVersion, std::string("\4\0", 2)), "k", ": an archive of a version newer than 3"},
        {"a block size past the data", changed(kFirstBlockSizeAt, kBlockSizePastTheData), "k",
         "x.txt: damaged: its data lies outside the archive or does not decompress"},
        // Under another key nothing reads right: no claim of damage.
        {"another key", archive, "other", ": not an archive, or not under the key given"},
        {"cut inside the header", archive.substr(0, 10), "k", ": not an archive, or not under the key given"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A file of its own each: archives that open stay cached by path.
        const std::string path = dir.Write("Pack" + std::to_string(n++) + ".dat", c.bytes);
        std::vector<mkarc::ListedEntry> entries;
        std::string error;
        EXPECT_FALSE(mkarc::ListArchive(path, std::string(c.key), &entries, &error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

// Names in an archive come from whoever made it: a byte that would steer
// the terminal (ESC, BEL, DEL) is printed as '?', in the listing and in the
// message that names a damaged file.
TEST_F(MkarcTool, NamesAreShownWithoutControlBytes) {
    const std::string archive = OneFileArchive("Red\x1B[31m\\Bell\x07\x7F.txt");
    const struct {
        const char* name;
        std::string bytes;
        bool stderrOnly;
        std::pair<int, std::string> printed;
    } cases[] = {
        {"the listing", archive, false,
         {0, "    <folder>  Red?[31m/\n        5000  Red?[31m/Bell??.txt\n"}},
        {"a damaged file", Changed(archive, "k", kFirstBlockSizeAt, kBlockSizePastTheData), true,
         {1, "mkarc: Red?[31m/Bell??.txt: damaged: its data lies outside the archive or does not decompress\n"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Write("Pack" + std::to_string(n++) + ".dat", c.bytes);
        EXPECT_EQ(RunTool("--list --key k " + Quote(path), c.stderrOnly), c.printed);
    }
}

TEST_F(MkarcTool, UsageErrors) {
    const char* bad[] = {"", "--version 4 a b", "--version", "--frobnicate a b", "onlyone",
                         "--version 1 --compress-all a b", "--list", "--extract a", "--key-hex 5 a b",
                         "--list --retry-key a"};
    for (const char* args : bad) {
        SCOPED_TRACE(args);
        EXPECT_EQ(RunTool(args).first, 2);
    }
    EXPECT_EQ(RunTool(Quote(dir.path() + "/missing") + " " + Quote(dir.path() + "/x.vorn")).first, 1);
    EXPECT_FALSE(sfs::exists(dir.path() + "/x.vorn"));
    EXPECT_EQ(RunTool("--help").first, 0);
}

}  // namespace
}  // namespace vorn
