// "BasicData\TileSetData.dat": both versions, the writer, and the reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/data/tileset.h"
#include "game/data/tileset_writer.h"
#include "platform/text/text.h"
#include "tests/support/report_recorder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tileset_fixture.h"

namespace vorn {
namespace {

using test::TilesetFixture;

// Tests that must hold for both layouts loop over these two. They differ in how an attribute is
// stored, which decides the values a file can hold.
constexpr uint8_t kVersions[] = {kTilesetVersionByteAttributes, kTilesetVersionWordAttributes};

// The expected list comes from the fixture and not from the writer, so a mistake shared by reader
// and writer would still show.
TEST(TilesetFile, HandBuiltFilesOfBothVersionsRead) {
    for (uint8_t version : kVersions) {
        TilesetFixture f = test::BuildTilesetFixture(version);
        TilesetList list;
        TilesetFileInfo info;
        ASSERT_EQ(ParseTilesetFile(f.File(), list, &info), TilesetFileStatus::Ok) << int(version);
        EXPECT_EQ(list, f.Expected());
        EXPECT_EQ(info.version, version);
        EXPECT_EQ(info.endByte, kTilesetEndByte);
        // The parser must end exactly at the end of the plain bytes, with nothing left unread.
        EXPECT_EQ(info.stoppedAt, f.plain.size());
    }
    // A one-byte attribute value is 0 to 255, never negative.
    TilesetList list;
    ASSERT_EQ(ParseTilesetFile(test::BuildTilesetFixture(0xCF).File(), list), TilesetFileStatus::Ok);
    EXPECT_EQ(list.tilesets[1].attributes, std::vector<int32_t>{255});
}

TEST(TilesetFile, WriterMakesTheHandBuiltBytesAndRoundTrips) {
    for (uint8_t version : kVersions) {
        TilesetFixture f = test::BuildTilesetFixture(version);
        TilesetList list = f.Expected();
        // The writer takes its seeds from outside. Given the fixture's own seeds, its output can
        // be compared byte for byte.
        FixedSeedSource seeds({TilesetFixture::kSeeds});
        std::optional<std::vector<uint8_t>> file = BuildTilesetFile(list, version, seeds);
        ASSERT_TRUE(file);
        // The fixture's skipped byte of the first record is not 0: only that differs.
        f.PatchByte(f.firstSkippedAt, 0);
        EXPECT_EQ(*file, f.File());
    }
    // Tileset 0 has an empty name, no tags and no attributes, and the sizes grow from there up to
    // 273 tags and 195 attributes in the last one.
    TilesetList many;
    many.tilesets.resize(40);
    for (size_t i = 0; i < many.tilesets.size(); ++i) {
        Tileset& t = many.tilesets[i];
        t.name = std::string(i, 'n');
        // The remainder moves the one named graphic through slots 0 to 7, so a mix-up of slots
        // would show.
        t.graphicFiles[i % 8] = text::Sjis("タイル.png");
        t.tags.assign(i * 7, static_cast<uint8_t>(i));
        // The largest value is 39 * 3 = 117, which fits in one byte, so the same list can be
        // written in both versions.
        t.attributes.assign(i * 5, static_cast<int32_t>(i * 3));
    }
    for (uint8_t version : kVersions) {
        FixedSeedSource seeds({{4, 5, 6}});
        std::optional<std::vector<uint8_t>> file = BuildTilesetFile(many, version, seeds);
        ASSERT_TRUE(file);
        TilesetList read;
        ASSERT_EQ(ParseTilesetFile(*file, read), TilesetFileStatus::Ok);
        EXPECT_EQ(read, many);
    }
}

TEST(TilesetFile, WriterRefusesWhatTheVersionCannotHold) {
    TilesetList list;
    FixedSeedSource seeds({{4, 5, 6}});
    // A version that the writer does not know gives an empty optional.
    EXPECT_FALSE(BuildTilesetFile(list, 0xCE, seeds));
    // These are the first values on either side of what one byte holds. The wider version takes
    // the same list, so the refusal depends on the version asked for.
    for (int32_t value : {256, -1}) {
        list.tilesets[0].attributes = {0, value};
        EXPECT_FALSE(BuildTilesetFile(list, kTilesetVersionByteAttributes, seeds));
        EXPECT_TRUE(BuildTilesetFile(list, kTilesetVersionWordAttributes, seeds));
    }
}

TEST(TilesetFile, CountsSetTheLengthOfTheList) {
    TilesetList list;
    // The list starts longer than the file's two tilesets, so the count of 2 below shows that
    // parsing replaces the old entries and does not add to them.
    list.tilesets.resize(5);
    TilesetFixture f = test::BuildTilesetFixture(0xD0);
    ASSERT_EQ(ParseTilesetFile(f.File(), list), TilesetFileStatus::Ok);
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.Find(1)->name, "cave");
    EXPECT_EQ(list.Find(2), nullptr);
    EXPECT_EQ(list.Find(-1), nullptr);

