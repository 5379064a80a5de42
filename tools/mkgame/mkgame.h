// mkgame: writes a complete game folder from readable sources (the bundled
// demo game's are in demo/, their format in demo/README.md). Every data
// file comes from the game's own writers; the images and sounds are drawn
// and synthesised here.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vorn::mkgame {

// The sources, below the source folder: game.txt, system_db.txt,
// user_db.txt, variable_db.txt, tilesets.txt, common_events.txt, every
// maps/*.txt, images.txt and sounds.txt.
//
// The game's files, path below the game folder ('/'-separated, UTF-8) ->
// bytes: "Game.dat", and below "Data/" the three databases (".dat" and
// ".project"), "BasicData/CommonEvent.dat", "BasicData/TileSetData.dat", the
// maps, the images and the sounds. The seeds of the scrambled files are
// drawn from a fixed sequence, so the same sources give the same bytes.
// False with *error ("file:line: what") for a mistake in the sources,
// including a file the game would look for and not find.
bool BuildGame(const std::string& sourceFolder, std::map<std::string, std::vector<uint8_t>>& files,
               std::string* error);

struct MakeOptions {
    // Pack "Data/" into "Data.vorn" (the archive writer's format 3, its
    // files compressed where that helps) with the archive key of
    // "Game.dat", and leave no plain "Data/" folder beside it: one found in
    // the output folder is removed.
    bool pack = false;
};

// Builds the game and writes it into the output folder (made when missing;
// files already there are replaced, others left alone).
bool MakeGame(const std::string& sourceFolder, const std::string& outputFolder,
              const MakeOptions& options, std::string* error);

}  // namespace vorn::mkgame
