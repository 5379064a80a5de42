// The refill pump of stream sounds: the first fill of four seconds, then
// refills that keep three to four seconds written ahead of the play cursor,
// part changes, repeats, the loop restart and the end of the data.
#include <algorithm>
#include <cstring>
#include <tuple>

#include "media/sound/sound_buffer.h"
#include "media/sound/sound_play.h"
#include "media/sound/stream_sound_internal.h"

namespace vorn {

namespace {

constexpr int kFirstFillPending = -800;
// Parts that give no data at all would make a loop that never ends.
constexpr int kMaxEmptyAdvances = 3 * 129;

// One locked stretch of the buffer, filled from its start.
struct StreamRegion {
    uint8_t* piece[2] = {};
    int length[2] = {};
    int start = 0;  // buffer position of the first byte
    int size = 0;
    int done = 0;   // bytes written so far
    int bufferSize = 0;
    // Buffer position of the next byte to write.
    int WritePoint() const {
        return done < length[0] ? start + done : (done - length[0]) % std::max(bufferSize, 1);
    }
};

int ByteRate(const SoundData& d) { return int(d.format.avgBytesPerSec); }
int Align(const SoundData& d) { return std::max<int>(d.format.blockAlign, 1); }
int BufferBytes(const SoundData& d) { return ByteRate(d) * 6; }
int StepBytes(const SoundData& d) { return ByteRate(d) / 8 / Align(d) * Align(d); }

// Calls write(pointer, bytes) over up to bytes of the region's free room.
template <typename Write>
int WriteRegion(StreamRegion& r, int bytes, Write write) {
    int total = 0;
    while (bytes > 0 && r.done < r.size) {
        const bool first = r.done < r.length[0];
        uint8_t* p = first ? r.piece[0] + r.done : r.piece[1] + (r.done - r.length[0]);
        const int room = first ? r.length[0] - r.done : r.size - r.done;
        const int n = write(p, std::min(room, bytes));
        if (n <= 0) break;
        r.done += n;
        total += n;
        bytes -= n;
    }
    return total;
}

int FillStreamRegion(StreamRegion& r, SoundDecoder* decoder, int bytes) {
    return WriteRegion(r, bytes, [&](uint8_t* p, int n) { return ReadSoundDecoder(decoder, p, n); });
}

void WriteStreamSilence(const SoundData& d, StreamRegion& r, int bytes) {
    const int fill = d.format.bitsPerSample == 8 ? 0x80 : 0;
    WriteRegion(r, bytes, [&](uint8_t* p, int n) {
        std::memset(p, fill, size_t(n));
        return n;
    });
}

// Notes a loop restart at the write point: the play position jumps to
// offset when the cursor passes it.
void MarkLoopRestart(SoundData& d, const StreamRegion& r, int64_t offset) {
    constexpr size_t kMaxMarks = 256;
    if (!d.loopJumpPending) {
        d.loopJumpPending = 1;
        d.loopRestartMark = r.WritePoint();
        d.loopRestartOffset = offset;
        return;
    }
    if (d.laterLoopRestarts.size() >= kMaxMarks) d.laterLoopRestarts.pop_front();
    d.laterLoopRestarts.emplace_back(r.WritePoint(), offset);
}

// Notes the decoding state for the data written from buffer byte position on.
void NoteDecodePoint(SoundData& d, int position) {
    // A loop far shorter than a fill restarts many times in one.
    constexpr size_t kMaxMarks = 1024;
    if (d.decodeMarks.size() >= kMaxMarks) d.decodeMarks.pop_front();
    d.decodeMarks.push_back({position, d.currentPart, d.repeatCount, d.partBytePosition});
}

void RewindPart(SoundData& d, int part) {
    d.partBytePosition = 0;
    SeekSoundDecoder(&d.parts[size_t(part)].decoder, 0);
}

// The end of the data is written at the write point; silence fills the rest
// of the region so the cursor never meets old data before the pump stops it.
int EndStreamData(SoundData& d, StreamRegion& r, int cursor) {
    d.reachedEnd = 1;
    d.endWritten = 1;
    d.endMark = r.WritePoint();
    d.endCursor = cursor;
    WriteStreamSilence(d, r, r.size - r.done);
    return -1;
}

// The current part delivered nothing: 0, or -1 when the data has ended.
int AdvanceStreamPart(SoundData& d, StreamRegion& r, int cursor) {
    if (d.currentPart >= d.partCount) return EndStreamData(d, r, cursor);
    d.repeatCount++;
    StreamSoundPart& part = d.parts[size_t(d.currentPart)];
    if (part.repeat == -1) {
        d.partBytePosition = int64_t(part.loopStartSample) * Align(d);
        MarkLoopRestart(d, r, d.partBytePosition);
        SeekSoundDecoder(&part.decoder, part.loopStartSample);
        return 0;
    }
    if (d.repeatCount > part.repeat) {
        d.repeatCount = 0;
        d.currentPart++;
        if (d.currentPart >= d.partCount) {
            if (d.playType != 3) return EndStreamData(d, r, cursor);
            d.reachedEnd = 1;
            d.currentPart = 0;
            MarkLoopRestart(d, r, 0);
            RewindPart(d, 0);
            return 0;
        }
    }
    RewindPart(d, d.currentPart);
    return 0;
}

bool InCyclicRange(int c, int from, int to) { return from <= to ? (from <= c && c <= to) : (c >= from || c <= to); }

int CyclicDistance(int from, int to, int size) {
    const int d = to - from;
    return d >= 0 ? d : d + size;
}

// Whether the cursor has reached a mark: going on from the mark it meets the
// cursor no later than the write position.
bool MarkReached(const StreamDecodeMark& m, int cursor, int write, int size) {
    return CyclicDistance(m.position, cursor, size) <= CyclicDistance(m.position, write, size);
}

// Keeps the last mark the cursor has reached and those after it.
void DropPassedMarks(SoundData& d, int cursor) {
    if (d.writePosition < 0) return;
    const int size = BufferBytes(d);
    while (d.decodeMarks.size() >= 2 && MarkReached(d.decodeMarks[1], cursor, d.writePosition, size))
        d.decodeMarks.pop_front();
}

}  // namespace

namespace stream_detail {

void RewindStreamToCursor(SoundData& d) {
    if (d.prefilled && d.writePosition >= 0) {
        const int size = BufferBytes(d);
        DropPassedMarks(d, d.lastCursor);
        if (!d.decodeMarks.empty() && MarkReached(d.decodeMarks.front(), d.lastCursor, d.writePosition, size)) {
            const StreamDecodeMark& m = d.decodeMarks.front();
            d.currentPart = m.part;
            d.repeatCount = m.repeatCount;
            d.partBytePosition = m.partBytePosition + CyclicDistance(m.position, d.lastCursor, size);
        }
    }
    d.decodeMarks.clear();
    d.prefilled = 0;
}

}  // namespace stream_detail

void UpdateStreamPlayPosition(int handle, int cursor) {
    SoundData* d = GetSoundData(handle);
    SoundData* owner;
    SoundBuffer* buffer;
    if (!d || !d->isStream || AcquireStreamBuffer(handle, &owner, &buffer, 0) != 0 || !d->prefilled) return;
    if (cursor == -1 && SoundBufferGetCurrentPosition(buffer, &cursor) != 0) return;
    if (cursor == d->lastCursor) return;
    const int size = BufferBytes(*d);
    const int last = d->lastCursor;
    const int moved = CyclicDistance(last, cursor, size);
    bool jumped = false;
    // Every restart the cursor went past, in turn.
    for (int from = last; d->loopJumpPending;) {
        const int toMark = CyclicDistance(from, d->loopRestartMark, size);
        if (toMark == 0 || toMark > CyclicDistance(from, cursor, size)) break;
        d->playPosition = CyclicDistance(d->loopRestartMark, cursor, size) + d->loopRestartOffset;
        jumped = true;
        from = d->loopRestartMark;
        if (d->laterLoopRestarts.empty()) {
            d->loopJumpPending = 0;
        } else {
            std::tie(d->loopRestartMark, d->loopRestartOffset) = d->laterLoopRestarts.front();
            d->laterLoopRestarts.pop_front();
        }
    }
    if (!jumped) d->playPosition += moved;
    d->lastCursor = cursor;
    DropPassedMarks(*d, cursor);
}

int ProcessStreamSound(int handle) {
    SoundData* d = GetSoundData(handle);
    SoundData* owner;
    SoundBuffer* buffer;
    if (!d || !d->isStream || AcquireStreamBuffer(handle, &owner, &buffer, 0) != 0 || !d->prefilled) return 0;
    UpdateStreamPlayPosition(handle, -1);
    const int a = ByteRate(*d), k = Align(*d), size = BufferBytes(*d);
    int cursor = 0;
    if (SoundBufferGetCurrentPosition(buffer, &cursor) != 0) return 0;
    int status = 0;
    SoundBufferGetStatus(buffer, &status);
    const bool playing = status & 1;

    int bytes;
    bool firstFill = false;
    if (d->endWritten) {
        // Passed when the cursor has gone further from where it stood at the
        // end's writing than the end mark lies.
        if (CyclicDistance(d->endCursor, cursor, size) > CyclicDistance(d->endCursor, d->endMark, size)) {
            SoundBufferStop(buffer);
            d->endWritten = 0;
            return 0;
        }
        if (!InCyclicRange(cursor, d->windowStart, d->writePosition)) return -1;
        bytes = StepBytes(*d);
    } else if (!playing) {
        if (d->writePosition != kFirstFillPending) return 0;
        bytes = a * 4 / k * k;
        firstFill = true;
        cursor = 0;
    } else {
        if (!InCyclicRange(cursor, d->windowStart, d->writePosition)) return -1;
        const int64_t ahead = CyclicDistance(cursor, d->writePosition, size);
        const int64_t m = ahead * 128 / a;
        bytes = m < 384 ? int((384 - m) * a / 128 / k * k) : StepBytes(*d);
    }
    if (bytes <= 0) return 0;

    const int at = firstFill ? 0 : d->writePosition;
    StreamRegion r;
    r.start = at;
    r.size = bytes;
    r.bufferSize = size;
    if (SoundBufferLock(at, buffer, bytes, &r.piece[0], &r.length[0], &r.piece[1], &r.length[1]) != 0) return 0;
    if (d->endWritten) {
        WriteStreamSilence(*d, r, bytes);
    } else {
        NoteDecodePoint(*d, at);
        int emptyAdvances = 0;
        while (r.done < r.size && !d->endWritten) {
            const int n = d->currentPart < d->partCount
                              ? FillStreamRegion(r, &d->parts[size_t(d->currentPart)].decoder, r.size - r.done)
                              : 0;
            if (n > 0) {
                d->partBytePosition += n;
                emptyAdvances = 0;
            } else if (++emptyAdvances > kMaxEmptyAdvances) {
                EndStreamData(*d, r, cursor);
            } else {
                AdvanceStreamPart(*d, r, cursor);
                if (!d->endWritten) NoteDecodePoint(*d, r.WritePoint());
            }
        }
    }
    SoundBufferUnlock(buffer, r.piece[0], r.length[0], r.piece[1], r.length[1]);
    if (firstFill) {
        d->windowStart = 0;
        d->writePosition = bytes % size;
    } else {
        d->writePosition = (d->writePosition + bytes) % size;
        d->windowStart = d->writePosition - 4 * a;
        if (d->windowStart < 0) d->windowStart += size;
    }
    return 0;
}

int ProcessStreamSounds() {
    SoundState& s = GetSoundState();
    if (!s.device) return -1;
    for (HandleListNode* n = s.streamHead.next; n && n != &s.streamTail;) {
        HandleListNode* next = n->next;
        ProcessStreamSound(n->id);
        n = next;
    }
    return 0;
}

int PrefillStreamSound(int handle) {
    SoundData* d = GetSoundData(handle);
    if (!d || !d->isStream) return -1;
    if (CheckStreamSoundPlaying(handle) == 1) return 0;
    SoundData* owner;
    SoundBuffer* buffer;
    if (AcquireStreamBuffer(handle, &owner, &buffer, 0) != 0 || d->prefilled) return 0;
    SoundBufferSetCurrentPosition(0, buffer);
    d->writePosition = kFirstFillPending;
    d->windowStart = -1;
    d->lastCursor = 0;
    d->endWritten = 0;
    // Restarts written by an earlier fill are gone with it.
    d->loopJumpPending = 0;
    d->laterLoopRestarts.clear();
    d->decodeMarks.clear();
    if (d->currentPart < d->partCount)
        SeekSoundDecoder(&d->parts[size_t(d->currentPart)].decoder, d->partBytePosition / Align(*d));
    d->prefilled = 1;
    ProcessStreamSound(handle);
    return 0;
}

}  // namespace vorn