    // The inner braces make a list with no tilesets, whereas a default TilesetList has one. A file
    // with a count of 0 is valid and empties the list.
    ASSERT_EQ(ParseTilesetFile(BuildTilesetFile(TilesetList{{}}, 0xD0).value(), list), TilesetFileStatus::Ok);
    EXPECT_EQ(list.count(), 0);
}

TEST(TilesetFile, DamagedAndUnknownFilesLeaveTheListUnchanged) {
    // Each case stops at the check of the one field it changes.
    struct Case {
        const char* what;
        // A pointer to one of the fixture's offset members, looked up in each fixture as it is
        // built, so one table serves both versions.
        size_t TilesetFixture::*at;
        int32_t value;
        // Chooses between patching a single byte and patching a whole 32-bit field.
        bool byte;
        TilesetFileStatus status;
        size_t TilesetFixture::*stopsAfter;  // Damaged only
        size_t stopsAfterBytes;
    };
    const Case cases[] = {
        {"unknown version", &TilesetFixture::versionAt, 0xCE, true, TilesetFileStatus::UnknownVersion, nullptr, 0},
        {"absurd count", &TilesetFixture::countAt, 0x7FFFFFFF, false, TilesetFileStatus::Damaged,
         &TilesetFixture::countAt, 4},
        {"negative count", &TilesetFixture::countAt, -1, false, TilesetFileStatus::Damaged, &TilesetFixture::countAt, 4},
        // The end byte read as a third record's name length, cut short.
        {"one tileset too many", &TilesetFixture::countAt, 3, false, TilesetFileStatus::Damaged,
         &TilesetFixture::endAt, 0},
        {"absurd tag count", &TilesetFixture::secondTagCountAt, 0x7FFFFFFF, false, TilesetFileStatus::Damaged,
         &TilesetFixture::secondTagCountAt, 4},
        {"negative tag count", &TilesetFixture::secondTagCountAt, -5, false, TilesetFileStatus::Damaged,
         &TilesetFixture::secondTagCountAt, 4},
        {"attributes beyond the bytes", &TilesetFixture::secondAttributeCountAt, 3, false,
         TilesetFileStatus::Damaged, &TilesetFixture::secondAttributeCountAt, 4},
        {"negative attribute count", &TilesetFixture::secondAttributeCountAt, -1, false, TilesetFileStatus::Damaged,
         &TilesetFixture::secondAttributeCountAt, 4},
        {"negative name length", &TilesetFixture::secondRecordAt, -1, false, TilesetFileStatus::Damaged,
         &TilesetFixture::secondRecordAt, 4},
    };
    for (uint8_t version : kVersions) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(version));
            TilesetFixture f = test::BuildTilesetFixture(version);
            // A refused count or length is reported just past its own 4-byte field, before
            // anything is read on the strength of it. The unknown version is not damage, so its
            // position stays 0.
            const size_t stopsAt = c.stopsAfter ? f.*c.stopsAfter + c.stopsAfterBytes : 0;
            if (c.byte)
                f.PatchByte(f.*c.at, static_cast<uint8_t>(c.value));
            else
                f.Patch(f.*c.at, c.value);
            TilesetList list;
            // A new list already holds one tileset; naming it shows whether a failed parse touched
            // it.
            list.tilesets[0].name = "kept";
            TilesetFileInfo info;
            EXPECT_EQ(ParseTilesetFile(f.File(), list, &info), c.status);
            EXPECT_EQ(info.damagedAt, stopsAt);
            EXPECT_EQ(list.count(), 1);
            EXPECT_EQ(list.tilesets[0].name, "kept");
        }
        {
            // The smallest tileset: nine empty names, the check byte, two
            // counts and the skipped byte. One more than the bytes after the
            // count hold that way is refused at the count.
            constexpr size_t kSmallest = 4 * (1 + kTilesetGraphicCount) + 1 + 4 + 1 + 4;
            TilesetFixture f = test::BuildTilesetFixture(version);
            // The smallest tileset is 4 * 9 + 1 + 4 + 1 + 4 = 46 bytes. The division gives the
            // highest count that could fit and the 1 goes just beyond it: with 100 bytes, 100 / 46
            // is 2, so 3 is refused.
            f.Patch(f.countAt, static_cast<int32_t>((f.plain.size() - f.countAt - 4) / kSmallest + 1));
            TilesetList list;
            TilesetFileInfo info;
            EXPECT_EQ(ParseTilesetFile(f.File(), list, &info), TilesetFileStatus::Damaged);
            EXPECT_EQ(info.damagedAt, f.countAt + 4) << int(version);
        }
        TilesetFixture f = test::BuildTilesetFixture(version);
        std::vector<uint8_t> plain = f.plain;
        // Cuts the plain bytes at every length from 0 to one short of the whole. Even a single
        // missing byte at the end must count as damage.
        for (size_t length = 0; length < plain.size(); ++length) {
            f.plain.assign(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(length));
            TilesetList list;
            ASSERT_EQ(ParseTilesetFile(f.File(), list), TilesetFileStatus::Damaged) << length;
            ASSERT_EQ(list, TilesetList());
        }
    }
}

