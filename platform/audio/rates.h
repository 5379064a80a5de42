// The rates a sound plays at, and the one wording that names a sound
// refused for its rate, whatever read it: the sound loaders, a Theora
// movie's Vorbis sound and the sound of any other movie.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorn::audio {

constexpr int kMinFrequency = 100;
constexpr int kMaxFrequency = 200000;

constexpr bool RatePlays(int64_t rate) {
    return rate >= kMinFrequency && rate <= kMaxFrequency;
}

// "an Ogg Vorbis sound at 250000 Hz, outside the 100 to 200000 Hz the
// player plays", `sound` naming what was read.
inline std::string RateRefusal(std::string_view sound, int64_t rate) {
    return std::string(sound) + " at " + std::to_string(rate) + " Hz, outside the " +
           std::to_string(kMinFrequency) + " to " + std::to_string(kMaxFrequency) + " Hz the player plays";
}

}  // namespace vorn::audio
