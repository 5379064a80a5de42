// Buffer creation and the per-handle operations; stream sounds are passed to
// their own versions.
#include <algorithm>

#include "media/base/log.h"
#include "media/sound/sound_buffer.h"
#include "media/sound/sound_play.h"
#include "platform/audio/mixer.h"
#include "platform/text/text.h"

namespace vorn {

namespace {

// Creates the playback buffers behind a sound handle and carries out the calls that set its
// volume, rate and position, stop it or ask about it. A whole sound has up to
// kSoundBuffersPerHandle buffers over the same PCM, so it can overlap itself; a stream sound has
// one six-second buffer that the pump refills. CreateSoundBuffers records which kind it is, and
// the time, stop and status calls branch on that. Volume and rate go straight to the buffers in
// use.
constexpr uint32_t kStreamBufferFlags = 0x180E2;
constexpr uint32_t kSoundBufferFlags = 0x80E2;
constexpr uint32_t kPlainBufferFlags = 0xC2;

// Bit 0 of the status is the playing flag. A status that cannot be read counts as not playing.
bool BufferPlaying(SoundBuffer* b) {
    int status = 0;
    return SoundBufferGetStatus(b, &status) == 0 && (status & 1);
}

// Whether the rate is refused for the first time in this sound's life (and
// so is to be logged); remembers it.
bool FirstRefusal(SoundData* d, int hz) {
    std::vector<int>& seen = d->refusedRates;
    const auto at = std::lower_bound(seen.begin(), seen.end(), hz);
    if (at != seen.end() && *at == hz) return false;
    // Inserting at the lower bound keeps the list sorted and free of duplicates, which the binary
    // search above relies on.
    seen.insert(at, hz);
    return true;
}

}  // namespace

int CreateSoundBuffers(const WaveFormat& format, int size, int isStream, int count, int handle,
                       audio::PcmBlock* pcm) {
    SoundData* d = GetSoundData(handle);
    if (!d) return -1;
    const int align = std::max<int>(format.blockAlign, 1);
    if (isStream) {
        // Six seconds; the stream geometry needs the byte rate to be whole frames.
        const int64_t rate = int64_t(format.samplesPerSec) * format.blockAlign;
        // The product is 64-bit and capped, so a huge rate cannot overflow the int size. At 44100
        // Hz with 4-byte frames it is 176400 * 6 = 1058400 bytes.
        const SoundBufferDesc desc{36, kStreamBufferFlags, int(std::min<int64_t>(rate * 6, 0x7FFFFFFF)), format};
        if (rate <= 0 || format.avgBytesPerSec != rate || SoundBufferCreate(&d->buffers[0], desc) != 0) {
            LogAdd(text::Sjis("ストリーム風サウンドバッファの作成に失敗しました\n"));
            return -1;
        }
        d->bufferCount = 1;
    } else {
        // An empty sound still gets one silent frame to play.
        const int bytes = std::max(size, align);
        SoundBufferDesc desc{36, kSoundBufferFlags, bytes, format, pcm};
        if (SoundBufferCreate(&d->buffers[0], desc) != 0) {
            // The second try changes only the flags; size, format and any PCM block stay the same.
            desc.flags = kPlainBufferFlags;
            if (SoundBufferCreate(&d->buffers[0], desc) != 0) {
                LogAdd(text::Sjis("DirectSoundBuffer の作成に失敗しました\n"));
                return -1;
            }
        }
        const int wanted = std::clamp(count, 1, kSoundBuffersPerHandle);
        int made = 1;
        while (made < wanted && SoundBufferDuplicate(&d->buffers[0], &d->buffers[size_t(made)]) == 0) ++made;
        // A refused duplicate is no failure: the sound keeps the copies made so far, at least the
        // first.
        d->bufferCount = made;
    }
    d->isStream = isStream ? 1 : 0;
    if (d->isStream) {
        SoundState& s = GetSoundState();
        // ProcessStreamSounds walks this list, so a stream sound missing from it would get no
        // refills. DeleteSoundBody unlinks it.
        HandleListInsert(&s.streamHead, &d->listNode, handle, nullptr);
    }
    return 0;
}

int SoundVolumeAttenuation(int volume) { return audio::AttenuationOfScale(volume); }

int SetSoundVolumeBody(int volume, int handle) {
    SoundData* d = GetSoundData(handle);
    if (!d) return -1;
    const int attenuation = SoundVolumeAttenuation(volume);
    for (SoundBuffer& b : d->buffers)
        if (b.inUse) SoundBufferSetVolume(&b, attenuation);
    return 0;
}

int SetSoundFrequencyBody(int frequency, int handle) {
    SoundData* d = GetSoundData(handle);
    if (!d) return -1;
    const int hz = frequency == -1 ? 0 : frequency;
    // 0 plays at the recorded rate like -1; other rates only inside the
    // range the platform plays, else the buffers keep their rate.
    if (hz != 0 && (hz < audio::kMinFrequency || hz > audio::kMaxFrequency)) {
        // Only the first request for a given bad rate is logged per sound, so a program that
        // repeats it does not flood the log; each one still returns -1.
        if (FirstRefusal(d, hz))
            LogFmtAdd(text::Sjis("再生周波数 %d Hz は範囲外です（%d から %d Hz まで） in SetSoundFrequency"), frequency,
                      audio::kMinFrequency, audio::kMaxFrequency);
        return -1;
    }
    for (SoundBuffer& b : d->buffers)
        if (b.inUse) SoundBufferSetFrequency(&b, hz);
    return 0;
}

int SetSoundCurrentTimeBody(int milliseconds, int handle) {
    SoundData* d = GetSoundData(handle);
    if (!d) return -1;
    if (d->isStream) return SetStreamSoundCurrentTime(milliseconds, handle);
    const int align = std::max<int>(d->format.blockAlign, 1);
    const double bytes = double(d->format.samplesPerSec) * milliseconds * 0.001 * align;
    // Whole frames only: a cursor inside a frame would swap channels and bytes.
    int position = int(std::clamp(bytes, 0.0, 2147483647.0));
    // At 22050 Hz with 4-byte frames, 5 ms is 441 bytes, cut here to 440. A negative time has
    // already been clamped to 0.
    position -= position % align;
    for (int i = 0; i < d->bufferCount; ++i) {
        SoundBuffer& b = d->buffers[size_t(i)];
        int status = 0;
        if (SoundBufferGetStatus(&b, &status) != 0) return -1;
        // The first idle buffer takes the position; playing ones are left alone, and when all of
        // them play the result is -1.
        if (status & 1) continue;
        SoundBufferSetCurrentPosition(position, &b);
        return 0;
    }
    return -1;
}

int StopSoundBody(int handle) {
    SoundData* d = GetSoundData(handle);
    if (!d) return -1;
    if (d->isStream) return StopStreamSoundBody(handle);
    for (int i = 0; i < d->bufferCount; ++i) {
        SoundBuffer& b = d->buffers[size_t(i)];
        int status = 0;
        if (SoundBufferGetStatus(&b, &status) != 0) return -1;
        if (status & 1) SoundBufferStop(&b);
    }
    return 0;
}

int GetSoundCurrentTimeBody(int handle) {
    SoundData* d = GetSoundData(handle);
    if (!d) return -1;
    if (d->isStream) return GetStreamSoundCurrentTime(handle);
    int cursor = 0;
    // currentBuffer is the copy PlaySoundHandleBody chose last, so the time of older overlapping
    // copies is not reported.
    if (SoundBufferGetCurrentPosition(&d->buffers[size_t(d->currentBuffer)], &cursor) != 0) return -1;
    const double perSecond = double(d->format.blockAlign) * d->format.samplesPerSec;
    // 264600 bytes at 176400 per second read back as 1500 ms. A zero rate gives 0 instead of a
    // division by zero.
    return perSecond > 0 ? int(cursor * 1000.0 / perSecond) : 0;
}

int CheckSoundPlayingBody(int handle) {
    SoundData* d = GetSoundData(handle);
    if (!d) return -1;
    if (d->isStream) return CheckStreamSoundPlaying(handle);
    for (int i = 0; i < d->bufferCount; ++i)
        if (BufferPlaying(&d->buffers[size_t(i)])) return 1;
    return 0;
}

}  // namespace vorn
