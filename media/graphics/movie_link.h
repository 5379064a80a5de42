// What graphs need of movies. The movie code installs its link; until then
// no file opens as a movie.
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
    // Shown as an overlay instead of through its graph.
    virtual bool IsOverlay(int movieHandle) = 0;
    // The alpha request of the movie's graph.
    virtual int AlphaValue(int movieHandle) = 0;
};

// NULL puts the link back that refuses every file.
void SetMovieLink(std::shared_ptr<MovieLink> link);
MovieLink& GetMovieLink();

}  // namespace vorn
