/*
 * Keeps sound buffers as voices and mixes the playing ones into 16-bit stereo. A voice has its own
 * cursor, volume and rate but shares its memory with its duplicates. Control calls look the voice
 * up by id under the mixer's mutex, which Mix holds for its whole run, so changes fall between
 * mixes. Mix sums voices into a 32-bit accumulator through a loop specialised for each sample
 * format, adds the process-wide output sources if enabled, and clamps at the end. Cursors and
 * steps are 32.32 fixed point in frames.
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace vorn::audio {

bool PcmFormat::Valid() const {
    return (channels == 1 || channels == 2) && (bits == 8 || bits == 16) && rate >= kMinFrequency &&
           rate <= kMaxFrequency;
}

// Dividing by 2000 turns hundredths of a decibel into an amplitude exponent: -2000 (-20 dB) gives
// a tenth, 6554. The lowest volume gives exact 0 rather than a faint rest.
int32_t GainOfVolume(int hundredthsDb) {
    if (hundredthsDb <= kVolumeSilent) return 0;
    if (hundredthsDb >= 0) return 65536;
    return int32_t(std::lround(65536.0 * std::pow(10.0, hundredthsDb / 2000.0)));
}

int AttenuationOfScale(double volume) {
    // Written as a negated test so that NaN counts as silent too.
    if (!(volume > 0)) return kVolumeSilent;
    volume = std::min(volume, 255.0);
    // The factor 1000 is half of what GainOfVolume undoes, so amplitude follows the square root of
    // the scale: 127.5 gives -301, about 0.71 of full amplitude.
    return std::max(int(1000.0 * std::log10(volume / 255.0)), kVolumeSilent);
}

namespace {

struct OutputSources {
    std::mutex mutex;
    std::vector<std::shared_ptr<OutputSource>> list;
};

OutputSources& Sources() {
    // Left allocated for the life of the process, so a source detached during static destruction
    // still finds the list and its mutex.
    static OutputSources* sources = new OutputSources;
    return *sources;
}

}  // namespace

void AttachOutputSource(std::shared_ptr<OutputSource> source) {
    OutputSources& s = Sources();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.list.push_back(std::move(source));
}

// Mix holds the same mutex while it calls the sources, so once this returns no mixer is still
// inside the one removed. For that reason it must not be called from MixInto, and a source's
// destructor, which may run here, must not come back to this list.
void DetachOutputSource(const OutputSource* source) {
    OutputSources& s = Sources();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::erase_if(s.list, [&](const std::shared_ptr<OutputSource>& p) { return p.get() == source; });
}

// The clamp also keeps the rate above zero, as MixVoice divides by it.
Mixer::Mixer(int outputRate) : outputRate_(std::clamp(outputRate, 8000, 192000)) {}

// The caller must hold mutex_, and may use the pointer only while it does: Release can erase the
// voice afterwards.
Mixer::Voice* Mixer::Find(int id) {
    auto it = voices_.find(id);
    return it == voices_.end() ? nullptr : &it->second;
}

namespace {

uint8_t SilenceOf(const PcmFormat& format) { return format.bits == 8 ? 0x80 : 0; }

}  // namespace

// Takes the mutex itself, so a caller must not hold it already.
int Mixer::Add(std::shared_ptr<Memory> memory) {
    std::lock_guard<std::mutex> lock(mutex_);
    int id = nextId_++;
    voices_[id].memory = std::move(memory);
    return id;
}

int Mixer::Create(const PcmFormat& format, int bytes) {
    if (!format.Valid() || bytes < format.BlockAlign()) return -1;
    auto memory = std::make_shared<Memory>();
    memory->format = format;
    // Rounds down to whole frames: 10 bytes of 16-bit stereo become 8.
    const size_t size = size_t(bytes - bytes % format.BlockAlign());
    if (!memory->bytes.Reserve(size)) return -1;
    std::memset(memory->bytes.data(), SilenceOf(format), size);
    memory->bytes.SetSize(size);
    return Add(std::move(memory));
}

// Takes over the caller's block without copying it; on success *pcm is left empty. A block shorter
// than one frame becomes one frame of silence, since the mixing loops need at least one.
int Mixer::Adopt(const PcmFormat& format, PcmBlock* pcm) {
    // Cursors count bytes in ints.
    if (!format.Valid() || !pcm || pcm->size() > size_t(INT32_MAX)) return -1;
    const size_t align = size_t(format.BlockAlign());
    if (pcm->size() < align) {
        if (!pcm->Reserve(align)) return -1;
        std::memset(pcm->data(), SilenceOf(format), align);
        pcm->SetSize(align);
    }
    pcm->SetSize(pcm->size() - pcm->size() % align);
    auto memory = std::make_shared<Memory>();
    memory->format = format;
    memory->bytes = std::move(*pcm);
    return Add(std::move(memory));
}

std::shared_ptr<const PcmBlock> Mixer::Contents(int id) {
    std::lock_guard<std::mutex> lock(mutex_);
    Voice* v = Find(id);
    if (!v) return nullptr;
    // The pointer shares ownership of the whole Memory, so the bytes outlive a Release of the
    // buffer.
    return std::shared_ptr<const PcmBlock>(v->memory, &v->memory->bytes);
}

int Mixer::Duplicate(int source) {
    std::lock_guard<std::mutex> lock(mutex_);
    Voice* s = Find(source);
    if (!s) return -1;
    // A fresh voice, so the copy starts stopped, at full volume and unlocked, whatever the
    // source's state.
    Voice v;
    v.memory = s->memory;
    int id = nextId_++;
    voices_[id] = std::move(v);
    return id;
}

int Mixer::Release(int id) {
    std::lock_guard<std::mutex> lock(mutex_);
    return voices_.erase(id) ? 0 : -1;
}

// The cursor is left alone: play resumes where Stop left it, and a call on a playing buffer
// changes just the loop flag.
int Mixer::Play(int id, bool loop) {
    std::lock_guard<std::mutex> lock(mutex_);
    Voice* v = Find(id);
    if (!v) return -1;
    v->playing = true;
    v->looping = loop;
    return 0;
}

int Mixer::Stop(int id) {
    std::lock_guard<std::mutex> lock(mutex_);
    Voice* v = Find(id);
    if (!v) return -1;
    v->playing = false;
    return 0;
}

// The looping flag is reported only while playing, though the voice remembers it after a stop.
int Mixer::Status(int id, int* status) {
    std::lock_guard<std::mutex> lock(mutex_);
    Voice* v = Find(id);
    if (!v) return -1;
    *status = v->playing ? (kStatusPlaying | (v->looping ? kStatusLooping : 0)) : 0;
    return 0;
}

int Mixer::SetPosition(int id, int bytePosition) {
    std::lock_guard<std::mutex> lock(mutex_);
    Voice* v = Find(id);
    if (!v || bytePosition < 0) return -1;
    const Memory& m = *v->memory;
    // A position inside a frame moves back to its start: byte 10 of 16-bit stereo is frame 2,
    // which GetPosition reports as 8.
    uint64_t frame = uint64_t(bytePosition / m.format.BlockAlign());
    uint64_t frames = m.bytes.size() / size_t(m.format.BlockAlign());
    if (frame >= frames) return -1;
    v->position = frame << 32;
    return 0;
}

int Mixer::GetPosition(int id, int* playCursor) {
    std::lock_guard<std::mutex> lock(mutex_);
    Voice* v = Find(id);
    if (!v) return -1;
    *playCursor = int(v->position >> 32) * v->memory->format.BlockAlign();
    return 0;
}

int Mixer::SetFrequency(int id, int hz) {
    std::lock_guard<std::mutex> lock(mutex_);
    Voice* v = Find(id);
    if (!v || (hz != 0 && (hz < kMinFrequency || hz > kMaxFrequency))) return -1;
    // The 0 is stored as such and resolved when read, so GetFrequency answers the recorded rate
    // and not 0.
    v->frequency = hz;
    return 0;
}

int Mixer::GetFrequency(int id, int* hz) {
    std::lock_guard<std::mutex> lock(mutex_);
    Voice* v = Find(id);
    if (!v) return -1;
    *hz = v->frequency ? v->frequency : v->memory->format.rate;
    return 0;
}

int Mixer::SetVolume(int id, int hundredthsDb) {
    std::lock_guard<std::mutex> lock(mutex_);
    Voice* v = Find(id);
    if (!v || hundredthsDb < kVolumeSilent || hundredthsDb > 0) return -1;
    v->volume = hundredthsDb;
    // Worked out here once, so mixing needs no pow.
    v->gain = GainOfVolume(hundredthsDb);
    return 0;
}

int Mixer::GetVolume(int id, int* hundredthsDb) {
    std::lock_guard<std::mutex> lock(mutex_);
    Voice* v = Find(id);
    if (!v) return -1;
    *hundredthsDb = v->volume;
    return 0;
}

int Mixer::Lock(int id, int offset, int bytes, LockedRegion* region) {
    std::lock_guard<std::mutex> lock(mutex_);
    Voice* v = Find(id);
    if (!v || v->locked) return -1;
    const PcmBlock& mem = v->memory->bytes;
    const int size = int(mem.size());
    if (offset < 0 || offset >= size || bytes <= 0 || bytes > size) return -1;
    // In a buffer of 1000 bytes, 300 from offset 900 split into 100 up to the end and 200 from the
    // start. Both pieces lie back to back in staging.
    const int first = std::min(bytes, size - offset);
    const int second = bytes - first;
    v->staging.resize(size_t(bytes));
    std::memcpy(v->staging.data(), mem.data() + offset, size_t(first));
    if (second) std::memcpy(v->staging.data() + first, mem.data(), size_t(second));
    v->locked = true;
    v->lockOffset = offset;
    *region = LockedRegion{v->staging.data(), first, second ? v->staging.data() + first : nullptr, second};
    return 0;
}

int Mixer::Unlock(int id, const LockedRegion& region) {
    std::lock_guard<std::mutex> lock(mutex_);
    Voice* v = Find(id);
    // The region must be the one Lock gave, unchanged. A refused call leaves the buffer locked.
    if (!v || !v->locked || region.first != v->staging.data() ||
        size_t(region.firstBytes) + size_t(region.secondBytes) != v->staging.size() ||
        (region.secondBytes && region.second != v->staging.data() + region.firstBytes))
        return -1;
    PcmBlock& mem = v->memory->bytes;
    std::memcpy(mem.data() + v->lockOffset, region.first, size_t(region.firstBytes));
    if (region.secondBytes) std::memcpy(mem.data(), region.second, size_t(region.secondBytes));
    v->locked = false;
    // From here on the pointers Lock handed out are dead.
    v->staging.clear();
    v->staging.shrink_to_fit();
    return 0;
}

int Mixer::BufferCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return int(voices_.size());
}

namespace {

template <int Bits>
inline int32_t SampleAt(const uint8_t* p) {
    if constexpr (Bits == 8) {
        return (int32_t(p[0]) - 128) << 8;
    } else {
        return int16_t(uint16_t(p[0] | (p[1] << 8)));
    }
}

// Blends frame a towards b by frac / 65536, scales by gain and adds to both outputs; mono goes to
// each side alike. From 1000 to 2000 at frac 0x8000 gives 1500, and gain 32768 halves it to 750.
// The products need 64 bits.
template <int Bits, int Channels>
inline void MixOne(const uint8_t* a, const uint8_t* b, int32_t frac, int32_t gain, int32_t* acc) {
    int32_t left = SampleAt<Bits>(a);
    left += int32_t((int64_t(SampleAt<Bits>(b) - left) * frac) >> 16);
    int32_t right = left;
    if constexpr (Channels == 2) {
        right = SampleAt<Bits>(a + Bits / 8);
        right += int32_t((int64_t(SampleAt<Bits>(b + Bits / 8) - right) * frac) >> 16);
    }
    acc[0] += int32_t((int64_t(left) * gain) >> 16);
    acc[1] += int32_t((int64_t(right) * gain) >> 16);
}

// Outputs whose cursor frame has a next frame inside the buffer: no end or
// wrap tests in the loop; no interpolation while the cursor stays on whole
// frames at the recorded rate.
template <int Bits, int Channels>
void MixRun(const uint8_t* data, uint64_t& pos, uint64_t step, int32_t gain, int32_t* acc, int count) {
    constexpr int kBytes = Bits / 8 * Channels;
    // A step of exactly one frame keeps a zero fraction at zero, so one test covers the whole run.
    if (step == (uint64_t(1) << 32) && (pos & 0xFFFFFFFFu) == 0) {
        const uint8_t* a = data + (pos >> 32) * kBytes;
        for (int n = 0; n < count; ++n, a += kBytes) MixOne<Bits, Channels>(a, a, 0, gain, acc + 2 * n);
        pos += uint64_t(count) << 32;
        return;
    }
    for (int n = 0; n < count; ++n) {
        const uint8_t* a = data + (pos >> 32) * kBytes;
        MixOne<Bits, Channels>(a, a + kBytes, int32_t((pos >> 16) & 0xFFFF), gain, acc + 2 * n);
        pos += step;
    }
}

// Linear interpolation between the frame under the cursor and the next one
// (frame 0 again when looping, the same frame at the end of a single play).
template <int Bits, int Channels>
uint64_t MixFrames(const uint8_t* data, uint64_t frames, uint64_t pos, uint64_t step, int32_t gain,
                   bool looping, int32_t* acc, int count, bool* ended) {
    constexpr int kBytes = Bits / 8 * Channels;
    const uint64_t end = frames << 32;
    const uint64_t lastStart = (frames - 1) << 32;
    int n = 0;
    while (n < count) {
        if (pos < lastStart) {
            // Rounded up, this counts the outputs that start before the last frame. In a 10-frame
            // buffer at two frames per step, that is 5 from frame 0: 0, 2, 4, 6 and 8.
            const uint64_t run = (lastStart - pos + step - 1) / step;
            const int todo = int(std::min<uint64_t>(uint64_t(count - n), run));
            MixRun<Bits, Channels>(data, pos, step, gain, acc + 2 * n, todo);
            n += todo;
        } else {
            const uint8_t* a = data + (pos >> 32) * kBytes;
            MixOne<Bits, Channels>(a, looping ? data : a, int32_t((pos >> 16) & 0xFFFF), gain, acc + 2 * n);
            ++n;
            pos += step;
        }
        // A step may jump from before the last frame past the end.
        if (pos >= end) {
            // The rest of acc stays as it was, so the voice adds silence after its end.
            if (!looping) {
                *ended = true;
                return 0;
            }
            // A remainder, not one subtraction, because a step can be longer than a short buffer.
            // It keeps the fraction, so the loop point stays smooth: 11.5 in 10 frames becomes
            // 1.5.
            pos %= end;
        }
    }
    return pos;
}

using MixFn = uint64_t (*)(const uint8_t*, uint64_t, uint64_t, uint64_t, int32_t, bool, int32_t*, int, bool*);
// Indexed by (bits == 16) * 2 + (channels == 2).
constexpr MixFn kMixers[4] = {MixFrames<8, 1>, MixFrames<8, 2>, MixFrames<16, 1>, MixFrames<16, 2>};

}  // namespace

void Mixer::MixVoice(Voice& v, int32_t* acc, int frames) {
    const Memory& m = *v.memory;
    const uint64_t count = m.bytes.size() / size_t(m.format.BlockAlign());
    const int rate = v.frequency ? v.frequency : m.format.rate;
    // Source frames per output frame: 22050 Hz into 44100 gives 0x80000000, half a frame.
    const uint64_t step = (uint64_t(rate) << 32) / uint64_t(outputRate_);
    bool ended = false;
    MixFn fn = kMixers[(m.format.bits == 16) * 2 + (m.format.channels == 2)];
    v.position = fn(m.bytes.data(), count, v.position, step, v.gain, v.looping, acc, frames, &ended);
    if (ended) {
        // A single play that ran out stops with its cursor back at the start.
        v.playing = false;
        v.position = 0;
    }
}

// Runs with mutex_ held, then takes the source list's mutex inside it. A source's MixInto must
// therefore not call back into this mixer's locking methods.
void Mixer::Mix(int16_t* out, int frames) {
    if (frames <= 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    accumulator_.assign(size_t(frames) * 2, 0);
    // A silent voice still moves on: its gain is 0, not skipped.
    for (auto& [id, v] : voices_)
        if (v.playing) MixVoice(v, accumulator_.data(), frames);
    if (mixesOutputSources_) {
        OutputSources& s = Sources();
        std::lock_guard<std::mutex> sources(s.mutex);
        for (auto& source : s.list) source->MixInto(accumulator_.data(), frames, outputRate_);
    }
    // Clamping waits until everything is summed, so 30000 + 30000 - 30000 still comes out as
    // 30000.
    for (size_t i = 0; i < accumulator_.size(); ++i)
        out[i] = int16_t(std::clamp(accumulator_[i], -32768, 32767));
}

}  // namespace vorn::audio
