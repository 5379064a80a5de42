/*
 * Turns the host's clock, keys and screen into frame rates, a play clock, window and frame-skip
 * changes, screenshots and status text. Rates, marks, cycle positions and the list's scroll live
 * in one process-wide Counters record behind C(), so a call depends on the calls before it.
 * CountFps counts frame steps, while DrawDebugStatus counts drawn frames and asks CountFps(false)
 * for the other rate. The key handler starts the screenshot and the variable list, which flip the
 * screen and block until a key, then put the message font size back.
 */
#include "app/test_play.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <vector>

#include "app/game_modules.h"
#include "app/game_screen.h"
#include "app/host.h"
#include "game/core/game_ini.h"
#include "game/core/input_log.h"
#include "game/core/input_state.h"
#include "game/core/main_interpreter.h"
#include "game/core/run_values.h"
#include "game/core/system_state.h"
#include "game/core/system_variables.h"
#include "game/core/text_wrap.h"
#include "game/core/variable_store.h"
#include "game/data/database.h"
#include "game/data/game_basic_data.h"
#include "platform/text/text.h"

namespace vorn::app {
namespace {

struct Counters {
    bool runStarted = false;
    int runCount = 0, halfSecondMark = 0, secondMark = 0, runRate = 0;
    bool drawnStarted = false;
    int drawnCount = 0, drawnMark = 0, drawnRate = 0;
    // -1 equals no display mode, so the first DrawDebugStatus in mode 0 sees a change and writes
    // the title.
    int previousMode = -1;
    int windowSizeIndex = 0;
    int frameSkipIndex = 0;
    int listScroll = 0;
};

Counters& C() {
    static Counters counters;
    return counters;
}

// Formats in two passes: the first call measures with no buffer, the second writes. The first uses
// up its va_list, so the second needs the copy taken beforehand. A failed or empty format gives an
// empty string.
std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(out.data(), out.size() + 1, format, again);
    va_end(again);
    return out;
}

constexpr int kWhite[3] = {255, 255, 255};
// The overlay's lines are 16 pixels apart: the library's own default size,
// which a box, a screenshot or the variable list leaves at the message size.
constexpr int kOverlayFontSize = 16;
constexpr int kHeading[3] = {255, 120, 120};

void Text(Host& host, int x, int y, const std::string& text, const int (&c)[3] = kWhite) {
    host.DrawString(x, y, text, c[0], c[1], c[2]);
}

// Steps from normal size to desktop-fitting to half size and round again. With SoftModeFlag
// nonzero the half size is passed over, so index 2 becomes 0 and the normal size is set.
void CycleWindowSize(Host& host) {
    Counters& c = C();
    c.windowSizeIndex = (c.windowSizeIndex + 1) % 3;
    if (c.windowSizeIndex == 2) {
        if (SoftModeFlag == 0) {
            host.SetWindowSizeExtendRate(0.5);
            return;
        }
        c.windowSizeIndex = 0;
    }
    if (c.windowSizeIndex == 0) {
        host.SetWindowSizeExtendRate(1.0);
        return;
    }
    int w = 0, h = 0;
    host.UsableDesktop(&w, &h);
    const double sx = w / 640.0, sy = h / 480.0;
    // Takes the scale of the tighter side, near ties going to the width, then a little less for a
    // margin. A desktop of 1280 x 1024 gives sx 2.0 and sy 2.13, so the rate is 1.96; 1920 x 1040
    // gives 3.0 and 2.17, so the height decides and the rate is about 2.13.
    const double r = sy + 0.1 > sx ? sx : sy;
    host.SetWindowSizeExtendRate(r - 0.04);
}

std::string GameTitleText() {
    return std::string(text::Sjis("『")) + BasicData().String(kStringTitle) +
           text::Sjis("』 　　VORN RPGエディター <F8:情報変更>");
}

void DrawOverlay(Host& host) {
    GameModules& m = Modules();
    host.SetDrawBlendMode(0, 255);
    host.ChangeFontType(3);
    host.SetFontSize(kOverlayFontSize);
    const std::vector<int32_t> pictures = m.pictureNumbers();
    const std::vector<std::string> images = m.pictureImageFiles();
    Text(host, 0, 0,
         Format(text::Sjis("[デバッグデータ]　　[ピクチャ %d(画像数%d)] / [音声数 %d]"),
                static_cast<int>(pictures.size()), static_cast<int>(images.size()), m.countLoadedSounds()));
    Text(host, 0, 32, text::Sjis("[読込ピクチャ]"), kHeading);
    int y = 48;
    for (const std::string& file : images) {
        Text(host, 0, y, file);
        y += 16;
    }
    Text(host, 0, y, text::Sjis("[読込サウンド]"), kHeading);
    y += 16;
    for (const std::string& name : m.loadedSoundNames()) {
        Text(host, 0, y, name);
        y += 16;
    }
    Text(host, 320, 32, text::Sjis("[読込スプライト]"), kHeading);
    y = 48;
    for (const std::string& file : m.graphicCacheFiles()) {
        Text(host, 320, y, file);
        y += 16;
    }
    int x = 0;
    y = 240;
    for (size_t i = 0; i < pictures.size(); ++i) {
        Text(host, x, y, Format("%d,", pictures[i]));
        x += 80;
        if (i > 0 && i % 8 == 0) {
            x = 0;
            y += 16;
        }
    }
}

// Waits for the key that closes a view, and for its release: the key the
// view took must not also act in the game (walk the hero, turn a choice).
void WaitClosingKey(Host& host) {
    host.WaitKey();
    host.WaitKeysUp();
}

constexpr int kListColumnWidth = 220, kListPageStep = 660;

// One page of the variable list; the x of the last column begun.
int DrawVariablePage(Host& host, int scroll) {
    constexpr int kLineHeight = 9;
    // With 16-pixel tiles at scale 2, u is 32: columns end at 472, and room is 640 - 440 - 4 = 196
    // pixels.
    const int u = TileSize * DisplayScale;
    const int columnBottom = 15 * u - 8;
    // A page shows three columns; the third has only 200 pixels of the
    // screen. A line wider than that, in any column, goes on in the rows
    // below it, a few pixels clear of the next column or the screen's edge.
    const int room = 20 * u - 2 * kListColumnWidth - 4;
    // Rows start at y 0, 9 and so on up to 468, the last one short of 472: 472 / 9 + 1 = 53 rows.
    // This must agree with the column break in the lambda below.
    const size_t rowsPerColumn = static_cast<size_t>(columnBottom / kLineHeight + 1);
    const TextWidth measure = [&](const std::string& text) { return host.StringWidth(text); };
    // Set before any text is wrapped, because measure asks the host for widths in the current font
    // size.
    host.SetFontSize(9);
    host.SetDrawBlendMode(1, 190);
    host.DrawBox(0, 0, 640, 480, 0, 0, 0);
    host.SetDrawBlendMode(0, 255);
    int x = 0, y = 0;
    bool first = true;
    // Lays out the whole list on every page and shifts the drawing by scroll, so x, and with it
    // the returned column, does not depend on the page shown.
    auto line = [&](const std::string& s) {
        for (const std::string& row : WrapText(s, room, measure, rowsPerColumn)) {
            if (!first && y >= columnBottom) {
                x += kListColumnWidth;
                y = 0;
            }
            first = false;
            Text(host, x - scroll, y, row);
            y += kLineHeight;
        }
    };
    const MainInterpreterState& main = MainInterpreter();
    VariableStore& vars = Variables();
    Database& db = SystemDatabase();
    line(Format(text::Sjis("Ev%d CommonEv%d %d行"), main.eventNumber, main.commonEventNumber, main.programCounter));
    line(text::Sjis("■通常変数-----"));
    // The banks the store holds: none before a variable is written.
    for (size_t b = 0; b < vars.banks.size(); ++b) {
        // Bank b takes its names and its length from database type 14 + b, and its values from
        // 2,000,000 + 100,000 * b + i: entry 5 of bank 1 is named in type 15 and read as
        // 2,100,005.
        const int32_t type = 14 + static_cast<int32_t>(b);
        for (int32_t i = 0; i < db.GetDbDataCount(type); ++i)
            line(Format(text::Sjis("■V%d-%.2i:%5d(%s)"), static_cast<int>(b), i,
                        vars.ReadVariable(2'000'000 + 100'000 * static_cast<int32_t>(b) + i),
                        db.GetDbDataName(type, i).c_str()));
    }
    line(text::Sjis("■文字列変数---"));
    for (int32_t i = 0; i < db.GetDbDataCount(4); ++i)
        line(Format(text::Sjis("●S%.2i:%s(%s)"), i, vars.ReadStringVariable(3'000'000 + i).c_str(),
                    db.GetDbDataName(4, i).c_str()));
    line(text::Sjis("■ｼｽﾃﾑ変数-----"));
    for (int32_t i = 0; i < db.GetDbDataCount(6); ++i)
        line(Format(text::Sjis("★Sys%.2i:%5d(%s)"), i, vars.ReadVariable(9'000'000 + i),
                    db.GetDbDataName(6, i).c_str()));
    line(text::Sjis("■ｼｽﾃﾑ文字列(読み取り専用)---"));
    for (int32_t i = 0; i < db.GetDbDataCount(5); ++i)
        line(Format(text::Sjis("※SysS%.2i:%s(%s)"), i, vars.ReadStringVariable(9'900'000 + i).c_str(),
                    db.GetDbDataName(5, i).c_str()));
    host.FlipScreen();
    WaitClosingKey(host);
    return x;
}

}  // namespace

int CountFps(bool counting) {
    Counters& c = C();
    MainInterpreterState& main = MainInterpreter();
    const int now = CurrentHost().NowMs();
    if (!c.runStarted) {
        c.runStarted = true;
        c.halfSecondMark = c.secondMark = now;
    }
    if (counting) {
        ++c.runCount;
        if (ClockDiff(now, c.halfSecondMark) >= 500) {
            c.runRate = c.runCount * 2;
            c.runCount = 0;
            c.halfSecondMark = now;
        }
    }
    if (ClockDiff(now, c.secondMark) >= 1000) {
        // The mark moves by exactly 1000 instead of to now, so late calls lose no time: mark 5000
        // and now 6016 leave mark 6000 and 16 ms into the second. A long pause is made up one
        // second per call. The unsigned sum wraps without signed overflow.
        c.secondMark = static_cast<int>(static_cast<uint32_t>(c.secondMark) + 1000u);
        ++main.playSeconds;
    }
    main.millisecondsIntoSecond = ClockDiff(now, c.secondMark);
    main.framesRunPerSecond = c.runRate;
    return c.runRate;
}

void HandleFunctionKeys() {
    Host& host = CurrentHost();
    const InputState& input = CurrentInputState();
    Counters& c = C();
    if (input.functionPressed[kKeyF4]) CycleWindowSize(host);
    if (input.functionPressed[kKeyF5]) {
        c.frameSkipIndex = (c.frameSkipIndex + 1) % 3;
        SetFrameSkipMode(c.frameSkipIndex);
    }
    if (input.functionPressed[kKeyF8]) {
        SystemState& sys = System();
        sys.informationDisplayMode = (sys.informationDisplayMode + 1) % 2;
        SetFrameSkipMode(c.frameSkipIndex);
    }
    if (input.functionPressed[kKeyF9] && TestPlayFlag) DrawVariableList(true);
    if (input.functionPressed[kKeyF12]) System().SceneNumber = 0;
    if (input.printScreenPressed && ScreenShotFlag != 0) TakeScreenshot();
}

// Month and day run together with padding, so month 3 and day 7 give 0307. Two shots in the same
// second get the same name.
std::string ScreenshotFileName(int year, int month, int day, int hour, int minute, int second) {
    return Format("ScreenShot_%d_%02d%02d_%02d_%02d_%02d.png", year, month, day, hour, minute, second);
}

std::string TakeScreenshot() {
    Host& host = CurrentHost();
    host.FlipScreen();
    host.TransferBackScreenToWindow();
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    const std::string name = ScreenshotFileName(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                                local.tm_hour, local.tm_min, local.tm_sec);
    // Saved before the notice is drawn, which keeps the notice out of the picture.
    host.SaveDrawScreenToFile(0, 0, 640, 480, name);

    const int u = TileSize * DisplayScale;
    host.SetFontSize(u / 2);
    const std::string notice = text::Sjis("スクリーンショットを撮影しました");
    const int noticeWidth = host.StringWidth(notice);
    const int nameWidth = host.StringWidth(name);
    host.SetDrawBlendMode(1, 180);
    host.DrawBox(0, 6 * u, 20 * u, 9 * u, 0, 90, 0);
    host.SetDrawBlendMode(0, 255);
    // Lifts both lines by 20 pixels for 16-pixel tiles at scale 2, where they start at y 204 and
    // 226 inside the band from 192 to 288; 32-pixel tiles at scale 1 give 224 and 246.
    const int d = TileSize == 16 && DisplayScale == 2 ? -20 : 0;
    Text(host, 10 * u - noticeWidth / 2, 7 * u + d, notice);
    Text(host, 10 * u - nameWidth / 2, static_cast<int>(TileSize * 7.7) * DisplayScale + d, name);
    host.FlipScreen();
    WaitClosingKey(host);
    host.SetFontSize(MainInterpreter().fontSize);
    return name;
}

void DrawVariableList(bool reset) {
    if (!TestPlayFlag) return;
    Host& host = CurrentHost();
    Counters& c = C();
    if (reset) c.listScroll = 0;
    const int u = TileSize * DisplayScale;
    // Each page waits for a key; a page shows three columns.
    for (;;) {
        const int lastColumn = DrawVariablePage(host, c.listScroll);
        // Ends once the last column begins within 480 pixels of the scroll (u = 32). With the last
        // column at 1100, scroll 0 is not above 620, so a second page at 660 follows; 660 is above
        // it and ends the loop.
        if (c.listScroll > lastColumn - 15 * u) break;
        c.listScroll += kListPageStep;
        if (host.ProcessMessage() != 0) break;
    }
    host.SetFontSize(MainInterpreter().fontSize);
}

// The number, then a bar whose steps grow coarser: one stroke per unit up to 10, a square at 12,
// 15, 18, 21 and 24, a star at multiples of 5 from 30. A symbol appears once largest exceeds its
// k, so 16 gives ten strokes and two squares. The bar is full at 21 symbols, reached at 56; zero
// or less gives just 0.
std::string EventTimeBar(int largest) {
    std::string bar = std::to_string(std::max(largest, 0));
    int symbols = 0;
    for (int k = 0; k < largest && symbols <= 20; ++k) {
        if (k < 10) bar += "|";
        else if (k <= 25) {
            if (k % 3 != 0) continue;
            bar += text::Sjis("■");
        } else {
            if (k % 5 != 0) continue;
            bar += text::Sjis("★");
        }
        ++symbols;
    }
    return bar;
}

// Counts 60 frames to the second, so 3600 to the minute and 216000 to the hour: 225725 frames give
// 01:02:42.
std::string ReplayClockText(uint32_t f) {
    return Format("%.2i:%.2i:%.2i", static_cast<int>(f / 216000), static_cast<int>((f % 216000) / 3600),
                  static_cast<int>((f % 3600) / 60));
}

const char* FrameSkipText(int mode) {
    if (mode == 0) return text::Sjis("ｽｷｯﾌﾟなし");
    if (mode == 1) return text::Sjis("ｽｷｯﾌﾟx2");
    return text::Sjis("ｽｷｯﾌﾟx3");
}

void DrawDebugStatus() {
    Host& host = CurrentHost();
    Counters& c = C();
    SystemState& sys = System();
    MainInterpreterState& main = MainInterpreter();
    const int now = host.NowMs();
    if (!c.drawnStarted) {
        c.drawnStarted = true;
        c.drawnMark = now;
    }
    ++c.drawnCount;
    if (ClockDiff(now, c.drawnMark) >= 1000) {
        c.drawnRate = c.drawnCount;
        c.drawnCount = 0;
        c.drawnMark = now;
    }
    if (ReplayFlag) host.DrawString(530, 460, ReplayClockText(ReplayLog.replayedFrames), 235, 235, 255);
    int mx = 0, my = 0;
    host.GetMousePoint(&mx, &my);
    const int mode = sys.informationDisplayMode;
    if (mode == 0) {
        if (mode != c.previousMode) host.SetMainWindowText(GameTitleText());
    } else if (mode == 1 && TestPlayFlag) {
        // The title is rebuilt on every third drawn frame. The count is back at 0 when a new rate
        // is taken, so that frame shows it at once.
        if (c.drawnCount % 3 == 0) {
            int largest = 0;
            for (int t : sys.frameTimes) largest = std::max(largest, t);
            const int tile = BasicData().Setting(kSettingTileSize);
            // The mouse position is scaled from 32-pixel tiles to the game's tile size: at 16, x
            // 320 shows as 160. CountFps(false) reads the rate without counting a step.
            host.SetMainWindowText(Format(text::Sjis("[描画FPS%d(%s)/内部FPS%d]ｽﾌﾟﾗｲﾄ%d枚/ﾏｳｽ X%d Y%d / [Ev処理時間]=%s"),
                                          c.drawnRate, FrameSkipText(main.frameSkipMode), CountFps(false),
                                          host.GetGraphNum(), mx * tile / 32, my * tile / 32,
                                          EventTimeBar(largest).c_str()));
        }
    } else if (mode == 1 && c.drawnCount % 5 == 0) {
        host.SetMainWindowText(Format(text::Sjis("[描画FPS%d/内部FPS%d] ﾌﾚｰﾑｽｷｯﾌﾟ(※F5)[%s]  (F8:情報変更)"),
                                      c.drawnRate, CountFps(false), FrameSkipText(main.frameSkipMode)));
    }
    if (TestPlayFlag && CurrentInputState().functionHeld[kKeyF8]) DrawOverlay(host);
    c.previousMode = mode;
    main.framesDrawnPerSecond = c.drawnRate;
}

void ResetTestPlayCounters() { C() = Counters{}; }

}  // namespace vorn::app
