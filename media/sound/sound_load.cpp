// Loading sounds whole or as stream sounds, playing and deleting them.
#include <algorithm>
#include <cstring>
#include <span>
#include <string>

#include "media/base/load_report.h"
#include "media/base/log.h"
#include "media/sound/sound_buffer.h"
#include "media/sound/sound_play.h"
#include "media/system/window.h"
#include "platform/clock/clock.h"
#include "platform/text/text.h"

namespace vorn {

namespace {

// Turns files and memory images into sound handles, then plays, waits for and deletes them. A file
// is read whole and passes through the handed-over path into LoadFromImage, which decodes it into
// buffers or, when createType is not 0, makes a stream sound; the file loader opens stream sounds
// from the path itself. The reason for a failed load travels in one shared refusal slot, emptied
// before each attempt so that an old reason is not reported for a new file. Once a record has been
// added, a failed load deletes it again through Fail.
int Fail(int handle) {
    DeleteSoundBody(handle, 0);
    return -1;
}

// Leaves why the image is no sound for whoever names its file: what its
// decoder met, or else what its first bytes tell.
int Refuse(int handle, const void* image, int size) {
    const auto* bytes = static_cast<const uint8_t*>(image);
    SetLoadRefusalIfNone(RefusedDataReason(LoadedKind::kSound, std::span<const uint8_t>(bytes, size_t(std::min(size, 16)))));
    return Fail(handle);
}

// Copies the PCM into the first buffer; the duplicates share its memory.
int CopyPcm(SoundData& d) {
    SoundBuffer& b = d.buffers[0];
    const int bytes = std::max<int>(d.pcmSize, std::max<int>(d.format.blockAlign, 1));
    uint8_t *first = nullptr, *second = nullptr;
    int firstLen = 0, secondLen = 0;
    // The lock may come back as two pieces when the range wraps, so the copy below is split
    // between them. The length matches the size CreateSoundBuffers used, at least one frame even
    // for an empty sound.
    if (SoundBufferLock(0, &b, bytes, &first, &firstLen, &second, &secondLen) != 0) {
        Log("サウンドデータの転送に失敗しました_1");
        return -1;
    }
    const int n = std::min(firstLen, d.pcmSize);
    if (n > 0) std::memcpy(first, d.pcmData.data(), size_t(n));
    if (second && d.pcmSize > n) std::memcpy(second, d.pcmData.data() + n, size_t(std::min(secondLen, d.pcmSize - n)));
    if (SoundBufferUnlock(&b, first, firstLen, second, secondLen) != 0) {
        Log("サウンドデータの転送に失敗しました_2");
        return -1;
    }
    return 0;
}

// A sound from a whole file image; `handedOver`, when given, holds the
// image, and a stream sound keeps it rather than a copy.
int LoadFromImage(const void* image, int size, std::vector<uint8_t>* handedOver, int bufferCount, int ownerHandle) {
    SoundState& s = GetSoundState();
    // Taking the refusal also clears it. Refuse sets a reason only if none is there, so a leftover
    // one would hide the real cause.
    TakeLoadRefusal();
    if (!s.device) SetLoadRefusal(std::string(kNoSoundDevice));
    // An image of no bytes may come with a null pointer and is refused here. A buffer count out of
    // range is refused too, whereas LoadSoundFromFileBody clamps it first.
    if (!s.device || bufferCount > kSoundBuffersPerHandle || bufferCount < 1 || !image || size < 0) return -1;
    const int handle = AddSoundData(-1);
    if (handle < 0) return -1;
    if (s.createType != 0) {
        // Its first bytes tell why it is no sound, also once handed over.
        const auto* bytes = static_cast<const uint8_t*>(image);
        const std::vector<uint8_t> head(bytes, bytes + std::min(size, 16));
        if ((handedOver ? AddStreamSoundImage(std::move(*handedOver), 0, handle, s.createType, ownerHandle)
                        : AddStreamSoundMemory(image, size, 0, handle, s.createType, ownerHandle)) != 0)
            return Refuse(handle, head.data(), int(head.size()));
        // Filling the buffer now means the first play can start without waiting for the decoder.
        PrefillStreamSound(handle);
        return handle;
    }
    const StreamHandle ms = MemStreamOpen(image, size_t(size));
    SoundDecoder decoder;
    if (!ms || OpenSoundDecoder(SoundSource{*GetMemStreamOps(), ms}, &decoder) != 0) {
        if (ms) MemStreamClose(ms);
        Log("音声ファイルのＰＣＭへの変換に失敗しました");
        return Refuse(handle, image, size);
    }
    WaveFormat format{};
    std::vector<uint8_t> pcm;
    const int decoded = DecodeWholeSound(&decoder, &format, &pcm);
    // The decoder reads through the memory stream, so it is closed first. Both are closed whether
    // or not decoding succeeded.
    CloseSoundDecoder(&decoder);
    MemStreamClose(ms);
    if (decoded != 0 || pcm.size() > 0x7FFFFFFF) {
        Log("音声ファイルを格納するメモリ領域の確保に失敗しました");
        return Refuse(handle, image, size);
    }
    // The data itself was good at this point, so Fail is used and no refusal about its bytes is
    // left.
    if (CreateSoundBuffers(format, int(pcm.size()), 0, bufferCount, handle) != 0) return Fail(handle);
    SoundData* d = GetSoundData(handle);
    // CopyPcm reads the format, size and PCM from the record, so all three must be set before it
    // runs.
    d->format = format;
    d->pcmSize = int(pcm.size());
    // The PCM stays with the record after the copy because SetStreamSoundLoopPoint rebuilds a WAVE
    // image from it.
    d->pcmData = std::move(pcm);
    if (CopyPcm(*d) != 0) return Fail(handle);
    return handle;
}

}  // namespace

int SamplesOfTime(uint32_t rate, int milliseconds) {
    // 44100 Hz and 1500 ms give 66150. The clamp comes before the cast because converting a double
    // outside the int range is undefined; a negative time gives a negative count.
    return int(std::clamp(double(rate) * milliseconds * 0.001, -2147483648.0, 2147483647.0));
}

int LoadSoundFromMemoryImageBody(const void* image, int size, int bufferCount, int ownerHandle) {
    return LoadFromImage(image, size, nullptr, bufferCount, ownerHandle);
}

int LoadSoundFromImageHandedOverBody(std::vector<uint8_t>* image, int bufferCount, int ownerHandle) {
    // Moving the bytes out first leaves the caller's vector empty on failure as well as on
    // success.
    std::vector<uint8_t> taken = std::move(*image);
    image->clear();
    if (taken.size() > 0x7FFFFFFF) return -1;
    return LoadFromImage(taken.data(), int(taken.size()), &taken, bufferCount, ownerHandle);
}

int LoadSoundFromMemoryImageSingleBody(const void* image, int size, int ownerHandle) {
    return LoadSoundFromMemoryImageBody(image, size, 1, ownerHandle);
}

int LoadSoundFromFileBody(const char* path, int bufferCount, int ownerHandle) {
    SoundState& s = GetSoundState();
    if (!path) return -1;
    if (!s.device) {
        ReportLoadFailure(LoadedKind::kSound, path, kNoSoundDevice);
        SetLoadRefusal(std::string(kNoSoundDevice));
        return -1;
    }
    bufferCount = std::clamp(bufferCount, 1, kSoundBuffersPerHandle);
    std::vector<uint8_t> image;
    int handle = -1;
    TakeLoadRefusal();
    if (s.createType != 0) {
        handle = AddSoundData(-1);
        if (handle < 0) return -1;
        // Parts have no kind 1, so a createType of 1 opens the file as kind 2, which keeps its
        // bytes in memory.
        if (AddStreamSoundFile(path, 0, handle, s.createType == 1 ? 2 : s.createType, ownerHandle) == 0) {
            PrefillStreamSound(handle);
            return handle;
        }
        handle = Fail(handle);
    } else if (ReadWholeSoundFile(path, &image) != 0) {
        LogFmtAdd(text::Sjis("右記の音声ファイルのロードに失敗しました_1：%s"), path);
    } else {
        // This branch runs only with createType 0, where LoadFromImage makes no use of an owner,
        // hence the -1.
        handle = LoadSoundFromImageHandedOverBody(&image, bufferCount, -1);
        if (handle >= 0) return handle;
        LogFmtAdd(text::Sjis("右記の音声ファイルのロードに失敗しました_2：%s"), path);
    }
    std::string why = TakeLoadRefusal();
    if (why.empty()) why = "no such file, or it cannot be read";
    ReportLoadFailure(LoadedKind::kSound, path, why);
    SetLoadRefusal(std::move(why));  // for a caller that names the file otherwise
    return -1;
}

void WaitForSoundEnd(int handle) {
    while (ProcessMessageBody() == 0) {
        // Without a window the step does not pump the streams.
        ProcessStreamSounds();
        // Anything but 1 ends the wait, including the -1 of a handle deleted during the message
        // step. For a whole sound, the wait lasts until no copy is playing.
        if (CheckSoundPlayingBody(handle) != 1) return;
        clock::SleepMilliseconds(1);
    }
}

int PlaySoundHandleBody(int handle, int playType, int fromTop) {
    SoundData* d = GetSoundData(handle);
    if (!d) return -1;
    if (d->isStream) return PlayStreamSoundBody(handle, playType, fromTop);
    if (d->bufferCount < 1) return -1;
    int cursor = 0;
    SoundBuffer& last = d->buffers[size_t(d->currentBuffer)];
    // The position of the copy used last is kept so that a play without fromTop goes on from there
    // in the next buffer.
    if (last.inUse) SoundBufferGetCurrentPosition(&last, &cursor);
    // Copies are used in turn: with three buffers, 2 is followed by 0. A new play therefore cuts
    // off an earlier one only once the turn comes back to it.
    d->currentBuffer = (d->currentBuffer + 1) % d->bufferCount;
    SoundBuffer& b = d->buffers[size_t(d->currentBuffer)];
    int status = 0;
    if (SoundBufferGetStatus(&b, &status) != 0) return -1;
    if (status & 1) {
        if (!fromTop) return 0;
        SoundBufferStop(&b);
    }
    SoundBufferSetCurrentPosition(fromTop ? 0 : cursor, &b);
    if (SoundBufferPlay(&b, playType == 3) != 0) return -1;
    d->playStartTime = int(clock::NowMilliseconds());
    if (playType == 0) WaitForSoundEnd(handle);
    return 0;
}

int DeleteSoundBody(int handle, int flag) {
    SoundData* d = GetSoundData(handle);
    if (!d) return -1;
    if (d->isStream) StopStreamSoundBody(handle);
    else if (d->buffers[0].inUse) StopSoundBody(handle);
    if (!d->isStream) {
        for (SoundBuffer& b : d->buffers)
            if (b.inUse) SoundBufferRelease(&b);
        d->pcmData.clear();
    } else {
        if (d->bufferOwner != -1) {
            SoundData* owner = GetSoundData(d->bufferOwner);
            const int ownerHandle = d->bufferOwner;
            // The link is cleared before the owner is touched, so a later delete of this record
            // cannot lower userCount a second time.
            d->bufferOwner = -1;
            if (owner) {
                owner->userCount--;
                if (owner->currentUser == handle) owner->currentUser = -1;
                // The owner was deleted while others still played through its buffer. If this was
                // its last user the delete now completes; otherwise it returns again with the mark
                // still set.
                if (owner->deletePending) DeleteSoundBody(ownerHandle, flag);
            }
        }
        // Other stream sounds still play through this record's buffer, so the record and the
        // buffer stay until the last of them is deleted.
        if (d->userCount != 0) {
            d->deletePending = 1;
            return 0;
        }
    }
    HandleListUnlink(&d->listNode);
    for (int i = 0; i < 3; ++i) {
        StreamSoundPart& p = d->parts[size_t(i)];
        // Copied before the decoder is closed, because the source is closed through this copy
        // afterwards.
        const SoundSource source = p.decoder.source;
        if (p.decoder.isOpen) CloseSoundDecoder(&p.decoder);
        if (d->partOpenedHere[size_t(i)] && p.partKind == 3 && source.stream) source.ops.close(source.stream);
        if (p.reader.stream) MemStreamClose(p.reader.stream);
        p.reader = {};
        p.image.clear();
    }
    if (d->buffers[0].inUse) SoundBufferRelease(&d->buffers[0]);
    return FreeSoundData(handle);
}

int DeleteAllSoundsBody(int flag) {
    SoundState& s = GetSoundState();
    if (!s.device) return -1;
    for (int slot = 0; slot < kMaxSoundHandles; ++slot) {
        SoundData* d = s.slots[size_t(slot)].get();
        // A handle is the slot in the low 16 bits with check and the 0x1000 mark above it: slot 5
        // with check 3 is 0x10030005. The slot is read afresh each turn, since deleting one sound
        // can also free an owner whose delete was pending.
        if (d) DeleteSoundBody(slot | ((d->check | 0x1000) << 16), flag);
    }
    return 0;
}

}  // namespace vorn