// Runs the loader against real files in a temporary directory that is made the working directory.
// A test writes the file, creates a ReportRecorder, and then loads, so that the recorder is there
// to collect the message boxes.
class TilesetFolder : public ::testing::Test {
protected:
    TilesetFolder() : cwd(dir.path()) {}
    void Write(const std::vector<uint8_t>& bytes) {
        dir.Write("Data/BasicData/TileSetData.dat", std::string(bytes.begin(), bytes.end()));
    }
    // The path is relative, so it depends on cwd. It uses backslashes where Write uses slashes for
    // the same file, so the loader has to accept both as separators.
    bool Load(TilesetList& list) { return LoadTilesetData(list, "Data\\", "BasicData\\TileSetData.dat"); }
    // Flattens each box to "text|caption|buttons". The texts arrive in code page 932 and are
    // turned into UTF-8 to match the literals in this file.
    static std::vector<std::string> Texts(const test::ReportRecorder& r) {
        std::vector<std::string> texts;
        for (const auto& box : r.messageBoxes())
            texts.push_back(text::Cp932ToUtf8(box.text) + "|" + text::Cp932ToUtf8(box.caption) +
                            (box.buttons == MessageBoxButtons::Ok ? "|ok" : "|ok cancel"));
        return texts;
    }

    // Must stay above cwd: members are built in order of declaration and cwd needs the path. They
    // are destroyed in reverse, so cwd ends before the directory does.
    test::TempDir dir;
    test::ScopedCwd cwd;
};

