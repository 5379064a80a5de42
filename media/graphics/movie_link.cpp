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
    // No graph shows a movie, so there is no frame to bring up to date,
    // show or open again.
    int UpdateMovie(int) override { return 0; }
    int DrawOverlayFrame(int, int, int, int) override { return 0; }
    int RestoreAllMovieSurfaces() override { return 0; }
};

std::shared_ptr<MovieLink>& Slot() {
    static auto* slot = new std::shared_ptr<MovieLink>(std::make_shared<NoMovies>());
    return *slot;
}

bool g_installed = false;

}  // namespace

void SetMovieLink(std::shared_ptr<MovieLink> link) {
    g_installed = link != nullptr;
    Slot() = link ? std::move(link) : std::make_shared<NoMovies>();
}

bool MovieLinkInstalled() {
    return g_installed;
}

MovieLink& GetMovieLink() {
    return *Slot();
}

}  // namespace vorn
