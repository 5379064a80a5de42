// The player's settings file "Game.ini" beside the program: rendering,
// window, sound, frame skip, download proxy, screenshots, and the start flag
// by which a start that crashed in the media library is recognised.
#pragma once

#include <string>

namespace vorn {

// Settings read once at start-up (the proxy texts may be changed by events).
inline int WindowModeFlag = 1;  // 1 window, 0 full screen
inline int SEandBGM = 3;        // 0 none, 1 sound effects, 2 music, 3 both
inline std::string Proxy;       // CP932
inline std::string ProxyPort;   // CP932
inline int ScreenShotFlag = 1;

// Reads "Game.ini" of the current folder: 1, or -1 when it cannot be opened
// (start is then -1 and the others keep their missing-file defaults).
int ReadGameIni(int& start, int& soft, int& window, int& seAndBgm, int& frameSkip);

// Writes the whole file; false when it cannot be written (the old file stays).
bool WriteGameIni(int start, int soft, int frameSkip);

// The file's bytes as WriteGameIni writes them.
std::string GameIniText(int start, int soft, int frameSkip);

}  // namespace vorn
