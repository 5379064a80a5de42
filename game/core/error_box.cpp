#include "game/core/error_box.h"

#include <algorithm>
#include <utility>

#include "game/core/base_utils.h"
#include "game/core/input_log.h"
#include "game/core/input_state.h"
#include "game/core/message_box.h"
#include "game/core/report_output.h"
#include "game/core/run_values.h"
#include "game/core/text_wrap.h"

namespace vorn {
namespace {

constexpr int kHeldPollsToClose = 30;

std::unique_ptr<ErrorBoxScreen>& InstalledScreen() {
    static auto* screen = new std::unique_ptr<ErrorBoxScreen>;  // reports may come late in the exit
    return *screen;
}

// Polls until the decision key or the left button is pressed, or one of them
// has been held for more than 30 polls; the cancel key does not close it. A
// box nobody can see is taken as confirmed (its lines went to standard error
// with the program's echo).
void WaitForConfirmation(ErrorBoxScreen& screen) {
    if (!screen.Seen()) return;
    int count = 0;
    for (;;) {
        if (screen.ProcessMessage() != 0) return;
        const InputState& s = CurrentInputState();
        bool pressed, held;
        if (ReplayFlag && ReplayStopRequest) {
            // A stopping replay reads nothing from the log: the player's own keys close the box.
            PollPhysicalActions();
            pressed = s.physicalPressed[kInDecision] || s.mousePressed[kMouseLeft];
            held = s.physicalHeld[kInDecision] || s.mouseHeld[kMouseLeft];
        } else {
            PollInput();
            pressed = s.actionPressed[kInDecision] || s.mousePressed[kMouseLeft];
            held = s.actionHeld[kInDecision] || s.mouseHeld[kMouseLeft];
        }
        if (pressed) return;
        if (held) {
            if (++count > kHeldPollsToClose) return;
        } else {
            count = 0;
        }
        screen.Wait(16);
    }
}

// Lives while a box is drawn and waits: the draw screen as the box found it
// comes back afterwards. A box opened while another waits (a replay's
// report) shows the outer box again once confirmed, as the outer one waits
// on; the outermost leaves the showing to the game's next frame.
class KeptPicture {
  public:
    explicit KeptPicture(ErrorBoxScreen& screen) : screen_(screen), kept_(screen.KeepPicture()) { ++Open(); }
    ~KeptPicture() {
        --Open();
        if (!kept_) return;
        screen_.PutPictureBack();
        if (Open() > 0) screen_.Flip();
    }
    KeptPicture(const KeptPicture&) = delete;
    KeptPicture& operator=(const KeptPicture&) = delete;

