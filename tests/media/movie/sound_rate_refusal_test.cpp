// A sound at a rate the player does not play is refused naming its rate and
// the rates that play in the same words, whatever reads it: the sound
// loaders (WAVE and Ogg Vorbis), a Theora movie's Vorbis sound, and the
// sound of a movie that FFmpeg reads. The movies play silently.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/media/movie/video_graph_fixture.h"
#include "tests/support/sound/ogg_pages.h"
#include "tests/support/sound/sound_fixtures.h"

namespace vorn::test {
namespace {

enum class Reader { kWave, kOgg, kTheora, kFfmpeg };

class SoundRateRefusal : public SoundVideoGraph {
protected:
    // A tenth of a second of sound stating `rate`, as the reader reads it;
    // the file's name.
    std::string Write(Reader reader, uint32_t rate) {
        const std::vector<int16_t> tenth = Tone(4410, 2, 44100);
        switch (reader) {
        case Reader::kWave: dir_.Write("s.wav", AsText(PcmWave(2, rate, 16, Bytes(4 * 4410, 0)))); return "s.wav";
        case Reader::kOgg: dir_.Write("s.ogg", AsText(EncodeVorbis(tenth, 2, 44100, 1, rate))); return "s.ogg";
        case Reader::kTheora: {
            TheoraClip clip;
            clip.frames = 5;
            const Bytes movie = EncodeTheora(clip);
            dir_.Write("m.ogv", AsText(WithSoundBeside(movie, EncodeVorbis(tenth, 2, 44100, 1, rate))));
            return "m.ogv";
        }
        case Reader::kFfmpeg: {
            FfmpegClip clip;
            clip.kind = FfmpegKind::Avi;  // PCM, at any rate
            clip.frames = 5;
            clip.soundMilliseconds = 100;
            clip.soundRate = int(rate);
            EncodeWithFfmpeg(clip, dir_.path() + "/m.avi");
            return "m.avi";
        }
        }
        return "";
    }
    // What standard error says as the file is loaded as a sound, or as its
    // movie first plays; whether its sound plays.
    std::string LoadTelling(Reader reader, const std::string& file, bool* plays) {
        testing::internal::CaptureStderr();
        if (reader == Reader::kWave || reader == Reader::kOgg) {
            SetCreateSoundTypeBody(0);
            const int h = LoadSoundFromFileBody(file.c_str(), 1, -1);
            *plays = h >= 0;
            if (h >= 0) DeleteSoundBody(h, 0);
            return testing::internal::GetCapturedStderr();
        }
        const int g = LoadGraph(file.c_str());
        if (g >= 0) PlayMovieToGraph(g, 1);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_GE(g, 0) << said;
        *plays = g >= 0 && Movie(g)->soundHandle != -1;
        if (g >= 0) DeleteGraph(g, 0);
        return said;
    }
    static std::string AsText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
};

TEST_F(SoundRateRefusal, EveryReaderNamesTheRateInTheSameWords) {
    const struct {
        Reader reader;
        const char* name;
        std::string lead, tail;  // around "at N Hz, outside ..."
    } readers[] = {
        {Reader::kWave, "WAVE", "vorn: sound \"s.wav\": a WAVE sound ", "\n"},
        {Reader::kOgg, "Ogg Vorbis", "vorn: sound \"s.ogg\": an Ogg Vorbis sound ", "\n"},
        {Reader::kTheora, "Theora",
         "vorn: movie \"m.ogv\": its sound could not be read (an Ogg Vorbis sound ", "), so it plays silently\n"},
        {Reader::kFfmpeg, "FFmpeg", "vorn: movie \"m.avi\": its sound could not be read (a sound ",
         "), so it plays silently\n"},
    };
    for (const auto& r : readers) {
        for (const uint32_t rate : {768000u, 384000u, 250000u, 200001u, 99u, 50u}) {
            SCOPED_TRACE(std::string(r.name) + " at " + std::to_string(rate) + " Hz");
            bool plays = true;
            const std::string said = LoadTelling(r.reader, Write(r.reader, rate), &plays);
            EXPECT_EQ(said, r.lead + "at " + std::to_string(rate) +
                                " Hz, outside the 100 to 200000 Hz the player plays" + r.tail);
            EXPECT_FALSE(plays);
        }
        // The edges play, and nothing is said.
        for (const uint32_t rate : {100u, 200000u}) {
            SCOPED_TRACE(std::string(r.name) + " at " + std::to_string(rate) + " Hz");
            bool plays = false;
            EXPECT_EQ(LoadTelling(r.reader, Write(r.reader, rate), &plays), "");
            EXPECT_TRUE(plays);
        }
    }
}

}  // namespace
}  // namespace vorn::test
