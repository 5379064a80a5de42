// The sound handle table: 4096 slots of SoundData records under type-2
// handles, the library-wide sound state (device, create type, decoded
// sample width, stream list) and the simple per-handle queries.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <utility>
#include <memory>
#include <vector>

#include "media/base/handle.h"
#include "media/sound/decoder.h"
#include "platform/acm/acm.h"
#include "platform/audio/device.h"
#include "platform/audio/pcm_block.h"

namespace vorn {

using WaveFormat = acm::WaveFormat;

constexpr int kMaxSoundHandles = 4096;
constexpr int kSoundBuffersPerHandle = 10;

// One source of a stream sound.
struct StreamSoundPart {
    int8_t repeat = 0;  // extra passes; -1 forever, restarting at loopStartSample
    int partKind = 0;   // 0 a WAVE image of decoded PCM, 2 the file bytes, 3 the caller's source
    std::vector<uint8_t> image;
    int imageSize = 0;
    SoundSource reader;  // a memory stream over image (kinds 0 and 2)
    int loopStartSample = 0;
    SoundDecoder decoder;
};

// Where the decoding of a stream sound stood at a position of its buffer.
struct StreamDecodeMark {
    int position = 0;  // buffer byte
    int part = 0;
    int repeatCount = 0;
    int64_t partBytePosition = 0;
};

// One play buffer: a mixer buffer id while in use.
struct SoundBuffer {
    int inUse = 0;
    int platformBuffer = 0;
};

struct SoundData {
    int check = 0;
    std::array<SoundBuffer, kSoundBuffersPerHandle> buffers{};
    WaveFormat format{};
    // Stream sounds.
    int isStream = 0;
    int playType = 0;
    int playStartTime = 0;
    int bufferOwner = 0;
    int userCount = 0;
    int currentUser = 0;
    int deletePending = 0;
    // The last sound that wrote into this record's own buffer: a sound that
    // gets the buffer after another has written into it must fill it anew.
    int lastUser = -1;
    int streamBufferSize = 0;
    int writePosition = 0;
    int windowStart = 0;
    std::array<StreamSoundPart, 3> parts;
    std::array<uint8_t, 3> partOpenedHere{};
    int partCount = 0;
    int currentPart = 0;
    int repeatCount = 0;
    // Positions in the sound's data, bytes unless said: a fed sound's pass
    // 2^31 (46 min 36 s of 192 kHz stereo).
    int64_t partBytePosition = 0;
    int64_t totalSamples = 0;
    int64_t playPosition = 0;
    int lastCursor = 0;
    uint8_t prefilled = 0;
    uint8_t endWritten = 0;
    uint8_t loopJumpPending = 0;
    uint8_t reachedEnd = 0;
    int64_t loopRestartOffset = 0;
    int endMark = 0;
    int endCursor = 0;
    int loopRestartMark = 0;
    // Loop restarts written while an earlier one was still pending (mark,
    // offset), oldest first: a short loop restarts several times within
    // the data written ahead.
    std::deque<std::pair<int, int64_t>> laterLoopRestarts;
    // The decoding state at the start of each fill and after each part
    // change or loop restart written since, oldest first (the first one at
    // or behind the play cursor): a sound whose shared buffer another sound
    // wrote into refills from where its cursor stood, not from where its
    // decoding had got to.
    std::deque<StreamDecodeMark> decodeMarks;
    HandleListNode listNode;
    // Whole sounds: the PCM is the first play buffer's memory, held once.
    int pcmSize = 0;
    std::shared_ptr<const audio::PcmBlock> pcmData;
    int bufferCount = 0;
    int currentBuffer = 0;
    // Rates refused so far, sorted, each logged once: a game may ask for
    // the same rate at every frame. It grows only by a rate never refused
    // before, which has its own log line anyway.
    std::vector<int> refusedRates;
};

struct SoundState {
    std::unique_ptr<audio::AudioDevice> device;  // absent: no sound at all
    std::array<std::unique_ptr<SoundData>, kMaxSoundHandles> slots;
    int liveCount = 0;
    int usedEnd = 0;
    int checkCounter = 0;
    int createType = 0;
    int decodedSampleWidth = 2;
    HandleListNode streamHead, streamTail;
};

SoundState& GetSoundState();

// Installs a device (the library start-up's seam) and resets the table, the
// create type and the sample width; 0, or -1 when one is already installed
// or device is null.
int StartSoundDevice(std::unique_ptr<audio::AudioDevice> device);
// Frees every record and drops the device; 0, or -1 without a device.
int EndSoundDevice();
// The device's mixer, or null without a device.
audio::Mixer* SoundMixer();

// The record of a live handle, or null (no device, bad shape, empty slot or
// stale check).
SoundData* GetSoundData(int handle);
// handle -1: a new handle; else a handle whose slot the caller has just
// emptied, rebuilt under the same value. The handle or -1.
int AddSoundData(int handle);
// Frees the record and empties its slot. 0, or -1 for a bad handle.
int FreeSoundData(int handle);

int SetCreateSoundTypeBody(int type);
int GetCreateSoundType();
int GetSoundFrequencyBody(int handle);
int GetSoundSampleCount(int handle);
int GetSoundTotalTimeBody(int handle);

}  // namespace vorn
