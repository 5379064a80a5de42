// The numbered pictures of the run, in ascending order of number, and the
// range commands the picture and effect commands call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/presentation/picture.h"

namespace vorn {

struct PictureList {
    std::vector<Picture> pictures;  // ascending numbers, no two alike
};

// The run's one list.
PictureList& Pictures();

// Empties the list; with releaseImages every cached picture image goes too.
void ClearPictureList(PictureList& list, bool releaseImages);

// A show range wider than this is refused with a notice.
inline constexpr int32_t kMaxPictureRange = 10000;

// blend carries kPictureScrollLinkBit for a scroll-linked picture; a window
// picture's columns and rows are its width and height. zoomMode 1 keeps
// zoom x at 100, 2 zoom y.
void ShowPictures(PictureList& list, int32_t from, int32_t to, const std::string& fileName, int32_t columns,
                  int32_t rows, int32_t x, int32_t y, int32_t pattern, int32_t opacity, int32_t blend,
                  int32_t time, int32_t zoom, int32_t zoomMode, int32_t angle, int32_t anchor, int32_t colour,
                  int32_t delay, bool relative, bool windowMode);
// text is already expanded.
void ShowStringPictures(PictureList& list, int32_t from, int32_t to, const std::string& text, int32_t x,
                        int32_t y, int32_t pattern, int32_t opacity, int32_t blend, int32_t time, int32_t zoom,
                        int32_t zoomMode, int32_t angle, int32_t anchor, int32_t colour, int32_t delay,
                        bool relative);
void MovePictures(PictureList& list, int32_t from, int32_t to, int32_t x, int32_t y, int32_t pattern,
                  int32_t opacity, int32_t blend, int32_t time, int32_t zoom, int32_t zoomMode, int32_t angle,
                  int32_t colour, int32_t delay, bool relative);
// Fades the pictures out and removes them.
void FadeOutPictures(PictureList& list, int32_t from, int32_t to, int32_t time, int32_t delay, int32_t colour);
void CancelDelayedPictureCommands(PictureList& list, int32_t from, int32_t to);
// kind 0 flash, 1 colour change, 2 offset, 3 shake, 4 zoom about a point.
void StartPictureEffectRange(PictureList& list, int32_t from, int32_t to, int32_t kind, int32_t a, int32_t b,
                             int32_t c, int32_t frames);

// One frame: due delayed commands, typewriters, erasing, effects, transitions.
void UpdatePictures(PictureList& list);
// -1 when no picture has the number.
int32_t GetPictureProperty(const PictureList& list, int32_t number, int32_t kind);

// Band -2: numbers -100000 and below; -1: -99999..-1; 0: 0..99999;
// 1: 100000 and above. Another band draws nothing.
void DrawPictureBand(PictureList& list, int32_t band);

// Reads every cached picture image again after the display device was lost
// and binds the pictures to the new graphs.
void RePictureControl(PictureList& list);

}  // namespace vorn
