// The bundled demo game, made in-process from demo/: every file loads
// through the game's own readers without a report, every file the game
// will look for is there in a form it can use, and the first minute of
// play is in it.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "game/data/common_event.h"
#include "game/data/data_file.h"
#include "game/data/database.h"
#include "game/data/database_files.h"
#include "game/data/game_basic_data.h"
#include "game/data/map_file.h"
#include "game/data/tileset.h"
#include "media/file/archive.h"
#include "media/media.h"
#include "platform/fs/fs.h"
#include "platform/midi/smf.h"
#include "tests/support/report_recorder.h"
#include "tests/support/temp_dir.h"
#include "tools/mkgame/mkgame.h"

namespace vorn {
namespace {

// A show command naming an image file in its string: an image or window
// picture (show kinds 0 and 3).
bool ShowsPictureFile(const EventCommand& c) {
    // The low four bits of argument 1 must be 0 for a show, and the next four give the kind. 0x30
    // is a show of kind 3 and passes, 0x10 is kind 1 and does not, and 0x01 is no show at all. The
    // size test comes first because argument 1 is read right after it.
    if (c.code() != 150 || c.arguments.size() < 2 || (c.arguments[1] & 0xF) != 0) return false;
    const int32_t kind = c.arguments[1] >> 4 & 0xF;
    return kind == 0 || kind == 3;
}

using Files = std::map<std::string, std::vector<uint8_t>>;

// Builds the demo in memory on the first call and keeps it for the tests that follow. Keys are
// paths inside the game folder with forward slashes, such as "Data/BasicData/CommonEvent.dat".
const Files& DemoFiles() {
    static const Files files = [] {
        Files made;
        std::string error;
        EXPECT_TRUE(mkgame::BuildGame(VORN_DEMO_SOURCE, made, &error)) << error;
        return made;
    }();
    return files;
}

struct PngSize {
    int width = 0, height = 0;
};
// The size of a PNG that libpng reads whole, or 0 x 0.
PngSize ReadPng(const std::vector<uint8_t>& bytes) {
    png_image image;
    // libpng's simplified reader needs the struct zeroed and its version set before the first
    // call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {};
    // The format has to be set before PNG_IMAGE_SIZE, which works out the buffer size from it.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // Decoding the pixels too finds a file that is cut short after a good header.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    return {static_cast<int>(image.width), static_cast<int>(image.height)};
}

// Accepts only the plainest layout: 12 bytes of RIFF header, 8 of chunk header and 16 of format
// put "data" at byte 36 and the samples at 44. Bytes 20 and 21 hold the format tag, low byte
// first, and 1 means PCM. A file of exactly 44 bytes has no samples and fails.
bool IsPcmWave(const std::vector<uint8_t>& b) {
    return b.size() > 44 && std::memcmp(b.data(), "RIFF", 4) == 0 &&
           std::memcmp(b.data() + 8, "WAVEfmt ", 8) == 0 && b[20] == 1 && b[21] == 0 &&
           std::memcmp(b.data() + 36, "data", 4) == 0;
}

// The game's one copy of its data, loaded from a folder the demo was
// written to (with "Data\\" plain, or packed into "Data.vorn"), and put back
// afterwards.
class DemoFolder : public ::testing::TestWithParam<bool> {
  protected:
    DemoFolder() {
        std::string error;
        // The result is kept in made because a constructor cannot use ASSERT; each test asserts it
        // before going on.
        made = mkgame::MakeGame(VORN_DEMO_SOURCE, dir.path(), {.pack = packed}, &error);
        EXPECT_TRUE(made) << error;
        SetUseArchiveFlag(1);
        SetFileFunctionTable(nullptr);
        ArcInitialize();
    }
    // The readers fill global tables, so each is set back to an empty one and the next test does
    // not see this one's data.
    ~DemoFolder() override {
        ArcInitialize();
        BasicData() = GameBasicData();
        SystemDatabase() = UserDatabase() = VariableDatabase() = Database();
        CommonEvents() = CommonEventTable();
    }

    // "Game.dat" read, and archives switched on with the key it gives, as
    // the game's start-up does.
    void LoadGameDatAndUseArchives() {
        // Exactly one of the two may exist: the folder when plain, the archive when packed. A
        // leftover folder could otherwise hide a broken archive.
        ASSERT_EQ(std::filesystem::exists(dir.path() + "/Data"), !packed);
        ASSERT_EQ(std::filesystem::exists(dir.path() + "/Data.vorn"), packed);
        ASSERT_TRUE(LoadGameDat("Game.dat"));
        SetArchiveExtension("vorn");
        SetArchiveKeyString(BasicData().String(kStringArchiveKey).c_str());
    }