const std::string kReadFailure = "タイルセットデータの読み込みに失敗しました|ファイル読み込みエラー|ok cancel";
// The two bars in a row stand for an empty caption.
const std::string kRecordFailure = "タイルセットのロードに失敗しました、ファイル破損の可能性があります||ok";

TEST_F(TilesetFolder, LoadsTheTilesetFile) {
    TilesetFixture f = test::BuildTilesetFixture(0xD0);
    Write(f.File());
    test::ReportRecorder reports;
    TilesetList list;
    ASSERT_TRUE(Load(list));
    EXPECT_EQ(list, f.Expected());
    EXPECT_TRUE(reports.messageBoxes().empty());
    EXPECT_TRUE(reports.errorBoxes().empty());
}

TEST_F(TilesetFolder, MissingOrUnknownFilesFailSilently) {
    test::ReportRecorder reports;
    TilesetList list;
    // Three entries, unlike a new list's one, show that none of the failed loads below changes the
    // list.
    list.tilesets.resize(3);
    EXPECT_FALSE(Load(list));
    Write(test::BuildTilesetFixture(0xD0).PatchByte(10, 0xD1).File());
    EXPECT_FALSE(Load(list));
    EXPECT_FALSE(LoadTilesetData(list, "Data\\", "..\\..\\TileSetData.dat"));
    EXPECT_EQ(list.count(), 3);
    EXPECT_TRUE(reports.messageBoxes().empty());
}

TEST_F(TilesetFolder, AWrongEndByteIsReportedAfterEveryTilesetWasRead) {
    // A version 0xD0 file ends with 0xCF too.
    TilesetFixture f = test::BuildTilesetFixture(0xD0);
    Write(f.PatchByte(f.endAt, 0xD0).File());
    test::ReportRecorder reports;
    TilesetList list;
    EXPECT_FALSE(Load(list));
    EXPECT_EQ(Texts(reports), std::vector<std::string>{kReadFailure});
    // Load returned false, yet the list holds the file's tilesets. A caller cannot take false to
    // mean that its list is unchanged.
    EXPECT_EQ(list, f.Expected());
}

TEST_F(TilesetFolder, AWrongRecordCheckIsReportedAndReadingGoesOn) {
    TilesetFixture f = test::BuildTilesetFixture(0xCF);
    Write(f.PatchByte(f.secondCheckAt, 0xFE).File());
    test::ReportRecorder reports;
    TilesetList list;
    // A wrong check byte in a record is reported but is not a failure: the load still returns true
    // with every tileset in place.
    EXPECT_TRUE(Load(list));
    EXPECT_EQ(Texts(reports), std::vector<std::string>{kRecordFailure});
    EXPECT_EQ(list, f.Expected());

    // With a wrong end byte as well, both reports in reading order.
    Write(f.PatchByte(f.endAt, 0).File());
    // A second recorder keeps this load's reports apart from the first. The fixture still carries
    // the wrong check byte from the earlier patch, so both reports are due.
    test::ReportRecorder both;
    EXPECT_FALSE(Load(list));
    EXPECT_EQ(Texts(both), (std::vector<std::string>{kRecordFailure, kReadFailure}));
}

TEST_F(TilesetFolder, ADamagedFileGivesOneReportAndKeepsTheList) {
    TilesetFixture f = test::BuildTilesetFixture(0xD0);
    f.PatchByte(f.secondCheckAt, 0);
    std::vector<uint8_t> file = f.File();
    // The wrong check byte would bring a report of its own in a whole file. With the last 3 bytes
    // gone as well, the read failure is the one report shown.
    file.resize(file.size() - 3);
    Write(file);
    test::ReportRecorder reports;
    TilesetList list;
    list.tilesets.resize(4);
    EXPECT_FALSE(Load(list));
    EXPECT_EQ(Texts(reports), std::vector<std::string>{kReadFailure});
    EXPECT_EQ(list.count(), 4);
}

}  // namespace
}  // namespace vorn
