// The play-buffer layer: one call per mixer operation, each refusing a
// buffer that is not in use (create and duplicate: one that already is).
// Results 0, or -1.
#pragma once

#include <cstdint>

#include "media/sound/sound_data.h"
#include "platform/audio/pcm_block.h"

namespace vorn {

struct SoundBufferDesc {
    uint32_t size = 36;
    uint32_t flags = 0;
    int bytes = 0;
    WaveFormat format{};
    // When given, the buffer's memory: taken over (bytes aside) once the
    // buffer is made, so a decoded sound is held once.
    audio::PcmBlock* contents = nullptr;
};

int SoundBufferCreate(SoundBuffer* buffer, const SoundBufferDesc& desc);
// Shares source's memory; own cursor, volume and frequency.
int SoundBufferDuplicate(const SoundBuffer* source, SoundBuffer* buffer);
int SoundBufferRelease(SoundBuffer* buffer);
int SoundBufferPlay(SoundBuffer* buffer, int loop);
int SoundBufferStop(SoundBuffer* buffer);
// Bit 0 while playing.
int SoundBufferGetStatus(SoundBuffer* buffer, int* status);
int SoundBufferLock(int offset, SoundBuffer* buffer, int bytes, uint8_t** firstPtr, int* firstLen,
                    uint8_t** secondPtr, int* secondLen);
int SoundBufferUnlock(SoundBuffer* buffer, uint8_t* firstPtr, int firstLen, uint8_t* secondPtr, int secondLen);
int SoundBufferSetFrequency(SoundBuffer* buffer, int hz);  // 0: the recorded rate
int SoundBufferSetVolume(SoundBuffer* buffer, int volume);  // hundredths of a decibel
int SoundBufferSetCurrentPosition(int position, SoundBuffer* buffer);
// The play cursor in bytes.
int SoundBufferGetCurrentPosition(SoundBuffer* buffer, int* position);

}  // namespace vorn
