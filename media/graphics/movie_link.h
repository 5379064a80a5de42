// What graphs need of movies. The movie code installs its link; until then
// no file opens as a movie, and the library does not start.
#pragma once

#include <memory>

namespace vorn {

class MovieLink {
public:
    virtual ~MovieLink() = default;
    // A movie handle, or negative when the file is not a movie.
    virtual int OpenMovieToGraph(const char* fileName, int* width, int* height, int option) = 0;
    // Closes the movie shown in the graph. 0, -1 for a bad graph.
    virtual int CloseMovie(int graphHandle) = 0;
    // Closes a movie that no graph shows yet (its graph could not be made).
    // 0, -1 for a bad movie handle.
    virtual int CloseMovieHandle(int movieHandle) = 0;
    // Shown as an overlay instead of through its graph.
    virtual bool IsOverlay(int movieHandle) = 0;
    // The alpha request of the movie's graph.
    virtual int AlphaValue(int movieHandle) = 0;
    // Brings the graph's picture to the frame due now.
    virtual int UpdateMovie(int graphHandle) = 0;
    // Shows the frame of an overlay movie at (x, y), enlarged scale times.
    virtual int DrawOverlayFrame(int movieHandle, int scale, int x, int y) = 0;
    // Opens again the movies dropped when the display went.
    virtual int RestoreAllMovieSurfaces() = 0;
};

// NULL puts the link back that refuses every file.
void SetMovieLink(std::shared_ptr<MovieLink> link);
MovieLink& GetMovieLink();
// Whether the movie code installed its link (the start-up check asks).
bool MovieLinkInstalled();

}  // namespace vorn
