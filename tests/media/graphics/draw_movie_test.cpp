/*
 * Checks how the graph drawing entries treat a graph that carries a movie. The fixture installs a
 * recording link in place of real movie playback, gives one graph a movie handle and leaves a
 * second without one. Each entry must ask the link to update the movie before it draws. When the
 * link reports an overlay, the plain and stretched draws hand it a position and scale and leave
 * the drawing paths idle.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "media/graphics/movie_link.h"
#include "tests/media/graphics/draw_fixture.h"

namespace vorn::test {
namespace {

using Ops = std::vector<std::string>;

// A movie link that records what the drawing entries ask of it.
class RecordingMovies final : public MovieLink {
  public:
    int OpenMovieToGraph(const char*, int*, int*, int) override { return -1; }
    int CloseMovie(int) override { return 0; }
    int CloseMovieHandle(int) override { return -1; }
    bool IsOverlay(int) override { return overlay; }
    int AlphaValue(int) override { return 0; }
    int UpdateMovie(int graph) override {
        calls.push_back("update " + std::to_string(graph));
        return 0;
    }
    int DrawOverlayFrame(int movie, int scale, int x, int y) override {
        calls.push_back("overlay " + std::to_string(movie) + " " + std::to_string(scale) + " " +
                        std::to_string(x) + " " + std::to_string(y));
        return 0;
    }
    std::vector<std::string> calls;
    bool overlay = false;
    int RestoreAllMovieSurfaces() override { return 0; }
};

class MovieDraw : public DrawTest {
  protected:
    void SetUp() override {
        DrawTest::SetUp();
        SetMovieLink(movies);
        graph = PictureGraph(4, 4);
        ASSERT_GE(graph, 0);
        // A handle other than -1 marks the graph as having a movie; 77 comes back as the first
        // number of the overlay calls.
        GetGraphData(graph)->MovieHandle = 77;
        still = PictureGraph(4, 4);
        ClearCalls();
    }
    void TearDown() override {
        // The made-up handle is taken off before the base fixture cleans up, so that no movie
        // hangs on the graph by then.
        GetGraphData(graph)->MovieHandle = -1;
        DrawTest::TearDown();
    }
    std::shared_ptr<RecordingMovies> movies = std::make_shared<RecordingMovies>();
    int graph = -1, still = -1;
};

TEST_F(MovieDraw, EveryGraphEntryBringsTheMoviesFrameUpToDateBeforeDrawing) {
    const std::string update = "update " + std::to_string(graph);
    struct Case {
        const char* name;
        std::function<int(int)> draw;
    } cases[] = {
        {"graph", [](int g) { return DrawGraphBody(1, 2, g, 0); }},
        {"extend", [](int g) { return DrawExtendGraphBody(1, 2, 9, 9, g, 0); }},
        {"rota", [](int g) { return DrawRotaGraphBody(20, 20, 1, 0, g, 0, 0); }},
        {"modi", [](int g) { return DrawModiGraphBody(0, 0, 8, 0, 8, 8, 0, 8, g, 0); }},
        {"rect", [](int g) { return DrawRectGraphBody(3, 3, 1, 1, 2, 2, g, 0, 0); }},
    };
    for (const Case& c : cases) {
        movies->calls.clear();
        ClearCalls();
        c.draw(graph);
        EXPECT_EQ(movies->calls, std::vector<std::string>{update}) << c.name;
        // The entries do not all end on the same path, so both lists are added up: a total of one
        // means drawn once.
        EXPECT_EQ(twoD->Ops().size() + soft->Ops().size(), 1u) << c.name;
        // A graph without a movie asks nothing.
        movies->calls.clear();
        c.draw(still);
        EXPECT_TRUE(movies->calls.empty()) << c.name;
    }
}

TEST_F(MovieDraw, OverlayMovieIsShownInsteadOfItsGraphByThePlainAndStretchedDraws) {
    movies->overlay = true;
    // The entry answers -1 even though the link's DrawOverlayFrame returned 0.
    EXPECT_EQ(DrawGraphBody(5, 6, graph, 0), -1);
    EXPECT_EQ(DrawExtendGraphBody(10, 20, 22, 30, graph, 0), -1);
    const std::string update = "update " + std::to_string(graph);
    // The plain draw passes scale 1. The stretched one spans 22 - 10 = 12 pixels over a graph 4
    // wide, hence 3; the height, 10 over 4, would give 2.5.
    EXPECT_EQ(movies->calls, (std::vector<std::string>{update, "overlay 77 1 5 6", update,
                                                       "overlay 77 3 10 20"}));
    EXPECT_TRUE(twoD->Ops().empty());
    EXPECT_TRUE(soft->Ops().empty());
    // The rotated draw has no overlay form: it draws the graph.
    movies->calls.clear();
    DrawRotaGraphBody(20, 20, 1, 0, graph, 0, 0);
    EXPECT_EQ(movies->calls, std::vector<std::string>{update});
    EXPECT_EQ(soft->Ops(), Ops{"rota"});
}

}  // namespace
}  // namespace vorn::test
