/*
 * Puts the library lock around the Body functions: Locked takes the lock, runs the function it is
 * given and hands back its result, so the game's calls and the message thread's steps take turns
 * on the same state. LibraryEnd adds the end of the lock itself, and WaitTimer repeats
 * ProcessMessage with a short sleep between steps.
 */
#include "media/system/entries.h"

#include "media/base/lock.h"
#include "media/base/log.h"
#include "media/system/library.h"
#include "media/system/window.h"
#include "platform/clock/clock.h"

namespace vorn {
namespace {

// Keeps the low 32 bits as a signed number, which turns negative after about 24.8 days (2^31 ms);
// compare two counts by their unsigned difference, as WaitTimer does.
int NowCount() { return int(uint32_t(clock::NowMilliseconds())); }

}  // namespace

int LibraryEnd() {
    if (!GetLibraryStartedFlag()) return 0;
    int result = Locked(LibraryEndBody);
    // Comes after Locked has returned, since until then the lock is still in use.
    TearDownLibraryLock();
    return result;
}

LibraryInitFailure GetLibraryInitFailure() { return Locked(GetLibraryInitFailureBody); }
int ProcessMessage() { return Locked(ProcessMessageBody); }
int GetActiveFlag() { return Locked(GetActiveFlagBody); }
int GetMouseVisibleFlag() { return Locked(GetMouseVisibleFlagBody); }
double GetWindowSizeExtendRate() { return Locked(GetWindowSizeExtendRateBody); }
int ChangeWindowMode(int flag) { return Locked(ChangeWindowModeBody, flag); }
int SetMainWindowText(const char* text) { return Locked(SetMainWindowTextBody, text); }
int SetAlwaysRunFlag(int flag) { return Locked(SetAlwaysRunFlagBody, flag); }
int SetWindowIconID(int id) { return Locked(SetWindowIconIDBody, id); }
int SetWindowSizeExtendRate(double rate) { return Locked(SetWindowSizeExtendRateBody, rate); }
int SetMouseVisibleFlag(int flag) { return Locked(SetMouseVisibleFlagBody, flag); }
int GetMousePoint(int* x, int* y) { return Locked(GetMousePointBody, x, y); }
int SetMousePoint(int x, int y) { return Locked(SetMousePointBody, x, y); }
int GetMouseWheelDelta() { return Locked(GetMouseWheelDeltaBody); }

// Holds no lock while it sleeps, so the message thread keeps running.
int WaitTimer(int ms) {
    int start = GetNowCount();
    while (ProcessMessage() == 0) {
        // The clock wraps after 49 days; the difference does not.
        if (int(uint32_t(GetNowCount()) - uint32_t(start)) >= ms) break;
        clock::SleepMilliseconds(1);
    }
    return 0;
}

int SetOutputLogFlag(int flag) { return Locked(SetOutputLogFlagBody, flag); }

int GetNowCount(int /*unused*/) { return Locked(NowCount); }

}  // namespace vorn
