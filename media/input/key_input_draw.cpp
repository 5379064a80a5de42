// Drawing of the key-input string, its cursor and the input method's
// composition, kept inside the draw area by wrapping onto further lines.
#include "media/input/key_input_draw.h"

#include <algorithm>
#include <string>

#include "media/font/font_data.h"
#include "media/font/string_core.h"
#include "media/font/string_draw.h"
#include "media/graphics/draw_state.h"
#include "media/input/key_input.h"
#include "media/screen/draw_2d.h"
#include "media/softrender/soft_render.h"
#include "media/system/window.h"
#include "platform/window/window.h"

namespace vorn {
namespace {

// A run of `bytes` of text in the font, in pixels.
int Width(const std::string& text, int bytes, int font) {
    if (bytes <= 0) return 0;
    int w = GetDrawStringWidthToHandleBody(text.c_str(), bytes, font, 0);
    return w < 0 ? 0 : w;
}

// The draw area within the current target (the screen or a graph), by its
// size: the same on every drawing path, software image or not.
Rect Area() {
    int width = 0, height = 0;
    GetDrawTargetSize(&width, &height);
    Rect a = SoftRenderDrawState().DrawArea;
    a.left = std::max(a.left, 0);
    a.top = std::max(a.top, 0);
    a.right = std::min(a.right, width);
    a.bottom = std::min(a.bottom, height);
    return a;
}

// Where a run from (x, y) is first drawn: inside the area's left and top,
// and one line lower for each area width it starts past the right edge.
// False when the area is empty.
bool WrappedStart(const Rect& a, int lineHeight, int* x, int* y) {
    int areaWidth = a.right - a.left;
    if (areaWidth <= 0 || a.bottom <= a.top) return false;
    *x = std::max(*x, a.left);
    *y = std::max(*y, a.top);
    if (*x >= a.right) {
        int lines = (*x - a.left) / areaWidth;
        *x -= lines * areaWidth;
        *y += lines * lineHeight;
    }
    return true;
}

// Calls draw(x, y) for each line a run of `width` pixels from (x, y) takes
// when what passes the area's right edge goes on one line lower.
template <class Draw>
void Wrapped(int x, int y, int width, int lineHeight, Draw draw) {
    Rect a = Area();
    if (!WrappedStart(a, lineHeight, &x, &y)) return;
    int areaWidth = a.right - a.left;
    // Every pass shows areaWidth more pixels; lines below the area show none.
    while (y < a.bottom) {
        draw(x, y);
        if (x + width <= a.right) break;
        x -= areaWidth;
        y += lineHeight;
    }
}

// 3D use switched off for its life, and put back as it was.
class Use3DOff {
  public:
    Use3DOff() : kept_(GetUse3DFlagBody()) { SetUse3DFlagBody(0); }
    ~Use3DOff() { SetUse3DFlagBody(kept_); }
    Use3DOff(const Use3DOff&) = delete;
    Use3DOff& operator=(const Use3DOff&) = delete;

