#include "platform/ddraw/vblank.h"

#include <atomic>

#include "platform/clock/clock.h"

namespace vorn::ddraw {
namespace {

std::atomic<VBlankClock*> installedClock{nullptr};

// Floor division for times before the clock's origin.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

VBlankClock::VBlankClock(int refreshHz, int visibleLines, int totalLines)
    : refreshHz_(refreshHz > 0 ? refreshHz : 60),
      visible_(visibleLines > 0 ? visibleLines : 480),
      total_(totalLines > visible_ ? totalLines : visible_ + 1) {}

int64_t VBlankClock::FrameStart(int64_t frame) const {
    // Ceiling, so that FrameAt(FrameStart(k)) == k.
    return -FloorDiv(-frame * 1'000'000, refreshHz_);
}

int64_t VBlankClock::FrameAt(int64_t microseconds) const {
    return FloorDiv(microseconds * refreshHz_, 1'000'000);
}

int64_t VBlankClock::BlankStart(int64_t frame) const {
    int64_t start = FrameStart(frame);
    // The first microsecond whose line is a blank one.
    return start + ((FrameStart(frame + 1) - start) * visible_ + total_ - 1) / total_;
}

int VBlankClock::LineAt(int64_t us) const {
    int64_t frame = FrameAt(us);
    int64_t start = FrameStart(frame), length = FrameStart(frame + 1) - start;
    int line = int((us - start) * total_ / length);
    return line < total_ ? line : total_ - 1;
}

bool VBlankClock::InVerticalBlank() const {
    return LineAt(clock::NowMicroseconds()) >= visible_;
}

int VBlankClock::ScanLine() const {
    return LineAt(clock::NowMicroseconds());
}

void VBlankClock::SleepUntil(int64_t target) {
    // Whole milliseconds, rounded up: the wait may end up to 1 ms late, never early.
    for (int64_t now = clock::NowMicroseconds(); now < target; now = clock::NowMicroseconds())
        clock::SleepMilliseconds(int((target - now + 999) / 1000));
}

void VBlankClock::WaitForBlankBegin() const {
    int64_t now = clock::NowMicroseconds();
    int64_t frame = FrameAt(now);
    int64_t target = BlankStart(frame);
    if (target < now) target = BlankStart(frame + 1);
    SleepUntil(target);
}

void VBlankClock::WaitForBlankEnd() const {
    int64_t now = clock::NowMicroseconds();
    int64_t frame = FrameAt(now);
    // The blank ends where the next frame's first line begins.
    SleepUntil(FrameStart(frame + 1));
}

VBlankClock& CurrentVBlankClock() {
    static VBlankClock standard;
    VBlankClock* c = installedClock.load(std::memory_order_acquire);
    return c ? *c : standard;
}

void InstallVBlankClock(VBlankClock* clock) {
    installedClock.store(clock, std::memory_order_release);
}

}  // namespace vorn::ddraw
