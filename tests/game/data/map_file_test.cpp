// Map files: the hand-built file pins the layout, builder-made maps round
// trip through the writer and the reader, damaged files get the reports.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "game/core/error_box.h"
#include "game/data/map_file.h"
#include "platform/text/text.h"
#include "tests/support/map_builder.h"
#include "tests/support/map_fixture.h"
#include "tests/support/report_recorder.h"
#include "tests/support/temp_dir.h"

namespace vorn {
namespace {

using test::MapBuilder;
using test::MapFixture;
using test::Move;
using test::PageBuilder;
using test::Route;

// Holds the map reader and writer to one byte layout from both sides: a hand-built file must read
// to a known map, and that map must write back to the same bytes. Larger maps from a builder go
// through both and must come out equal. Files damaged in one field at a time must then be refused
// at that field, with the map left empty. The last part loads from a temporary folder, where a
// failure must also show the right message box, and where a scrambled file with a wrong check byte
// ends the program.
MapFileStatus Parse(const std::vector<uint8_t>& file, MapData& map, MapFileInfo* info = nullptr) {
    return ParseMapFile(file, map, info);
}

std::vector<int32_t> Ids(const MapData& map) {
    std::vector<int32_t> ids;
    for (const MapEvent& e : map.events) ids.push_back(e.id);
    return ids;
}

// A map with something in every field, its events added in ascending ids.
MapBuilder RichMap() {
    MapBuilder m(7, 5);
    m.Name(text::Sjis("森の奥")).Tileset(12);
    // With y below 5, x * 7 + y differs for every cell, so swapped axes or a shifted row would
    // show.
    m.Layer(0, [](int32_t x, int32_t y) { return x * 7 + y; });
    // Blank except where x + y divides by 3: cell (1, 2) holds 301002.
    m.Layer(1, [](int32_t x, int32_t y) { return (x + y) % 3 ? kBlankCell : 300000 + x * 1000 + y; });
    // The last cell of the last layer is negative, so both the end of the cells and the sign have
    // to survive.
    m.Cell(2, 6, 4, -5);
    // The moves carry 0, 1, 2 and 3 arguments, so a wrong argument count would throw off the
    // reading of whatever comes next.
    MoveRoute wander = Route({Move(16), Move(47, {1100003}), Move(28, {1100001, 9190002}), Move(255, {1, 2, 3})},
                             kRouteRepeat | kRouteSkipBlocked, kMoveCustomRoute);
    wander.moveFrequency = 0;
    wander.options = 0x5C;
    std::vector<EventPage> pages;
    pages.push_back(PageBuilder()
                        .Graphic(text::Sjis("村人.png"), 4, 12)
                        .Look(2, 128, 3)
                        .Trigger(kTriggerConfirmKey)
                        .Moves(wander)
                        .Command({101}, 0, {text::Sjis("ようこそ\\n\\c[2]森へ")})
                        .Command({111, 1, 1000000, 2, 3}, 0)
                        .Command({121, 2000000, 0, 5, 0x10}, 1)
                        .RouteCommand({201, -2, 0x11}, Route({Move(3), Move(3), Move(8)}, 0, kMoveNone), 1)
                        .Command({401}, 0)
                        .Command({0})
                        .ExtraBytes({4, 1, 2, 9, 9})
                        .Build());
    // Sets all four conditions with different numbers throughout, so mixing up two of them changes
    // the page.
    pages.push_back(PageBuilder()
                        .Trigger(kTriggerParallel)
                        .Condition(0, 0x21, 1000001, 1)
                        .Condition(1, 0x51, 2000003, -7)
                        .Condition(2, 0x11, 3000000, 100)
                        .Condition(3, 0x61, 9100000, 4)
                        .Command({122, 3000000, 0}, 0, {"", "a\0b"})
                        .Build());
    // The ids have to ascend because the reader sorts by id and the round trip compares the lists.
    // Other tests rely on the places this gives: index 1 is the event with two pages, index 2 the
    // one named ev1.
    m.Event(-4, 0, 0, {PageBuilder().Build()});
    m.Event(0, 3, 2, pages, text::Sjis("村人"), {1, 2, 3, 4, 5, 6, 7, 8});
    m.Event(1, 6, 4, {PageBuilder().Trigger(kTriggerEventTouch).Command({210, 500001}).Build()}, "ev1");
    return m;
}

TEST(MapFile, HandBuiltFileReadsToTheExpectedMap) {
    MapFixture f = test::BuildMapFixture();
    // The same content under two sets of seeds, so the map read cannot depend on them; with zeros
    // the content is stored unscrambled.
    for (std::array<uint8_t, 3> seeds : {MapFixture::kSeeds, std::array<uint8_t, 3>{0, 0, 0}}) {
        MapData map;
        MapFileInfo info;
        ASSERT_EQ(Parse(f.File(seeds), map, &info), MapFileStatus::Ok);
        EXPECT_EQ(map, MapFixture::Expected());
        // The file holds event 3 before event 1, so this order comes from the reader.
        EXPECT_EQ(Ids(map), (std::vector<int32_t>{1, 3}));
        EXPECT_EQ(info.formatNumber, 100);
        EXPECT_EQ(info.endMarker, 0x66);
        // The reader has to end exactly at the end of the content, with nothing left over.
        EXPECT_EQ(info.stoppedAt, f.plain.size());
    }
}

TEST(MapFile, WriterMakesTheHandBuiltBytes) {
    MapFixture f = test::BuildMapFixture();
    MapData map = MapFixture::Expected();
    std::swap(map.events[0], map.events[1]);  // the fixture stores them in this order
    FixedSeedSource seeds({MapFixture::kSeeds});
    // The writer takes the events in list order without sorting, and the result depends on the
    // seeds, so both must match the fixture to give equal bytes.
    std::optional<std::vector<uint8_t>> file = BuildMapFile(map, "Map001.map", seeds);
    ASSERT_TRUE(file);
    EXPECT_EQ(*file, f.File());
}

TEST(MapFile, ReaderRulesTheWriterDoesNotExercise) {
    // A route byte above 1 still reads exactly one route.
    MapFixture f = test::BuildMapFixture();
    MapData map;
    ASSERT_EQ(Parse(f.PatchByte(f.routeByteAt, 2).File(), map), MapFileStatus::Ok);
    EXPECT_EQ(map, MapFixture::Expected());

    // One extra byte lengthens nothing: the page keeps three, the first overwritten.
    f = test::BuildMapFixture();
    f.Patch(f.pageExtraCountAt, 1);
    // The count takes four bytes and the first extra byte follows at + 4. The two after it are
    // taken out, so that the next field still starts where a count of 1 puts it.
    f.plain.erase(f.plain.begin() + static_cast<std::ptrdiff_t>(f.pageExtraCountAt + 5),
                  f.plain.begin() + static_cast<std::ptrdiff_t>(f.pageExtraCountAt + 7));
    ASSERT_EQ(Parse(f.File(), map), MapFileStatus::Ok);
    EXPECT_EQ(map, MapFixture::Expected());

    // The markers and the number 12345 are not tested; the format number is not used.
    f = test::BuildMapFixture();
    // The format number is at offset 20; it comes back in the info as -9 and changes nothing in
    // the map.
    f.PatchByte(f.firstEventAt, 0).Patch(f.firstEventAt + 1, 54321).PatchByte(f.endAt, 0).Patch(20, -9);
    MapFileInfo info;
    ASSERT_EQ(Parse(f.File(), map, &info), MapFileStatus::Ok);
    EXPECT_EQ(map, MapFixture::Expected());
    EXPECT_EQ(info.formatNumber, -9);
    EXPECT_EQ(info.endMarker, 0);
}

TEST(MapFile, EventsComeOutInAscendingIdsWithEqualIdsInFileOrder) {
    MapBuilder m(4, 4);
    // Sorted, the ids are -1, 1, 1, 2, 2, 3. Within id 1, a must stay before a2, and within id 2,
    // b1 before b2, so the sort has to be stable.
    for (auto [id, name] : {std::pair{3, "c"}, {1, "a"}, {2, "b1"}, {-1, "n"}, {2, "b2"}, {1, "a2"}})
        m.Event(id, 0, 0, {PageBuilder().Build()}, name);
    MapData map;
    ASSERT_EQ(Parse(m.File(), map), MapFileStatus::Ok);
    std::vector<std::string> names;
    for (const MapEvent& e : map.events) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"n", "a", "a2", "b1", "b2", "c"}));
}

