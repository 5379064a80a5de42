/*
 * Turns the frames decoded from a stream's links into packed samples at one output rate. Plan lays
 * the links end to end on two time lines, input and output, and Seek and OutputOf translate
 * between them. Take accepts each decoded block; a link at another rate passes through the
 * resampler and Emit into held_, which TakeHeld drains. The counters made_ and fed_ run from the
 * current link's start, even after a seek. When the data runs out, End has to come before the last
 * TakeHeld, or a resampled link loses its tail.
 */
#include "media/sound/ogg_links.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>

#include "media/sound/vorbis_pcm.h"

namespace vorn::sound_detail {

namespace {

constexpr int64_t kMost = std::numeric_limits<int64_t>::max();

// Damaged granule positions can state any length: sums stop at the top.
int64_t Added(int64_t a, int64_t b) { return a > kMost - b ? kMost : a + b; }

// The last link of `links` whose start (by `start`) is at most at.
template <class Links, class Start>
auto LastFrom(Links& links, int64_t at, Start start) {
    // Needs the starts in ascending order, as Plan builds them. Where an empty link shares its
    // start with the next, the later one wins: with starts 0, 100, 100, position 100 gives the
    // third link.
    auto it = std::upper_bound(links.begin(), links.end(), at,
                               [&](int64_t v, const auto& link) { return v < start(link); });
    return it == links.begin() ? links.end() : std::prev(it);
}

// vorbisfile's seek can land past the sample in a later link whose blocks
// are not the first link's size: it starts further back then, and decodes
// on to the sample.
int SeekExactly(OggVorbis_File* file, int64_t sample, int64_t linkStart) {
    constexpr int64_t kLongestBlock = 8192;
    // Tries the sample itself first, then 8192, 16384 and so on before it, never before the link's
    // start, so the retries end there at the latest.
    for (int64_t back = 0;; back = back ? 2 * back : kLongestBlock) {
        const int64_t from = std::max(linkStart, sample - back);
        if (const int result = ov_pcm_seek(file, from); result != 0) return result;
        int64_t left = sample - ov_pcm_tell(file);
        if (left < 0 && from > linkStart) continue;
        if (left < 0) return OV_EINVAL;
        // A hole yields no frames, so left does not shrink; the cap of 64 ends the loop on data
        // that gives nothing else.
        for (int holes = 0; left > 0 && holes < 64;) {
            float** pcm = nullptr;
            int section = 0;
            // Asking for no more than left keeps the decoder from running past the sample, so left
            // ends at exactly 0.
            const long got = ov_read_float(file, &pcm, int(std::min<int64_t>(left, 4096)), &section);
            if (got == OV_HOLE) {
                ++holes;
                continue;
            }
            if (got <= 0) return OV_EINVAL;
            left -= got;
        }
        return left == 0 ? 0 : OV_EINVAL;
    }
}

}  // namespace

bool OggLinks::Plan(OggVorbis_File* file, int outRate, int outChannels, int width) {
    links_.clear();
    Restart();
    outRate_ = outRate;
    outChannels_ = outChannels;
    width_ = width;
    int64_t in = 0, out = 0;
    for (long k = 0; k < ov_streams(file); ++k) {
        const ogg_int64_t n = ov_pcm_total(file, int(k));
        const vorbis_info* info = ov_info(file, int(k));
        if (n < 0 || !info || info->rate <= 0) return false;
        Link link{in, n, out, n, info->rate};
        // Each link is converted on its own, so rounding in one link's length shifts the starts
        // after it but not their own lengths.
        if (info->rate != outRate) link.outCount = Resampler::OutputFrames(n, int(info->rate), outRate);
        links_.push_back(link);
        in = Added(in, n);
        out = Added(out, link.outCount);
    }
    return !links_.empty();
}

int64_t OggLinks::Samples() const { return links_.empty() ? 0 : Added(links_.back().outStart, links_.back().outCount); }

int64_t OggLinks::OutputOf(int64_t input) const {
    const auto link = LastFrom(links_, input, [](const Link& l) { return l.inStart; });
    if (link == links_.end()) return input;
    const int64_t into = input - link->inStart;
    if (link->rate == outRate_) return Added(link->outStart, into);
    return Added(link->outStart, Resampler::OutputFrames(into, int(link->rate), outRate_));
}

int OggLinks::Seek(OggVorbis_File* file, int64_t sample) {
    Restart();
    const auto link = LastFrom(links_, sample, [](const Link& l) { return l.outStart; });
    // Without a plan, or for a negative sample, the position goes to vorbisfile unchanged.
    if (link == links_.end()) return int(ov_pcm_seek(file, sample));
    const int64_t into = sample - link->outStart;
    const int section = int(link - links_.begin());
    if (link->rate == outRate_) {
        const int result = SeekExactly(file, link->inStart + into, link->inStart);
        if (result == 0) {
            current_ = section;
            currentRate_ = link->rate;
            // Setting current_ and the counters here lets the next Take carry on in this link
            // instead of calling Enter, which would zero them.
            made_ = fed_ = into;
        }
        return result;
    }
    // The resampler starts a little before the sample, where its output
    // lines up with a run from the link's start, and drops what it makes
    // up to the sample.
    if (into > link->outCount) return OV_EINVAL;  // past the end, as vorbisfile answers it
    const int rate = int(link->rate);
    const int64_t period = Resampler::Period(rate, outRate_);
    // Rounds down to a whole period, where input and output frames coincide. Take 48000 to 44100
    // with a period of 160 and a lead of 20: for into 1500, 1632 - 20 = 1612 rounds down to 1600.
    // The output period is 147, so made_ is 1470 and skip_ is 30.
    const int64_t start = std::max<int64_t>(0, into * rate / outRate_ - Resampler::Lead(rate, outRate_)) / period * period;
    const int64_t outPeriod = outRate_ / (rate / period);
    const int result = SeekExactly(file, link->inStart + start, link->inStart);
    if (result != 0) return result;
    if (!resampler_.Start(outChannels_, rate, outRate_)) return -1;
    current_ = section;
    currentRate_ = link->rate;
    fed_ = start;
    made_ = start / period * outPeriod;
    skip_ = into - made_;
    return 0;
}

void OggLinks::Restart() {
    resampler_.Stop();
    current_ = -1;
    currentRate_ = 0;
    made_ = fed_ = skip_ = 0;
    held_.clear();
    heldAt_ = 0;
}

int OggLinks::InputFrames(int frames) const {
    if (!resampler_.Active() || currentRate_ >= outRate_) return frames;
    // A slower link needs fewer frames: 1000 wanted at 44100 from 22050 asks for 500. The floor of
    // 1 keeps a small request from becoming a read of nothing; frames must be at least 1 for the
    // clamp's bounds to hold.
    return int(std::clamp<int64_t>(int64_t(frames) * currentRate_ / outRate_, 1, frames));
}

int OggLinks::TakeHeld(uint8_t* out, int frames) {
    const size_t frameBytes = size_t(outChannels_) * size_t(width_);
    const size_t bytes = std::min(size_t(std::max(frames, 0)) * frameBytes, held_.size() - heldAt_);
    if (bytes == 0) return 0;
    std::copy_n(held_.begin() + ptrdiff_t(heldAt_), bytes, out);
    heldAt_ += bytes;
    // Emptied only once drained, so that held_.empty() tells Take that nothing waits ahead of its
    // frames.
    if (heldAt_ == held_.size()) {
        held_.clear();
        heldAt_ = 0;
    }
    return int(bytes / frameBytes);
}

int OggLinks::Take(int section, long rate, const float* const* pcm, int channels, int frames, uint8_t* out) {
    // Also true for the first block after Restart, as current_ is -1 then. Enter may put the
    // previous link's tail into held_, and a new link at the output's rate then queues behind it.
    if (section != current_ || rate != currentRate_) {
        if (Enter(section, rate) != 0) return -1;
    }
    fed_ += frames;
    if (!resampler_.Active()) {
        made_ += frames;
        if (held_.empty()) {
            PackVorbisPcm(pcm, channels, frames, outChannels_, width_, out);
            return frames;
        }
        const size_t at = held_.size();
        held_.resize(at + size_t(frames) * size_t(outChannels_) * size_t(width_));
        PackVorbisPcm(pcm, channels, frames, outChannels_, width_, held_.data() + at);
        return 0;
    }
    // Two planes at most, so the resampling path relies on outChannels_ being 1 or 2.
    float* mixed[2] = {};
    for (int c = 0; c < outChannels_; ++c) {
        mixed_[size_t(c)].resize(size_t(frames));
        mixed[c] = mixed_[size_t(c)].data();
    }
    MixVorbisPcm(pcm, channels, frames, outChannels_, mixed);
    const int made = resampler_.Convert(mixed, frames);
    if (made < 0) return -1;
    const float* planes[2] = {resampler_.Out(0), outChannels_ > 1 ? resampler_.Out(1) : nullptr};
    Emit(planes, made);
    return 0;
}

bool OggLinks::End() { return Finish(); }

int OggLinks::Enter(int section, long rate) {
    // Comes before the fields change: Finish measures the old link's tail by current_,
    // currentRate_, fed_ and made_.
    Finish();
    current_ = section;
    currentRate_ = rate;
    made_ = fed_ = skip_ = 0;
    if (rate == outRate_) return 0;
    return resampler_.Start(outChannels_, int(rate), outRate_) ? 0 : -1;
}

// The link being resampled ends: what the resampler holds, then silence up
// to the length that the samples read make at the output's rate.
bool OggLinks::Finish() {
    if (!resampler_.Active()) return false;
    const int made = resampler_.Flush();
    if (made > 0) {
        const float* planes[2] = {resampler_.Out(0), outChannels_ > 1 ? resampler_.Out(1) : nullptr};
        Emit(planes, made);
    }
    // The length follows from the input actually read, capped by the planned one, so a link cut
    // short is not padded to its full length. If the input makes 2000 frames and made_ is 1990, 10
    // frames of silence follow.
    int64_t missing = std::min(Count(), Resampler::OutputFrames(fed_, int(currentRate_), outRate_)) - made_;
    const std::vector<float> silence(4096, 0.0f);
    const float* planes[2] = {silence.data(), silence.data()};
    while (missing > 0) {
        const int n = int(std::min<int64_t>(missing, int64_t(silence.size())));
        Emit(planes, n);
        missing -= n;
    }
    // With the resampler stopped, a second Finish returns false and adds nothing.
    resampler_.Stop();
    return true;
}

// Frames the resampler made: those a seek drops go, those past the link's
// length too, the others are held as the output's samples.
void OggLinks::Emit(const float* const* planes, int frames) {
    // Dropped frames still count in made_, which keeps it a position in the link. With skip_ 30,
    // made_ 1470 and 100 frames, 30 go and made_ is 1500; a Count of 1540 then keeps 40 of the
    // other 70.
    const int dropped = int(std::min<int64_t>(skip_, frames));
    skip_ -= dropped;
    made_ += dropped;
    const int kept = int(std::clamp<int64_t>(Count() - made_, 0, frames - dropped));
    if (kept <= 0) return;
    const float* from[2] = {planes[0] + dropped, outChannels_ > 1 ? planes[1] + dropped : nullptr};
    const size_t at = held_.size();
    held_.resize(at + size_t(kept) * size_t(outChannels_) * size_t(width_));
    PackVorbisPcm(from, outChannels_, kept, outChannels_, width_, held_.data() + at);
    made_ += kept;
}

// The current link's length in the output.
int64_t OggLinks::Count() const {
    // A section outside the plan has no known length, so kMost leaves Emit and Finish without a
    // cap.
    return current_ >= 0 && size_t(current_) < links_.size() ? links_[size_t(current_)].outCount : kMost;
}

}  // namespace vorn::sound_detail
