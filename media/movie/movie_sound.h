// A movie's sound as a stream sound that lasts its pass: the track of a
// movie file other than Theora, read as it plays (a few seconds of samples in
// the play buffer, none decoded before the first play), and the silence
// after a Theora movie's shorter sound.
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

// Silence after the one track of a stream sound up to micros from its
// start, none when the track lasts that long: a pass of the sound is then
// one of the movie, and a looping sound starts over at its end. 0, or -1
// when the sound takes no part of silence.
int PadMovieSound(int handle, int64_t micros);

}  // namespace vorn
