/*
 * Ties SoundBuffer records to the buffers of the device's mixer. Create and duplicate store the id
 * the mixer gives and set inUse; the other calls look the mixer up again, pass that id on and turn
 * its result into 0 or -1. Release clears the record, which may then be filled again. No mixer
 * pointer is kept, so a call made after the device has gone fails instead of reaching a dead
 * mixer.
 */
#include "media/sound/sound_buffer.h"

namespace vorn {

namespace {

// The common gate: null for a null or unused buffer, and also when no device is installed. inUse
// decides, not the id, since 0 is both a cleared record's value and an id that create accepts.
audio::Mixer* MixerOf(const SoundBuffer* b) {
    if (!b || !b->inUse) return nullptr;
    return SoundMixer();
}

}  // namespace

int SoundBufferCreate(SoundBuffer* buffer, const SoundBufferDesc& desc) {
    audio::Mixer* mixer = SoundMixer();
    if (!buffer || buffer->inUse || !mixer || desc.format.formatTag != acm::kTagPcm) return -1;
    audio::PcmFormat f{desc.format.channels, int(desc.format.samplesPerSec), desc.format.bitsPerSample};
    // The rate is compared as unsigned, so one too large for int is refused here before the mixer
    // gets the converted value. The block size given must also agree with the one worked out from
    // channels and bits.
    if (desc.format.samplesPerSec > uint32_t(audio::kMaxFrequency) || f.BlockAlign() != desc.format.blockAlign)
        return -1;
    // With contents given, desc.bytes is not used: the length comes with the adopted block.
    const int id = desc.contents ? mixer->Adopt(f, desc.contents) : mixer->Create(f, desc.bytes);
    if (id < 0) return -1;
    buffer->platformBuffer = id;
    buffer->inUse = 1;
    return 0;
}

int SoundBufferDuplicate(const SoundBuffer* source, SoundBuffer* buffer) {
    audio::Mixer* mixer = MixerOf(source);
    if (!mixer || !buffer || buffer->inUse) return -1;
    const int id = mixer->Duplicate(source->platformBuffer);
    if (id < 0) return -1;
    // The copy has its own id, so it needs its own release, apart from the source's.
    buffer->platformBuffer = id;
    buffer->inUse = 1;
    return 0;
}

int SoundBufferRelease(SoundBuffer* buffer) {
    if (!buffer || !buffer->inUse) return -1;
    // Without a device there is nothing to release in the mixer, but the record is still cleared
    // and the call succeeds.
    if (audio::Mixer* mixer = SoundMixer()) mixer->Release(buffer->platformBuffer);
    buffer->platformBuffer = 0;
    buffer->inUse = 0;
    return 0;
}

int SoundBufferPlay(SoundBuffer* buffer, int loop) {
    audio::Mixer* mixer = MixerOf(buffer);
    if (!mixer) return -1;
    // The mixer's answer is not looked at here: 0 says only that the buffer was in use and a mixer
    // was there. Stop, frequency, volume and set position do likewise.
    mixer->Play(buffer->platformBuffer, loop != 0);
    return 0;
}

int SoundBufferStop(SoundBuffer* buffer) {
    audio::Mixer* mixer = MixerOf(buffer);
    if (!mixer) return -1;
    mixer->Stop(buffer->platformBuffer);
    return 0;
}

int SoundBufferGetStatus(SoundBuffer* buffer, int* status) {
    audio::Mixer* mixer = MixerOf(buffer);
    if (!mixer) return -1;
    return mixer->Status(buffer->platformBuffer, status) == 0 ? 0 : -1;
}

int SoundBufferLock(int offset, SoundBuffer* buffer, int bytes, uint8_t** firstPtr, int* firstLen,
                    uint8_t** secondPtr, int* secondLen) {
    audio::Mixer* mixer = MixerOf(buffer);
    if (!mixer) return -1;
    audio::LockedRegion r;
    // On failure the four outputs keep what the caller had in them.
    if (mixer->Lock(buffer->platformBuffer, offset, bytes, &r) != 0) return -1;
    *firstPtr = r.first;
    *firstLen = r.firstBytes;
    *secondPtr = r.second;
    *secondLen = r.secondBytes;
    return 0;
}

int SoundBufferUnlock(SoundBuffer* buffer, uint8_t* firstPtr, int firstLen, uint8_t* secondPtr, int secondLen) {
    audio::Mixer* mixer = MixerOf(buffer);
    if (!mixer) return -1;
    // The region is put together again from the caller's values, so they should be the pointers
    // and lengths that the lock gave.
    return mixer->Unlock(buffer->platformBuffer, audio::LockedRegion{firstPtr, firstLen, secondPtr, secondLen}) == 0
               ? 0
               : -1;
}

int SoundBufferSetFrequency(SoundBuffer* buffer, int hz) {
    audio::Mixer* mixer = MixerOf(buffer);
    if (!mixer) return -1;
    mixer->SetFrequency(buffer->platformBuffer, hz);
    return 0;
}

int SoundBufferSetVolume(SoundBuffer* buffer, int volume) {
    audio::Mixer* mixer = MixerOf(buffer);
    if (!mixer) return -1;
    mixer->SetVolume(buffer->platformBuffer, volume);
    return 0;
}

int SoundBufferSetCurrentPosition(int position, SoundBuffer* buffer) {
    audio::Mixer* mixer = MixerOf(buffer);
    if (!mixer) return -1;
    mixer->SetPosition(buffer->platformBuffer, position);
    return 0;
}

int SoundBufferGetCurrentPosition(SoundBuffer* buffer, int* position) {
    audio::Mixer* mixer = MixerOf(buffer);
    if (!mixer) return -1;
    return mixer->GetPosition(buffer->platformBuffer, position) == 0 ? 0 : -1;
}

}  // namespace vorn
