// Playing, stopping and seeking stream sounds, their play position and the
// loop point (which turns a whole sound into a stream sound first).
#include <algorithm>

#include "media/base/log.h"
#include "media/sound/sound_buffer.h"
#include "media/sound/sound_play.h"
#include "media/sound/stream_sound_internal.h"
#include "platform/clock/clock.h"
#include "platform/text/text.h"

namespace vorn {

namespace {

// Starts, stops and seeks stream sounds, reads their position and sets their loop point. Since a
// sound may play through another record's buffer, play, stop and status calls first claim one with
// AcquireStreamBuffer. The prefilled flag ties this code to the pump: while it is set, the written
// data still matches the record and playing resumes from it; clearing it makes PrefillStreamSound
// seek the decoder and fill again. Code that moves the position therefore clears the flag before
// the next start.
void Rewind(SoundData& d) {
    d.reachedEnd = 0;
    d.partBytePosition = 0;
    d.playPosition = 0;
    d.loopJumpPending = 0;
    d.repeatCount = 0;
    d.currentPart = 0;
    d.prefilled = 0;
}

// Starts the claimed buffer after a prefill.
int StartStream(int handle, SoundData& d) {
    PrefillStreamSound(handle);
    SoundData* owner;
    SoundBuffer* buffer;
    if (AcquireStreamBuffer(handle, &owner, &buffer, 0) != 0) return -1;
    // The buffer loops whatever the play type, because the pump keeps refilling it and stops it
    // once the cursor has passed the end of the data.
    SoundBufferPlay(buffer, 1);
    d.playStartTime = int(clock::NowMilliseconds());
    return 0;
}

}  // namespace

int PlayStreamSoundBody(int handle, int playType, int fromTop) {
    SoundData* d = GetSoundData(handle);
    SoundData* owner;
    SoundBuffer* buffer;
    if (!d || !d->isStream || AcquireStreamBuffer(handle, &owner, &buffer, 1) != 0) return -1;
    if (!fromTop && CheckStreamSoundPlaying(handle) == 1) return 0;
    StopStreamSoundBody(handle);
    // Bit 2 separates looping type 3 from types 0 and 1: 1 ^ 3 is 2, while 0 ^ 1 is 1. Data
    // written past the end under the old type would not suit the new one, so the sound starts
    // over.
    if (((playType ^ d->playType) & 2) && d->reachedEnd) Rewind(*d);
    if (fromTop) {
        d->reachedEnd = 0;
        // At position 0 the buffer still holds the opening of the sound, so an existing prefill is
        // kept.
        if (d->playPosition != 0) Rewind(*d);
    }
    // Set before the start, since the prefill can already reach the end of a short sound and then
    // chooses by playType whether to loop.
    d->playType = playType;
    if (StartStream(handle, *d) != 0) return -1;
    if (playType == 0) WaitForSoundEnd(handle);
    return 0;
}

int StopStreamSoundBody(int handle) {
    // Brings the position up to date while the buffer is still claimed, so that a later play or
    // time query starts from where the sound stopped.
    UpdateStreamPlayPosition(handle, -1);
    SoundData* d = GetSoundData(handle);
    SoundData* owner;
    SoundBuffer* buffer;
    if (!d || AcquireStreamBuffer(handle, &owner, &buffer, 0) != 0) return 0;
    // Gives a borrowed buffer back, leaving it free for another sound that shares it.
    if (owner != d) owner->currentUser = -1;
    int status = 0;
    if (SoundBufferGetStatus(buffer, &status) == 0 && (status & 1)) SoundBufferStop(buffer);
    return 0;
}

int CheckStreamSoundPlaying(int handle) {
    SoundData* owner;
    SoundBuffer* buffer;
    if (AcquireStreamBuffer(handle, &owner, &buffer, 0) != 0) return 0;
    int status = 0;
    return SoundBufferGetStatus(buffer, &status) == 0 ? (status & 1) : 0;
}

int GetStreamSoundCurrentTime(int handle) {
    UpdateStreamPlayPosition(handle, -1);
    SoundData* d = GetSoundData(handle);
    if (!d || d->format.avgBytesPerSec == 0) return -1;
    // In integers: a double's rounding shows hours in.
    const int64_t ms = d->playPosition * 1000 / d->format.avgBytesPerSec;
    // The cursor can run on into the silence written after the data, so the time is capped at the
    // sound's length.
    return int(std::min<int64_t>(ms, GetSoundTotalTimeBody(handle)));
}

int SetStreamSoundCurrentTime(int milliseconds, int handle) {
    SoundData* d = GetSoundData(handle);
    if (!d || !d->isStream || milliseconds < 0) return -1;
    int part = 0;
    int64_t remaining = milliseconds;
    while (part < d->partCount) {
        const int64_t duration = stream_detail::PartDurationMs(*d, part);
        // With parts of 2000 and 3000 ms, 2500 ms lands 500 ms into part 1, and exactly 2000 ms at
        // its start. A time at or past the total returns -1 before anything has changed.
        if (duration > remaining) break;
        remaining -= duration;
        ++part;
    }
    if (part >= d->partCount) return -1;
    // A playing sound goes on from the new place at once.
    const bool playing = CheckStreamSoundPlaying(handle) == 1;
    // Must come before the new position is stored, because stopping adds the cursor's movement to
    // playPosition.
    if (playing) StopStreamSoundBody(handle);
    const int align = std::max<int>(d->format.blockAlign, 1);
    d->repeatCount = 0;
    d->loopJumpPending = 0;
    d->currentPart = part;
    // In integers, as the time is read back: a double's thousandth rounds
    // hours in to the millisecond before.
    d->playPosition = int64_t(d->format.avgBytesPerSec) * milliseconds / 1000;
    d->playPosition -= d->playPosition % align;
    // Whole frames only, so channels and bytes never swap.
    const int64_t position = int64_t(d->format.samplesPerSec) * remaining * align / 1000;
    // Counted from the start of the part, while playPosition counts from the start of the sound.
    // In the example above, with 44100 Hz and 4-byte frames, they are 88200 and 441000.
    d->partBytePosition = position - position % align;
    d->prefilled = 0;
    if (playing) StartStream(handle, *d);
    return 0;
}

int SetStreamSoundLoopPoint(int loopSample, int handle) {
    SoundData* d = GetSoundData(handle);
    if (!d || loopSample < 0 || loopSample >= GetSoundSampleCount(handle)) return -1;
    if (!d->isStream) {
        // The same handle becomes a stream sound of the PCM it holds.
        std::vector<uint8_t> image;
        if (!d->pcmData ||
            BuildWaveFileImage(&image, &d->format, int(acm::kWaveFormatBytes), d->pcmData->data(), d->pcmSize) != 0) {
            LogAdd(text::Sjis("ストリームサウンドハンドルの作成に失敗しました\n"));
            return -1;
        }
        // Deleting frees the record and its PCM, which is why the image was built first. From here
        // on a failure leaves the handle without a sound.
        DeleteSoundBody(handle, 0);
        if (AddSoundData(handle) != handle ||
            AddStreamSoundMemory(image.data(), int(image.size()), 0, handle, 0, -1) != 0) {
            LogAdd(text::Sjis("ストリームサウンドハンドルの作成に失敗しました\n"));
            if (GetSoundData(handle)) DeleteSoundBody(handle, 0);
            return -1;
        }
        // The old pointer belonged to the deleted record, so the new one is looked up.
        d = GetSoundData(handle);
    }
    if (d->partCount > 1) {
        LogAdd(text::Sjis(
            "二つ以上の音声ファイルから作成されたサウンドハンドルにループポイントを指定する事は出来ません\n"));
        return -1;
    }
    StreamSoundPart& p = d->parts[0];
    p.loopStartSample = loopSample;
    // A repeat of -1 makes AdvanceStreamPart return to loopStartSample each time the data runs
    // out, whatever the play type.
    p.repeat = -1;
    // The decoder takes the loop point in bytes: sample 1000 with 4-byte frames is 4000.
    p.decoder.loopTarget = int64_t(loopSample) * std::max<int>(d->format.blockAlign, 1);
    return 0;
}

int SetSoundLoopTimeBody(int milliseconds, int handle) {
    SoundData* d = GetSoundData(handle);
    if (!d) return -1;
    // A negative time becomes a negative sample, which SetStreamSoundLoopPoint refuses, as it does
    // one at or past the end.
    return SetStreamSoundLoopPoint(SamplesOfTime(d->format.samplesPerSec, milliseconds), handle);
}

}  // namespace vorn
