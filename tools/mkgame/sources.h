// The builders behind mkgame: each turns the statements of one kind of
// source file into the game's own records. They fail with SourceError.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/data/common_event.h"
#include "game/data/database.h"
#include "game/data/event_command.h"
#include "game/data/game_basic_data.h"
#include "game/data/map_data.h"
#include "game/data/tileset.h"
#include "tools/mkgame/image.h"
#include "tools/mkgame/source_text.h"

namespace vorn::mkgame {

// The value a source word names in a table of names, or fails naming `what`.
template <typename Value, size_t N>
Value Lookup(const std::pair<const char*, Value> (&table)[N], const std::string& name,
             const Statement& where, const char* what) {
    for (const auto& [key, value] : table)
        if (name == key) return value;
    where.Fail(std::string("unknown ") + what + ": " + name);
}

// "game.txt": the settings and strings of "Game.dat".
GameBasicData BuildBasicData(const std::vector<Statement>& source);

// A database source: its types with contents, data and names.
Database BuildDatabase(const std::vector<Statement>& source);

// "tilesets.txt": each tileset with the names of its tiles, which the maps'
// legends use and the tile sheets are drawn from.
struct TilesetSource {
    Tileset tileset;
    std::vector<std::string> tileNames;  // tile i of the base sheet
    std::vector<std::string> recipes;    // how tile i is drawn
    // The stored cell value of a tile name: its index in the base sheet.
    int32_t CellOf(const std::string& name, const Statement& where) const;
};
std::vector<TilesetSource> BuildTilesets(const std::vector<Statement>& source);

// A map source: the map and the file it goes to below "Data\".
struct MapSource {
    std::string file;  // CP932, as the system database names it
    MapData map;
};
MapSource BuildMap(const std::vector<Statement>& source,
                   const std::vector<TilesetSource>& tilesets);

// A block of event-command statements, at indent 0, ending with the blank
// command that closes every list.
std::vector<EventCommand> BuildCommandList(const std::vector<Statement>& block);
// A variable operand: V[n] (normal variable), Vb[n] (reserve bank b),
// S[n] (string variable), SV[n] (system variable), self[n] (the running map
// event's own), cself[n] (the running common event's own), or a number.
int32_t VariableCode(const std::string& text, const Statement& where, bool* plainNumber = nullptr);
// The statements of the map, tile, database and effect commands (230 to
// 242, 250, 280, 281, 290): false when the keyword is none of them.
bool MapCommandStatement(const Statement& s, std::vector<int32_t>& arguments, std::vector<std::string>& strings);
// A comparison: > >= == <= < != &, as the operator number conditions use.
uint8_t ComparisonOperator(const std::string& text, const Statement& where);

// The steps of a "route" statement's block, with its "repeat" and
// "no-skip" words from token `options` on; the settings bytes of `route` stay.
MoveRoute BuildRoute(const Statement& s, size_t options, MoveRoute route = MoveRoute());
void NoBlock(const Statement& s);

// "common_events.txt".
CommonEventTable BuildCommonEvents(const std::vector<Statement>& source);

// The files the generated game consists of: path below the game folder
// ('/'-separated, UTF-8, as on disk) -> bytes.
using GameFiles = std::map<std::string, std::vector<uint8_t>>;
// The key of a file the game names below "Data\" (UTF-8, '\' or '/').
std::string DataFileKey(const std::string& utf8Name);
// Adds a file the statement names in its token 1; a name given twice fails.
void PutFile(GameFiles& out, const Statement& s, std::vector<uint8_t> bytes);

// "images.txt": every image, drawn; tile sheets from their tilesets.
void DrawImages(const std::vector<Statement>& source, const std::vector<TilesetSource>& tilesets,
                GameFiles& out);
// A message icon of `shape` (star, heart or gem), 24 x 24.
Image DrawIcon(const std::string& shape, Rgba colour, const Statement& where);
// The icon list file: the names of the icons stated before `list`, below
// "BasicData/", one a line.
std::vector<uint8_t> IconListFile(const std::vector<Statement>& source, const Statement& list);
// "sounds.txt": every sound, synthesised as a WAVE file.
void MakeSounds(const std::vector<Statement>& source, GameFiles& out);
// The text files below "scenario/", as Shift-JIS with CR LF, into
// "Data/DataOfficial/".
void CopyScenarioTexts(const std::string& sourceFolder, GameFiles& out);
// The text files below "texts/", as Shift-JIS with LF line ends, into
// "Data/Text/".
void CopyPlainTexts(const std::string& sourceFolder, GameFiles& out);

}  // namespace vorn::mkgame
