// The sound track of a movie file other than Theora, as a stream sound that
// reads it as it plays: a few seconds of samples in the play buffer, none
// decoded before the first play.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vorn {

// What a movie and the reading of its sound track share, both under the
// library lock.
struct MovieSoundTrack {
    // The track's length, known once its reading has reached its end.
    int64_t milliseconds = -1;
    // A looping movie's sound goes on in silence after the track to the end
    // of the movie's pass, where the stream sound, played looping, starts
    // over with no gap of its own. The pass ends at passMicros when it is
    // known (-1 while not); a track read to its end before that goes on in
    // silence until the movie starts it over (openEnded).
    bool looping = false;
    int64_t passMicros = -1;
    bool openEnded = false;
};

// The stream sound of the track of a file on disk (UTF-8 path): its handle,
// or -1 with why in *why ("" when there is no sound device to play it on).
int LoadMovieTrackSound(const std::string& diskPath, std::shared_ptr<MovieSoundTrack> track, std::string* why);

}  // namespace vorn
