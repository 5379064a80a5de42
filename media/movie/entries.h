// The public entries of movies shown in graphs (see media/system/entries.h
// for how an entry runs). A graph is loaded as a movie by LoadGraph when its
// file is no image; these take that graph's handle. -1 for a bad graph, 0
// for a graph without a movie.
#pragma once

namespace vorn {

// Starts the movie; playType 1 once (0 counts as 1), 3 looping, -1 keeps
// the last one. resumeOnly 1 starts only a movie paused with its mark kept.
int PlayMovieToGraph(int graph, int playType = 1, int resumeOnly = 0);
// Stops the movie; keepMark 1 lets ResumeAllMovies start it again.
int PauseMovieToGraph(int graph, int keepMark = 0);
// Brings the graph's picture to the frame due now (drawing does it first).
int UpdateMovie(int graph);
// Pause every running movie keeping its mark, and resume those.
int PauseAllMovies();
int ResumeAllMovies();

// What the entries run, under the library lock.
int OpenMovieToGraphBody(const char* path, int* widthOut, int* heightOut, int surfaceMode);
int CloseMovieBody(int graph);
// Closes a movie by its own handle (one whose graph was never made).
int CloseMovieHandleBody(int movieHandle);
int PlayMovieToGraphBody(int graph, int playType, int resumeOnly);
int PauseMovieToGraphBody(int graph, int keepMark);
int UpdateMovieBody(int graph);
int PauseAllMoviesBody();
int ResumeAllMoviesBody();
// Around a change of the display: streams of other movie files are dropped
// keeping their position, and opened again there (-1 when one cannot be).
int ReleaseAllMovieSurfacesBody();
int RestoreAllMovieSurfacesBody();

// Fills the graph layer's movie link and the library's movie hooks.
void InstallMovieHooks();

}  // namespace vorn
