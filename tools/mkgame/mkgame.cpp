/*
 * Turns a folder of text sources into the files of a game, held as a map from path to bytes until
 * all of them are made. BuildFiles fills the map step by step, and its order matters: maps and
 * images need the tilesets, and one seed generator serves the writers in turn. CheckReferences
 * then looks for names that nothing made. Errors travel as exceptions up to Build, which turns
 * them into a message and empties the map. MakeGame writes the result as it is, or packs the
 * "Data/" part into an archive first.
 */
#include "tools/mkgame/mkgame.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>

#include "game/core/crt_random.h"
#include "game/data/common_event_writer.h"
#include "game/data/database_files.h"
#include "game/data/database_writer.h"
#include "game/data/map_file.h"
#include "game/data/tileset_writer.h"
#include "platform/fs/fs.h"
#include "platform/text/text.h"
#include "tools/cli/cli.h"
#include "tools/mkarc/archive_writer.h"
#include "tools/mkgame/sources.h"

namespace vorn::mkgame {
namespace {

namespace stdfs = std::filesystem;

// Seeds and header filler from the C runtime generator with a fixed start,
// so a game is made the same way every time.
class RepeatableSeeds final : public SeedSource {
  public:
    RepeatableSeeds() { random_.Seed(0x564F524E); }
    std::array<uint8_t, 3> DrawSeeds() override {
        std::array<uint8_t, 3> seeds{};
        // Draws again while all three are zero; one or two zeros are let through.
        do {
            for (uint8_t& s : seeds) s = static_cast<uint8_t>(random_.Next() >> 4);
        } while (seeds == std::array<uint8_t, 3>{});
        return seeds;
    }
    uint8_t DrawFillerByte() override { return static_cast<uint8_t>(random_.Next() >> 7); }

  private:
    // Both kinds of draw advance this one generator, so a writer call added in BuildFiles changes
    // the seeds of the files made after it.
    CrtRandom random_;
};

// Makes names comparable whatever their slashes and ASCII case; used for lookups, while the files
// keep their own spelling.
std::string Upper(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return fs::UpperAscii(path);
}

// What the game will look for, checked against what is made.
class References {
  public:
    // Copies the names once, so a file added to the map afterwards would count as missing.
    explicit References(const GameFiles& files) {
        for (const auto& [path, bytes] : files) made_.push_back(Upper(path));
    }
    // A file named below "Data\" (CP932); an empty name names nothing.
    void Need(const std::string& cp932, const std::string& who) {
        if (cp932.empty()) return;
        // The names made carry the "Data/" prefix and the names in the data do not, so it is added
        // here: "Pic\a.png" is looked up as "DATA/PIC/A.PNG".
        std::string key = Upper(DataFileKey(text::Cp932ToUtf8(cp932)));
        if (std::find(made_.begin(), made_.end(), key) == made_.end())
            throw SourceError(who + ": names " + text::Cp932ToUtf8(cp932) +
                              ", which no source makes");
    }

