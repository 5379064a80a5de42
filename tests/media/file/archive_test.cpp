// Files read through the archive-aware file function table, from archives
// made by the mkarc writer.
#include "media/file/archive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "media/file/archive_format.h"
#include "media/file/archive_key.h"
#include "media/media.h"
#include "media/file/stream.h"
#include "platform/fs/fs.h"
#include "platform/text/text.h"
#include "tests/support/byte_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_limit.h"
#include "tools/mkarc/archive_writer.h"

namespace vorn {
namespace {

using mkarc::ArchiveBuilder;
using mkarc::ArchiveOptions;
using mkarc::Compression;

// Sources are UTF-8, while archive paths and the text in them are CP932.
std::string Sjis(const char* utf8) { return text::Utf8ToCp932(utf8); }

using test::RandomBytes;

// Half noise, half repeats: compresses, but not to nothing.
std::string MixedBytes(size_t n, uint32_t seed) {
    // Each pass copies up to 5000 bytes starting a third of the way into what exists so far. For n
    // = 5000 the noise is 2500 bytes, the first pass adds 1667 from offset 833, and the second
    // adds the last 833.
    std::string s = RandomBytes(n / 2, seed);
    while (s.size() < n) s += s.substr(s.size() / 3, std::min(n - s.size(), size_t(5000)));
    return s;
}

// Waits for the file thread to land the read in flight. One that never
// lands stops the program: the close would wait for it as well.
void WaitArcIdle(StreamHandle h) {
    // An asynchronous read reports its byte count before the bytes arrive, so tests call this
    // before looking at the buffer.
    if (!test::HoldsWithin([&] { return ArcFileIdleCheck(h) != 0; }, std::chrono::milliseconds(0)))
        test::StopWaiting("the archive's file thread to land a read");
}

// A game folder in a temporary directory, made current, with a fresh
// archive layer that uses "vorn" archives.
class Archives : public ::testing::Test {
protected:
    Archives() : cwd(dir.path()) {
        // The archive flag and the function table are shared by the whole process, and another
        // test may have switched archives off, so both are put back before each test.
        SetUseArchiveFlagBody(1);
        SetFileFunctionTable(nullptr);
        Reset(nullptr);
    }
    ~Archives() override { ArcInitialize(); }

    // A fresh archive layer with the game's extension and this key.
    static void Reset(const char* keyString) {
        // The extension and key are set after the initialization so that they belong to the fresh
        // layer. Tests also call Reset halfway through, to get rid of archives cached from an
        // earlier step.
        ArcInitialize();
        ArcSetExtension("vorn");
        ArcSetKeyString(keyString);
    }

    // Build signals failure with an empty string and a text in error. An ASSERT inside a helper
    // leaves only the helper, so the calling test runs on after a failure here.
    void WriteArchive(const std::string& relative, const ArchiveBuilder& b, const ArchiveOptions& o) {
        std::string error;
        std::string bytes = b.Build(o, &error);
        ASSERT_FALSE(bytes.empty()) << error;
        dir.Write(relative, bytes);
    }

