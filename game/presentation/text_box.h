// The text box: lays out and draws one coded text at a screen position with
// its fonts, colours, outline, spacing, alignment, ruby and icons, revealed
// by a typewriter that stops at pauses and key waits. Every render walks the
// whole text again; only the line metrics and the typewriter last from one
// frame to the next.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorn {

struct TextBox {
    std::string text;         // the coded text being shown
    std::string pendingText;  // what the owner wants shown; the owner writes only this
    std::string takenText;    // pendingText at the last reset
    int x = 0, y = 0;
    int penX = 0, penY = 0;  // pen offset from (x, y) during a walk, pixels
    int lineIndex = 0;
    int walkIndex = 0;
    int colour = 0;  // row of the message colour table
    int fontSize = 24;
    int edge = 0;
    double speed = 240.0;
    double typewriterCount = 0.0;  // shown bytes revealed so far
    double previousCount = 0.0;
    bool showAll = false;  // reveal everything at each reset
    std::vector<int> lineWidths;    // divided by the display scale
    std::vector<int> lineTops;      // divided by the display scale
    std::vector<int> lineHeights;
    std::vector<int> lineWidthsPx;  // pixels
    int fontIndex = 0;
    bool choiceMode = false;
    bool keyWait = false;
    bool closeWithoutKey = false;
    int shortPausePos = 0, shortPauseFrames = 0;
    int keyWaitPos = 0;
    int maxLineWidth = 0, maxLineWidthPx = 0;
    int skippedBytes = 0;  // code bytes passed in the current walk: they take no typewriter time

    // Also makes the library's default font type 2 and thickness 0.
    TextBox(int x, int y);

    void ResetTextBox();
    // draw false only measures. At a scale of 1.0 and 1.0 text is drawn at
    // its natural size.
    void RenderTextBox(bool draw, double scaleX, double scaleY);
    // A measuring walk; the widest line and the bottom of the lowest one.
    void MeasureText(int& width, int& height);
    void AdvanceTypewriter();
    bool IsTextFullyShown() const;
    void RecordLineMetrics(int height);
};

// The font size a text box uses for `size`.
int MapFontSize(int size);

// The text colours (rows of system database type 12), built at the first
// render of any text box and kept for the run.
const std::vector<uint32_t>& MessageColorTable();
// The colour of a row: the last row past the end, white for an empty table.
uint32_t MessageColour(int row);
// Forgets the table so the next render builds it again (tests).
void ResetMessageColorTable();

}  // namespace vorn
