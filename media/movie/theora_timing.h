// A Theora movie's picture in time: by its sound while the sound plays, by
// the clock without one and once it ended.
#pragma once

#include "media/movie/movie_data.h"

namespace vorn {

// Gives the movie's sound, once loaded, the silence that makes it last as
// long as the picture when it is shorter.
void FitTheoraSound(MovieData* movie);
// Moves a running movie's decoder to the frame due now, ending a movie
// that does not loop at its last frame and starting a looping one over.
void StepTheoraMovie(MovieData* movie);
// Sets the clock on from the frame shown and plays the sound on from
// where it stopped, unless it already ended in this pass, with the play
// type the movie is to play with.
void StartTheoraMovie(MovieData* movie, int playType);

}  // namespace vorn