  private:
    static int& Open() {
        static int open = 0;
        return open;
    }
    ErrorBoxScreen& screen_;
    bool kept_;
};

void DrawnErrorBox(ErrorBoxScreen& screen, const std::string* const lines[3]) {
    const KeptPicture kept(screen);
    const ErrorBoxLayout l = CurrentErrorBoxLayout();
    int fontSize = -1;
    auto useFont = [&](int size) {
        if (size != fontSize) screen.SetFontSize(fontSize = size);
    };
    const ErrorBoxPicture picture =
        LayOutErrorBox(l, lines, [&](const std::string& text, int size) {
            useFont(size);
            return screen.StringWidth(text);
        });
    screen.Box(l.bandX1, picture.bandY1, l.bandX2, picture.bandY2, 90, 0, 0, 1, 180);
    for (const ErrorBoxPicture::Row& row : picture.rows) {
        useFont(row.fontSize);
        screen.Text(row.x, row.y, row.text, 255, 255, 255);
    }
    screen.Flip();
    WaitForConfirmation(screen);
    screen.SetFontSize(CurrentMainStateSettings().fontSize);
}

void MessageBoxPath(std::initializer_list<const std::string*> lines) {
    std::string text;
    for (const std::string* line : lines) {
        if (line->empty()) continue;
        if (!text.empty()) text += "\n";
        text += *line;
    }
    ShowMessageBox(text, "", MessageBoxButtons::Ok);
}

}  // namespace

ErrorBoxLayout CurrentErrorBoxLayout() {
    const int tile = TileSize, scale = DisplayScale;
    const int ts = tile * scale;
    const int dy = tile == 16 ? -20 : 0;
    ErrorBoxLayout l{};
    l.bandX1 = 0;
    l.bandY1 = tile * 6 * scale;
    l.bandX2 = tile * 20 * scale;
    l.bandY2 = tile * 9 * scale;
    l.centreX = tile * 10 * scale;
    l.lineY[0] = tile * 7 * scale + dy;
    l.lineY[1] = static_cast<int>(tile * 7.7) * scale + dy;
    l.lineY[2] = static_cast<int>(tile * 8.4) * scale + dy;
    l.fontSize[0] = ts / 2;
    l.fontSize[1] = l.fontSize[2] = ts / 3;
    l.screenHeight = tile * 15 * scale;
    return l;
}

ErrorBoxPicture LayOutErrorBox(const ErrorBoxLayout& l, const std::string* const lines[3],
                               const std::function<int(const std::string&, int fontSize)>& width) {
    const int pitch = l.lineY[2] - l.lineY[1];
    const int bandHeight = l.bandY2 - l.bandY1;
    // Half a large character clear of either edge of the screen.
    const int room = l.bandX2 - l.bandX1 - l.fontSize[0];
    // As many rows as a band as high as the screen holds.
    const int maxRows = 3 + std::max(0, l.screenHeight - bandHeight) / std::max(pitch, 1);
    ErrorBoxPicture picture{l.bandY1, l.bandY2, {}};
    int slot = 0, lastText = 0;
    for (int k = 0; k < 3; ++k) {
        slot = std::max(slot, k);
        const int size = l.fontSize[k];
        const TextWidth measure = [&](const std::string& text) { return width(text, size); };
        for (std::string& row :
             WrapText(*lines[k], room, measure, static_cast<size_t>(std::max(0, maxRows - slot)))) {
            // An empty row is drawn as nothing, but keeps its place.
            if (!row.empty()) {
                const int y = slot < 3 ? l.lineY[slot] : l.lineY[2] + (slot - 2) * pitch;
                picture.rows.push_back({l.centreX - measure(row) / 2, y, size, std::move(row)});
                lastText = slot;
            }
            ++slot;
        }
    }
    const int extra = std::max(0, lastText - 2) * pitch;
    if (extra == 0) return picture;
    const int top =
        std::clamp(l.bandY1 - extra / 2, 0, std::max(0, l.screenHeight - bandHeight - extra));
    const int shift = top - l.bandY1;
    picture.bandY1 = top;
    picture.bandY2 = top + bandHeight + extra;
    for (ErrorBoxPicture::Row& row : picture.rows) row.y += shift;
    return picture;
}

void ShowErrorBox(const std::string& line1, const std::string& line2, const std::string& line3) {
    if (const ErrorBoxSink& sink = InstalledSink<ErrorBoxSink>())
        sink(line1, line2, line3);
    else
        ShowErrorBoxWithoutSink(line1, line2, line3);
}

void ShowErrorBoxWithoutSink(const std::string& line1, const std::string& line2, const std::string& line3) {
    if (ErrorBoxScreen* screen = InstalledScreen().get()) {
        const std::string* lines[3] = {&line1, &line2, &line3};
        DrawnErrorBox(*screen, lines);
    } else {
        MessageBoxPath({&line1, &line2, &line3});
    }
}

void ShowNumbersBox(int a, int b, int c) {
    const std::string line = FormatText("%d   %d   %d", a, b, c);
    ErrorBoxScreen* screen = InstalledScreen().get();
    if (!screen) {
        MessageBoxPath({&line});
        return;
    }
    const KeptPicture kept(*screen);
    const int tile = TileSize, scale = DisplayScale;
    screen->SetFontSize(tile * scale / 2);
    const int width = screen->StringWidth(line);
    screen->Box(0, tile * 6 * scale, tile * 20 * scale, tile * 8 * scale, 100, 100, 100, 4, 255);
    screen->Text(tile * 10 * scale - width / 2, tile * 7 * scale, line, 255, 255, 255);
    screen->Flip();
    WaitForConfirmation(*screen);
    screen->SetFontSize(CurrentMainStateSettings().fontSize);
}

ErrorBoxSink SetErrorBoxSink(ErrorBoxSink sink) {
    return std::exchange(InstalledSink<ErrorBoxSink>(), std::move(sink));
}

std::unique_ptr<ErrorBoxScreen> SetErrorBoxScreen(std::unique_ptr<ErrorBoxScreen> screen) {
    return std::exchange(InstalledScreen(), std::move(screen));
}

bool ErrorBoxScreenInstalled() {
    return InstalledScreen() != nullptr;
}

}  // namespace vorn
