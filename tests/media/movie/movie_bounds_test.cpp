// What a movie file other than Theora makes the player reserve, loaded as a
// graph the way a game reaches it (a transition image, say) and played.
#include <gtest/gtest.h>

#include <string>

#include "tests/media/movie/video_graph_fixture.h"
#include "tests/support/largest_allocation.h"
#include "tests/support/movie/stated_movies.h"

namespace vorn::test {
namespace {

// Files of a few hundred bytes to 31 KB whose headers state frames of up to
// 8192 x 8192, AVI tags of 496 MB, MP4 descriptors of 49 to 256 MB or DVD
// subpictures of 49 to 496 MB: none reserves a block its bytes could not
// fill, in FFmpeg, in the movie's frame or in its graph.
TEST_F(VideoGraph, SmallFilesStatingHugeFramesOrTagsReserveNoLargeBlock) {
    if (!LargestAllocation::Available()) GTEST_SKIP() << "no sanitizer runtime in this build";
    constexpr size_t kLarge = size_t(48) << 20;
    for (const StatedMovie& movie : MoviesStatingMoreThanTheirBytes()) {
        SCOPED_TRACE(movie.name);
        ASSERT_LE(movie.bytes.size(), size_t(31) << 10);
        dir_.Write(movie.name, movie.bytes);
        LargestAllocation largest;
        const int graph = LoadAndPlay(movie.name.c_str());
        if (graph >= 0) DeleteGraph(graph, 0);
        EXPECT_LT(largest.Largest(), kLarge) << movie.bytes.size() << " bytes, graph " << graph;
    }
}

}  // namespace
}  // namespace vorn::test
