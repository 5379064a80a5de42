// Run-wide values of the game core, set by the start-up from the command line
// and the basic data, and read by everything that draws, times or loads.
#pragma once

#include <cstdint>
#include <string>

namespace vorn {

// 1 when the program was started by the editor for a test play.
inline int TestPlayFlag = 0;
// 32 and 1, or 16 and 2 (a 16-pixel game drawn at double size).
inline int TileSize = 32;
inline int DisplayScale = 1;
// 60 divided by the game's frame-rate byte: counters advance by this per step.
inline int FramesPerTick = 1;
// The program's folder with a backslash at the end, and the data folder
// below it (CP932); both empty until the start-up builds them.
inline std::string ProgramFolder;
inline std::string DataFolderPath;
// 1 once "Game.dat" is read, 0 again when the MIDI device cannot be opened:
// MIDI music is registered only while it is 1.
inline int MidiAvailableFlag = 0;
// The transparency flag the game's drawing calls pass.
inline int DrawTransFlag = 1;

}  // namespace vorn