TEST(MapFile, BuilderMapsRoundTrip) {
    MapBuilder rich = RichMap();
    // One cell is the smallest map the reader accepts, as it refuses a width or height of 0.
    MapBuilder single(1, 1);
    single.Cell(0, 0, 0, 0);
    // A width of 300 does not fit in one byte, so a size cut short on the way would show.
    MapBuilder wide(300, 2);
    wide.Layer(2, [](int32_t x, int32_t y) { return x - y; });
    for (const MapBuilder* m : {&rich, &single, &wide}) {
        MapData read;
        ASSERT_EQ(Parse(m->File(), read), MapFileStatus::Ok);
        EXPECT_EQ(read, m->map());
        // And the same bytes again from what was read.
        FixedSeedSource seeds({{0x3A, 0x81, 0x5C}});
        EXPECT_EQ(BuildMapFile(read, "test.map", seeds), m->File());
    }
    // "a\0b" keeps only what comes before the NUL.
    MapData read;
    ASSERT_EQ(Parse(rich.File(), read), MapFileStatus::Ok);
    EXPECT_EQ(read.events[1].pages[1].commands[0].strings[1], "a");
}

TEST(MapFile, CountsBelowTheListsWriteTheFirstEntries) {
    MapData map = RichMap().map();
    // The map holds three events, the second with two pages. The writer goes by the counts, so the
    // third event and the second page stay out of the file even though the lists still hold them.
    map.header.eventCount = 2;
    map.events[1].pageCount = 1;
    FixedSeedSource seeds({{1, 2, 3}});
    std::optional<std::vector<uint8_t>> file = BuildMapFile(map, "m", seeds);
    ASSERT_TRUE(file);
    MapData read;
    ASSERT_EQ(Parse(*file, read), MapFileStatus::Ok);
    ASSERT_EQ(read.events.size(), 2u);
    EXPECT_EQ(read.events[1].pages.size(), 1u);
    EXPECT_EQ(read.events[1].pages[0], map.events[1].pages[0]);
}

