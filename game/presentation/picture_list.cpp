/*
 * Applies one command to a whole range of picture numbers, over a list kept in ascending order.
 * Show commands walk the range and create the numbers not there yet, while move, fade, cancel and
 * effect commands touch existing pictures only. A single picture leaves in two steps: it raises
 * its remove flag, and the frame update erases it. The order must hold after every insertion,
 * since the search, the early stop and the drawing order rest on it.
 */
#include "game/presentation/picture_list.h"

#include <algorithm>

#include "game/core/base_utils.h"
#include "game/core/error_box.h"
#include "game/core/processing_location.h"
#include "game/presentation/picture_image.h"
#include "platform/text/text.h"

namespace vorn {

namespace {

struct ZoomPair {
    int32_t x, y;
};
// The unchanged marker is tested before the mode, so it reaches both axes and a fixed 100 never
// replaces it. Otherwise zoom 150 gives 100 by 150 in mode 1, 150 by 100 in mode 2 and 150 by 150
// in other modes.
ZoomPair ZoomOf(int32_t zoom, int32_t zoomMode) {
    if (zoom == kPictureUnchanged) return {kPictureUnchanged, kPictureUnchanged};
    return {zoomMode == 1 ? 100 : zoom, zoomMode == 2 ? 100 : zoom};
}

// Calls fn on the picture numbered from .. to, inserting the missing ones in
// their places; false when the range is refused. A show over more than
// 10,000 numbers could make billions of pictures, so it is refused, with a
// notice of this program's own wording.
template <typename Fn>
bool ForEachShown(PictureList& list, int32_t from, int32_t to, Fn fn) {
    // A reversed range counts as an empty one, not as a refusal.
    if (to < from) return true;
    // Widened first, because the span of two 32-bit numbers can overflow 32 bits. 1..10000 passes
    // and 1..10001 is refused.
    if (int64_t(to) - from + 1 > kMaxPictureRange) {
        ShowErrorBox(FormatText(text::Sjis("ピクチャ番号 %d～%d は一度に扱える%d枚を越えています"), from, to,
                                kMaxPictureRange),
                     "", GetProcessingLocationText());
        return false;
    }
    std::vector<Picture>& v = list.pictures;
    // Kept as an index, because an insertion may move the vector's storage and end an iterator.
    const size_t i = size_t(std::lower_bound(v.begin(), v.end(), from,
                                             [](const Picture& p, int32_t n) { return p.number < n; }) -
                            v.begin());
    // Position and number advance together from here. With pictures 1 and 4 and the range 2..4, 2
    // goes in at index 1, 3 at index 2, and 4 is then found at index 3. The 64-bit counter lets a
    // range end at the largest int32 without overflowing.
    for (int64_t k = 0; k <= int64_t(to) - from; ++k) {
        const size_t j = i + size_t(k);
        const int32_t n = int32_t(from + k);
        if (j >= v.size() || v[j].number != n) {
            Picture fresh;
            fresh.number = n;
            v.insert(v.begin() + ptrdiff_t(j), std::move(fresh));
        }
        // The reference is good only until the next insertion, so fn must not keep it or change
        // the list.
        fn(v[j]);
    }
    return true;
}

// Calls fn on every existing picture numbered from .. to.
template <typename Fn>
void ForEachExisting(PictureList& list, int32_t from, int32_t to, Fn fn) {
    for (Picture& p : list.pictures) {
        if (p.number > to) break;
        if (p.number >= from) fn(p);
    }
}

}  // namespace

PictureList& Pictures() {
    static PictureList list;
    return list;
}

void ClearPictureList(PictureList& list, bool releaseImages) {
    // The pictures go before the images they share, so none in this list is left holding a deleted
    // graph.
    list.pictures.clear();
    if (releaseImages) ReleaseAllPictureImages();
}

void ShowPictures(PictureList& list, int32_t from, int32_t to, const std::string& fileName, int32_t columns,
                  int32_t rows, int32_t x, int32_t y, int32_t pattern, int32_t opacity, int32_t blend,
                  int32_t time, int32_t zoom, int32_t zoomMode, int32_t angle, int32_t anchor, int32_t colour,
                  int32_t delay, bool relative, bool windowMode) {
    const ZoomPair z = ZoomOf(zoom, zoomMode);
    ForEachShown(list, from, to, [&](Picture& p) {
        p.ShowPicture(fileName, columns, rows, x, y, pattern, opacity, blend, time, z.x, z.y, angle, anchor, colour,
                      delay, relative, windowMode ? kDelayedShowWindow : kDelayedShowImage);
    });
}

void ShowStringPictures(PictureList& list, int32_t from, int32_t to, const std::string& text, int32_t x,
                        int32_t y, int32_t pattern, int32_t opacity, int32_t blend, int32_t time, int32_t zoom,
                        int32_t zoomMode, int32_t angle, int32_t anchor, int32_t colour, int32_t delay,
                        bool relative) {
    const ZoomPair z = ZoomOf(zoom, zoomMode);
    ForEachShown(list, from, to, [&](Picture& p) {
        p.ShowStringPicture(text, x, y, pattern, opacity, blend, time, z.x, z.y, angle, anchor, colour, delay,
                            relative);
    });
}

void MovePictures(PictureList& list, int32_t from, int32_t to, int32_t x, int32_t y, int32_t pattern,
                  int32_t opacity, int32_t blend, int32_t time, int32_t zoom, int32_t zoomMode, int32_t angle,
                  int32_t colour, int32_t delay, bool relative) {
    const ZoomPair z = ZoomOf(zoom, zoomMode);
    ForEachExisting(list, from, to, [&](Picture& p) {
        p.MovePicture(x, y, pattern, opacity, blend, time, z.x, z.y, angle, colour, delay, relative);
    });
}

void FadeOutPictures(PictureList& list, int32_t from, int32_t to, int32_t time, int32_t delay, int32_t colour) {
    ForEachExisting(list, from, to, [&](Picture& p) { p.FadeOutPicture(time, delay, colour); });
}

void CancelDelayedPictureCommands(PictureList& list, int32_t from, int32_t to) {
    ForEachExisting(list, from, to, [](Picture& p) { p.CancelDelayedCommands(); });
}

void StartPictureEffectRange(PictureList& list, int32_t from, int32_t to, int32_t kind, int32_t a, int32_t b,
                             int32_t c, int32_t frames) {
    ForEachExisting(list, from, to, [&](Picture& p) { p.StartPictureEffect(kind, a, b, c, frames); });
}

void UpdatePictures(PictureList& list) {
    // The index moves on only when nothing was erased, since erasing slides the next picture into
    // place i. The flag is read after the update, so a picture that sets it there goes in the same
    // frame.
    for (size_t i = 0; i < list.pictures.size();) {
        list.pictures[i].UpdatePicture();
        if (list.pictures[i].remove)
            list.pictures.erase(list.pictures.begin() + ptrdiff_t(i));
        else
            ++i;
    }
}

int32_t GetPictureProperty(const PictureList& list, int32_t number, int32_t kind) {
    for (const Picture& p : list.pictures)
        if (p.number == number) return p.GetPictureValue(kind);
    return -1;
}

void DrawPictureBand(PictureList& list, int32_t band) {
    auto inBand = [band](int32_t n) {
        switch (band) {
        case -2: return n <= -100000;
        case -1: return n > -100000 && n < 0;
        case 0: return n >= 0 && n < 100000;
        case 1: return n >= 100000;
        default: return false;
        }
    };
    for (Picture& p : list.pictures)
        if (inBand(p.number)) p.DrawPicture();
}

}  // namespace vorn
