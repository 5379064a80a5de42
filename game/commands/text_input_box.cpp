// The drawing of a pending keyboard text input: colours from the system
// database, the string at the box's place.
#include <array>
#include <utility>

#include "game/commands/scenario_command.h"
#include "game/core/error_box.h"
#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "game/data/database.h"
#include "media/media.h"
#include "platform/text/text.h"

namespace vorn {

namespace {

constexpr int32_t kColourType = 12;
constexpr int32_t kFirstColourData = 10;
constexpr uint64_t kNotGiven = ~uint64_t(0);

TextInputBoxDrawer& Drawer() {
    static TextInputBoxDrawer drawer;
    return drawer;
}

// A game without the colour rows is told once, not every frame.
bool& ColoursReported() {
    static bool reported = false;
    return reported;
}

uint64_t Colour(int32_t data) {
    const Database& db = SystemDatabase();
    std::array<int, 3> rgb{};
    const bool present = db.GetDbDataCount(kColourType) > data && db.GetDbContentCount(kColourType) >= 3;
    if (present) {
        for (int32_t c = 0; c < 3; ++c) rgb[size_t(c)] = std::max(db.GetDbIntValue(kColourType, data, c), 0);
    } else if (!ColoursReported()) {
        ColoursReported() = true;
        ShowErrorBox(text::Sjis("文字入力の色がシステムデータベースにありません"),
                     text::Sjis("タイプ12 データ") + std::to_string(data), "");
    }
    const TextInputBoxDrawer& d = Drawer();
    return d.colourCode ? d.colourCode(rgb[0], rgb[1], rgb[2]) : GetColorCode(rgb[0], rgb[1], rgb[2]);
}

}  // namespace

TextInputBoxDrawer SetTextInputBoxDrawer(TextInputBoxDrawer drawer) {
    ColoursReported() = false;
    return std::exchange(Drawer(), std::move(drawer));
}

void DrawTextInputBox(EventInterpreter& it) {
    EventInterpreter* at = &it;
    while (!at->children.empty()) at = &at->children.front();
    if (at->textInputHandle == 0) return;
    const uint64_t text = Colour(kFirstColourData);
    const uint64_t back = Colour(kFirstColourData + 1);
    const uint64_t line = Colour(kFirstColourData + 2);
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