TEST(MapFile, WriterRefusesMapsItCannotStore) {
    struct Case {
        const char* what;
        void (*damage)(MapData&);
    };
    // Each change breaks one rule of the writer. The sizes 0 and -1 also rebuild the layers, so
    // that the map is refused for its size and not for layers that fail to match it. 128 arguments
    // are one more than the count byte can hold, since the reader takes that byte as signed and
    // 0x80 as negative.
    const Case cases[] = {
        {"width 0", [](MapData& m) { m.header.width = 0, m.ClearTileLayers(); }},
        {"height -1", [](MapData& m) { m.header.height = -1, m.ClearTileLayers(); }},
        {"layers of another size", [](MapData& m) { m.header.width = 8; }},
        {"no layers", [](MapData& m) { m.layers.Clear(); }},
        {"more events counted than held", [](MapData& m) { m.header.eventCount = 4; }},
        {"more pages counted than held", [](MapData& m) { m.events[1].pageCount = 3; }},
        {"a command of 128 arguments",
         [](MapData& m) { m.events[1].pages[1].commands[0].arguments.resize(128); }},
        {"a route of 65,537 commands", [](MapData& m) { m.events[2].pages[0].route.commands.resize(65537); }},
        {"a move command text of 255 bytes",
         [](MapData& m) { m.events[1].pages[0].route.commands[0].text.assign(255, 'x'); }},
    };
    for (const Case& c : cases) {
        // A new map for each case, so that no damage carries over to the next.
        MapData map = RichMap().map();
        c.damage(map);
        FixedSeedSource seeds({{1, 2, 3}});
        EXPECT_FALSE(BuildMapFile(map, "m", seeds)) << c.what;
    }
}

