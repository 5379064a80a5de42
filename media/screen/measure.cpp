// The measurements after each mode change: which copy to use between
// surfaces, the refresh rate and the time of one frame.
#include <cstring>

#include "media/base/log.h"
#include "media/screen/screen.h"
#include "media/system/library.h"
#include "platform/ddraw/vblank.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

constexpr int kBlitRuns = 8;
constexpr int kPasses = 5;

// The copy GDI made between two surfaces' device contexts: rows through locks.
bool GdiStyleCopy(ddraw::Surface& dest, ddraw::Surface& source) {
    ddraw::LockedRect d, s;
    if (dest.Lock(nullptr, &d) != ddraw::Result::kOk) return false;
    if (source.Lock(nullptr, &s) != ddraw::Result::kOk) {
        // The destination is already locked at this point and must not stay so when the source
        // refuses.
        dest.Unlock();
        return false;
    }
    size_t row = size_t(source.Width()) * ddraw::FormatInfo(source.Format()).bytes;
    for (int y = 0; y < source.Height() && y < dest.Height(); ++y)
        std::memcpy(d.pixels + size_t(y) * d.pitch, s.pixels + size_t(y) * s.pitch, row);
    source.Unlock();
    dest.Unlock();
    return true;
}

int64_t Now() {
    return int64_t(GetNowHiPerformanceCount(0));
}

}  // namespace

// A tie goes to the GDI style copy.
int ChooseGdiBlit(int64_t gdiMicroseconds, int64_t bltFastMicroseconds) {
    return gdiMicroseconds <= bltFastMicroseconds ? 1 : 0;
}

int RefreshFromAverage(int64_t averageMicroseconds, int* rOut) {
    if (averageMicroseconds <= 0) return -1;
    // Tenths of a hertz, rounded to whole hertz below, where only a last digit above 5 rounds up.
    // An average of 16683 gives 599 and so 60, while 595 gives 59.
    int r = int(10'000'000 / averageMicroseconds);
    if (rOut) *rOut = r;
    return r / 10 + (r % 10 > 5 ? 1 : 0);
}

int MinVSyncInterval(int frameTime) {
    // A little under two thirds of a frame: 16 msec gives 28 / 3 = 9. An unknown frame time stays
    // -1.
    return frameTime < 0 ? -1 : (2 * frameTime - 4) / 3;
}

// Returns the earliest entry that occurs again, not the most frequent one: 17, 16, 16, 17 gives
// 17. The result is -1 when all differ.
int FirstRepeatedTiming(const int* timings, int count) {
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            if (timings[i] == timings[j]) return timings[i];
    return -1;
}

void MeasureBlitChoice() {
    ScreenState& s = Screen();
    ddraw::Surface* from = GetDrawTargetSurface();
    ddraw::Surface* to = s.sysWork[0].get();
    if (!from || !to || from->Format() != to->Format()) return;
    int64_t t0 = Now();
    for (int i = 0; i < kBlitRuns; ++i) to->BltFast(0, 0, *from, nullptr, false);
    int64_t blt = Now() - t0;
    t0 = Now();
    for (int i = 0; i < kBlitRuns; ++i) GdiStyleCopy(*to, *from);
    int64_t gdi = Now() - t0;
    s.gdiBlit = ChooseGdiBlit(gdi, blt);
    LogFmtAdd(text::Sjis("サーフェス間転送には %s を使用します"), s.gdiBlit ? "BitBlt" : "BltFast");
    LogFmtAdd(text::Sjis("BitBlt:%.0lfμs   BltFast:%.0lfμs"), double(gdi), double(blt));
}

void MeasureRefreshRate() {
    ScreenState& s = Screen();
    s.measuredRefresh = -1;
    if (GetOsCode() >= 0x104) {
        int rate = s.object ? s.object->ReportedRefreshRate() : 0;
        // A lower rate is not accepted. The value then stays -1, which tells MeasureFrameTime to
        // work the rate out itself, so this has to run first.
        if (rate >= 60) s.measuredRefresh = rate;
    }
}

void MeasureFrameTime() {
    ScreenState& s = Screen();
    if (!DirectDrawInUse()) {
        // With no vertical blank to time, 60 Hz is assumed and no minimum interval is set.
        s.measuredRefresh = 60;
        s.minVSyncInterval = -1;
        return;
    }
    int lines = 0;
    GetDrawScreenSize(nullptr, &lines);
    LogFmtAdd(text::Sjis("スキャンラインの数:%d\n"), lines);
    ddraw::DirectDraw& dd = *s.object;
    for (int i = 0; i < 3; ++i) dd.WaitForVerticalBlankBegin();
    // With the rate known, only a repeated timing is needed; otherwise 20 frames also feed the
    // average.
    const int n = s.measuredRefresh > 0 ? 4 : 20;
    int timings[20] = {};
    int64_t sumUs = 0, count = 0;
    s.frameTime = -1;
    for (int pass = 0; pass < kPasses && s.frameTime < 0; ++pass) {
        // Each timing spans one whole frame: blank start to blank start.
        dd.WaitForVerticalBlankBegin();
        int64_t start = Now();
        for (int i = 0; i < n; ++i) {
            dd.WaitForVerticalBlankBegin();
            int64_t end = Now();
            // Cut to whole milliseconds so that nearly equal frames can match: 16683 and 16701
            // microseconds both count as 16. The sum for the refresh rate keeps the microseconds.
            timings[i] = int((end - start) / 1000);
            sumUs += end - start;
            ++count;
            start = end;
        }
        if (s.measuredRefresh < 0 && count > 0) s.measuredRefresh = RefreshFromAverage(sumUs / count);
        s.frameTime = FirstRepeatedTiming(timings, n);
        // Timings are logged only for the pass that settles the frame time, or for the last one.
        if (s.frameTime >= 0 || pass == kPasses - 1)
            for (int i = 0; i < n; ++i) LogFmtAdd("\tTri%02d:%d msec", i, timings[i]);
    }
    if (s.frameTime >= 0) {
        LogFmtAdd(text::Sjis("１フレーム当たりの時間は %d msecです"), s.frameTime);
    } else {
        LogAdd(text::Sjis("１フレームの時間を正常に取得できませんでした\n"));
    }
    s.minVSyncInterval = MinVSyncInterval(s.frameTime);
}

}  // namespace vorn
