/*
 * Keeps the on-screen log's state in one process-wide record: a block of text lines, an active
 * mark and the handle of a font the log owns. InitScreenLog may run again without an EndScreenLog
 * in between, and EndScreenLog does nothing while the log is inactive.
 */
#include "media/screen/screen_log.h"

#include <array>

#include "media/font/font_data.h"
#include "media/screen/screen.h"
#include "media/system/window.h"

namespace vorn {
namespace {

constexpr int kLines = 80;
constexpr int kLineBytes = 255;
constexpr int kFontSize = 16;

struct ScreenLogState {
    bool active = false;
    // A deleted font's handle never names a later font: the table's check
    // counter tells them apart.
    int font = -1;
    std::array<std::array<char, kLineBytes>, kLines> lines{};
};

ScreenLogState& LogState() {
    static ScreenLogState* s = new ScreenLogState;
    return *s;
}

void CreateScreenLogFont() {
    LogState().font = CreateFontToHandleBody(nullptr, kFontSize, -1, -1, -1, -1, 0, -1, 0);
}

}  // namespace

int InitScreenLog() {
    ScreenLogState& s = LogState();
    // On this early return the lines, the font and the active mark stay as they were.
    if (!Screen().object || !MainWindowExists()) return -1;
    for (auto& line : s.lines) line.fill(0);
    if (IsFontHandleValid(s.font) != 1) CreateScreenLogFont();
    s.active = true;
    return 0;
}

void EndScreenLog() {
    ScreenLogState& s = LogState();
    if (!s.active) return;
    // The font may already have been deleted elsewhere, so the handle is tested before it is used.
    if (IsFontHandleValid(s.font) == 1) DeleteFontToHandle(s.font);
    s.font = -1;
    s.active = false;
}

int GetScreenLogFlag() {
    return 0;
}

int GetScreenLogActive() {
    return LogState().active ? 1 : 0;
}

int GetScreenLogFontHandle() {
    const ScreenLogState& s = LogState();
    return s.active && IsFontHandleValid(s.font) == 1 ? s.font : -1;
}

}  // namespace vorn