// Each damaged file differs from the fixture in the field it tests, and
// whatever that field implies (a map of no cells has no cell bytes), so the
// reader stops right at that field's check and nowhere later.
TEST(MapFile, DamagedFilesAreRefusedWhereTheDamageIsAndLeaveTheMapReset) {
    struct Case {
        const char* what;
        // A pointer to member lets the table name a field, while the offset itself is looked up in
        // the fixture built for the case.
        size_t MapFixture::*at;
        int32_t value;
        // True patches a single byte, false a four-byte number.
        bool byte;
        size_t MapFixture::*stopsAfter;  // the field whose check refuses it
        size_t stopsAfterBytes;          // how far past its start
        void (*rest)(MapFixture&) = nullptr;  // what the field implies elsewhere
    };
    // Counts one past what the bytes left hold at the smallest record (an
    // event of 30 bytes, a page of 69): refused at the count.
    const MapFixture base = test::BuildMapFixture();
    // With 100 bytes left, 100 / 30 gives room for 3 events at most, so the count would be 4.
    const auto eventsPastTheBytes = static_cast<int32_t>((base.plain.size() - base.firstEventAt) / 30 + 1);
    // The pages start six bytes past eventExtraCountAt, so only the bytes from there on can hold
    // them.
    const auto pagesPastTheBytes = static_cast<int32_t>((base.plain.size() - base.eventExtraCountAt - 6) / 69 + 1);
    // Takes out all the cell bytes, so that the file's length agrees with a size of 0 and only a
    // check of the size itself can refuse it.
    auto noCells = [](MapFixture& f) {
        f.plain.erase(f.plain.begin() + static_cast<std::ptrdiff_t>(f.cellsAt),
                      f.plain.begin() + static_cast<std::ptrdiff_t>(f.firstEventAt));
    };
    // The last offset is 0 where the reader refuses before it reads on, as at the cells, and 4 or
    // 1 where it has just read the bad count: a route count stops it four bytes past routeCountAt,
    // an argument count one byte past its start.
    const Case cases[] = {
        {"width 0, no cell bytes", &MapFixture::widthAt, 0, false, &MapFixture::cellsAt, 0, noCells},
        {"height 0, no cell bytes", &MapFixture::heightAt, 0, false, &MapFixture::cellsAt, 0, noCells},
        {"negative width, no cell bytes", &MapFixture::widthAt, -3, false, &MapFixture::cellsAt, 0, noCells},
        {"width 0", &MapFixture::widthAt, 0, false, &MapFixture::cellsAt, 0},
        {"height 0", &MapFixture::heightAt, 0, false, &MapFixture::cellsAt, 0},
        {"more cells than bytes", &MapFixture::widthAt, 0x7FFFFFFF, false, &MapFixture::cellsAt, 0},
        {"cells beyond 64 bits", &MapFixture::heightAt, 0x7FFFFFFF, false, &MapFixture::cellsAt, 0},
        // No events, and the file ends one cell early.
        {"one cell too many", &MapFixture::eventCountAt, 0, false, &MapFixture::cellsAt, 0,
         [](MapFixture& f) {
             // One position on the map takes four bytes in each of the three layers, twelve in
             // all.
             f.plain.resize(f.firstEventAt - 4 * 3);
         }},
        {"absurd event count", &MapFixture::eventCountAt, 0x7FFFFFFF, false, &MapFixture::firstEventAt, 0},
        {"event count past the smallest events", &MapFixture::eventCountAt, eventsPastTheBytes, false,
         &MapFixture::firstEventAt, 0},
        // The end marker read as a third event's, its id cut short.
        {"one event too many", &MapFixture::eventCountAt, 3, false, &MapFixture::endAt, 1},
        {"absurd page count", &MapFixture::pageCountAt, 0x7FFFFFFF, false, &MapFixture::eventExtraCountAt, 6},
        {"page count past the smallest pages", &MapFixture::pageCountAt, pagesPastTheBytes, false,
         &MapFixture::eventExtraCountAt, 6},
        {"negative extra bytes", &MapFixture::eventExtraCountAt, -1, false, &MapFixture::eventExtraCountAt, 4},
        {"absurd extra bytes", &MapFixture::eventExtraCountAt, 0x7FFFFFFF, false, &MapFixture::eventExtraCountAt, 4},
        {"route of 65,537 commands", &MapFixture::routeCountAt, 65537, false, &MapFixture::routeCountAt, 4},
        {"route of a negative count", &MapFixture::routeCountAt, -1, false, &MapFixture::routeCountAt, 4},
        {"move arguments beyond the bytes", &MapFixture::moveArgumentCountAt, 255, true,
         &MapFixture::moveArgumentCountAt, 1},
        {"absurd command count", &MapFixture::commandCountAt, 0x7FFFFFFF, false, &MapFixture::commandCountAt, 4},
        {"negative argument count", &MapFixture::argumentCountAt, 0x80, true, &MapFixture::argumentCountAt, 1},
        {"arguments beyond the bytes", &MapFixture::argumentCountAt, 127, true, &MapFixture::argumentCountAt, 1},
        {"negative string count", &MapFixture::stringCountAt, 0xFF, true, &MapFixture::stringCountAt, 1},
        {"negative page extra bytes", &MapFixture::pageExtraCountAt, -2, false, &MapFixture::pageExtraCountAt, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MapFixture f = test::BuildMapFixture();
        // An offset into the plain content, as damagedAt is, and taken before any bytes are
        // changed or removed.
        const size_t stopsAt = f.*c.stopsAfter + c.stopsAfterBytes;
        // A four-byte patch on a one-byte field would also overwrite what follows it, and the
        // reader could then stop for another reason.
        if (c.byte)
            f.PatchByte(f.*c.at, static_cast<uint8_t>(c.value));
        else
            f.Patch(f.*c.at, c.value);
        // Comes after the patch, since it may take bytes out and the field offsets hold for the
        // full file.
        if (c.rest) c.rest(f);
        // Starts from a full map, so that the empty one below can only be the reader's doing.
        MapData map = RichMap().map();
        MapFileInfo info;
        EXPECT_EQ(Parse(f.File(), map, &info), MapFileStatus::Damaged);
        EXPECT_EQ(info.damagedAt, stopsAt);
        EXPECT_EQ(map.header, MapHeader());
        EXPECT_TRUE(map.layers.empty());
        EXPECT_TRUE(map.events.empty());
    }
}

TEST(MapFile, AMapOfNoEventsReadsAndCellsCutShortAreRefused) {
    // The same files with the refused field fixed read whole: the cases
    // above fail only through it.
    MapFixture f = test::BuildMapFixture();
    // Without events the end marker comes right after the cells, so the file is cut there and 0x66
    // is added back.
    f.Patch(f.eventCountAt, 0);
    f.plain.resize(f.firstEventAt);
    f.plain.push_back(0x66);
    MapData map;
    MapFileInfo info;
    ASSERT_EQ(Parse(f.File(), map, &info), MapFileStatus::Ok);
    EXPECT_EQ(map.layers.width(), MapFixture::kWidth);
    EXPECT_TRUE(map.events.empty());
    // One byte of the last cell missing is found at the cells.
    f.plain.resize(f.firstEventAt - 1);
    EXPECT_EQ(Parse(f.File(), map, &info), MapFileStatus::Damaged);
    // The block of cells is measured as a whole before it is read, so the damage is placed at its
    // start and not at the missing byte.
    EXPECT_EQ(info.damagedAt, f.cellsAt);
}

TEST(MapFile, EveryTruncationIsDamage) {
    MapFixture f = test::BuildMapFixture();
    // Kept apart because each pass overwrites f.plain with a shorter piece of it.
    std::vector<uint8_t> plain = f.plain;
    // Runs from no bytes at all to all but the last. That last byte is the end marker: its value
    // is not tested, but it has to be there.
    for (size_t length = 0; length < plain.size(); ++length) {
        f.plain.assign(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(length));
        MapData map;
        ASSERT_EQ(Parse(f.File(), map), MapFileStatus::Damaged) << length;
        // Events read before the cut have to be dropped too.
        ASSERT_TRUE(map.events.empty());
    }
}

TEST(MapFile, AWrongMarkerIsNotAMap) {
    MapFixture f = test::BuildMapFixture();
    MapData map;
    MapFileInfo info;
    // A wrong marker has its own status, apart from damage, and the byte that was found is handed
    // back in the info.
    EXPECT_EQ(Parse(f.PatchByte(f.markerAt, 0x64).File(), map, &info), MapFileStatus::NotAMap);
    EXPECT_EQ(info.marker, 0x64);
    EXPECT_TRUE(map.layers.empty());
}

// Runs each test in a new folder with an empty Data folder inside. The recorder is left to the
// tests, since some of them need a new one on each pass to count a single box.
class MapFolder : public ::testing::Test {
protected:
    MapFolder() : cwd(dir.path()) { dir.MakeDir("Data"); }

    void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        dir.Write(name, std::string(bytes.begin(), bytes.end()));
    }
    using Box = std::pair<std::string, std::string>;
    // The one message box shown, as UTF-8 text and caption.
    Box OnlyBox(const test::ReportRecorder& r) {
        // EXPECT is used because the ASSERT macros cannot stand in a function that returns a
        // value. The test goes on after a failure, so the check for an empty list below has to
        // keep the index within it.
        EXPECT_EQ(r.messageBoxes().size(), 1u);
        EXPECT_TRUE(r.errorBoxes().empty());
        if (r.messageBoxes().empty()) return {};
        return {text::Cp932ToUtf8(r.messageBoxes()[0].text), text::Cp932ToUtf8(r.messageBoxes()[0].caption)};
    }
    static void ExpectReset(const MapData& map) {
        EXPECT_EQ(map.header, MapHeader());
        EXPECT_TRUE(map.layers.empty());
        EXPECT_TRUE(map.events.empty());
    }

    // Declared before cwd and so destroyed after it, when the old working directory is already
    // back.
    test::TempDir dir;
    test::ScopedCwd cwd;
};