    // Loads everything as the game's start-up does; the maps by the names
    // the system database gives them.
    void LoadAll() {
        // The loaders use paths relative to the game folder. The change ends with this function,
        // so a test that reads files later needs a ScopedCwd of its own.
        test::ScopedCwd cwd(dir.path());
        LoadGameDatAndUseArchives();
        ASSERT_TRUE(LoadGameDatabases());
        ASSERT_TRUE(LoadTilesetData(tilesets, "Data\\", "BasicData\\TileSetData.dat"));
        for (int32_t id = 0; id < SystemDatabase().GetDbDataCount(0); ++id) {
            // The entry is added before loading, even if that fails, so that a map's place in maps
            // stays equal to its row in system type 0. Start positions and place moves use that
            // number as an index.
            MapData& map = maps.emplace_back();
            EXPECT_TRUE(LoadMapFile(map, "Data\\", SystemDatabase().GetDbStringValue(0, id, 0)))
                << id;
        }
    }

    // Whether the hero can stand on a cell: the uppermost tile that is not
    // blank and not drawn above characters decides.
    bool Passable(const MapData& map, int32_t x, int32_t y) const {
        const Tileset* tileset = tilesets.Find(map.header.tilesetNumber);
        // A map without its tileset, or a cell outside the map, counts as blocked.
        if (!tileset || !map.layers.Contains(0, x, y)) return false;
        for (int layer = 2; layer >= 0; --layer) {
            int32_t v = map.layers.Cell(layer, x, y);
            // Blank means "nothing here" only on the two upper layers; on the bottom layer it is
            // looked up like another tile.
            if (layer > 0 && v == kBlankCell) continue;
            // Attributes 0 to 7 belong to the autotiles and the sheet's tiles follow from 8. Cell
            // value 5 gives 5 + 8 = 13, while 304444 is an autotile of shape 4444 and gives 3 - 1
            // = 2.
            size_t tile =
                v < kBlankCell ? static_cast<size_t>(v) + 8 : static_cast<size_t>(v / 100000 - 1);
            // A tile beyond the attribute table is taken as fully blocked.
            int32_t attribute =
                tile < tileset->attributes.size() ? tileset->attributes[tile] : 0x0F;
            // Bit 0x10 marks a tile drawn above characters, which leaves the decision to the layer
            // below.
            if (attribute & 0x10) continue;
            // Only all four low bits together block the cell: 0x0F is a wall, 0x07 can still be
            // entered.
            return (attribute & 0x0F) != 0x0F;
        }
        // Reached when no layer decided, for instance when the bottom tile too is drawn above
        // characters.
        return true;
    }