  private:
    int kept_;
};

int FontOf() {
    int f = GetKeyInputFont();
    return f == -1 ? GetDefaultFontHandle() : f;
}

bool ShowsComposition(const IMEView& ime) {
    return ime.enabled && ime.open && !ime.composition.empty();
}

// The composition cursor of a composition drawn from x.
int CompositionCursorX(const IMEView& ime, int x, int font) {
    return x + Width(ime.composition, CharCountToBytes(ime.composition.c_str(), ime.cursor), font);
}

// Tells the input method where the typing goes on: the cursor (the
// composition's while composing), a line high, in the window's pixels, so
// that its candidate list stands beside the text. Text drawn on a graph is
// nowhere on the screen.
void PlaceInputMethod(int cursorX, int y, int font, int lineHeight) {
    const int target = GetDrawScreenTarget();
    if ((target != kDrawScreenBack && target != kDrawScreenFront) || !MainWindowExists()) return;
    int screenW = 0, screenH = 0;
    GetDrawTargetSize(&screenW, &screenH);
    const IMEView ime = GetIMEView();
    const Rect a = Area();
    int x = ShowsComposition(ime) ? CompositionCursorX(ime, std::max(cursorX, a.left), font) : cursorX;
    if (!WrappedStart(a, lineHeight, &x, &y)) return;
    window::WindowSystem& w = window::Current();
    // The screen as the window shows it: scaled, and letterboxed in full screen.
    const window::Rect p = w.PresentRect();
    auto px = [&](int v) { return p.left + int(int64_t(v) * p.Width() / screenW); };
    auto py = [&](int v) { return p.top + int(int64_t(v) * p.Height() / screenH); };
    w.SetTextInputRect({px(x), py(y), px(x + 2), py(y + lineHeight)});
}

}  // namespace

void DrawBoxWrapped(int x1, int y1, int x2, int y2, uint32_t colour, int lineHeight) {
    if (x2 <= x1 || y2 <= y1) return;
    int w = x2 - x1, h = y2 - y1;
    Wrapped(x1, y1, w, lineHeight,
            [&](int x, int y) { DrawBoxBody(x, y, x + w, y + h, colour, 1); });
}

void DrawStringWrapped(int x, int y, const std::string& text, uint32_t colour,
                       uint32_t edgeColour, int font, int lineHeight) {
    if (text.empty()) return;
    int w = Width(text, int(text.size()), font);
    Wrapped(x, y, w, lineHeight, [&](int px, int py) {
        DrawStringToHandleBody(px, py, text.c_str(), colour, font, edgeColour, 0);
    });
}

void DrawIMEState(int x, int y, int /*perPage*/) {
    IMEView ime = GetIMEView();
    if (!ShowsComposition(ime)) return;
    int font = FontOf();
    int s = GetFontSizeToHandle(font);
    if (s <= 0) return;
    int h = s / 10, line = s + 3 * h;
    const std::string& t = ime.composition;
    Rect a = Area();
    x = std::max(x, a.left);
    y = std::max(y, a.top);
    int total = Width(t, int(t.size()), font);
    DrawBoxWrapped(x, y, x + total, y + s, GetKeyInputColor(2), line);
    int cursorBytes = CharCountToBytes(t.c_str(), ime.cursor);
    // The clause being converted: the one that starts at the cursor.
    if (ime.clauses.size() != 2) {
        for (size_t i = 0; i + 1 < ime.clauses.size(); ++i) {
            if (ime.clauses[i] != cursorBytes) continue;
            int from = x + Width(t, ime.clauses[i], font);
            int to = x + Width(t, ime.clauses[i + 1], font);
            DrawBoxWrapped(from, y, to, y + s, GetKeyInputColor(5), line);
            break;
        }
    }
    DrawStringWrapped(x, y, t, 0, GetKeyInputColor(2), font, line);
    int cx = CompositionCursorX(ime, x, font);
    DrawBoxWrapped(cx, y, cx + 2, y + s, GetKeyInputColor(3), line);
    for (size_t i = 0; i + 1 < ime.clauses.size(); ++i) {
        int from = x + Width(t, ime.clauses[i], font) + 2 * h;
        int to = x + Width(t, ime.clauses[i + 1], font) - 2 * h;
        DrawBoxWrapped(from, y + s + h, to, y + s + 2 * h, GetKeyInputColor(4), line);
    }
}

int DrawKeyInputStringBody(int x, int y, int handle) {
    KeyInputView v = GetKeyInputView(handle);
    if (!v.inUse || v.ended) return -1;
    // Drawn without the 3D device, as 2D drawing on whatever the target is.
    const Use3DOff off;
    int font = FontOf();
    int s = GetFontSizeToHandle(font);
    if (s <= 0) return -1;
    int line = s + (s / 10) * 3;
    int cx = x + Width(v.text, v.cursor, font);
    // The cursor does not blink in this system: it is always shown.
    DrawBoxWrapped(cx, y, cx + 2, y + s, GetKeyInputColor(1), line);
    DrawStringWrapped(x, y, v.text, GetKeyInputColor(0), GetKeyInputColor(7), font, line);
    if (handle == GetActiveKeyInput()) {
        DrawIMEState(cx, y, 5);
        PlaceInputMethod(cx, y, font, line);
    }
    return 0;
}

}  // namespace vorn