TEST_F(MapFolder, LoadsAMapFromTheDataFolder) {
    Write("Data/MAP001.MAP", test::BuildMapFixture().File());  // found whatever its case on disk
    test::ReportRecorder reports;
    // Loading over a map that is already filled must leave nothing of it behind.
    MapData map = RichMap().map();
    ASSERT_TRUE(LoadMapFile(map, "Data\\", "Map001.map"));
    EXPECT_EQ(map, MapFixture::Expected());
    EXPECT_TRUE(reports.messageBoxes().empty());
    EXPECT_TRUE(reports.errorBoxes().empty());
}

TEST_F(MapFolder, WrittenMapsLoadBack) {
    MapBuilder rich = RichMap();
    ASSERT_TRUE(rich.WriteTo("Data\\Map002.map"));
    MapData map;
    ASSERT_TRUE(LoadMapFile(map, "Data\\", "Map002.map"));
    EXPECT_EQ(map, rich.map());
    // Writing again replaces the old file.
    MapBuilder small(2, 2);
    ASSERT_TRUE(small.WriteTo("Data\\Map002.map"));
    ASSERT_TRUE(LoadMapFile(map, "Data\\", "Map002.map"));
    EXPECT_EQ(map, small.map());
    // The writer makes no folders, so a path into one that does not exist fails.
    EXPECT_FALSE(small.WriteTo("Data\\NoFolder\\Map003.map"));
}

