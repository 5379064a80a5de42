// The virtual vertical-blank clock: a display that refreshes at a fixed rate
// (60 Hz unless told otherwise), derived from the installed millisecond
// clock, answers the questions DirectDraw answered from the video card:
// whether the beam is in the vertical blank, which line it draws, and waits
// for the blank to begin or end. Waits sleep through the clock stand-in, so
// under a fake clock they finish at once.
#pragma once

#include <cstdint>

namespace vorn::ddraw {

class VBlankClock {
  public:
    // refreshHz below 1 counts as 60. The lines include the blank ones.
    explicit VBlankClock(int refreshHz = 60, int visibleLines = 480, int totalLines = 525);

    int RefreshRate() const { return refreshHz_; }
    // Whether the display tells its rate (the answer of the window's device
    // context); a display that does not answers 0 to ReportedRefreshRate.
    void SetRateReported(bool reported) { reported_ = reported; }
    int ReportedRefreshRate() const { return reported_ ? refreshHz_ : 0; }
    int VisibleLines() const { return visible_; }
    int TotalLines() const { return total_; }

    // Start of frame k in microseconds of the installed clock.
    int64_t FrameStart(int64_t frame) const;
    int64_t FrameAt(int64_t microseconds) const;
    // Start of the blank of frame k (after the visible lines).
    int64_t BlankStart(int64_t frame) const;

    bool InVerticalBlank() const;
    // The line being drawn, 0 .. TotalLines() - 1.
    int ScanLine() const;
    // Return when the next blank begins (at once when one begins now) or ends.
    void WaitForBlankBegin() const;
    void WaitForBlankEnd() const;

  private:
    int LineAt(int64_t microseconds) const;
    static void SleepUntil(int64_t microseconds);

    int refreshHz_;
    int visible_;
    int total_;
    bool reported_ = true;
};

// The clock the screen asks: a 60 Hz one unless a test installed another.
VBlankClock& CurrentVBlankClock();
// nullptr: back to the default. The caller keeps it alive while installed.
void InstallVBlankClock(VBlankClock* clock);

}  // namespace vorn::ddraw