  private:
    std::vector<std::string> made_;
};

void NeedCommandFiles(References& refs, const std::vector<EventCommand>& commands,
                      const std::string& who) {
    for (const EventCommand& c : commands)
        // A picture shown from the file its string names (show kinds 0 and 3).
        if (c.code() == 150 && c.arguments.size() > 1 && (c.arguments[1] & 0xF) == 0 &&
            ((c.arguments[1] >> 4 & 0xF) == 0 || (c.arguments[1] >> 4 & 0xF) == 3) &&
            !c.strings.empty())
            refs.Need(c.strings[0], who + ", picture command");
}

const int kFileTypes[] = {1, 2, 3, 8, 9, 10, 11, 13};  // system database types that name files

// Throws at the first name that is not found, so one run reports one mistake. Names may be empty,
// which Need accepts.
void CheckReferences(const GameFiles& files, const GameBasicData& game, const Database& system,
                     const std::vector<TilesetSource>& tilesets, const std::vector<MapSource>& maps,
                     const CommonEventTable& commonEvents) {
    References refs(files);
    refs.Need(game.String(kStringHeroGraphic), "game.txt, hero");
    for (const TilesetSource& t : tilesets)
        for (const std::string& file : t.tileset.graphicFiles) refs.Need(file, "tilesets.txt");
    for (int type : kFileTypes)
        for (int32_t row = 0; row < std::max(system.GetDbDataCount(type), 0); ++row)
            if (system.GetDbColumnKind(type, 0) == kDbKindString)
                refs.Need(system.GetDbStringValue(type, row, 0),
                          "system_db.txt, type " + std::to_string(type));
    for (const MapSource& m : maps) {
        const std::string who = "map " + text::Cp932ToUtf8(m.file);
        for (const MapEvent& e : m.map.events)
            for (const EventPage& p : e.pages) {
                // A page drawn from a tile has an id of 0 or more and needs no file of its own.
                if (p.graphic.graphicId < 0) refs.Need(p.graphic.fileName, who);
                NeedCommandFiles(refs, p.commands, who);
            }
    }
    for (const CommonEvent& e : commonEvents.events)
        NeedCommandFiles(refs, e.commands, "common_events.txt");

    // Every map the system database lists is made, and the start is on one.
    int32_t mapCount = std::max(system.GetDbDataCount(0), 0);
    for (int32_t row = 0; row < mapCount; ++row)
        refs.Need(system.GetDbStringValue(0, row, 0), "system_db.txt, type 0");
    int32_t start = system.GetDbIntValue(7, 0, 0), x = system.GetDbIntValue(7, 0, 1),
            y = system.GetDbIntValue(7, 0, 2);
    // Has to come before the start is used as a row number below.
    if (start < 0 || start >= mapCount)
        throw SourceError("system_db.txt: the start (type 7, data 0) names no map");
    std::string startFile = Upper(text::Cp932ToUtf8(system.GetDbStringValue(0, start, 0)));
    // The map is found by its file name, compared through Upper because the database and the map
    // source may spell it differently. On a map 20 cells wide, x may be 0 to 19.
    for (const MapSource& m : maps)
        if (Upper(text::Cp932ToUtf8(m.file)) == startFile &&
            (x < 0 || y < 0 || x >= m.map.header.width || y >= m.map.header.height))
            throw SourceError("system_db.txt: the start position lies outside its map");
}

std::vector<Statement> Read(const std::string& folder, const std::string& name) {
    return ReadSource((stdfs::path(folder) / name).string(), name);
}

// Unwraps a writer's result and turns an empty one into a SourceError, so that Build reports it
// like a mistake in the sources.
template <typename T>
T Need(std::optional<T> value, const std::string& what) {
    if (!value) throw SourceError(what + ": the game's writer refused it");
    return std::move(*value);
}

// Builds every file; returns the archive key string (CP932) of "Game.dat".
std::string BuildFiles(const std::string& folder, GameFiles& files) {
    // Declared before the scope that is given it, and so destroyed after it.
    RepeatableSeeds seeds;
    ScopedSeedSource scoped(seeds);

    GameBasicData game = BuildBasicData(Read(folder, "game.txt"));
    files["Game.dat"] = Need(WriteGameDat(game, seeds), "Game.dat");

    const std::pair<const char*, const char*> databases[] = {{"system_db.txt", kSystemDbName},
                                                             {"user_db.txt", kUserDbName},
                                                             {"variable_db.txt", kVariableDbName}};
    Database system;
    for (const auto& [source, name] : databases) {
        Database db = BuildDatabase(Read(folder, source));
        std::string base = DataFileKey(name);
        files[base + ".dat"] = WriteDbDatFile(db, seeds);
        files[base + ".project"] = WriteDbProjectFile(db);
        // The bindings refer to the array's own elements, so the address tells which one this is.
        // Only the first, the system database, is kept for CheckReferences, and it is moved away
        // after both its files are written.
        if (&name == &databases[0].second) system = std::move(db);
    }

    std::vector<TilesetSource> tilesets = BuildTilesets(Read(folder, "tilesets.txt"));
    TilesetList list;
    list.tilesets.clear();
    // Copied, not moved: the maps, the images and the reference check still need the tilesets.
    for (const TilesetSource& t : tilesets) list.tilesets.push_back(t.tileset);
    files[DataFileKey("BasicData\\TileSetData.dat")] =
        Need(BuildTilesetFile(list, kTilesetVersionWordAttributes, seeds), "tilesets.txt");

    CommonEventTable commonEvents = BuildCommonEvents(Read(folder, "common_events.txt"));
    files[DataFileKey(kCommonEventFileName)] =
        Need(BuildCommonEventFile(commonEvents, seeds), "common_events.txt");

    std::vector<MapSource> maps;
    std::vector<stdfs::path> mapSources;
    std::error_code ec;
    // With ec, a maps folder that cannot be opened gives no entries instead of an exception.
    // CheckReferences then fails, as no map is there for the start.
    for (const auto& entry : stdfs::directory_iterator(stdfs::path(folder) / "maps", ec))
        if (entry.path().extension() == ".txt") mapSources.push_back(entry.path());
    // The order of a directory listing is not specified, and each map takes its seeds from the
    // shared sequence, so without sorting the bytes could differ from one machine to the next.
    std::sort(mapSources.begin(), mapSources.end());
    for (const stdfs::path& p : mapSources) {
        const std::string name = "maps/" + p.filename().string();
        MapSource m = BuildMap(ReadSource(p.string(), name), tilesets);
        std::string key = DataFileKey(text::Cp932ToUtf8(m.file));
        if (files.count(key))
            throw SourceError(name + ": a second map written to " + text::Cp932ToUtf8(m.file));
        // Written before m is moved into the list, which the reference check reads later.
        files[key] = Need(BuildMapFile(m.map, m.file, seeds), name);
        maps.push_back(std::move(m));
    }

    DrawImages(Read(folder, "images.txt"), tilesets, files);
    MakeSounds(Read(folder, "sounds.txt"), files);
    CopyScenarioTexts(folder, files);
    CopyPlainTexts(folder, files);
    // Comes last because every file has to be in the map by now, the images and sounds included.
    CheckReferences(files, game, system, tilesets, maps, commonEvents);
    return game.String(kStringArchiveKey);
}

// Stops at the first failure; files written before it stay in the folder.
bool WriteFiles(const GameFiles& files, const stdfs::path& out, std::string* error) {
    // The folder given first, so that a failure names it.
    std::error_code made;
    stdfs::create_directories(out, made);
    if (made) {
        if (error) *error = out.string() + ": cannot be made (" + made.message() + ")";
        return false;
    }
    for (const auto& [path, bytes] : files) {
        stdfs::path target = out / stdfs::path(path);
        std::error_code ec;
        stdfs::create_directories(target.parent_path(), ec);
        if (ec) {
            if (error) *error = target.parent_path().string() + ": cannot be made (" + ec.message() + ")";
            return false;
        }
        // Cleared so that a value left by an earlier call is not taken for the cause of this
        // failure.
        errno = 0;
        std::ofstream file(target, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        // A failed open shows up here too, since writing does not clear the stream's error state.
        if (!file) {
            if (error) *error = cli::CannotWrite(target.string());
            return false;
        }
    }
    return true;
}

// Empties the map at the start and again on failure, so a caller never gets half a game. The
// message of a SourceError goes out as it is; other exceptions get the program's name in front.
bool Build(const std::string& sourceFolder, GameFiles& files, std::string& key,
           std::string* error) {
    files.clear();
    try {
        key = BuildFiles(sourceFolder, files);
        return true;
    } catch (const SourceError& e) {
        if (error) *error = e.what();
    } catch (const std::exception& e) {
        if (error) *error = std::string("mkgame: ") + e.what();
    }
    files.clear();
    return false;
}

}  // namespace

std::string DataFileKey(const std::string& utf8Name) {
    std::string key = "Data/" + utf8Name;
    std::replace(key.begin(), key.end(), '\\', '/');
    return key;
}

void PutFile(GameFiles& out, const Statement& s, std::vector<uint8_t> bytes) {
    std::string key = DataFileKey(s.Text(1));
    // Without this test the second file would silently replace the first.
    if (out.count(key)) s.Fail("a second file named " + s.Text(1));
    out[key] = std::move(bytes);
}

bool BuildGame(const std::string& sourceFolder, std::map<std::string, std::vector<uint8_t>>& files,
               std::string* error) {
    std::string key;
    return Build(sourceFolder, files, key, error);
}

bool MakeGame(const std::string& sourceFolder, const std::string& outputFolder,
              const MakeOptions& options, std::string* error) {
    GameFiles files;
    std::string key;
    if (!Build(sourceFolder, files, key, error)) return false;
    if (!options.pack) return WriteFiles(files, stdfs::path(outputFolder), error);

    // "Data/" goes into the archive, the rest beside it.
    const std::string data = "Data/";
    mkarc::ArchiveBuilder archive;
    GameFiles plain;
    for (auto& [path, bytes] : files) {
        // Searching backwards from position 0 can match only at the start, so this tests for the
        // prefix. "Data/Pic/a.png" goes into the archive as "Pic/a.png", while "Game.dat" stays
        // beside it.
        if (path.rfind(data, 0) != 0) {
            plain[path] = std::move(bytes);
        } else if (!archive.AddFile(mkarc::ArchivePathOf(path.substr(data.size())),
                                    std::string(bytes.begin(), bytes.end()))) {
            if (error) *error = "mkgame: the archive cannot hold " + path;
            return false;
        }
    }
    mkarc::ArchiveOptions archiveOptions;
    // The same key that BuildFiles read from the basic data written to "Game.dat".
    archiveOptions.keyString = key;
    std::string packed = archive.Build(archiveOptions, error);
    if (packed.empty()) return false;
    plain["Data.vorn"] = std::vector<uint8_t>(packed.begin(), packed.end());
    std::error_code ec;
    // Done only once the archive is built, so a failed packing leaves an older Data folder in
    // place. A folder that does not exist is no error.
    stdfs::remove_all(stdfs::path(outputFolder) / "Data", ec);
    if (ec) {
        if (error) *error = "mkgame: cannot remove the plain Data folder: " + ec.message();
        return false;
    }
    return WriteFiles(plain, stdfs::path(outputFolder), error);
}

}  // namespace vorn::mkgame
