// textshot: draws one message text with a game folder's fonts, colours and
// icons, fully revealed, into a PNG file, so an author sees what the escape
// codes do.
#pragma once

#include <string>
#include <vector>

namespace vorn::textshot {

struct Options {
    std::string gameFolder;  // UTF-8
    std::string text;        // UTF-8 escape text, as a message command holds it
    std::string output;      // UTF-8 path of the PNG
    int x = 16, y = 16;      // where the text box stands
};

// What was drawn: the characters, those the text holds with no Shift-JIS
// code (each drawn as "?"), those the font that drew them has no glyph for
// (each drawn as the font's stand-in box, with that font's face), and the
// message fonts as the game's data chose them (-1: the face is installed).
// Characters and faces are named as printed: control bytes as '?'.
struct Result {
    int characters = 0;
    std::vector<std::string> unencodable;    // as Unencodable names them
    std::vector<std::string> missingGlyphs;  // "\"X\" (Shift-JIS F040)"
    std::vector<std::string> missingGlyphFaces;
    std::vector<std::string> fontNames;      // UTF-8
    std::vector<int> charsets;
};

// Every character of UTF-8 text that has no Shift-JIS code, each once, as
// "\"☃\" (U+2603)", or "byte 0xNN (no UTF-8)" for a byte that is no UTF-8.
// A control character is named as '?'.
std::vector<std::string> Unencodable(const std::string& utf8);

// True when the picture was written; otherwise *error says why. Starts and
// ends the media library (a window on the current display) and changes the
// current folder to the game folder.
bool Run(const Options& options, Result* result, std::string* error);

}  // namespace vorn::textshot
