// Movie files other than Ogg Theora, through the video stand-in.
#pragma once

#include <cstdint>

#include "media/movie/movie_data.h"
#include "platform/video/video.h"

namespace vorn {

// Opens path for the record (a new one, or one whose stream was released):
// 0, or -1 with one log line and nothing held. Files inside archives are
// played from a temporary copy.
int OpenMovieVideo(MovieData* movie, const char* path, int* widthOut, int* heightOut, int surfaceMode);
// Brings frameImage to the frame due; true when it changed.
bool UpdateMovieVideo(MovieData* movie);
// Sets the clock on from the time the picture had reached.
void PlayMovieVideo(MovieData* movie);
// Starts or resumes the movie and its sound, which the first play opens,
// with the play type it is to play with; an ended movie starts over.
void StartMovieVideo(MovieData* movie, int playType);
void PauseMovieVideo(MovieData* movie);
// Drops the stream, keeping its position in savedPosition.
void ReleaseMovieVideo(MovieData* movie);
bool MovieVideoReleased(const MovieData* movie);
// After a new open of a released movie: decodes on to the saved frame.
int RestoreMovieVideoPosition(MovieData* movie);
// Closes the stream and deletes a temporary copy.
void CloseMovieVideo(MovieData* movie);
// The movie's stream (NULL when it has none), to look into its counts.
const video::MediaStream* GetMovieVideoStream(const MovieData* movie);

// The clock both kinds of movie are timed by, in microseconds.
int64_t NowMicros();

}  // namespace vorn
