#include "media/graphics/movie_link.h"

namespace vorn {
namespace {

// Until the movie code is linked in, no file is a movie.
class NoMovies final : public MovieLink {
public:
    int OpenMovieToGraph(const char*, int*, int*, int) override { return -1; }
    int CloseMovie(int) override { return 0; }
    // No movie was ever opened, so no handle names one.
    int CloseMovieHandle(int) override { return -1; }
    bool IsOverlay(int) override { return false; }
    int AlphaValue(int) override { return 0; }
};

std::shared_ptr<MovieLink>& Slot() {
    static auto* slot = new std::shared_ptr<MovieLink>(std::make_shared<NoMovies>());
    return *slot;
}

}  // namespace

void SetMovieLink(std::shared_ptr<MovieLink> link) {
    Slot() = link ? std::move(link) : std::make_shared<NoMovies>();
}

MovieLink& GetMovieLink() {
    return *Slot();
}

}  // namespace vorn
