// The drawing of a pending keyboard text input: colours from the system
// database, the string at the box's place.
#include <algorithm>
#include <array>
#include <utility>

#include "game/commands/scenario_command.h"
#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "game/data/database.h"
#include "media/media.h"

namespace vorn {

namespace {

constexpr int32_t kColourType = 12;
constexpr int32_t kFirstColourData = 10;
constexpr uint64_t kNotGiven = ~uint64_t(0);

TextInputBoxDrawer& Drawer() {
    static TextInputBoxDrawer drawer;
    return drawer;
}

using Colours = std::array<uint64_t, 3>;

// The colours of the input being drawn, read through the database at the
// first drawing of each input and kept while it is typed.
struct InputColours {
    int32_t handle = 0;
    Colours colours{};
};

InputColours& Cached() {
    static InputColours cached;
    return cached;
}

uint64_t ColourCode(const std::array<int, 3>& rgb) {
    const TextInputBoxDrawer& d = Drawer();
    return d.colourCode ? d.colourCode(rgb[0], rgb[1], rgb[2]) : GetColorCode(rgb[0], rgb[1], rgb[2]);
}

// Text, composition background and underline. A missing row (or type) is
// reported by the database's own read once, and it and the colours after it
// are black: one box for the input, not one a frame or a content.
Colours ReadColours() {
    const Database& db = SystemDatabase();
    Colours out{};
    out.fill(ColourCode({0, 0, 0}));
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t data = kFirstColourData + i;
        if (db.GetDbDataCount(kColourType) <= data) {
            static_cast<void>(db.GetDbIntValue(kColourType, data, 0));  // for its box
            break;
        }
        std::array<int, 3> rgb{};
        for (int32_t c = 0; c < 3; ++c) rgb[size_t(c)] = std::max(db.GetDbIntValue(kColourType, data, c), 0);
        out[size_t(i)] = ColourCode(rgb);
    }
    return out;
}

const Colours& ColoursOf(int32_t handle) {
    InputColours& cached = Cached();
    // A game that has the rows follows a change to them at once.
    const bool rowsPresent = SystemDatabase().GetDbDataCount(kColourType) > kFirstColourData + 2;
    if (cached.handle != handle || rowsPresent) {
        cached.colours = ReadColours();
        cached.handle = handle;
    }
    return cached.colours;
}

}  // namespace

TextInputBoxDrawer SetTextInputBoxDrawer(TextInputBoxDrawer drawer) {
    Cached() = InputColours{};
    return std::exchange(Drawer(), std::move(drawer));
}

void DrawTextInputBox(EventInterpreter& it) {
    EventInterpreter* at = &it;
    while (!at->children.empty()) at = &at->children.front();
    if (at->textInputHandle == 0) return;
    const auto [text, back, line] = ColoursOf(at->textInputHandle);
    const std::array<uint64_t, 12> colours{text, text, back, text, line, text, line, 0, 0, 0, kNotGiven, kNotGiven};
    const TextInputBoxDrawer& d = Drawer();
    if (d.setColours)
        d.setColours(colours);
    else
        SetKeyInputStringColor(colours[0], colours[1], colours[2], colours[3], colours[4], colours[5], colours[6],
                               colours[7], colours[8], colours[9], colours[10], colours[11]);
    const MainInterpreterState& main = MainInterpreter();
    const int x = main.textInputBox[0] * DisplayScale;
    const int y = main.textInputBox[1] * DisplayScale;
    if (d.draw)
        d.draw(x, y, at->textInputHandle);
    else
        DrawKeyInputString(x, y, at->textInputHandle);
}

void DrawTextInputBox() { DrawTextInputBox(MainInterpreter()); }

}  // namespace vorn