TEST_F(MapFolder, AnEmptyNameSaysNoMapFileIsSet) {
    test::ReportRecorder reports;
    MapData map = RichMap().map();
    EXPECT_FALSE(LoadMapFile(map, "Data\\", ""));
    // The text for a missing file would name only the folder here, so an empty name has to be
    // caught before the file is looked for.
    EXPECT_EQ(OnlyBox(reports),
              Box("マップファイル名が設定されていないマップに移動しようとしました。",
                                                  "読み込みエラー"));
    EXPECT_EQ(reports.messageBoxes()[0].buttons, MessageBoxButtons::OkCancel);
    ExpectReset(map);
}

TEST_F(MapFolder, AMissingFileNamesItsPath) {
    // This file lies above the Data folder, so the second name points at something that exists.
    // The loader must still treat it as missing and show the path just as it was given.
    Write("Game.dat", {1, 2, 3});
    for (const char* name : {"Map009.map", "..\\Game.dat"}) {
        test::ReportRecorder reports;
        MapData map = RichMap().map();
        EXPECT_FALSE(LoadMapFile(map, "Data\\", name));
        EXPECT_EQ(OnlyBox(reports), Box(
                                        std::string("マップファイル Data\\") + name + " がありません", "読み込みエラー"));
        EXPECT_EQ(reports.messageBoxes()[0].buttons, MessageBoxButtons::OkCancel);
        ExpectReset(map);
    }
}

