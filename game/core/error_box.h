// The error box: mistakes in game data are reported in three lines over a
// dark-red band in the game window; the player confirms and the caller goes
// on with a safe value.
//
// An installed sink (tests, the load report) takes the lines instead. Before
// the program has installed the box's screen (the checks of "Game.dat"), the
// lines take the system message box path.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vorn {

// Lines are CP932; callers pass an empty string for a line they do not need.
// The box shows over the game's picture, which is put back once the player
// has confirmed: the next box of a row shows over the game too, not over this
// one's band and lines.
void ShowErrorBox(const std::string& line1, const std::string& line2, const std::string& line3);
// The box as no sink installed shows it: on the box's screen, or without
// one as a system message box. For a sink that shows the box besides taking
// its lines: the sink stays installed for a box opened while this one waits.
void ShowErrorBoxWithoutSink(const std::string& line1, const std::string& line2, const std::string& line3);
// Three numbers on one line over a grey band, confirmed like the error box.
void ShowNumbersBox(int a, int b, int c);

using ErrorBoxSink = std::function<void(const std::string& line1, const std::string& line2,
                                        const std::string& line3)>;
// Installs the sink (an empty one restores the default) and returns the one
// it replaces.
ErrorBoxSink SetErrorBoxSink(ErrorBoxSink sink);

// What the box needs of the library: drawing, presenting and waiting.
class ErrorBoxScreen {
  public:
    virtual ~ErrorBoxScreen() = default;
    virtual void SetFontSize(int size) = 0;
    virtual int StringWidth(const std::string& text) = 0;
    // A filled box drawn at a blend mode and parameter; the normal mode
    // (0, 255) is back afterwards.
    virtual void Box(int x1, int y1, int x2, int y2, int red, int green, int blue, int blendMode,
                     int blendParam) = 0;
    virtual void Text(int x, int y, const std::string& text, int red, int green, int blue) = 0;
    // Shows the draw screen, which keeps its picture.
    virtual void Flip() = 0;
    // Keeps the draw screen's picture; false when it cannot (nothing kept).
    virtual bool KeepPicture() = 0;
    // Draws the kept picture back onto the draw screen, without showing it,
    // and lets it go.
    virtual void PutPictureBack() = 0;
    // Whether the player can see the box: a window on a display. A box
    // nobody sees waits for nobody.
    virtual bool Seen() = 0;
    // Non-zero once the application must end.
    virtual int ProcessMessage() = 0;
    virtual void Wait(int ms) = 0;
};

// The screen of the media library; the program installs it once the library
// has started, and takes it away before the library ends.
std::unique_ptr<ErrorBoxScreen> MakeMediaErrorBoxScreen();
std::unique_ptr<ErrorBoxScreen> SetErrorBoxScreen(std::unique_ptr<ErrorBoxScreen> screen);
// Whether a screen to draw error boxes on is installed: without one (and
// without a sink) a box goes to the system message box.
bool ErrorBoxScreenInstalled();

// Where the box draws: the band and the three lines, by the tile size and
// display scale.
struct ErrorBoxLayout {
    int bandX1, bandY1, bandX2, bandY2;
    int centreX;
    int lineY[3];
    int fontSize[3];
    int screenHeight;
};
ErrorBoxLayout CurrentErrorBoxLayout();

// The box as drawn: its band's top and bottom, and each row of text.
struct ErrorBoxPicture {
    struct Row {
        int x, y, fontSize;
        std::string text;
        bool operator==(const Row&) const = default;
    };
    int bandY1, bandY2;
    std::vector<Row> rows;
};
// Lays the three lines out: each centred at its place in its size. A line
// feed, or a line wider than the band leaves room for, goes on in the next
// row down (rows are as far apart as lines 2 and 3), and the lines after it
// move down with it; where rows of text pass the third line's place, the
// band grows up and down alike to hold them, within the screen. `width`
// measures a text in a font size.
ErrorBoxPicture LayOutErrorBox(const ErrorBoxLayout& layout, const std::string* const lines[3],
                               const std::function<int(const std::string&, int fontSize)>& width);

}  // namespace vorn
