// The links of a chained Ogg Vorbis stream as the output's samples. A link
// at the output's rate is handed on as vorbisfile decodes it; one at another
// rate is resampled as it plays, to the length its own rate gives it at the
// output's, so that it keeps its pitch. Lengths, positions and seeks count
// the output's samples across all links.
#pragma once

#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <vector>

#include "media/sound/resampler.h"

namespace vorn::sound_detail {

class OggLinks {
  public:
    // Each link of the open file, for an output at outRate of outChannels
    // and samples of width bytes; false when a link's length is unknown.
    bool Plan(OggVorbis_File* file, int outRate, int outChannels, int width);
    // The output's samples, all links together.
    int64_t Samples() const;
    // The output sample at which vorbisfile's sample (counted across links)
    // stands.
    int64_t OutputOf(int64_t input) const;

    // To an output sample: what ov_pcm_seek answers.
    int Seek(OggVorbis_File* file, int64_t sample);
    // vorbisfile was put back to the start of the data by other means.
    void Restart();

    // Frames to ask vorbisfile for when up to frames are wanted: never more.
    int InputFrames(int frames) const;
    // Frames made by earlier reads and not yet handed out, up to frames
    // into out; 0 when there are none.
    int TakeHeld(uint8_t* out, int frames);
    // Frames that vorbisfile read of link `section` at its rate. Those of a
    // link at the output's rate go straight into out when nothing is held
    // before them: their count. Others are held for TakeHeld: 0. -1 when
    // the resampler fails.
    int Take(int section, long rate, const float* const* pcm, int channels, int frames, uint8_t* out);
    // The data ended: a link being resampled gives what it still holds.
    // false when no link was.
    bool End();

  private:
    struct Link {
        int64_t inStart = 0, inCount = 0;
        int64_t outStart = 0, outCount = 0;
        long rate = 0;
    };
    int Enter(int section, long rate);
    bool Finish();
    void Emit(const float* const* planes, int frames);
    int64_t Count() const;

    std::vector<Link> links_;
    int outRate_ = 0, outChannels_ = 1, width_ = 2;
    // The link whose samples come now, and how far it stands: output
    // samples made of it (handed on, held or dropped) and input samples
    // read, both from its start.
    int current_ = -1;
    long currentRate_ = 0;
    int64_t made_ = 0, fed_ = 0;
    // Output samples a seek drops before the one it landed on.
    int64_t skip_ = 0;
    Resampler resampler_;
    std::vector<float> mixed_[2];
    std::vector<uint8_t> held_;
    size_t heldAt_ = 0;
};

}  // namespace vorn::sound_detail
