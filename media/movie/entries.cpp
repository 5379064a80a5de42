/*
 * Passes each public call to its Body function through Locked, which runs it under the library
 * lock; bodies call one another directly, without these entries.
 */
#include "media/movie/entries.h"

#include "media/base/lock.h"

namespace vorn {

int PlayMovieToGraph(int graph, int playType, int resumeOnly) {
    return Locked(PlayMovieToGraphBody, graph, playType, resumeOnly);
}
int PauseMovieToGraph(int graph, int keepMark) { return Locked(PauseMovieToGraphBody, graph, keepMark); }
int UpdateMovie(int graph) { return Locked(UpdateMovieBody, graph); }
int PauseAllMovies() { return Locked(PauseAllMoviesBody); }
int ResumeAllMovies() { return Locked(ResumeAllMoviesBody); }

}  // namespace vorn
