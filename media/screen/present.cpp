// Presentation: the back screen shown in the window once a frame, the
// vertical-sync waits and the frame counter. The back screen keeps its
// picture: what is shown is a copy of it.
#include <algorithm>

#include "media/screen/draw_2d.h"
#include "media/screen/draw_2d_state.h"
#include "media/screen/screen.h"
#include "media/system/window.h"
#include "platform/clock/clock.h"

namespace vorn {
namespace {

// Polls the virtual blank until it is as wanted, running the message step
// between polls so that the window keeps answering through a long wait.
// False when the step reports the end.
bool PollBlank(const ddraw::DirectDraw& object, bool inBlank) {
    while (object.InVerticalBlank() != inBlank) {
        if (ProcessMessageBody() != 0) return false;
        if (object.InVerticalBlank() == inBlank) break;
        // The blank lasts about a millisecond and a half at 60 Hz: a poll
        // each millisecond meets it.
        clock::SleepMilliseconds(1);
    }
    return true;
}

}  // namespace

int WaitVerticalBlanks(int count) {
    ScreenState& s = Screen();
    if (!s.object) return -1;
    WaitWhileInactive();
    // 0 waits until the next blank starts, as one does.
    for (int i = 0; i < std::max(count, 1); ++i) {
        if (!PollBlank(*s.object, false) || !PollBlank(*s.object, true)) return -1;
    }
    return 0;
}

void WaitVSyncInterval() {
    ScreenState& s = Screen();
    Draw2DState& d = Draw2D();
    const int64_t now = clock::NowMilliseconds();
    if (d.lastVSyncMs >= 0 && s.minVSyncInterval > 0 && now - d.lastVSyncMs < s.minVSyncInterval) {
        while (clock::NowMilliseconds() - d.lastVSyncMs < s.minVSyncInterval)
            clock::SleepMilliseconds(1);
        if (s.object) s.object->WaitForVerticalBlankBegin();
    } else {
        clock::SleepMilliseconds(0);
        if (s.object && !s.object->InVerticalBlank()) s.object->WaitForVerticalBlankBegin();
    }
    d.lastVSyncMs = clock::NowMilliseconds();
}

void GetScreenRectOnDesktop(Rect* rect) {
    if (!rect) return;
    int w, h;
    GetDrawScreenSize(&w, &h);
    *rect = Rect{0, 0, w, h};
    // The work surface holds the picture at its own origin.
    if (Screen().workSurfaceMode) return;
    Rect client;
    GetWindowClientRect(&client);
    *rect = Rect{client.left, client.top, client.left + w, client.top + h};
}

int GetFrontScreenReadFlag() {
    return Draw2D().frontReadFlag;
}

int UpdateFrontScreenRect(const Rect& rect) {
    if (!SoftwareDrawing() || Draw2D().target != kDrawScreenFront) return 0;
    if (ClipToDrawArea(rect).right == 0) return 0;
    // The presenter takes whole frames: the rectangle's frame is shown.
    return ShowFrontScreen(0);
}

int ReadFrontScreenToSoftScreen() {
    // The software front image is what the window shows: nothing to read back.
    Draw2D().frontReadFlag = 0;
    return 0;
}

int TransferBackScreenToWindowBody() {
    if (!ScreenUp()) return -1;
    ScreenState& s = Screen();
    if (Draw2D().target == kDrawScreenFront) {
        // The front screen is already the picture: keep it shown, count the frame.
        ++s.frameCounter;
        WaitVerticalBlanks(1);
        return ShowFrontScreen(0);
    }
    const int64_t start = clock::NowMilliseconds();
    if (s.waitVSync) WaitVSyncInterval();
    const int result = ShowFrontScreen(1);
    Draw2D().lastTransferMs = clock::NowMilliseconds() - start;
    if (s.softImages) Draw2D().frontReadFlag = 1;
    return result;
}

int FlipScreenBody() {
    WaitWhileInactive();
    if (!ScreenUp()) return -1;
    ScreenState& s = Screen();
    if (!s.softRender && s.chain && !s.gdiVisible) {
        if (Draw2D().target == kDrawScreenFront && s.waitVSync) {
            ++s.frameCounter;
            WaitVerticalBlanks(1);
            return ShowFrontScreen(0);
        }
        // A flip that keeps the back buffer: the front takes a copy.
        if (s.waitVSync) s.object->WaitForVerticalBlankBegin();
        const int result = ShowFrontScreen(1);
        if (s.waitVSync) clock::SleepMilliseconds(1);
        return result;
    }
    return TransferBackScreenToWindowBody();
}

}  // namespace vorn
