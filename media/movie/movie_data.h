// Open movies: the table of type-3 handles and the record of each.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "media/file/file.h"
#include "media/image/base_image.h"
#include "media/movie/theora_movie.h"

namespace vorn {

namespace video {
class MovieSource;
}

constexpr int kMovieTableSize = 100;

struct TheoraCloser {
    void operator()(TheoraMovie* m) const { CloseTheoraMovie(m); }
};

// Other movie files: the stream of the video stand-in, its frames copied
// into frameImage. Defined with the stand-in's glue (movie_video.cpp).
struct VideoMovieState;
struct VideoStateDeleter {
    void operator()(VideoMovieState* state) const;
};

struct MovieData {
    int check = 0;
    int playType = 1;
    int isTheora = 0;
    std::unique_ptr<TheoraMovie, TheoraCloser> theora;
    int64_t startTime = 0;  // microseconds: when frame 0 would have been shown
    StreamHandle fileStream = 0;
    int soundHandle = -1;
    // A Theora movie's sound ended in this pass: the clock paces the rest.
    int soundEnded = 0;
    // A Theora movie's sound lasts a pass of the movie, in silence after a
    // shorter track: a looping movie loops it as a looping sound.
    int soundLastsPass = 0;
    // Why a Theora movie's sound was refused, said as the movie first plays.
    std::string soundRefusal;
    std::unique_ptr<VideoMovieState, VideoStateDeleter> video;
    int width = 0, height = 0;
    int playing = 0;
    int stopped = 1;
    int surfaceMode = 0;
    int64_t savedPosition = 0;
    int isTemporaryFile = 0;
    std::string path;
    BaseImage frameImage{};
    const BaseImage* image = nullptr;
    // The graph is made after the movie has converted its first frame, so
    // the first update transfers whether or not the frame is new.
    int graphHasPicture = 0;
};

// The record of a valid handle, else NULL.
MovieData* GetMovieData(int movieHandle);
// The record of the movie a graph shows; NULL with *graphValid false for a
// bad graph, NULL with it true for a graph without a movie.
MovieData* GetGraphMovie(int graphHandle, bool* graphValid);
// Takes a free slot for the record: the handle, or -1 when the table is full.
int AddMovieHandle(std::unique_ptr<MovieData> movie);
// Frees the slot and answers its record (NULL for a bad handle).
std::unique_ptr<MovieData> RemoveMovieHandle(int movieHandle);
int GetMovieCount();
// Empties the table, closing every movie (library start and end).
void ResetMovieTable();
// The handle of slot i when it is in use, else -1.
int MovieHandleOfSlot(int slot);
// Shows an overlay movie's frame at (x, y) enlarged scale times.
int DrawMovieFrame(int scale, int x, int y, MovieData* movie);

}  // namespace vorn
