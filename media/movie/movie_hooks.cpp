// The movie code's place in the graph layer and the library's start and end.
#include <memory>

#include "media/base/hooks.h"
#include "media/base/log.h"
#include "media/graphics/movie_link.h"
#include "media/movie/entries.h"
#include "media/movie/movie_data.h"
#include "media/movie/yuv_tables.h"
#include "platform/text/text.h"
#include "platform/video/video.h"

namespace vorn {
namespace {

class Movies final : public MovieLink {
public:
    int OpenMovieToGraph(const char* fileName, int* width, int* height, int option) override {
        return OpenMovieToGraphBody(fileName, width, height, option);
    }
    int CloseMovie(int graphHandle) override { return CloseMovieBody(graphHandle); }
    int CloseMovieHandle(int movieHandle) override { return CloseMovieHandleBody(movieHandle); }
    // There are no overlays on this system.
    bool IsOverlay(int) override { return false; }
    int AlphaValue(int) override { return 0; }
    int UpdateMovie(int graphHandle) override { return UpdateMovieBody(graphHandle); }
    int DrawOverlayFrame(int movieHandle, int scale, int x, int y) override {
        return DrawMovieFrame(scale, x, y, GetMovieData(movieHandle));
    }
    int RestoreAllMovieSurfaces() override { return RestoreAllMovieSurfacesBody(); }
};

void (*g_resetGraphTables)() = nullptr;

// FFmpeg's own words on a file it refuses go to the log with the library's,
// written only while log output is on: standard error keeps the one line the
// game says for a failed load.
void LogFfmpeg(const char* utf8) {
    LogAdd(text::Utf8ToCp932(utf8).c_str());
}

// Movies go with the graphs that show them, at start-up and at the end.
void ResetGraphAndMovieTables() {
    ResetMovieTable();
    if (g_resetGraphTables) g_resetGraphTables();
}

}  // namespace

void InstallMovieHooks() {
    SetMovieLink(std::make_shared<Movies>());
    video::SetLogSink(LogFfmpeg);
    LibraryHooks& h = Hooks();
    h.buildMovieColorTables = [] { BuildYuvToRgbTables(); };
    h.pauseMovies = [] { PauseAllMoviesBody(); };
    h.resumeMovies = [] { ResumeAllMoviesBody(); };
    if (h.resetGraphTables != ResetGraphAndMovieTables) {
        g_resetGraphTables = h.resetGraphTables;
        h.resetGraphTables = ResetGraphAndMovieTables;
    }
}

}  // namespace vorn
