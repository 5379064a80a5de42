/*
 * Scans a standard MIDI file held in memory and turns a time into a tick. ScanSmf checks the
 * header, walks the chunks with a bounded cursor and gives each track's bytes to ScanTrack, which
 * steps over the events and records tempo changes and the latest tick. The tempos of the tracks
 * end up in one list sorted by tick, and SmfTickAt relies on that order and on a non-zero tempo in
 * each entry.
 */
#include "platform/midi/smf.h"

#include <algorithm>
#include <cstring>

namespace vorn::midi {

namespace {

// A bounded reader: every read past the end fails.
struct Cursor {
    std::span<const uint8_t> bytes;
    size_t at = 0;
    // Written as a subtraction so that a huge n cannot overflow; it holds only while at never
    // passes the end, so code that moves at directly must check first.
    bool Left(size_t n) const { return bytes.size() - at >= n; }
    bool Byte(uint8_t* v) {
        if (!Left(1)) return false;
        *v = bytes[at++];
        return true;
    }
    bool Big(int n, uint32_t* v) {
        if (!Left(size_t(n))) return false;
        *v = 0;
        for (int i = 0; i < n; ++i) *v = (*v << 8) | bytes[at++];
        return true;
    }
    // A variable-length quantity of at most four bytes.
    bool VarLen(uint32_t* v) {
        *v = 0;
        // Each byte gives seven bits, high bit set on all but the last: 0x81 0x48 is (1 << 7) |
        // 0x48 = 200. A fourth byte that still asks for more is refused.
        for (int i = 0; i < 4; ++i) {
            uint8_t b;
            if (!Byte(&b)) return false;
            *v = (*v << 7) | (b & 0x7F);
            if (!(b & 0x80)) return true;
        }
        return false;
    }
    bool Skip(uint32_t n) {
        if (!Left(n)) return false;
        at += n;
        return true;
    }
};

// Ticks saturate here: adding a delta of at most 28 bits cannot wrap, and a double holds each such
// tick exactly.
constexpr uint64_t kMaxTick = uint64_t(1) << 48;

// Takes its own cursor over one track's bytes, so no event can read into the next chunk. A track
// that simply runs out between events is accepted like one with an end marker.
int ScanTrack(Cursor c, SmfInfo* info) {
    uint64_t tick = 0;
    uint8_t running = 0;
    while (c.Left(1)) {
        uint32_t delta;
        uint8_t status;
        if (!c.VarLen(&delta) || !c.Byte(&status)) return -1;
        tick = std::min(tick + delta, kMaxTick);
        if (status < 0x80) {
            if (!running) return -1;
            // Stepping back lets the Skip below count this byte: after 90 3C 40, the event 00 3C
            // 00 has 3C as its first data byte.
            --c.at;  // a data byte under the running status
            status = running;
        }
        if (status == 0xFF) {
            uint8_t type;
            uint32_t length;
            if (!c.Byte(&type) || !c.VarLen(&length) || !c.Left(length)) return -1;
            if (type == 0x51 && length == 3) {
                const uint8_t* p = c.bytes.data() + c.at;
                const uint32_t us = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
                // A zero tempo is dropped, since SmfTickAt divides by the tempo.
                if (us > 0) info->tempos.push_back({tick, us});
            }
            c.Skip(length);
            if (type == 0x2F) break;  // end of track
        } else if (status == 0xF0 || status == 0xF7) {
            uint32_t length;
            if (!c.VarLen(&length) || !c.Skip(length)) return -1;
            running = 0;
        } else if (status >= 0xF0) {
            return -1;
        } else {
            running = status;
            const uint8_t kind = status & 0xF0;
            // Program change and channel pressure carry one data byte, the other channel messages
            // two.
            if (!c.Skip(kind == 0xC0 || kind == 0xD0 ? 1 : 2)) return -1;
        }
    }
    info->lastTick = std::max(info->lastTick, tick);
    return 0;
}

}  // namespace

// Clears *info first and fills it as it goes, so after -1 it may hold part of a file.
int ScanSmf(std::span<const uint8_t> bytes, SmfInfo* info) {
    *info = SmfInfo{};
    Cursor c{bytes};
    uint32_t length, format, tracks, division;
    if (!c.Left(14) || std::memcmp(bytes.data(), "MThd", 4) != 0) return -1;
    c.at = 4;
    // This read needs no test: the 14 bytes checked above cover it.
    c.Big(4, &length);
    if (length < 6 || !c.Big(2, &format) || !c.Big(2, &tracks) || !c.Big(2, &division)) return -1;
    if (format > 2 || tracks == 0 || (format == 0 && tracks != 1) || division == 0) return -1;
    if (division & 0x8000) {
        // The high byte is a negative frame rate, the low byte ticks per frame: 0xE728 is 25
        // frames of 40 ticks.
        const int fps = -int(int8_t(division >> 8));
        if ((fps != 24 && fps != 25 && fps != 29 && fps != 30) || (division & 0xFF) == 0) return -1;
    }
    // A header may state more than the six bytes read; the rest is passed over.
    if (!c.Skip(length - 6)) return -1;
    info->format = int(format);
    info->division = int(division);
    int found = 0;
    while (found < int(tracks) && c.Left(8)) {
        const bool track = std::memcmp(bytes.data() + c.at, "MTrk", 4) == 0;
        c.at += 4;
        uint32_t size = 0;
        if (!c.Big(4, &size) || !c.Left(size)) return -1;
        if (track) {
            if (ScanTrack(Cursor{bytes.subspan(c.at, size)}, info) != 0) return -1;
            ++found;
        }
        c.at += size;  // other chunks are skipped
    }
    if (found != int(tracks)) return -1;
    info->tracks = found;
    // Stable, so changes on one tick keep the order they were read in and the last of them takes
    // effect in SmfTickAt.
    std::stable_sort(info->tempos.begin(), info->tempos.end(),
                     [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
    return 0;
}

uint64_t SmfTickAt(const SmfInfo& info, int64_t milliseconds) {
    if (milliseconds <= 0 || info.division == 0) return 0;
    const double micros = double(milliseconds) * 1000.0;
    if (info.division & 0x8000) {
        const double fps = -int(int8_t(info.division >> 8)) == 29 ? 29.97 : -int(int8_t(info.division >> 8));
        return uint64_t(micros / 1e6 * fps * (info.division & 0xFF));
    }
    const double perQuarter = info.division;
    double at = 0;  // microseconds at tick
    uint64_t tick = 0;
    uint32_t tempo = 500000;
    for (const TempoChange& t : info.tempos) {
        const double next = at + double(t.tick - tick) * tempo / perQuarter;
        // The change lies after the wanted time, so the tempo so far holds to the end. With 96
        // ticks a quarter and a change to 250000 at tick 96, 1000 ms passes the change at 500000
        // us, and the other 500000 us give 192 ticks more: 288.
        if (next > micros) break;
        at = next;
        tick = t.tick;
        tempo = t.microsPerQuarter;
    }
    return tick + uint64_t((micros - at) * perQuarter / tempo);
}

}  // namespace vorn::midi
