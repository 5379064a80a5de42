// The player's settings file "Game.ini" beside the program: rendering,
// window, sound, frame skip, download proxy, screenshots, and the start flag
// by which a start that crashed in the media library is recognised.
#pragma once

#include <string>

namespace vorn {

// Settings read once at start-up (the proxy texts may be changed by events).
inline int SoftModeFlag = 0;    // 1 software rendering without 3D
inline int FrameSkip = 0;       // frame-skip mode 0..2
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

// Every value the file holds.
struct GameIniValues {
    int start = 0, soft = 0, window = 0, seAndBgm = 0, frameSkip = 0;
    std::string proxy, proxyPort;
    int screenShot = 1;
    bool operator==(const GameIniValues&) const = default;
};
// The values of a file's text, missing keys at their defaults.
GameIniValues ParseGameIniText(std::string text);
// The file's bytes for the values.
std::string FormatGameIniText(const GameIniValues& values);

}  // namespace vorn