    const bool packed = GetParam();
    test::TempDir dir;
    test::ReportRecorder reports;
    bool made = false;
    TilesetList tilesets;
    std::vector<MapData> maps;
};

// Plain, a second build must equal the first in paths and bytes, and the folder must hold just
// those bytes. Packed, each file is read back through the archive reader and compared with the
// in-memory build.
TEST_P(DemoFolder, IsMadeTheSameEveryTimeAndWrittenWhole) {
    ASSERT_TRUE(made);
    if (packed) {
        // The archive holds what the folder would, read back through the
        // game's archive reader.
        test::ScopedCwd cwd(dir.path());
        LoadGameDatAndUseArchives();
        for (const auto& [path, bytes] : DemoFiles()) {
            // Game.dat stays outside the archive, since it holds the key needed to open it; it is
            // compared on its own below.
            if (path == "Game.dat") continue;
            std::string name = path;
            // The game's readers take names with backslashes, while the build's keys use forward
            // slashes.
            std::replace(name.begin(), name.end(), '/', '\\');
            DataFileRead read = ReadDataFile(name);
            EXPECT_EQ(read.status, DataFileStatus::Ok) << path;
            EXPECT_TRUE(read.bytes == bytes) << path;
        }
        EXPECT_EQ(
            test::ReadFile(dir.path() + "/Game.dat"),
            std::string(DemoFiles().at("Game.dat").begin(), DemoFiles().at("Game.dat").end()));
        return;
    }
    Files again;
    std::string error;
    ASSERT_TRUE(mkgame::BuildGame(VORN_DEMO_SOURCE, again, &error)) << error;
    // Comparing whole maps also catches a file that only one of the builds makes.
    EXPECT_TRUE(again == DemoFiles());
    for (const auto& [path, bytes] : DemoFiles())
        EXPECT_EQ(test::ReadFile(dir.path() + "/" + path), std::string(bytes.begin(), bytes.end()))
            << path;
    for (const char* needed :
         {"Game.dat", "Data/BasicData/SysDataBase.dat", "Data/BasicData/SysDataBase.project",
          "Data/BasicData/DataBase.dat", "Data/BasicData/DataBase.project",
          "Data/BasicData/CDataBase.dat", "Data/BasicData/CDataBase.project",
          "Data/BasicData/CommonEvent.dat", "Data/BasicData/TileSetData.dat"})
        EXPECT_EQ(DemoFiles().count(needed), 1u) << needed;
}

TEST_P(DemoFolder, EveryFileLoadsThroughTheGamesReadersWithoutAReport) {
    ASSERT_TRUE(made);
    LoadAll();
    EXPECT_TRUE(reports.messageBoxes().empty());
    EXPECT_TRUE(reports.errorBoxes().empty());
    EXPECT_EQ(BasicData().Setting(kSettingTileSize), 32);
    EXPECT_FALSE(BasicData().String(kStringArchiveKey).empty());
    EXPECT_GE(SystemDatabase().GetDbTypeCount(), 24);
    EXPECT_GE(UserDatabase().GetDbTypeCount(), 1);
    EXPECT_GE(VariableDatabase().GetDbTypeCount(), 1);
    EXPECT_GE(CommonEvents().count(), 1);
    EXPECT_GE(tilesets.count(), 1);
    // Two maps are the least that lets a door lead from the start map to another one.
    ASSERT_GE(maps.size(), 2u);
    for (const MapData& map : maps) EXPECT_FALSE(map.events.empty()) << map.header.name;
}

// Gathers the file names found in the system database, the tilesets, the map pages and the common
// events, then reads each one and checks its format. After that it checks that the sheets divide
// evenly into the cells the game cuts from them.
TEST_P(DemoFolder, EveryFileTheGameLooksForIsThereInAFormItCanUse) {
    ASSERT_TRUE(made);
    LoadAll();
    const Database& system = SystemDatabase();
    std::vector<std::string> named;  // below "Data\", CP932
    // The first field of each row of a system type. The max turns a negative count into no rows.
    auto content0 = [&](int type) {
        std::vector<std::string> names;
        for (int32_t row = 0; row < std::max(system.GetDbDataCount(type), 0); ++row)
            names.push_back(system.GetDbStringValue(type, row, 0));
        return names;
    };
    for (int type : {1, 2, 3, 8, 9, 10, 11, 13})
        for (const std::string& name : content0(type)) named.push_back(name);
    named.push_back(BasicData().String(kStringHeroGraphic));
    for (const Tileset& t : tilesets.tilesets)
        for (const std::string& file : t.graphicFiles)
            if (!file.empty()) named.push_back(file);
    for (const MapData& map : maps)
        for (const MapEvent& e : map.events)
            for (const EventPage& p : e.pages) {
                if (!p.graphic.fileName.empty()) named.push_back(p.graphic.fileName);
                for (const EventCommand& c : p.commands)
                    if (ShowsPictureFile(c)) named.push_back(c.strings.at(0));
            }
    for (const CommonEvent& e : CommonEvents().events)
        for (const EventCommand& c : e.commands)
            if (ShowsPictureFile(c)) named.push_back(c.strings.at(0));

    // Each read as the game reads it, through the file functions (from the
    // archive when packed), by the name as given.
    test::ScopedCwd cwd(dir.path());
    auto bytesOf = [](const std::string& name) { return ReadDataFile("Data\\" + name); };
    for (const std::string& name : named) {
        ASSERT_FALSE(name.empty());
        DataFileRead file = bytesOf(name);
        ASSERT_EQ(file.status, DataFileStatus::Ok) << name;
        // The extension picks the check, in upper case so that ".wav" and ".WAV" are treated
        // alike. A name that is neither sound nor MIDI must decode as a PNG.
        if (fs::UpperAscii(name).ends_with(".WAV")) {
            EXPECT_TRUE(IsPcmWave(file.bytes)) << name;
        } else if (fs::UpperAscii(name).ends_with(".MID")) {
            midi::SmfInfo info;
            // ScanSmf gives 0 for a file it can read; only then do the fields of info mean
            // anything.
            EXPECT_EQ(midi::ScanSmf(file.bytes, &info), 0) << name;
            EXPECT_EQ(info.format, 1) << name;
            EXPECT_GE(info.tracks, 2) << name << ": a tempo track and a voice";
            EXPECT_GT(info.lastTick, 0u) << name;
        } else {
            EXPECT_GT(ReadPng(file.bytes).width, 0) << name;
        }
    }

    // Sheets divide as the game cuts them.
    auto sizeOf = [&](const std::string& name) { return ReadPng(bytesOf(name).bytes); };
    const Tileset& base = tilesets.tilesets[0];
    PngSize sheet = sizeOf(base.graphicFiles[0]);
    EXPECT_EQ(sheet.width % 32, 0);
    EXPECT_EQ(sheet.height % 32, 0);
    // There may be no more attributes than tiles, counting the 8 autotile entries that come before
    // the sheet. A 256 x 256 sheet has 8 * 8 tiles and so allows up to 72.
    EXPECT_GE((sheet.width / 32) * (sheet.height / 32) + 8,
              static_cast<int>(base.attributes.size()));
    std::vector<std::string> characters = content0(8);
    characters.push_back(BasicData().String(kStringHeroGraphic));
    for (const std::string& name : characters) {
        PngSize s = sizeOf(name);
        // A character sheet is cut into 3 columns and 4 rows, so 96 x 128 gives cells of 32 x 32.
        // The width test is needed because an unreadable file comes back as 0 x 0, and 0 divides
        // evenly by anything.
        EXPECT_TRUE(s.width % 3 == 0 && s.height % 4 == 0 && s.width > 0) << name;
    }
    // The frames of the key-wait picture are stacked from top to bottom. At least one frame is
    // assumed, which also keeps the remainder below from dividing by zero.
    int32_t keyWaitFrames = std::max(system.GetDbIntValue(10, 0, 1), 1);
    EXPECT_EQ(sizeOf(system.GetDbStringValue(10, 0, 0)).height % keyWaitFrames, 0);
    for (int32_t row : {1, 2}) {
        // These two pictures are cut into a 3 x 3 grid, so both sides must divide by 3.
        PngSize s = sizeOf(system.GetDbStringValue(10, row, 0));
        EXPECT_TRUE(s.width % 3 == 0 && s.height % 3 == 0) << row;
    }
    // The typed-text box takes its colours from text colours 10 to 12.
    for (int32_t row = 10; row <= 12; ++row)
        for (int32_t c = 0; c < 3; ++c) EXPECT_GE(system.GetDbIntValue(12, row, c), 0) << row;
    EXPECT_TRUE(reports.messageBoxes().empty());
    EXPECT_TRUE(reports.errorBoxes().empty());
}

// The commands of a list, by code.
bool Has(const std::vector<EventCommand>& list, int32_t code) {
    return std::any_of(list.begin(), list.end(),
                       [code](const EventCommand& c) { return c.code() == code; });
}

// Follows the data the way a player would: from the start position, to someone to talk to, through
// a door to another map. Commands are recognised by their codes and arguments alone; nothing is
// run.
TEST_P(DemoFolder, HoldsTheFirstMinuteOfPlay) {
    ASSERT_TRUE(made);
    LoadAll();
    const Database& system = SystemDatabase();
    // Row 0 of system type 7 holds the start map, then the x and y of the cell.
    int32_t start = system.GetDbIntValue(7, 0, 0);
    ASSERT_GE(start, 0);
    ASSERT_LT(static_cast<size_t>(start), maps.size());
    const MapData& first = maps[static_cast<size_t>(start)];
    EXPECT_TRUE(Passable(first, system.GetDbIntValue(7, 0, 1), system.GetDbIntValue(7, 0, 2)));

    // A character who speaks, offers a choice whose cases follow it at its
    // indent, and counts in a variable.
    bool speaker = false;
    for (const MapEvent& e : first.events)
        for (const EventPage& p : e.pages) {
            // One page must have all of it: a graphic, a message and a variable command. Parts
            // spread over several pages do not make a speaker.
            if (p.graphic.fileName.empty() || !Has(p.commands, 101) || !Has(p.commands, 121))
                continue;
            // Written as i + 2 < size so that a list of fewer than two commands does not wrap
            // below zero, and so that command i + 1 exists.
            for (size_t i = 0; i + 2 < p.commands.size(); ++i) {
                const EventCommand& choice = p.commands[i];
                if (choice.code() != 102) continue;
                // The low four bits of argument 1 count the items, and the command must carry one
                // string for each.
                int32_t items = choice.arguments[1] & 0xF;
                EXPECT_EQ(static_cast<int32_t>(choice.strings.size()), items);
                const EventCommand& firstCase = p.commands[i + 1];
                EXPECT_EQ(firstCase.code(), 401);
                EXPECT_EQ(firstCase.indent, choice.indent);
                EXPECT_EQ(firstCase.arguments[1], 2);  // the first item's result
                speaker = true;
            }
        }
    EXPECT_TRUE(speaker);

    // Every place move leads onto a cell the hero can stand on, and one of
    // them leads from the start map to another map.
    bool door = false;
    for (size_t from = 0; from < maps.size(); ++from)
        for (const MapEvent& e : maps[from].events)
            for (const EventPage& p : e.pages)
                for (const EventCommand& c : p.commands) {
                    // Arguments 2 to 4 of a move are x, y and the map. Moves whose argument 1 is
                    // not -1 are left out.
                    if (c.code() != 130 || c.arguments[1] != -1) continue;
                    int32_t to = c.arguments[4];
                    // The sign is tested before the cast, which would turn a negative number into
                    // a huge index.
                    ASSERT_GE(to, 0);
                    ASSERT_LT(static_cast<size_t>(to), maps.size());
                    EXPECT_TRUE(
                        Passable(maps[static_cast<size_t>(to)], c.arguments[2], c.arguments[3]))
                        << "event " << e.id << " of map " << from;
                    // A move within the start map, or one that starts on another map, is checked
                    // for its target but is not the door.
                    if (from == static_cast<size_t>(start) && to != start) door = true;
                }
    EXPECT_TRUE(door);

    // The common events: one that starts the game by itself.
    EXPECT_TRUE(
        std::any_of(CommonEvents().events.begin(), CommonEvents().events.end(),
                    [](const CommonEvent& e) { return e.startType() == kCommonEventAutoRun; }));
}

INSTANTIATE_TEST_SUITE_P(PlainAndPacked, DemoFolder, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Names the two runs in the test output, where they would otherwise
                             // be numbered 0 and 1.
                             return info.param ? "Packed" : "Plain";
                         });

// Works on a copy of the demo's sources. Each case adds one mistake to the end of one file, and
// the build must then fail, say where, and hand back no files at all.
TEST(MkgameErrors, AMistakeInTheSourcesNamesItsFileAndLine) {
    test::TempDir sources;
    std::error_code ec;
    std::filesystem::copy(VORN_DEMO_SOURCE, sources.path(),
                          std::filesystem::copy_options::recursive, ec);
    ASSERT_FALSE(ec) << ec.message();
    struct Case {
        const char* file;
        const char* append;
        const char* error;
    };
    // The reported place is not always the file that was changed. A missing graphic is blamed on
    // the finished map, and a tile nobody draws is reported at images.txt although tilesets.txt
    // names it. The last two cases check only the file name at the front of the message.
    const Case cases[] = {
        {"maps/house.txt", "event 9 \"x\" 1 1\n  page\n    graphic \"CharaChip/None.png\"\n",
         "map MapData/House.map: names CharaChip/None.png, which no source makes"},
        {"tilesets.txt", "  tile lava block\n", "images.txt:4: no tile is drawn as \"lava\""},
        {"system_db.txt", "type 24 \"x\"\n  content int \"a\"\n  data \"d\" \"text\"\n",
         "system_db.txt:"},
        {"common_events.txt", "common 7 \"x\"\n", "common_events.txt:"},
    };
    for (const Case& c : cases) {
        std::string path = sources.path() + "/" + c.file;
        std::string before = test::ReadFile(path);
        sources.Write(c.file, before + c.append);
        Files files;
        std::string error;
        EXPECT_FALSE(mkgame::BuildGame(sources.path(), files, &error)) << c.file;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_TRUE(files.empty());
        // The old text goes back so that the next case meets only its own mistake.
        sources.Write(c.file, before);
    }
    Files files;
    std::string error;
    // With the sources restored the build succeeds again, so the failures above came from the
    // added lines and not from the copy.
    EXPECT_TRUE(mkgame::BuildGame(sources.path(), files, &error)) << error;
}

}  // namespace
}  // namespace vorn
