/*
 * Keeps a text box's typewriter state and line measurements, the message colours and the allowed
 * font sizes. A reset takes over the pending text and clears what was measured for the last one;
 * ticks then raise a byte count that tells when the text is fully shown. Line sizes are stored
 * through RecordLineMetrics and read back after a render. The colour table is shared by all boxes
 * and is built from the system database on first use.
 */
#include "game/presentation/text_box.h"

#include <algorithm>

#include "game/core/run_values.h"
#include "game/core/system_state.h"
#include "game/data/database.h"
#include "game/presentation/presentation_media.h"

namespace vorn {
namespace {

constexpr int kColourType = 12;
constexpr double kTypewriterLimit = 50000000.0;

struct ColourTable {
    bool built = false;
    std::vector<uint32_t> colours;
};

ColourTable& Colours() {
    static ColourTable table;
    return table;
}

void BuildColourTable() {
    ColourTable& table = Colours();
    if (table.built) return;
    // Set even if the database has no rows, so an empty table is not rebuilt at every call.
    table.built = true;
    table.colours.clear();
    const Database& db = SystemDatabase();
    const int32_t rows = db.GetDbDataCount(kColourType);
    PresentationMedia& media = CurrentPresentationMedia();
    for (int32_t r = 0; r < rows; ++r) {
        int channel[3];
        for (int c = 0; c < 3; ++c) channel[c] = std::max(0, db.GetDbIntValue(kColourType, r, c));
        table.colours.push_back(media.GetColorCode(channel[0], channel[1], channel[2]));
    }
}

}  // namespace

const std::vector<uint32_t>& MessageColorTable() {
    BuildColourTable();
    return Colours().colours;
}

// Rows outside the table take the nearest end: with 10 rows, -1 gives row 0 and 99 gives row 9. An
// empty table gives white.
uint32_t MessageColour(int row) {
    const std::vector<uint32_t>& table = MessageColorTable();
    if (table.empty()) return CurrentPresentationMedia().GetColorCode(255, 255, 255);
    return table[size_t(std::clamp(row, 0, int(table.size()) - 1))];
}

// Needed after the colour rows or the media change, since a built table is otherwise kept as it
// is.
void ResetMessageColorTable() { Colours() = ColourTable(); }

int MapFontSize(int size) {
    if (TileSize == 16) {
        size = std::clamp(size, 2, 80);
    } else {
        size = std::clamp(size, 7, 129);
    }
    // The Windows 9x family draws some sizes badly; their neighbours stand in.
    if (System().platformId < 2) {
        // At most one replacement is made: 11 becomes 10 when TileSize is 16, and 9 otherwise.
        static constexpr int kSmall[][2] = {{4, 3}, {5, 6}, {9, 8}, {11, 10}, {13, 12}};
        static constexpr int kLarge[][2] = {{8, 7}, {10, 9}, {11, 9}, {13, 12}, {18, 17}, {22, 21}, {26, 25}};
        if (TileSize == 16) {
            for (const auto& m : kSmall)
                if (size == m[0]) return m[1];
        } else {
            for (const auto& m : kLarge)
                if (size == m[0]) return m[1];
        }
    }
    return size;
}

TextBox::TextBox(int x_, int y_) : x(x_), y(y_) {
    PresentationMedia& media = CurrentPresentationMedia();
    media.ChangeFontType(2);
    media.SetFontThickness(0);
}

void TextBox::ResetTextBox() {
    takenText = pendingText;
    text = pendingText;
    lineWidths.clear();
    lineTops.clear();
    lineHeights.clear();
    // Also the pixel widths: an empty line would otherwise align by the
    // width a line of the previous text had.
    lineWidthsPx.clear();
    maxLineWidth = maxLineWidthPx = 0;
    if (showAll) {
        typewriterCount = 1000000.0;
    } else {
        typewriterCount = previousCount = 0.0;
    }
    shortPausePos = shortPauseFrames = keyWaitPos = skippedBytes = 0;
    keyWait = closeWithoutKey = false;
}

void TextBox::MeasureText(int& width, int& height) {
    RenderTextBox(false, 1.0, 1.0);
    width = height = 0;
    for (int w : lineWidths) width = std::max(width, w);
    const size_t lines = std::min(lineTops.size(), lineHeights.size());
    // The lowest bottom edge, not a sum: tops 0 and 20 with heights 16 and 24 give 44.
    for (size_t i = 0; i < lines; ++i) height = std::max(height, lineTops[i] + lineHeights[i]);
}

void TextBox::AdvanceTypewriter() {
    previousCount = typewriterCount;
    // At speed 240 and FramesPerTick 1 the count grows by 8 a tick. The pause is tested before it
    // is lowered, so the tick that ends it still holds the text.
    if (!keyWait && shortPauseFrames <= 0)
        typewriterCount = std::min(typewriterCount + FramesPerTick * speed / 30.0, kTypewriterLimit);
    if (shortPauseFrames >= 1) shortPauseFrames -= FramesPerTick;
}

bool TextBox::IsTextFullyShown() const {
    // The count is in bytes and loses its fraction: 9.9 with 3 skipped bytes completes a text of
    // 12.
    return int64_t(typewriterCount) + skippedBytes >= int64_t(text.size());
}

void TextBox::RecordLineMetrics(int height) {
    const size_t line = size_t(std::max(lineIndex, 0));
    for (std::vector<int>* v : {&lineWidths, &lineTops, &lineHeights, &lineWidthsPx})
        if (v->size() <= line) v->resize(line + 1, 0);
    const int scale = std::max(DisplayScale, 1);
    // A line may be recorded more than once: its width only grows, while top and height take the
    // latest values. At DisplayScale 2, a first penX of 101 is stored as 50 and, in display
    // pixels, as 101.
    if (lineWidths[line] < penX / scale) {
        lineWidths[line] = penX / scale;
        lineWidthsPx[line] = penX;
        maxLineWidth = std::max(maxLineWidth, lineWidths[line]);
        maxLineWidthPx = std::max(maxLineWidthPx, penX);
    }
    lineTops[line] = penY / scale;
    lineHeights[line] = height;
}

}  // namespace vorn
