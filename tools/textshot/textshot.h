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

// What was drawn: the characters, those the font that drew them has no
// glyph for (each drawn as the font's stand-in box), and the message fonts
// as the game's data chose them (-1: the face is installed).
struct Result {
    int characters = 0;
    std::vector<std::string> missingGlyphs;  // UTF-8
    std::vector<std::string> fontNames;      // UTF-8
    std::vector<int> charsets;
};

// True when the picture was written; otherwise *error says why. Starts and
// ends the media library (a window on the current display) and changes the
// current folder to the game folder.
bool Run(const Options& options, Result* result, std::string* error);

}  // namespace vorn::textshot
