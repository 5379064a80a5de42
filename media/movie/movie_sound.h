// The sound track of a movie file other than Theora, as a stream sound that
// reads it as it plays: a few seconds of samples in the play buffer, none
// decoded before the first play.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vorn {

// The track's length, known once its reading has reached its end.
struct MovieSoundLength {
    int64_t milliseconds = -1;
};

// The stream sound of the track of a file on disk (UTF-8 path): its handle,
// or -1 with why in *why ("" when there is no sound device to play it on).
int LoadMovieTrackSound(const std::string& diskPath, std::shared_ptr<MovieSoundLength> length, std::string* why);

}  // namespace vorn
