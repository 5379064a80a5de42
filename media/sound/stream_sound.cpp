// Stream sounds: adding parts, the shared play buffer and the refill pump
// that keeps three to four seconds written ahead of the play cursor.
#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "media/base/load_report.h"
#include "media/base/log.h"
#include "media/file/stream.h"
#include "media/sound/sound_buffer.h"
#include "media/sound/sound_play.h"
#include "media/sound/stream_sound_internal.h"
#include "platform/text/text.h"

namespace vorn {

namespace {

// Turns encoded sources into parts of a sound and decides which of several sounds may write a play
// buffer they share. An adding call takes the next slot from NextStreamPart, opens a decoder in it
// and passes it to JoinStreamPart. Only there does partCount go up, so a slot given up earlier
// stays uncounted and the next attempt clears it. The first part fixes the format and either
// borrows another sound's buffer or creates one. AcquireStreamBuffer then hands that buffer from
// user to user through the owner's currentUser and lastUser.
void ClosePartSources(StreamSoundPart& p) {
    // The stream was opened over the image's bytes, so it is closed before they are freed.
    if (p.reader.stream) MemStreamClose(p.reader.stream);
    p.reader = {};
    p.image.clear();
    p.image.shrink_to_fit();
    p.imageSize = 0;
}

// Opens the part's reader over its image and the decoder over the reader.
int OpenPartOverImage(StreamSoundPart& p) {
    p.imageSize = int(p.image.size());
    const StreamHandle ms = MemStreamOpen(p.image.data(), p.image.size());
    if (!ms) return -1;
    p.reader = SoundSource{*GetMemStreamOps(), ms};
    if (OpenSoundDecoder(p.reader, &p.decoder) != 0) {
        ClosePartSources(p);
        return -1;
    }
    return 0;
}

bool SameFormat(const WaveFormat& a, const WaveFormat& b) {
    return a.formatTag == b.formatTag && a.channels == b.channels && a.samplesPerSec == b.samplesPerSec &&
           a.avgBytesPerSec == b.avgBytesPerSec && a.blockAlign == b.blockAlign &&
           a.bitsPerSample == b.bitsPerSample && a.extraSize == b.extraSize;
}

// The PCM length of a part in bytes, as its duration counts.
int64_t PartLength(const StreamSoundPart& p) {
    return p.decoder.kind == kDecoderAcm ? GetSoundDecoderLength(&p.decoder) : p.decoder.dataSize;
}

}  // namespace

namespace stream_detail {

int64_t PartDurationMs(const SoundData& d, int part) {
    // Bytes a second: 4 * 44100 = 176400 for 16-bit stereo, so a part of 441000 bytes lasts 2500
    // ms. A format still zeroed gives 0 instead of a division by zero.
    const double perSecond = double(d.format.blockAlign) * d.format.samplesPerSec;
    return perSecond > 0 ? int64_t(double(PartLength(d.parts[size_t(part)])) * 1000.0 / perSecond) : 0;
}

}  // namespace stream_detail

namespace {

// The sound's next part, cleared for kind partKind; NULL (logged) when the
// sound takes no more.
StreamSoundPart* NextStreamPart(SoundData* d, int handle, int partKind) {
    // An empty sound skips these checks: isStream may still be 0, as the borrowing branch of
    // JoinStreamPart sets it only later.
    if (d->partCount > 0) {
        if (!d->isStream) {
            Log("ストリーム風サウンドではないサウンドデータが渡されました in AddSreamSound\n");
            return nullptr;
        }
        if (CheckStreamSoundPlaying(handle) == 1) {
            Log("既に再生中のストリームサウンドデータにデータを追加しようとしました\n");
            return nullptr;
        }
        if (d->partCount >= 3) {
            Log("ストリーム風サウンドの制御データ領域がいっぱいです\n");
            return nullptr;
        }
    }
    StreamSoundPart& p = d->parts[size_t(d->partCount)];
    p = StreamSoundPart{};
    p.partKind = partKind;
    return &p;
}

// A part whose decoder is open joins the sound: the first one makes or
// shares its buffer, a later one must be of the same format.
int JoinStreamPart(SoundData* d, StreamSoundPart& p, int repeat, int handle, int ownerHandle) {
    WaveFormat format{};
    GetSoundDecoderFormat(&p.decoder, &format);
    // The decoder reads through the part's sources, so it is closed first. A kind 3 part has no
    // reader of its own, so the caller's stream stays open here. A null message means the failure
    // is already logged.
    auto refuse = [&](const char* message) {
        CloseSoundDecoder(&p.decoder);
        ClosePartSources(p);
        if (message) Log(message);
        return -1;
    };
    if (d->partCount == 0) {
        d->format = format;
        SoundData* owner = ownerHandle != -1 ? GetSoundData(ownerHandle) : nullptr;
        // Only a stream sound that owns its buffer can lend it, so borrowing is one level deep and
        // AcquireStreamBuffer needs a single lookup. The formats must match because both sounds
        // write the same buffer. If a condition fails, the sound gets a buffer of its own without
        // an error.
        if (owner && owner != d && owner->isStream && owner->bufferOwner == -1 && owner->buffers[0].inUse &&
            SameFormat(owner->format, format)) {
            d->isStream = 1;
            d->bufferCount = 1;
            HandleListInsert(&GetSoundState().streamHead, &d->listNode, handle, nullptr);
            d->bufferOwner = ownerHandle;
            owner->userCount++;
        } else {
            if (CreateSoundBuffers(format, 0, 1, 1, handle) != 0)
                return refuse(nullptr);  // logged by the creation
            // Six seconds of PCM: 176400 * 6 = 1058400 bytes for 44.1 kHz 16-bit stereo.
            d->streamBufferSize = int(format.avgBytesPerSec) * 6;
            d->bufferOwner = -1;
        }
        d->userCount = 0;
        d->currentUser = -1;
        d->deletePending = 0;
    } else if (!SameFormat(format, d->format)) {
        return refuse("フォーマットの違う音声データは同時に使うことは出来ません");
    }
    // Clamped before narrowing: 200 becomes 127, where a bare cast to int8_t would give -56.
    // Anything below -1 becomes -1.
    p.repeat = int8_t(std::clamp(repeat, -1, 127));
    d->partCount++;
    int64_t total = 0;
    // Summed afresh after partCount went up, so the new part is included. Dividing by blockAlign
    // turns bytes into sample frames: 1764000 / 4 = 441000.
    for (int i = 0; i < d->partCount; ++i) total += GetSoundDecoderLength(&d->parts[size_t(i)].decoder);
    d->totalSamples = total / std::max<int>(d->format.blockAlign, 1);
    return 0;
}

// The part (kind 0 or 2) over a source's whole bytes: kept as they are
// (kind 2), or decoded once and kept as a WAVE image of the PCM (kind 0).
// 0, or -1 (logged).
int MakePartOfBytes(StreamSoundPart& p, std::vector<uint8_t> bytes) {
    if (p.partKind == 2) {
        p.image = std::move(bytes);
    } else {
        SoundDecoder whole;
        const StreamHandle ms = MemStreamOpen(bytes.data(), bytes.size());
        WaveFormat format{};
        std::vector<uint8_t> pcm;
        // The chain can stop at any of its three steps, so the decoder and the stream are each
        // tested and closed below, on success as well as failure, while bytes is still alive.
        const bool ok = ms && OpenSoundDecoder(SoundSource{*GetMemStreamOps(), ms}, &whole) == 0 &&
                        DecodeWholeSound(&whole, &format, &pcm) == 0;
        if (whole.isOpen) CloseSoundDecoder(&whole);
        if (ms) MemStreamClose(ms);
        // The PCM gets a WAVE header so that OpenPartOverImage can open it just as it opens a kind
        // 2 image.
        if (!ok || BuildWaveFileImage(&p.image, &format, int(acm::kWaveFormatBytes), pcm.data(),
                                      int(pcm.size())) != 0) {
            Log("音声データの変換に失敗しました");
            return -1;
        }
    }
    if (OpenPartOverImage(p) != 0) {
        Log("音声データのオープンに失敗しました");
        return -1;
    }
    return 0;
}

}  // namespace

// sourceReleased tells the caller who still needs the source. It is 1 when the part holds its own
// bytes, so the source may be closed. It is 0 for kind 3, whose decoder goes on reading the
// source, and after a failure, when the source remains the caller's to close.
int AddSreamSound(const SoundSource& source, int repeat, int handle, int partKind, int* sourceReleased,
                  int ownerHandle) {
    SoundData* d = GetSoundData(handle);
    if (!d) return -1;
    *sourceReleased = 0;
    StreamSoundPart* part = NextStreamPart(d, handle, partKind);
    if (!part) return -1;
    StreamSoundPart& p = *part;
    source.ops.seek(source.stream, 0, 0);
    if (partKind == 3) {
        if (OpenSoundDecoder(source, &p.decoder) != 0) {
            Log("音声データのオープンに失敗しました");
            return -1;
        }
    } else {
        std::vector<uint8_t> bytes;
        if (ReadWholeStream(source, &bytes) != 0) {
            Log("音声データの読み込みに失敗しました");
            return -1;
        }
        if (MakePartOfBytes(p, std::move(bytes)) != 0) return -1;
        *sourceReleased = 1;
    }
    // On refusal JoinStreamPart has already closed the decoder and the part's sources, so only the
    // flag has to be put back.
    if (JoinStreamPart(d, p, repeat, handle, ownerHandle) != 0) {
        *sourceReleased = 0;
        return -1;
    }
    return 0;
}

// The feed belongs to this call from the start, so an early return destroys it. The part has
// neither reader nor image.
int AddStreamSoundFeed(std::unique_ptr<PcmFeed> feed, int repeat, int handle, int ownerHandle) {
    SoundData* d = GetSoundData(handle);
    if (!d) return -1;
    StreamSoundPart* part = NextStreamPart(d, handle, 3);
    if (!part) return -1;
    if (OpenFeedDecoder(std::move(feed), &part->decoder) != 0) {
        Log("音声データのオープンに失敗しました");
        return -1;
    }
    return JoinStreamPart(d, *part, repeat, handle, ownerHandle);
}

int AddStreamSoundFile(const char* path, int repeat, int handle, int partKind, int ownerHandle) {
    const StreamHandle file = FileReadOpenBody(path, 0, 1, 0);
    if (!file) {
        LogFmtAdd(text::Sjis("右記のＷＡＶファイルのロードに失敗しました：%s \n"), path);
        return -1;
    }
    int released = 0;
    if (AddSreamSound(SoundSource{*GetFileStreamOps(), file}, repeat, handle, partKind, &released, ownerHandle) !=
        0) {
        // The reason is worked out from the head of the file, so this must come before the close.
        SetLoadRefusalIfNone(RefusedDataReason(LoadedKind::kSound, ReadStreamHead(*GetFileStreamOps(), file)));
        FileReadCloseBody(file);
        LogFmtAdd(text::Sjis("右記のＷＡＶファイルのセットアップに失敗しました：%s \n"), path);
        return -1;
    }
    // For kind 3 the file stays open, since the part's decoder still reads from it.
    if (released) FileReadCloseBody(file);
    SoundData* d = GetSoundData(handle);
    // The join has raised partCount, so the new part is at partCount - 1.
    d->partOpenedHere[size_t(d->partCount - 1)] = 1;
    return 0;
}

int AddStreamSoundMemory(const void* image, int size, int repeat, int handle, int partKind, int ownerHandle) {
    if (size < 0 || !image) {
        Log("ＷＡＶファイルのストリームイメージハンドルの作成に失敗しました \n");
        return -1;
    }
    // A memory image is always copied: the caller keeps it.
    std::vector<uint8_t> copy;
    try {
        const auto* bytes = static_cast<const uint8_t*>(image);
        copy.assign(bytes, bytes + size);
    } catch (const std::bad_alloc&) {
        Log("ストリームの読み込みに必要なメモリの確保に失敗しました");
        return -1;
    }
    return AddStreamSoundImage(std::move(copy), repeat, handle, partKind, ownerHandle);
}

int AddStreamSoundImage(std::vector<uint8_t> image, int repeat, int handle, int partKind, int ownerHandle) {
    SoundData* d = GetSoundData(handle);
    // Any kind but 0 becomes 2, so a part made from memory holds its own bytes, even if kind 3 was
    // asked for.
    StreamSoundPart* part = d ? NextStreamPart(d, handle, partKind != 0 ? 2 : 0) : nullptr;
    if (!part || MakePartOfBytes(*part, std::move(image)) != 0 ||
        JoinStreamPart(d, *part, repeat, handle, ownerHandle) != 0) {
        Log("ＷＡＶファイルのストリームイメージのセットアップに失敗しました \n");
        return -1;
    }
    d->partOpenedHere[size_t(d->partCount - 1)] = 1;
    return 0;
}

int AcquireStreamBuffer(int handle, SoundData** owner, SoundBuffer** buffer, int takeOver) {
    SoundData* d = GetSoundData(handle);
    if (!d) return -1;
    if (!d->isStream) {
        *owner = d;
        *buffer = &d->buffers[0];
        return 0;
    }
    // A bufferOwner of -1 means the sound owns its buffer. Otherwise the owner is looked up by
    // handle, and the call fails if it is gone or its buffer is not in use.
    SoundData* o = d->bufferOwner == -1 ? d : GetSoundData(d->bufferOwner);
    if (!o || !o->buffers[0].inUse) return -1;
    // One sound holds the buffer at a time. Without takeOver a busy buffer is refused; with it the
    // holder is stopped first.
    if (o->currentUser != -1 && o->currentUser != handle) {
        if (!takeOver) return -1;
        const int other = o->currentUser;
        StopStreamSoundBody(other);
    }
    // Set after the stop, so that nothing the stop does to currentUser can undo the claim.
    o->currentUser = handle;
    // If A plays, B takes over and A returns, lastUser is B, so A is rewound. If A returns with
    // nobody in between, lastUser is still A and its written data is kept.
    if (o->lastUser != handle) {
        // Another sound wrote into the buffer since this one did: what this
        // one had written ahead of its cursor is gone.
        if (o->lastUser != -1) stream_detail::RewindStreamToCursor(*d);
        o->lastUser = handle;
    }
    *owner = o;
    *buffer = &o->buffers[0];
    return 0;
}

}  // namespace vorn