TEST_F(MapFolder, NotAMapOrDamagedGivesTheMapMoveError) {
    MapFixture wrongMarker = test::BuildMapFixture();
    wrongMarker.PatchByte(wrongMarker.markerAt, 0x64);
    MapFixture noCells = test::BuildMapFixture();
    noCells.Patch(noCells.widthAt, 0);
    std::vector<uint8_t> truncated = test::BuildMapFixture().File();
    // Cuts off the last byte, the end marker.
    truncated.resize(truncated.size() - 1);
    // A wrong marker, a width of 0, a missing last byte and an empty file fail in different ways,
    // yet all give the same message. Its box has only an Ok button, where the one for a missing
    // file has Cancel as well.
    for (const std::vector<uint8_t>& file : {wrongMarker.File(), noCells.File(), truncated, std::vector<uint8_t>{}}) {
        Write("Data/Map001.map", file);
        test::ReportRecorder reports;
        MapData map = RichMap().map();
        EXPECT_FALSE(LoadMapFile(map, "Data\\", "Map001.map"));
        EXPECT_EQ(OnlyBox(reports),
                  Box(
                      "エラー：マップデータ Map001.map が破損しているか、\r\nマップファイル形式ではありません。",
                      "マップ移動エラー"));
        EXPECT_EQ(reports.messageBoxes()[0].buttons, MessageBoxButtons::Ok);
        ExpectReset(map);
    }
}

// Runs in the child process of the death test. The box goes to standard error as UTF-8, because
// that is the stream whose text is matched. Exit code 0 is reached only when the load returns, so
// it stands for a program that was not ended.
void LoadTamperedMap(const std::string& folder) {
    SetErrorBoxSink([](const std::string& a, const std::string&, const std::string&) {
        std::fprintf(stderr, "BOX[%s]\n", text::Cp932ToUtf8(a).c_str());
    });
    test::ScopedCwd cwd(folder);
    MapData map;
    LoadMapFile(map, "Data\\", "Map001.map");
    std::exit(0);
}

TEST_F(MapFolder, UnscrambledFilesAreNotChecked) {
    // With seeds of 0 the content is not scrambled, and the check byte at offset 2 is then not
    // compared.
    std::vector<uint8_t> file = test::BuildMapFixture().File({0, 0, 0});
    file[2] = 0x99;  // a check byte that matches nothing
    Write("Data/Map001.map", file);
    MapData map;
    EXPECT_TRUE(LoadMapFile(map, "Data\\", "Map001.map"));
}

using MapFolderDeathTest = MapFolder;

TEST_F(MapFolderDeathTest, ATamperedMapEndsTheProgram) {
    // In this style the child starts the test program again and runs this test up to EXPECT_EXIT,
    // so it writes its own folder and file, and the path passed on is the child's.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::vector<uint8_t> file = test::BuildMapFixture().File();
    // Flipping a bit makes the check byte wrong whatever it was, where a fixed value could happen
    // to be the right one.
    file[2] ^= 0x10;
    Write("Data/Map001.map", file);
    // The pattern is a regular expression, so the bracket is escaped, and it covers only the start
    // of the text. Exit code 1 has to come from the loader, since the helper itself ends with 0.
    EXPECT_EXIT(LoadTamperedMap(dir.path()), testing::ExitedWithCode(1),
                "BOX\\[ファイル Map001.map が改竄されたか");
}

}  // namespace
}  // namespace vorn
