// The library's own Ogg Theora decoder: an index of pages and key frames
// built at open, and a decode thread that keeps a stock of frames ahead of
// the one shown.
#pragma once

#include <cstdint>

#include "media/file/stream.h"
#include "media/image/base_image.h"

namespace vorn {

struct TheoraMovie;

struct TheoraMovieInfo {
    double fps;
    int32_t frameCount;
    int32_t width, height;
};

// NULL (no log line) for a file that is not Ogg; NULL with a log line for
// one without a playable Theora stream. The stream stays the caller's.
TheoraMovie* OpenTheoraMovie(const StreamOps& ops, StreamHandle stream, int stockCount);
// Ends the thread and frees everything. NULL is ignored.
void CloseTheoraMovie(TheoraMovie* movie);

int GetTheoraMovieInfo(const TheoraMovie* movie, TheoraMovieInfo* out);
// Whether a Vorbis stream begins beside the video: the movie has a sound.
bool TheoraMovieHasVorbis(const TheoraMovie* movie);
int GetTheoraMovieFrame(const TheoraMovie* movie);
const BaseImage* GetTheoraMovieImage(const TheoraMovie* movie);
// No YUV overlay surfaces exist here: always NULL.
void* GetTheoraMovieOverlay(const TheoraMovie* movie);

// Both answer 0.
int SeekTheoraMovieFrame(TheoraMovie* movie, int frame);
int AdvanceTheoraMovieFrame(TheoraMovie* movie, int n);

// 1 when a requested target was brought up to date (a new picture), else 0.
int ConvertTheoraMovieFrame(TheoraMovie* movie, int toImage, int toSurface);

}  // namespace vorn