    // The order of these two members matters: cwd is built from dir's path, and since members are
    // destroyed in reverse, cwd goes before the folder it refers to.
    test::TempDir dir;
    test::ScopedCwd cwd;
};

ArchiveOptions Keyed(int version = 3, Compression c = Compression::kAuto, const char* key = "VornKey") {
    ArchiveOptions o;
    o.version = version;
    o.compression = c;
    // A null key leaves keyString unset, which is different from setting an empty string;
    // KeysAndTheRetryKey tests both.
    if (key) o.keyString = key;
    return o;
}

// The whole file through the public entries, as the game reads it.
std::optional<std::string> ReadEntries(const std::string& path) {
    const int64_t size = FileReadSize(path.c_str());
    StreamHandle h = FileReadOpen(path.c_str(), 0);
    if (size < 0 || h == 0) {
        // Size and open go through separate entries and must agree: either both know the file or
        // neither does.
        EXPECT_EQ(size < 0, h == 0) << path;
        if (h) FileReadClose(h);
        return std::nullopt;
    }
    std::string out(size_t(size), '\0');
    if (size > 0) {
        // Inside an archive the result counts bytes, for a plain file whole
        // elements.
        int n = FileRead(out.data(), int(size), h);
        EXPECT_TRUE(n == size || n == 1) << path << " read " << n;
    }
    // Reading exactly the file's size is enough for this entry to report the end. ArcFileEof, by
    // contrast, needs a further read that finds nothing.
    EXPECT_EQ(FileReadEof(h), 1);
    EXPECT_EQ(FileReadClose(h), 0);
    return out;
}

// The whole file in odd pieces through the byte reader.
std::string ReadPieces(const std::string& path, int async) {
    // With async set, the bytes are used right after StreamReadBytes returns, so this also checks
    // that the byte reader waits for its reads to land.
    StreamHandle h = FileReadOpenBody(path.c_str(), 0, 1, async);
    EXPECT_NE(h, 0u) << path;
    // This text equals none of the expected contents, so the caller's comparison fails as well.
    if (!h) return "<open failed>";
    std::string out;
    // The sizes repeat in turn, from a single byte to 131077, five more than 128 KB, so that reads
    // start at uneven offsets and both stay within and exceed the read-ahead.
    const size_t pieces[] = {1, 7, 4096, 131072 + 5, 33};
    for (size_t i = 0;; ++i) {
        std::vector<char> buffer(pieces[i % std::size(pieces)]);
        size_t n = StreamReadBytes(*GetFileStreamOps(), h, buffer.data(), buffer.size());
        // A read error ends the loop just like the end of the file; the caller sees it as contents
        // cut short.
        if (n == 0) break;
        out.append(buffer.data(), n);
    }
    FileReadCloseBody(h);
    return out;
}

// FileReadLine returns the length without the line break and a negative value at the end, so an
// empty line counts as 0 and is kept.
std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    StreamHandle h = FileReadOpen(path.c_str(), 0);
    EXPECT_NE(h, 0u);
    char buffer[256];
    int n;
    while ((n = FileReadLine(buffer, sizeof buffer, h)) >= 0) lines.emplace_back(buffer, size_t(n));
    FileReadClose(h);
    return lines;
}

struct TreeFile {
    std::string path;  // CP932, as the archive holds it
    std::string contents;
};

// The tree mixes contents that compress well, partly and hardly at all, an empty file, one larger
// than the read-ahead, deep nesting, and names with trail bytes that look like separators.
std::vector<TreeFile> GameTree() {
    std::string script;
    for (int i = 0; i < 300; ++i) script += "line " + std::to_string(i) + Sjis(" 表示する") + "\r\n";
    return {
        {"BasicData\\Script.txt", script},
        {"BasicData\\SysDb.dat", RandomBytes(1000, 1)},
        {"MapData\\Map001.mps", std::string(20000, '\x01') + MixedBytes(30000, 2)},
        // 0x5C as a trail byte inside folder and file names.
        {Sjis("ピクチャ\\表示.png"), MixedBytes(5000, 3)},
        {"Picture\\MixedCase.PNG", RandomBytes(300, 4)},
        {"Sound\\empty.wav", ""},
        {"Sound\\Big.ogg", MixedBytes(300'001, 5)},  // over the 128 KB read-ahead
        {"Deep\\A\\B\\C\\leaf.txt", "leaf"},
    };
}

ArchiveBuilder BuilderOf(const std::vector<TreeFile>& files) {
    ArchiveBuilder b;
    for (const TreeFile& f : files) EXPECT_TRUE(b.AddFile(f.path, f.contents));
    // A folder without files has no contents to compare; the round trip uses it to check that a
    // folder does not open as a file.
    EXPECT_TRUE(b.AddFolder("EmptyFolder"));
    return b;
}

// The path as a game might spell it: letters in another case.
std::string Respell(const std::string& path) {
    std::string out = path;
    for (size_t i = 0; i < out.size(); ++i) {
        unsigned char c = out[i];
        // A trail byte can fall in the range of the letters, and changing it would name a
        // different character, so both bytes of a pair are stepped over.
        if (text::IsLeadByte(c)) {
            ++i;
            continue;
        }
        // The position decides which letters flip: lower-case ones at even offsets and upper-case
        // ones at multiples of three. "BasicData" becomes "baSiCDAtA", where the D at offset 5
        // stays as it is.
        if (c >= 'a' && c <= 'z' && i % 2 == 0) out[i] = char(c - 32);
        else if (c >= 'A' && c <= 'Z' && i % 3 == 0) out[i] = char(c + 32);
    }
    return out;
}

TEST_F(Archives, RoundTripInEveryVersionStoredAndCompressed) {
    const std::vector<TreeFile> tree = GameTree();
    const ArchiveBuilder builder = BuilderOf(tree);
    struct Variant {
        int version;
        Compression compression;
    };
    const Variant variants[] = {
        {0, Compression::kStore}, {1, Compression::kStore}, {2, Compression::kStore},
        {2, Compression::kAlways}, {3, Compression::kStore}, {3, Compression::kAlways},
        {3, Compression::kAuto},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE("version " + std::to_string(v.version) + " compression " +
                     std::to_string(int(v.compression)));
        // Every variant is written to the same path, and an archive once opened stays cached.
        // Without the reset, the later variants would be read from the first one.
        Reset("VornKey");
        // "Data.vorn" stands where "Data\" would be; there is no such folder.
        WriteArchive("Data.vorn", builder, Keyed(v.version, v.compression));
        // With no such folder on disk, whatever is read below can only have come from the archive.
        ASSERT_FALSE(fs::Exists("Data"));
        for (const TreeFile& f : tree) {
            SCOPED_TRACE(text::Cp932ToUtf8(f.path));
            const std::string path = "Data\\" + Respell(f.path);
            std::optional<std::string> whole = ReadEntries(path);
            ASSERT_TRUE(whole.has_value());
            // Comparing inside EXPECT_TRUE keeps a failure from printing hundreds of kilobytes of
            // binary data.
            EXPECT_TRUE(*whole == f.contents);
            EXPECT_TRUE(ReadPieces(path, 0) == f.contents);
            // A forward slash and a lower-case folder name must lead to the same archive entry.
            EXPECT_TRUE(ReadPieces("data/" + f.path, 1) == f.contents);
        }
        // Lines come out as they went in.
        std::vector<std::string> lines = ReadLines("Data\\BasicData\\Script.txt");
        ASSERT_EQ(lines.size(), 300u);
        EXPECT_EQ(lines[7], "line 7" + Sjis(" 表示する"));
        // A folder is no file.
        EXPECT_EQ(FileReadSize("Data\\EmptyFolder"), -1);
        EXPECT_EQ(FileReadSize("Data\\Deep\\A"), -1);
    }
}

TEST_F(Archives, AnyFolderLevelAndTheFileSystemBeside) {
    ArchiveBuilder inner;
    inner.AddFile("x.txt", "from Picture.vorn");
    WriteArchive("Data/Picture.vorn", inner, Keyed());
    ArchiveBuilder outer;
    outer.AddFile("Picture\\x.txt", "from Data.vorn");
    dir.Write("Data/BasicData/plain.txt", "plain");
    dir.Write("Save/SaveData01.sav", "save");
    // The fixture starts without a key. Archives written by Keyed() would then count as absent,
    // and the files would be looked for on disk.
    ArcSetKeyString("VornKey");

    // Only the inner folder has an archive.
    EXPECT_EQ(ReadEntries("Data\\Picture\\x.txt"), "from Picture.vorn");
    EXPECT_EQ(ReadEntries("Data\\BasicData\\plain.txt"), "plain");
    // Letter case is ignored for plain files too: this spelling reaches Save/SaveData01.sav.
    EXPECT_EQ(ReadEntries("save\\SAVEDATA01.SAV"), "save");
    EXPECT_EQ(ReadEntries("Data\\Picture\\missing.txt"), std::nullopt);

    // An archive further out wins from then on.
    Reset("VornKey");
    WriteArchive("Data.vorn", outer, Keyed());
    // The outermost folder with an archive decides. Data.vorn covers everything below Data, so
    // Picture.vorn is still on disk but no longer consulted.
    EXPECT_EQ(ReadEntries("Data\\Picture\\x.txt"), "from Data.vorn");
    // Not in the archive of its folder: not looked for on disk.
    EXPECT_EQ(ReadEntries("Data\\BasicData\\plain.txt"), std::nullopt);
    // An absolute path and the remembered lookup find the same archive.
    EXPECT_EQ(ReadEntries(dir.path() + "/Data/Picture/x.txt"), "from Data.vorn");
    EXPECT_EQ(ReadEntries("Save\\SaveData01.sav"), "save");
}

TEST_F(Archives, KeysAndTheRetryKey) {
    ArchiveBuilder b;
    b.AddFile("x.txt", "archived");
    // The same path exists on disk with other contents, so the text that comes back tells whether
    // the archive was accepted.
    dir.Write("Data/x.txt", "on disk");
    struct Case {
        const char* name;
        std::optional<std::string> writerKey;
        bool retry;
        const char* readerKey;  // nullptr: none set
        const char* expected;
    };
    const Case cases[] = {
        {"same key", "Right", false, "Right", "archived"},
        // Treated as no archive: the folder on disk answers.
        {"wrong key", "Right", false, "Wrong", "on disk"},
        {"key missing", "Right", false, nullptr, "on disk"},
        {"no key on both sides", std::nullopt, false, nullptr, "archived"},
        {"empty key string counts as none", std::nullopt, false, "", "archived"},
        {"empty key string when writing too", std::string(), false, nullptr, "archived"},
        {"only the first twelve count", "0123456789abXYZ", false, "0123456789abQQ", "archived"},
        {"retry key under any key", std::nullopt, true, "Whatever", "archived"},
        {"retry key under none", std::nullopt, true, nullptr, "archived"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset(nullptr);
        ArchiveOptions o = Keyed();
        // This replaces the key that Keyed() sets by default; nullopt writes the archive with no
        // key string at all.
        o.keyString = c.writerKey;
        o.retryKey = c.retry;
        WriteArchive("Data.vorn", b, o);
        // Setting the key after writing is early enough, because the archive is first opened by
        // the read below.
        ArcSetKeyString(c.readerKey);
        EXPECT_EQ(ReadEntries("Data\\x.txt"), c.expected);
    }
}

TEST_F(Archives, ExtensionSetting) {
    ArchiveBuilder b;
    b.AddFile("x.txt", "arc");
    // Both archives stand for the same folder and differ only in extension, so the contents show
    // which one was chosen.
    WriteArchive("Data.ARC", b, Keyed());
    ArchiveBuilder v;
    v.AddFile("x.txt", "vorn");
    WriteArchive("Data.vorn", v, Keyed());
    ArcSetKeyString("VornKey");
    struct Case {
        const char* extension;
        const char* expected;
    };
    const std::string tooLong(64, 'x');
    const Case cases[] = {
        {"vorn", "vorn"}, {nullptr, "arc"}, {"", "arc"}, {tooLong.c_str(), "arc"}, {"VORN", "vorn"},
    };
    // There is no reset between the cases: a new extension must take effect even while archives
    // found under the old one are cached. Null, an empty string and a name of 64 characters all
    // lead to Data.ARC.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension ? c.extension : "NULL");
        EXPECT_EQ(SetArchiveExtension(c.extension), 0);
        EXPECT_EQ(ReadEntries("Data\\x.txt"), c.expected);
    }
    // The entry for the key string reaches the same setting.
    EXPECT_EQ(SetArchiveKeyString("Other"), 0);
    // The cached archive was opened with the old key and would go on answering. Once it is
    // dropped, the new key fails on the file, and there is no Data folder on disk to fall back on.
    ArcCloseUnusedArchives();
    EXPECT_EQ(ReadEntries("Data\\x.txt"), std::nullopt);
}

TEST_F(Archives, WalkNeverTakesAMiddleFolderForAFile) {
    ArchiveBuilder b;
    b.AddFile("A", "a file named A");
    b.AddFile("Sub\\c.png", "c");
    WriteArchive("Data.vorn", b, Keyed());
    ArcSetKeyString("VornKey");
    EXPECT_EQ(ReadEntries("Data\\A"), "a file named A");
    // A is a file in the archive, so a path that goes on below it has to fail. The walk must
    // neither return A itself nor take its data offset for a folder.
    EXPECT_EQ(ReadEntries("Data\\A\\B\\c.png"), std::nullopt);
    EXPECT_EQ(ReadEntries("Data\\A\\c.png"), std::nullopt);
    EXPECT_EQ(ReadEntries("Data\\Sub\\c.png"), "c");
    EXPECT_EQ(ReadEntries("Data\\Sub"), std::nullopt);
    // The step back out of Sub is worked out before the entry is looked up.
    EXPECT_EQ(ReadEntries("Data\\Sub\\..\\A"), "a file named A");
}

// ---- damaged archives ----

// An archive deciphered for patching, enciphered again on the way out.
struct Opened {
    std::string bytes;
    ArcKey key;
    uint32_t blockStart, fileTable, dirTable, dataStart;
    size_t entryBytes;

    Opened(const std::string& enciphered, const char* keyString) : bytes(enciphered) {
        key = ArcMakeKey(keyString);
        // XOR with the same key undoes itself, so this call deciphers and the one in Enciphered()
        // enciphers again. Both must start at position 0, because the key byte used depends on the
        // position.
        ArcKeyXor(bytes.size(), bytes.data(), 0, key);
        auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
        // The size of a file entry depends on the archive's version, which can be read only after
        // deciphering.
        entryBytes = ArcFileEntryBytes(ArcGet16(p + kArcHeaderVersion));
        dataStart = ArcGet32(p + kArcHeaderDataStart);
        blockStart = ArcGet32(p + kArcHeaderBlockStart);
        // The header gives both table positions relative to the header block, so the block's start
        // is added.
        fileTable = blockStart + ArcGet32(p + kArcHeaderFileTable);
        dirTable = blockStart + ArcGet32(p + kArcHeaderDirTable);
    }
    uint32_t Get32(size_t at) const { return ArcGet32(reinterpret_cast<const uint8_t*>(bytes.data()) + at); }
    void Put32(size_t at, uint32_t v) {
        // The lowest byte goes first, matching ArcGet32.
        for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char(v >> (8 * i));
    }
    // The file entry of the n-th entry in the file table (0 is the root's).
    size_t Entry(size_t n) const { return fileTable + n * entryBytes; }
    std::string Enciphered() const {
        // Works on a copy, so the patched bytes stay readable. It uses the current size, which
        // lets a case cut the archive short.
        std::string out = bytes;
        ArcKeyXor(out.size(), out.data(), 0, key);
        return out;
    }
};

// Root: Sub\ (holding y.txt), x.txt, z.bin; file-table entries 1, 2, 3 and
// 4 (y.txt); Sub's directory entry at 16.
ArchiveBuilder SmallTree() {
    // The damage cases address entries by number, so adding, removing or renaming a file here
    // would shift them onto other entries.
    ArchiveBuilder b;
    b.AddFile("Sub\\y.txt", "yyyy");
    b.AddFile("x.txt", "archived x");
    b.AddFile("z.bin", std::string(5000, 'z'));
    return b;
}

TEST_F(Archives, DamagedArchiveCountsAsAbsent) {
    // A refused archive must lead back to this file on disk.
    dir.Write("Data/x.txt", "on disk");
    // The good archive is built once, and each case patches its own deciphered copy, so damage
    // does not add up.
    const std::string good = SmallTree().Build(Keyed(3, Compression::kAlways, "K"));
    struct Case {
        const char* name;
        void (*damage)(Opened&);
    };
    const Case cases[] = {
        {"magic", [](Opened& o) { o.bytes[0] = 'Q'; }},
        {"version 4", [](Opened& o) { o.bytes[2] = 4; }},
        {"header block beyond the file", [](Opened& o) { o.Put32(kArcHeaderBlockSize, 0x7FFFFFF0); }},
        {"header block start beyond the file", [](Opened& o) { o.Put32(kArcHeaderBlockStart, 0xFFFFFFF0); }},
        {"data start beyond the file", [](Opened& o) { o.Put32(kArcHeaderDataStart, 0xFFFFFF00); }},
        {"file table beyond the block", [](Opened& o) { o.Put32(kArcHeaderFileTable, 0x00FFFFFF); }},
        {"directory table beyond the block", [](Opened& o) { o.Put32(kArcHeaderDirTable, 0x00FFFFFF); }},
        {"huge entry count", [](Opened& o) { o.Put32(o.dirTable + kArcDirEntryCount, 0x7FFFFFFF); }},
        {"first entry beyond the table", [](Opened& o) { o.Put32(o.dirTable + kArcDirEntryFirst, 0xFFFFFF00); }},
        {"name beyond the block", [](Opened& o) { o.Put32(o.Entry(2) + kArcFileEntryName, 0xFFFFFFF0); }},
        {"name longer than the block",
         [](Opened& o) {
             const uint32_t name = o.blockStart + o.Get32(o.Entry(2) + kArcFileEntryName);
             // The two bytes read as 0x7FFF, low byte first, a name length far beyond the header
             // block.
             o.bytes[name] = '\xFF';
             o.bytes[name + 1] = '\x7F';
         }},
        {"folder names the root: a cycle", [](Opened& o) { o.Put32(o.Entry(1) + kArcFileEntryData, 0); }},
        {"two folder entries share a folder",
         [](Opened& o) {
             // x.txt is turned into a folder that points at offset 16 of the directory table, the
             // place already claimed by Sub.
             o.Put32(o.Entry(2) + kArcFileEntryAttributes, kArcAttributeFolder);
             o.Put32(o.Entry(2) + kArcFileEntryData, 16);
         }},
        {"folder names its own parent",
         [](Opened& o) { o.Put32(o.dirTable + 16 + kArcDirEntryParent, 16); }},
        {"root with a parent", [](Opened& o) { o.Put32(o.dirTable + kArcDirEntryParent, 16); }},
        {"folder beyond the directory table", [](Opened& o) { o.Put32(o.Entry(1) + kArcFileEntryData, 0xFFFFF0); }},
        {"cut short", [](Opened& o) { o.bytes.resize(100); }},
        {"shorter than a header", [](Opened& o) { o.bytes.resize(10); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset("K");
        Opened o(good, "K");
        c.damage(o);
        dir.Write("Data.vorn", o.Enciphered());
        EXPECT_EQ(ReadEntries("Data\\x.txt"), "on disk");
        // A refused archive must not keep a place in the cache either.
        EXPECT_EQ(ArcCachedArchiveCount(), 0);
    }
    // The undamaged one is read.
    Reset("K");
    // Reading the untouched archive with the same setup shows that the cases above failed because
    // of their damage and nothing else.
    dir.Write("Data.vorn", good);
    EXPECT_EQ(ReadEntries("Data\\x.txt"), "archived x");
}

TEST_F(Archives, DamagedEntryFailsItsOpenOnly) {
    // z.bin is 5000 equal bytes, so compression leaves a small block whose size and contents can
    // be made to disagree with its entry.
    const std::string good = SmallTree().Build(Keyed(3, Compression::kAlways, "K"));
    struct Case {
        const char* name;
        void (*damage)(Opened&);
        // Refused from the entry alone, before any read: an asynchronous
        // open fails too. Otherwise only the block shows it, when it lands.
        bool refusedAtOpen;
    };
    // The last two cases leave an entry that looks plausible. A size of 4999 is within what the
    // block can give but differs from the 5000 the block declares, and a declared size of 10 is
    // passed while decoding.
    const Case cases[] = {
        {"data beyond the file", [](Opened& o) { o.Put32(o.Entry(3) + kArcFileEntryData, 0x7FFFFFFF); }, true},
        {"compressed size beyond the file",
         [](Opened& o) { o.Put32(o.Entry(3) + kArcFileEntryCompressed, 0x7FFFFFFF); }, true},
        {"compressed size below a block header",
         [](Opened& o) { o.Put32(o.Entry(3) + kArcFileEntryCompressed, 4); }, true},
        {"size beyond what the block can give",
         [](Opened& o) { o.Put32(o.Entry(3) + kArcFileEntrySize, 0xFFFFFFF0); }, true},
        {"size other than the block's", [](Opened& o) { o.Put32(o.Entry(3) + kArcFileEntrySize, 4999); }, false},
        {"block that decodes past its size",
         [](Opened& o) { o.Put32(o.dataStart + o.Get32(o.Entry(3) + kArcFileEntryData), 10); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int async : {0, 1}) {
            Reset("K");
            Opened o(good, "K");
            c.damage(o);
            dir.Write("Data.vorn", o.Enciphered());
            std::string error;
            StreamHandle h = FileReadOpenBody("Data\\z.bin", 0, 1, async);
            // A synchronous open decodes the block and fails in every case. An asynchronous one
            // fails only where the entry alone gives the damage away.
            EXPECT_EQ(h != 0, async == 1 && !c.refusedAtOpen);
            if (h) {
                // An asynchronous open learns of a bad block only when it lands.
                char b[16];
                // Once the bad block has landed, the handle delivers no bytes, yet it still has to
                // be closed.
                EXPECT_EQ(StreamReadBytes(*GetFileStreamOps(), h, b, sizeof b), 0u);
                EXPECT_EQ(FileReadCloseBody(h), 0);
            }
            // One bad entry must not make the whole archive count as absent: its neighbours stay
            // readable, in the root as well as in a folder.
            EXPECT_EQ(ReadEntries("Data\\x.txt"), "archived x");
            EXPECT_EQ(ReadEntries("Data\\Sub\\y.txt"), "yyyy");
        }
    }
}

// ---- reading ----

TEST_F(Archives, ReadsSeeksAndTheEnd) {
    ArchiveBuilder b;
    b.AddFile("ten.bin", "0123456789");
    for (Compression c : {Compression::kStore, Compression::kAlways}) {
        for (int async : {0, 1}) {
            SCOPED_TRACE(std::to_string(int(c)) + " async " + std::to_string(async));
            Reset("VornKey");
            WriteArchive("Data.vorn", b, Keyed(3, c));
            StreamHandle h = ArcFileOpen("Data\\ten.bin", 0, 1, async);
            ASSERT_NE(h, 0u);
            // Handles of this layer have their top four bits set. The made-up 0xF0000001 further
            // down has the same form but belongs to no open file.
            EXPECT_EQ(h >> 28, 0xFu);
            char buf[16] = {};
            // Bytes, not elements: 4 x 3 asks for 12, 10 remain.
            EXPECT_EQ(ArcFileRead(buf, 4, 3, h), 10u);
            // Needed only for the asynchronous rounds, where the count above comes back before the
            // bytes do.
            WaitArcIdle(h);
            EXPECT_EQ(std::string(buf, 10), "0123456789");
            // Reaching the last byte does not set the end mark, even though the read asked for
            // more. Only the next read, which finds nothing, sets it.
            EXPECT_EQ(ArcFileEof(h), 0);
            EXPECT_EQ(ArcFileRead(buf, 1, 1, h), 0u);
            EXPECT_EQ(ArcFileEof(h), -1);
            EXPECT_EQ(ArcFileRead(buf, 1, 1, h), 0u);
            struct Seek {
                int64_t offset;
                int origin, result;
                int64_t position;
            };
            // Each seek starts from where the one before it ended. Targets outside the file are
            // clamped to 0 or 10 and still succeed: -3 from the end gives 7, and 2 further on
            // gives 9. An unknown origin fails and leaves the position alone.
            const Seek seeks[] = {{-5, 0, 0, 0},  {15, 0, 0, 10}, {-3, 2, 0, 7},
                                  {2, 1, 0, 9},   {-100, 1, 0, 0}, {INT64_MAX, 1, 0, 10},
                                  {INT64_MIN, 2, 0, 0}, {0, 3, -1, 0}};
            for (const Seek& s : seeks) {
                EXPECT_EQ(ArcFileSeek(h, s.offset, s.origin), s.result);
                EXPECT_EQ(ArcFileTell(h), s.position);
            }
            EXPECT_EQ(ArcFileEof(h), 0);  // a seek clears the end
            ASSERT_EQ(ArcFileSeek(h, 6, 0), 0);
            // From offset 6 only four of the hundred bytes asked for remain.
            EXPECT_EQ(ArcFileRead(buf, 1, 100, h), 4u);
            WaitArcIdle(h);
            EXPECT_EQ(std::string(buf, 4), "6789");
            // This entry reports the end already, although no read has come back empty since the
            // seek.
            EXPECT_EQ(FileReadEofBody(h), 1);
            EXPECT_EQ(ArcFileClose(h), 0);
            // A closed handle is dead: closing it again, asking for its position and reading from
            // it are all refused.
            EXPECT_EQ(ArcFileClose(h), -1);
            EXPECT_EQ(ArcFileTell(h), -1);
            EXPECT_EQ(ArcFileRead(buf, 1, 1, h), 0u);
        }
    }
    EXPECT_EQ(ArcFileClose(0xF0000001), -1);
    EXPECT_EQ(ArcFileSeek(0xF0000001, 0, 0), -1);
    EXPECT_EQ(ArcFileOpen(nullptr, 0, 1, 0), 0u);
}

TEST_F(Archives, AsynchronousReadLandsAfterTheIdleCheck) {
    const std::string big = MixedBytes(400'000, 9);
    ArchiveBuilder b;
    b.AddFile("big.bin", big);
    b.AddFile("small.bin", "small");
    WriteArchive("Data.vorn", b, Keyed(3, Compression::kStore));
    ArcSetKeyString("VornKey");
    // Two files of one archive with reads in flight at once.
    StreamHandle h1 = ArcFileOpen("Data\\big.bin", 0, 1, 1);
    // The second open must not disturb the first, although both files lie in the same archive.
    StreamHandle h2 = ArcFileOpen("Data\\small.bin", 0, 1, 1);
    ASSERT_NE(h1, 0u);
    ASSERT_NE(h2, 0u);
    // The file thread writes into this buffer, so it has to keep its size and stay alive until
    // each read into it has landed.
    std::string got(big.size(), '\0');
    char small[5];
    EXPECT_EQ(ArcFileRead(got.data(), 1, got.size(), h1), got.size());
    EXPECT_EQ(ArcFileRead(small, 1, 5, h2), 5u);
    // The position moves on when the read is requested, not when its bytes arrive.
    EXPECT_EQ(ArcFileTell(h1), int64_t(big.size()));
    // The file opened second is waited for first, so neither wait may depend on the order.
    WaitArcIdle(h2);
    WaitArcIdle(h1);
    EXPECT_TRUE(got == big);
    EXPECT_EQ(std::string(small, 5), "small");
    // Closing with a read in flight waits for it.
    EXPECT_EQ(ArcFileSeek(h1, 0, 0), 0);
    EXPECT_EQ(ArcFileRead(got.data(), 1, got.size(), h1), got.size());
    // No idle check comes before this close, which is the point: after it returns, nothing writes
    // into got any more.
    EXPECT_EQ(ArcFileClose(h1), 0);
    EXPECT_EQ(ArcFileClose(h2), 0);
}

TEST_F(Archives, WholeInMemory) {
    const std::vector<TreeFile> tree = GameTree();
    WriteArchive("Data.vorn", BuilderOf(tree), Keyed(3, Compression::kAuto));
    ArcSetKeyString("VornKey");
    for (int wait : {0, 1}) {
        SCOPED_TRACE(wait);
        // The previous round left the archive cached, so it is dropped to make this round load it
        // again.
        ArcCloseUnusedArchives();
        ASSERT_EQ(ArcLoadArchiveToMemory("Data.vorn", wait), 0);
        // An archive held in memory takes one ordinary place in the cache.
        EXPECT_EQ(ArcCachedArchiveCount(), 1);
        for (const TreeFile& f : tree) {
            SCOPED_TRACE(text::Cp932ToUtf8(f.path));
            // Synchronous and asynchronous reads must both work from memory and give the same
            // contents as from disk.
            EXPECT_TRUE(ReadPieces("Data\\" + f.path, 0) == f.contents);
            EXPECT_TRUE(ReadPieces("Data\\" + f.path, 1) == f.contents);
        }
    }
    EXPECT_EQ(ArcLoadArchiveToMemory("Missing.vorn", 1), -1);
    // The extension is right but the contents are not, so the load has to look at the data before
    // it succeeds.
    dir.Write("NotAnArchive.vorn", "just some bytes that are not an archive at all");
    EXPECT_EQ(ArcLoadArchiveToMemory("NotAnArchive.vorn", 1), -1);
}

TEST_F(Archives, OpenFileLimitAndArchiveCache) {
    ArchiveBuilder b;
    b.AddFile("x.txt", "x");
    WriteArchive("Data.vorn", b, Keyed());
    dir.Write("plain.txt", "p");
    ArcSetKeyString("VornKey");
    std::vector<StreamHandle> open;
    for (int i = 0; i < kArcMaxOpenFiles; ++i) {
        // Files from the archive and plain files take turns because both count towards the same
        // limit.
        StreamHandle h = ArcFileOpen(i % 2 ? "Data\\x.txt" : "plain.txt", 0, 1, 0);
        ASSERT_NE(h, 0u) << i;
        open.push_back(h);
    }
    EXPECT_EQ(ArcFileOpen("Data\\x.txt", 0, 1, 0), 0u);
    // A plain file is refused as well, although it needs nothing from an archive.
    EXPECT_EQ(ArcFileOpen("plain.txt", 0, 1, 0), 0u);
    EXPECT_EQ(ArcFileClose(open.back()), 0);
    open.pop_back();
    // Closing a single file is enough to make room for another.
    StreamHandle again = ArcFileOpen("Data\\x.txt", 0, 1, 0);
    EXPECT_NE(again, 0u);
    open.push_back(again);
    for (StreamHandle h : open) EXPECT_EQ(ArcFileClose(h), 0);

    // An archive stays cached, unused, until unused archives are closed:
    // a new archive on disk is seen only then.
    EXPECT_EQ(ArcCachedArchiveCount(), 1);
    ArchiveBuilder changed;
    changed.AddFile("x.txt", "changed");
    // Replaced as a whole, as an installer would: the cached one stays open.
    WriteArchive("Data.vorn.new", changed, Keyed());
    std::filesystem::rename(dir.path() + "/Data.vorn.new", dir.path() + "/Data.vorn");
    // The cached archive still answers with its old contents, although another file now has its
    // name.
    EXPECT_EQ(ReadEntries("Data\\x.txt"), "x");
    // One open file is enough to keep the archive from being dropped.
    StreamHandle held = ArcFileOpen("Data\\x.txt", 0, 1, 0);
    ArcCloseUnusedArchives();
    EXPECT_EQ(ArcCachedArchiveCount(), 1);  // still in use
    EXPECT_EQ(ArcFileClose(held), 0);
    ArcCloseUnusedArchives();
    EXPECT_EQ(ArcCachedArchiveCount(), 0);
    // With the cache empty, the path is opened anew and the replacement is found.
    EXPECT_EQ(ReadEntries("Data\\x.txt"), "changed");
}

TEST_F(Archives, FullCacheOfArchivesInUse) {
    // One archive more than the cache can hold; the last one is used to test what happens when
    // there is no room.
    const int n = kArcMaxArchives + 1;
    for (int i = 0; i < n; ++i) {
        ArchiveBuilder b;
        b.AddFile("x.txt", "archived " + std::to_string(i));
        WriteArchive("F" + std::to_string(i) + ".vorn", b, Keyed());
    }
    const std::string last = "F" + std::to_string(n - 1) + "\\x.txt";
    // Only the last folder also exists on disk, so a lookup that cannot load its archive still has
    // something to find.
    dir.Write("F" + std::to_string(n - 1) + "/x.txt", "on disk");
    ArcSetKeyString("VornKey");
    // A find holds its archive: every slot in use.
    std::vector<FindHandle> finds;
    for (int i = 0; i + 1 < n; ++i) {
        // The file information may be left out when only the handle is needed.
        FindHandle f = FileFuncFindFirst(("F" + std::to_string(i) + "\\*").c_str(), nullptr);
        ASSERT_NE(f, -1) << i;
        finds.push_back(f);
    }
    EXPECT_EQ(ArcCachedArchiveCount(), kArcMaxArchives);
    // With every place taken by an archive in use, the last one cannot be loaded and counts as
    // absent, which leads to the folder on disk.
    EXPECT_EQ(ReadEntries(last), "on disk");
    // One unused archive makes room.
    EXPECT_EQ(FileFuncFindClose(finds.front()), 0);
    EXPECT_EQ(ReadEntries(last), "archived " + std::to_string(n - 1));
    // The new archive took over a place; the cache did not grow past its limit.
    EXPECT_EQ(ArcCachedArchiveCount(), kArcMaxArchives);
    EXPECT_EQ(ReadEntries("F1\\x.txt"), "archived 1");
    // The first find is already closed, so the loop starts at the second.
    for (size_t i = 1; i < finds.size(); ++i) EXPECT_EQ(FileFuncFindClose(finds[i]), 0);
}

// ---- finding ----

std::vector<std::string> FindAll(const std::string& pattern, std::vector<FileInfo>* infos = nullptr) {
    std::vector<std::string> names;
    FileInfo info;
    // The first match arrives with the handle itself, so the loop below records it before asking
    // for the next. No match means -1, and then there is nothing to close.
    FindHandle f = FileFuncFindFirst(pattern.c_str(), &info);
    if (f == -1) return names;
    do {
        names.push_back(info.name);
        if (infos) infos->push_back(info);
    } while (FileFuncFindNext(f, &info) == 0);
    // Asking again after the end keeps giving -1, and so does closing a handle twice.
    EXPECT_EQ(FileFuncFindNext(f, &info), -1);
    EXPECT_EQ(FileFuncFindClose(f), 0);
    EXPECT_EQ(FileFuncFindClose(f), -1);
    return names;
}

TEST_F(Archives, FindInsideArchives) {
    // Counted in the 100-nanosecond steps of a file time.
    constexpr uint64_t kTime = 133'000'000'000'000'000ULL;  // a day in 2022
    ArchiveBuilder b;
    b.AddFile("Picture\\Title.PNG", std::string(1234, 'p'), kTime);
    b.AddFile("Picture\\b.png", "b");
    b.AddFile("Picture\\two.dots.png", "t");
    b.AddFile("Picture\\readme.txt", "r");
    b.AddFolder("Picture\\Faces", kTime);
    b.AddFile(Sjis("Picture\\表示.png"), "s");
    WriteArchive("Data.vorn", b, Keyed());
    dir.Write("Save/one.sav", "1");
    ArcSetKeyString("VornKey");

    std::vector<FileInfo> infos;
    // Upper and lower case do not matter, either in the path or in the pattern. "two.dots.png" is
    // left out because the star stops at the first dot.
    EXPECT_EQ(FindAll("data\\picture\\*.png", &infos),
              (std::vector<std::string>{"b.png", "Title.PNG", Sjis("表示.png")}));
    ASSERT_EQ(infos.size(), 3u);
    // Title.PNG is the second match, and its 1234 bytes fit into the low half of the size.
    EXPECT_EQ(infos[1].sizeLow, 1234u);
    EXPECT_EQ(infos[1].sizeHigh, 0u);
    EXPECT_EQ(infos[1].directory, 0);
    DateTime expected;
    // The expected date goes through the same conversion, so the test does not depend on the time
    // zone.
    FileTimeToDate(kTime, &expected);
    EXPECT_EQ(infos[1].lastWrite.year, expected.year);
    EXPECT_EQ(infos[1].lastWrite.day, expected.day);
    EXPECT_EQ(infos[1].creation.minute, expected.minute);

    // "." first, ".." below the root, then the folder in archive order.
    EXPECT_EQ(FindAll("Data\\Picture\\*", &infos),
              (std::vector<std::string>{".", "..", "b.png", "Faces", "readme.txt", "Title.PNG",
                                        "two.dots.png", Sjis("表示.png")}));
    EXPECT_EQ(FindAll("Data\\*"), (std::vector<std::string>{".", "Picture"}));
    EXPECT_EQ(FindAll("Data\\Picture\\F*"), (std::vector<std::string>{"Faces"}));
    EXPECT_EQ(FindAll("Data\\Picture\\*.bmp"), std::vector<std::string>{});
    EXPECT_EQ(FindAll("Data\\Missing\\*"), std::vector<std::string>{});
    // A path that ends in a separator leaves an empty pattern, which matches nothing.
    EXPECT_EQ(FindAll("Data\\Picture\\"), std::vector<std::string>{});
    // No archive: the file system's listing.
    EXPECT_EQ(FindAll("Save\\*.sav"), (std::vector<std::string>{"one.sav"}));
    EXPECT_EQ(FileFuncFindNext(-1, nullptr), -1);
    EXPECT_EQ(FileFuncFindClose(0x40010001), -1);

    // A find holds its archive in the cache.
    FileInfo info;
    FindHandle f = FileFuncFindFirst("Data\\Picture\\*", &info);
    ASSERT_NE(f, -1);
    ArcCloseUnusedArchives();
    // No file is open here; the find alone keeps the archive in use.
    EXPECT_EQ(ArcCachedArchiveCount(), 1);
    // The information may be left out when stepping on, too.
    EXPECT_EQ(FileFuncFindNext(f, nullptr), 0);
    EXPECT_EQ(FileFuncFindClose(f), 0);
    ArcCloseUnusedArchives();
    EXPECT_EQ(ArcCachedArchiveCount(), 0);
}

TEST_F(Archives, ArchiveSetIsTheDefaultAndCanBeSwitchedOff) {
    ArchiveBuilder b;
    b.AddFile("x.txt", "archived");
    WriteArchive("Data.vorn", b, Keyed());
    ArcSetKeyString("VornKey");
    EXPECT_EQ(CheckDefaultFileFunctionTable(), 1);
    EXPECT_EQ(ReadEntries("Data\\x.txt"), "archived");
    EXPECT_EQ(SetUseArchiveFlag(0), 0);
    // With archives switched off, the path is looked for only on disk, where there is no Data
    // folder.
    EXPECT_EQ(ReadEntries("Data\\x.txt"), std::nullopt);
    EXPECT_EQ(SetUseArchiveFlag(1), 0);
    // No key or extension is set again, so switching archives off and on must leave these settings
    // alone.
    EXPECT_EQ(ReadEntries("Data\\x.txt"), "archived");
    // The current folder slots pass through to the process's folder.
    char buffer[kMaxPathBytes];
    const int length = ArcGetDir(buffer);
    // The result is the length of the path without its terminator.
    EXPECT_EQ(length, int(std::strlen(buffer)));
    EXPECT_EQ(std::string(buffer), fs::CurrentDirectory());
    // No folder of this name exists in the test's directory, and the result is 0.
    EXPECT_EQ(ArcChangeDir("Nowhere"), 0);
}

}  // namespace
}  // namespace vorn
