// Other movie files: not yet played here.
#include "media/movie/movie_video.h"

#include "media/base/log.h"

namespace vorn {

struct VideoMovieState {};
void VideoStateDeleter::operator()(VideoMovieState* state) const { delete state; }

int OpenMovieVideo(MovieData*, const char*, int*, int*, int) { return -1; }
bool UpdateMovieVideo(MovieData*) { return false; }
void PlayMovieVideo(MovieData*) {}
void PauseMovieVideo(MovieData*) {}
void ReleaseMovieVideo(MovieData*) {}
bool MovieVideoReleased(const MovieData*) { return false; }
void CloseMovieVideo(MovieData*) {}

}  // namespace vorn
