// The five timed effects of a picture and its per-frame update.
#include <algorithm>
#include <utility>

#include "game/core/run_values.h"
#include "game/presentation/picture.h"
#include "game/map/graphic_cache.h"
#include "game/presentation/picture_image.h"
#include "game/presentation/picture_list.h"
#include "game/presentation/picture_math.h"

namespace vorn {

using picture_math::Glide;
using picture_math::Wrap;

namespace {

int32_t Clamp200(int32_t v) { return std::clamp(v, 0, 200); }
// Nothing is masked, so each channel must lie in 0..255 or it spills into its neighbour. Three
// channels of 100 give 0x646464, the colour that changes nothing.
int32_t Pack(int32_t r, int32_t g, int32_t b) { return r * 65536 + g * 256 + b; }

int32_t Pending(int32_t remaining) { return remaining > 0 ? remaining : 0; }

}  // namespace

// Each channel glides alone; gliding the packed number would carry from one channel into the next.
std::array<int32_t, 3> Picture::ColourChangeInEffect() const {
    const auto t = picture_math::PackedChannels(colourChange.target), s = picture_math::PackedChannels(colourChange.start);
    std::array<int32_t, 3> out{};
    for (size_t c = 0; c < 3; ++c) out[c] = Glide(t[c], s[c], Pending(colourChange.remaining), colourChange.total);
    return out;
}
int32_t Picture::OffsetXInEffect() const {
    return Glide(offset.targetX, offset.startX, Pending(offset.remaining), offset.total);
}
int32_t Picture::OffsetYInEffect() const {
    return Glide(offset.targetY, offset.startY, Pending(offset.remaining), offset.total);
}
int32_t Picture::ZoomAboutXInEffect() const {
    return Glide(zoomAbout.targetX, zoomAbout.startX, Pending(zoomAbout.remaining), zoomAbout.total);
}
int32_t Picture::ZoomAboutYInEffect() const {
    return Glide(zoomAbout.targetY, zoomAbout.startY, Pending(zoomAbout.remaining), zoomAbout.total);
}
int32_t Picture::ZoomAboutZoomInEffect() const {
    return Glide(zoomAbout.targetZoom, zoomAbout.startZoom, Pending(zoomAbout.remaining), zoomAbout.total);
}

// A new effect replaces the running one of its kind and leaves the other kinds alone. For the
// colour change, offset and zoom, the value in force is read as the new start before target and
// frame counts are overwritten; in another order an interrupted effect would jump.
void Picture::StartPictureEffect(int32_t kind, int32_t a, int32_t b, int32_t c, int32_t frames) {
    auto packed = [&] {
        // Arguments count from neutral: -100 gives 0 percent, 0 gives 100, and 150 is cut to 200.
        return Pack(Clamp200(Wrap(int64_t(a) + 100)), Clamp200(Wrap(int64_t(b) + 100)),
                    Clamp200(Wrap(int64_t(c) + 100)));
    };
    switch (kind) {
    case 0:
        flash.colour = packed();
        flash.total = flash.remaining = frames;
        break;
    case 1: {
        const auto now = ColourChangeInEffect();
        colourChange.start = Pack(now[0], now[1], now[2]);
        colourChange.target = packed();
        colourChange.total = colourChange.remaining = frames;
        break;
    }
    case 2:
        offset.startX = OffsetXInEffect();
        offset.startY = OffsetYInEffect();
        offset.targetX = a;
        offset.targetY = b;
        offset.total = offset.remaining = frames;
        break;
    case 3:
        // A swing needs at least one frame each way.
        if (frames < 1) break;
        shake.amplitudeX = a;
        shake.amplitudeY = b;
        // One swing is frames out and frames back, so c = 3 with frames = 5 lasts 3 * 10 = 30
        // updates.
        shake.swingsLeft = c;
        shake.halfSwing = frames;
        shake.framesLeft = Wrap(int64_t(frames) * 2);
        break;
    case 4: {
        const int32_t z = ZoomAboutZoomInEffect();
        // At zoom 100 the centre has no visible effect, so it starts at the new point instead of
        // gliding over from an old one.
        if (z == 100) {
            zoomAbout.startX = a;
            zoomAbout.startY = b;
        } else {
            zoomAbout.startX = ZoomAboutXInEffect();
            zoomAbout.startY = ZoomAboutYInEffect();
        }
        zoomAbout.startZoom = z;
        zoomAbout.targetX = a;
        zoomAbout.targetY = b;
        zoomAbout.targetZoom = c;
        zoomAbout.total = zoomAbout.remaining = frames;
        break;
    }
    default: break;
    }
}

// Runs the delayed commands that are due, then advances the text, then either the erase or the
// effects and the transition. A command that falls due thus already counts in this update. Delays
// and the erase count down by FramesPerTick, the effects by 1.
void Picture::UpdatePicture() {
    for (size_t i = 0; i < delayedCommands.size();) {
        std::vector<int32_t>& entry = delayedCommands[i];
        if (entry.size() >= 2 && entry[0] > 0) {
            // The entry is not tested again in this pass: even a delay of 1 runs no sooner than
            // the next update.
            entry[0] = Wrap(int64_t(entry[0]) - FramesPerTick);
            ++i;
            continue;
        }
        // Taken out first: running it may queue nothing, but must not see itself.
        std::vector<int32_t> cmd = std::move(entry);
        std::string text = i < delayedTexts.size() ? std::move(delayedTexts[i]) : std::string();
        // The next entry slides into slot i, so i is not advanced. Texts pair with commands by
        // index and must be removed together with them.
        delayedCommands.erase(delayedCommands.begin() + ptrdiff_t(i));
        if (i < delayedTexts.size()) delayedTexts.erase(delayedTexts.begin() + ptrdiff_t(i));
        if (cmd.size() < 2) continue;
        cmd.resize(16, 0);  // a short entry runs with zeros rather than reading past its end
        // The delay and the kind come first, the arguments after them. The 16 integers leave v[0]
        // to v[13], just what the longest kind reads.
        const int32_t* v = cmd.data() + 2;
        switch (cmd[1]) {
        case kDelayedShowImage:
        case kDelayedShowWindow:
            ShowPicture(text, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12], 0,
                        v[13] == 1, cmd[1]);
            break;
        case kDelayedShowText:
            ShowStringPicture(text, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], 0,
                              v[11] == 1);
            break;
        case kDelayedMove:
            MovePicture(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], 0, v[10] == 1);
            break;
        case kDelayedFadeOut: FadeOutPicture(v[0], 0, v[1]); break;
        default: break;
        }
    }
    if (stringFlag) textBox.AdvanceTypewriter();
    // An erasing picture leaves early: its effects and transition stand still while
    // remainingFrames counts the fade down.
    if (erasing) {
        remainingFrames = Wrap(int64_t(remainingFrames) - FramesPerTick);
        if (remainingFrames <= 0) FinishPictureErase();
        return;
    }
    if (flash.remaining > 0) --flash.remaining;
    if (colourChange.remaining > 0) --colourChange.remaining;
    if (offset.remaining > 0) --offset.remaining;
    if (shake.swingsLeft > 0 && --shake.framesLeft <= 0) {
        --shake.swingsLeft;
        // Rearmed for the next swing; DrawPicture turns its direction round because swingsLeft has
        // changed parity.
        shake.framesLeft = Wrap(int64_t(shake.halfSwing) * 2);
    }
    // Once a zoom back to 100 ends, start and target are both 100, which is the test by which
    // DrawPicture leaves the effect out.
    if (zoomAbout.remaining > 0 && --zoomAbout.remaining <= 0) zoomAbout.startZoom = zoomAbout.targetZoom;
    StepPictureTransition();
}

// Marks the picture instead of destroying it, as UpdatePicture is still running on it when it
// calls this.
void Picture::FinishPictureErase() {
    ReleaseGraphicByName(fileName, false, number);
    remove = 1;
    hidden = 1;
}

}  // namespace vorn
