// A Theora movie whose Vorbis sound is refused plays silently and says why
// on standard error as it first plays: codebooks past a sound's bounds are
// refused before libvorbis holds them, also from inside an archive; a movie
// without sound says nothing. One with 5.1 sound plays it, mixed to stereo.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/media/movie/video_graph_fixture.h"
#include "tests/support/largest_allocation.h"
#include "tests/support/sound/ogg_pages.h"
#include "tests/support/sound/vorbis_headers.h"
#include "tools/mkarc/archive_writer.h"

namespace vorn::test {
namespace {

class TheoraSoundRefusal : public SoundVideoGraph {
protected:
    // A movie of 20 frames at 10 a second, with the sound beside its video.
    static std::string MovieWith(const Bytes& sound) {
        TheoraClip clip;
        clip.frames = 20;
        clip.fpsNumerator = 10;
        const Bytes movie = EncodeTheora(clip);
        const Bytes bytes = sound.empty() ? movie : WithSoundBeside(movie, sound);
        return std::string(bytes.begin(), bytes.end());
    }
};

// What standard error says of a movie whose sound is refused for its
// codebooks, with the megabytes it states read apart: -1 when it says
// otherwise.
long long CodebookMegabytes(const std::string& said, const std::string& movie) {
    const std::string lead = "vorn: movie \"" + movie +
                             "\": its sound could not be read (an Ogg Vorbis sound with codebooks of ",
                      tail = " MB, more than the 16 MB a sound's codebooks may take), so it plays silently\n";
    if (said.rfind(lead, 0) != 0 || said.size() < lead.size() + tail.size() || !said.ends_with(tail)) return -1;
    return std::stoll(said.substr(lead.size()));
}

TEST_F(TheoraSoundRefusal, ARefusedSoundIsNamedAndTheMoviePlaysSilently) {
    const uint64_t book = uint64_t{131071} * 127 * 4 >> 20;  // the floats libvorbis fills for one
    const struct {
        const char* name;
        Bytes sound;
        uint64_t leastMegabytes;  // stated for codebooks, at least
        std::string said;         // else after the file's name; "" for nothing
    } cases[] = {
        {"4 codebooks of 131071 x 127", VorbisOfSetup(LargeCodebooks(4)), 4 * book, ""},
        {"16 codebooks of 131071 x 127", VorbisOfSetup(LargeCodebooks(16)), 16 * book, ""},
        {"9 channels", EncodeVorbis(Tone(44100, 9, 44100), 9, 44100), 0,
         ": its sound could not be read (an Ogg Vorbis sound of 9 channels; the player plays up to 8, mixed to "
         "stereo), so it plays silently\n"},
        {"no sound", {}, 0, ""},
    };
    for (const bool archived : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (archived ? ", from an archive" : ""));
            const std::string movie = MovieWith(c.sound);
            if (archived) {
                mkarc::ArchiveBuilder builder;
                builder.AddFile("m.ogv", movie);
                mkarc::ArchiveOptions options;
                options.keyString = "K";
                std::string error;
                dir_.Write("Movie.vorn", builder.Build(options, &error));
                ASSERT_EQ(error, "");
                SetUseArchiveFlagBody(1);
                ArcInitialize();
                ArcSetExtension("vorn");
                ArcSetKeyString("K");
            } else {
                dir_.Write("m.ogv", movie);
            }
            ::testing::internal::CaptureStderr();
            LargestAllocation held;
            const int g = LoadGraph(archived ? "Movie\\m.ogv" : "m.ogv");
            EXPECT_LT(held.PeakHeld(), size_t{8} << 20);
            // Said as it first plays, once; on the clock: frame 5 half a
            // second on, with nothing heard.
            if (g >= 0) {
                PlayMovieToGraph(g, 1);
                EXPECT_EQ(Play(550), 0);
                UpdateMovie(g);
                PauseMovieToGraph(g, 0);
                PlayMovieToGraph(g, 1);
            }
            const std::string said = ::testing::internal::GetCapturedStderr();
            ASSERT_GE(g, 0) << said;
            const std::string shown = archived ? "Movie/m.ogv" : "m.ogv";
            if (c.leastMegabytes > 0) {
                EXPECT_GE(CodebookMegabytes(said, shown), (long long)c.leastMegabytes) << said;
                EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
            } else {
                EXPECT_EQ(said, c.said.empty() ? "" : "vorn: movie \"" + shown + "\"" + c.said);
            }
            EXPECT_EQ(Movie(g)->soundHandle, -1);
            EXPECT_EQ(Shown(g), 5);
            DeleteGraph(g, 0);
        }
    }
}

// 5.1, each channel a tone of its own, plays mixed to stereo: heard, the
// frames following it, nothing said.
TEST_F(TheoraSoundRefusal, A51SoundPlaysWithTheMovie) {
    dir_.Write("m.ogv", MovieWith(EncodeVorbis(Tone(2 * 44100, 6, 44100), 6, 44100)));
    ::testing::internal::CaptureStderr();
    const int g = LoadGraph("m.ogv");
    int loudest = 0;
    if (g >= 0) {
        PlayMovieToGraph(g, 1);
        loudest = Play(550);
        UpdateMovie(g);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_GE(g, 0);
    ASSERT_NE(Movie(g)->soundHandle, -1);
    EXPECT_EQ(GetSoundData(Movie(g)->soundHandle)->format.channels, 2);
    EXPECT_GT(loudest, kHeard);
    EXPECT_EQ(Shown(g), SoundMs(g) / 100);
    EXPECT_GE(Shown(g), 5);
    DeleteGraph(g, 0);
}

}  // namespace
}  // namespace vorn::test
