/*
 * Keeps the one sound state of the library and gives out the handles to its records. A handle
 * joins a slot number with a check value; GetSoundData compares both before it returns a record,
 * and the queries and FreeSoundData go through it. AddSoundData and FreeSoundData keep liveCount
 * and usedEnd in step with the slots, so slots should not be filled or emptied elsewhere. Starting
 * and ending the device both reset the whole table.
 */
#include "media/sound/sound_data.h"

#include <algorithm>
#include <climits>
#include <new>

#include "media/base/log.h"
#include "platform/text/text.h"

namespace vorn {

SoundState& GetSoundState() {
    static SoundState state;
    return state;
}

namespace {

void ResetTable(SoundState& s) {
    for (auto& slot : s.slots) slot.reset();
    s.liveCount = 0;
    s.usedEnd = 0;
    s.checkCounter = 0;
    s.createType = 0;
    s.decodedSampleWidth = 2;
    HandleListInit(&s.streamHead, &s.streamTail);
}

}  // namespace

int StartSoundDevice(std::unique_ptr<audio::AudioDevice> device) {
    SoundState& s = GetSoundState();
    if (s.device || !device) return -1;
    ResetTable(s);
    s.device = std::move(device);
    return 0;
}

int EndSoundDevice() {
    SoundState& s = GetSoundState();
    if (!s.device) return -1;
    // The records go first, with the decoders and PCM references they hold, while the device still
    // stands.
    ResetTable(s);
    s.device.reset();
    return 0;
}

audio::Mixer* SoundMixer() {
    SoundState& s = GetSoundState();
    return s.device ? &s.device->GetMixer() : nullptr;
}

SoundData* GetSoundData(int handle) {
    SoundState& s = GetSoundState();
    if (!s.device || !HandleShapeValid(handle, kHandleSound, kMaxSoundHandles)) return nullptr;
    SoundData* d = s.slots[size_t(HandleSlotOf(handle))].get();
    // A slot may have been given to a newer sound since: the check tells an old handle from the
    // present one.
    if (!d || d->check != HandleCheckOf(handle)) return nullptr;
    return d;
}

int AddSoundData(int handle) {
    SoundState& s = GetSoundState();
    if (s.liveCount >= kMaxSoundHandles) {
        LogAdd(text::Sjis("サウンドの数が許容量を越えました\n"));
        return -1;
    }
    int slot;
    if (handle == -1) {
        // New sounds take the slot at the used end, and gaps left by freed ones are searched from
        // slot 0 only once that end reaches 4096.
        slot = s.usedEnd;
        if (slot >= kMaxSoundHandles) {
            for (slot = 0; slot < kMaxSoundHandles && s.slots[size_t(slot)]; ++slot) {
            }
        }
    } else {
        // Only a handle of this table whose slot was just emptied.
        if (!HandleShapeValid(handle, kHandleSound, kMaxSoundHandles)) return -1;
        slot = HandleSlotOf(handle);
    }
    // Also refuses to rebuild a handle whose slot is still occupied.
    if (slot >= kMaxSoundHandles || s.slots[size_t(slot)]) return -1;
    auto record = std::unique_ptr<SoundData>(new (std::nothrow) SoundData());
    if (!record) {
        LogAdd(text::Sjis("メモリ領域の確保に失敗しました in AddSoundData"));
        return -1;
    }
    int check;
    if (handle == -1) {
        // Only new handles advance the counter; a rebuilt one keeps its old check, so that its
        // value stays the same.
        check = s.checkCounter;
        s.checkCounter = NextHandleCheck(s.checkCounter);
    } else {
        check = HandleCheckOf(handle);
    }
    record->check = check;
    s.slots[size_t(slot)] = std::move(record);
    s.liveCount++;
    // Any slot taken at or past the used end widens the range (also a
    // rebuilt handle's, which may lie past an end lowered by its delete).
    if (slot >= s.usedEnd) s.usedEnd = slot + 1;
    if (s.usedEnd < s.liveCount) s.usedEnd = s.liveCount;
    // Slot 5 with check 3 gives 0x10030005: the slot in the low 16 bits, the check above it, and
    // 0x1000 shifted up as the type mark.
    return handle == -1 ? (slot | ((check | 0x1000) << 16)) : handle;
}

int FreeSoundData(int handle) {
    SoundState& s = GetSoundState();
    if (!GetSoundData(handle)) return -1;
    const int slot = HandleSlotOf(handle);
    // Frees the record alone: SoundBuffer has no destructor, so mixer buffers still in use must be
    // released before this.
    s.slots[size_t(slot)].reset();
    s.liveCount--;
    // Freeing the last used slot also drops the gaps below it. With slots 0 to 2 used, freeing 1
    // leaves the end at 3; freeing 2 then lowers it to 1.
    if (slot == s.usedEnd - 1) {
        int end = 0;
        if (s.liveCount > 0)
            for (end = slot; end > 0 && !s.slots[size_t(end - 1)]; --end) {
            }
        s.usedEnd = end;
    }
    return 0;
}

int SetCreateSoundTypeBody(int type) {
    if (type < 0 || type > 3) return -1;
    GetSoundState().createType = type;
    return 0;
}

int GetCreateSoundType() { return GetSoundState().createType; }

int GetSoundFrequencyBody(int handle) {
    SoundData* d = GetSoundData(handle);
    return d ? int(d->format.samplesPerSec) : -1;
}

int GetSoundSampleCount(int handle) {
    SoundData* d = GetSoundData(handle);
    if (!d) return -1;
    if (d->isStream) return int(std::min<int64_t>(d->totalSamples, INT_MAX));
    // 176400 bytes of 16-bit stereo, 4 bytes a block, are 44100 samples. A block size of 0 gives 0
    // rather than a division by zero.
    return d->format.blockAlign ? d->pcmSize / d->format.blockAlign : 0;
}

int GetSoundTotalTimeBody(int handle) {
    SoundData* d = GetSoundData(handle);
    if (!d) return -1;
    // A stream's samples may pass what the count of samples gives.
    const double samples = d->isStream ? double(d->totalSamples) : GetSoundSampleCount(handle);
    if (d->format.samplesPerSec == 0) return 0;
    // Milliseconds, cut down to whole ones: 1000 samples at 44100 Hz give 22. The cap is applied
    // before the conversion, since a double past the range of int has no defined result there.
    return int(std::min(samples * 1000.0 / d->format.samplesPerSec, double(INT_MAX)));
}

}  // namespace vorn
