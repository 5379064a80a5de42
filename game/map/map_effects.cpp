// The map's scroll, shake and zoom, and its per-frame update.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "game/core/run_values.h"
#include "game/data/game_basic_data.h"
#include "game/map/current_map.h"
#include "game/map/saturate.h"

namespace vorn {
namespace {

constexpr int32_t kFrameCounterWrap = 2'400'000;
constexpr int32_t kInstantScrollSpeed = 8;

// Camera units per frame along one axis: its share of the straight line at
// `factor` units per frame, at least 1.
int32_t ScrollStep(int64_t distance, double factor, double length) {
    // A scroll of no distance has length 0; returning here avoids dividing by it.
    if (length <= 0) return 1;
    return std::max(SaturateTo<int32_t>(static_cast<double>(distance) * factor / length), 1);
}

// Where a running glide from `start` to `target` stands with `left` of `total` frames to go.
int64_t Glide(int64_t target, int64_t start, int64_t left, int64_t total) {
    // Counts back from the target, so 0 frames left gives it exactly. From 100 to 200 with 5 of 10
    // frames left this is 200 - 100 x 5 / 10 = 150. The max keeps a total of 0 from dividing by
    // zero.
    return target - (target - start) * left / std::max<int64_t>(total, 1);
}

bool SameSign(int64_t a, int64_t b) {
    // Zero shares a sign with nothing, so a swing that lands exactly on rest counts as crossed.
    return (a > 0 && b > 0) || (a < 0 && b < 0);
}

void StepShakeChannel(ShakeChannel& c) {
    if (c.framesLeft <= 0 && c.offset == 0) return;
    // Amplitude 8, speed 4 and one frame per tick give 8 x 4 x 64 / 10 = 204 per frame after
    // integer division.
    const int64_t delta =
        int64_t{c.amplitude} * c.speed * c.direction * 64 / std::max(FramesPerTick, 1) / 10;
    const int64_t moved = int64_t{c.offset} + delta;
    // The last frame, or the swing crossed the rest position after the shake ended.
    c.offset = (c.framesLeft > 1 || SameSign(moved, c.offset)) ? SaturateTo<int32_t>(moved) : 0;
    // The swing turns after passing the limit, not at it: with amplitude 8 the limit is 1024, and
    // steps of 204 turn at 1224.
    const int64_t turn = int64_t{c.amplitude} * 128;
    if (c.offset > turn) c.direction = -1;
    if (c.offset < -turn) c.direction = 1;
    if (c.framesLeft > 0) --c.framesLeft;
}

}  // namespace

void CurrentMap::StartMapScroll(int32_t dx, int32_t dy, int32_t speed) {
    // The sign becomes a keypad direction and the distance is kept positive. A distance of 0 still
    // gets a direction, but UpdateMap ignores an axis with nothing remaining.
    scroll.directionX = dx > 0 ? 6 : 4;
    scroll.directionY = dy > 0 ? 2 : 8;
    const int64_t ax = std::llabs(int64_t{dx}), ay = std::llabs(int64_t{dy});
    scroll.remainingX = SaturateTo<int32_t>(ax);
    scroll.remainingY = SaturateTo<int32_t>(ay);
    const double length = std::sqrt(static_cast<double>(ax) * ax + static_cast<double>(ay) * ay);
    // Each speed step doubles the pace: speed 2 gives 2 to the power 3, 8 units per frame along
    // the line. The instant speed's factor covers any line up to 100,000,000 units in one update.
    const double factor = speed == kInstantScrollSpeed
                              ? 100'000'000.0
                              : std::ldexp(1.0, std::clamp(speed, -64, 64) + 1);
    scroll.stepX = ScrollStep(ax, factor, length);
    scroll.stepY = ScrollStep(ay, factor, length);
}

// Channel 0 shakes vertically and channel 1 horizontally. The current offset is kept, so a restart
// goes on from where the picture stands.
void CurrentMap::StartMapShake(int32_t amplitudeExponent, int32_t speedExponent, int32_t channel,
                               int32_t frames) {
    if (channel != 0 && channel != 1) return;
    ShakeChannel& c = shake[static_cast<size_t>(channel)];
    c.amplitude = SaturateTo<int32_t>(std::ldexp(1.0, amplitudeExponent));
    c.speed = SaturateTo<int32_t>(std::ldexp(1.0, speedExponent));
    // One more than asked, because StepShakeChannel treats a count of 1 as the ending step.
    c.framesLeft = SaturateTo<int32_t>(int64_t{frames} + 1);
    c.direction = 1;
}

// Leaves the offsets alone: each channel swings on until it crosses rest and is then set to 0, so
// the picture does not jump.
void CurrentMap::StopMapShake() {
    shake[0].framesLeft = 0;
    shake[1].framesLeft = 0;
}

void CurrentMap::StepMapShake() {
    StepShakeChannel(shake[1]);
    StepShakeChannel(shake[0]);
}

void CurrentMap::StartMapZoom(int32_t x, int32_t y, int32_t percent, int32_t frames) {
    // A zoom started during another begins where that one stands now. These Glide calls need the
    // old frame counts, so the counts must be replaced last.
    const int64_t reached =
        Glide(zoom.targetPercent, zoom.startPercent, zoom.framesLeft, zoom.totalFrames);
    zoom.startPercent = SaturateTo<int32_t>(reached);
    if (reached == 100) {
        zoom.startX = x;
        zoom.startY = y;
    } else {
        zoom.startX = SaturateTo<int32_t>(
            Glide(zoom.targetX, zoom.startX, zoom.framesLeft, zoom.totalFrames));
        zoom.startY = SaturateTo<int32_t>(
            Glide(zoom.targetY, zoom.startY, zoom.framesLeft, zoom.totalFrames));
    }
    zoom.targetX = x;
    zoom.targetY = y;
    zoom.targetPercent = percent;
    // A negative count would glide backwards past the start.
    zoom.totalFrames = zoom.framesLeft = std::max(frames, 0);
}

void CurrentMap::UpdateMap() {
    if (pageRefreshRequest) RefreshEventPages();

    if (scroll.remainingX > 0) {
        // The last step is cut to what remains: with 10 left and a step of 8 the camera moves 8,
        // then 2.
        const int32_t move = std::min(scroll.stepX, scroll.remainingX);
        if (scroll.directionX == 4) ScrollCameraLeft(move);
        if (scroll.directionX == 6) ScrollCameraRight(move);
        scroll.remainingX =
            std::max(0, SaturateTo<int32_t>(int64_t{scroll.remainingX} - scroll.stepX));
    }
    if (scroll.remainingY > 0) {
        const int32_t move = std::min(scroll.stepY, scroll.remainingY);
        if (scroll.directionY == 2) ScrollCameraDown(move);
        if (scroll.directionY == 8) ScrollCameraUp(move);
        scroll.remainingY =
            std::max(0, SaturateTo<int32_t>(int64_t{scroll.remainingY} - scroll.stepY));
    }

    StepMapShake();
    const int64_t tileByte = BasicData().Setting(kSettingTileSize);
    // With a tile setting of 32, an offset of 1024 becomes 16.
    shakeOffsetX = SaturateTo<int32_t>(tileByte * shake[1].offset / 32 / 64);
    shakeOffsetY = SaturateTo<int32_t>(tileByte * shake[0].offset / 32 / 64);

    if (zoom.framesLeft > 0) {
        // Counted down before the glide is worked out, so the last frame lands exactly on the
        // target.
        if (--zoom.framesLeft == 0) zoom.startPercent = zoom.targetPercent;
        zoom.currentX = SaturateTo<int32_t>(
            Glide(zoom.targetX, zoom.startX, zoom.framesLeft, zoom.totalFrames));
        zoom.currentY = SaturateTo<int32_t>(
            Glide(zoom.targetY, zoom.startY, zoom.framesLeft, zoom.totalFrames));
        zoom.currentPercent = SaturateTo<int32_t>(
            Glide(zoom.targetPercent, zoom.startPercent, zoom.framesLeft, zoom.totalFrames));
    } else {
        zoom.currentX = zoom.targetX;
        zoom.currentY = zoom.targetY;
        zoom.currentPercent = zoom.targetPercent;
    }

    if (EventSteps().updateLiveEvents) EventSteps().updateLiveEvents(*this);
    // Runs after the live events, so common events see what those changed in this frame.
    commonEventRunners.RunAll();

    // Runs from 0 to 2,399,999 and then starts again at 0.
    frameCounter = static_cast<int32_t>((int64_t{frameCounter} + 1) % kFrameCounterWrap);
}

}  // namespace vorn
