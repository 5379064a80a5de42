/*
 * Assembles Standard MIDI Files byte by byte and checks which ones ScanSmf accepts, and how
 * SmfTickAt turns milliseconds into ticks. Header, MidiChunk and Join build the input, ScanSmf
 * fills an SmfInfo and returns 0 or -1, and SmfTickAt works from that info, so the tests call it
 * only after a scan that succeeded.
 */
#include "platform/midi/smf.h"

#include <gtest/gtest.h>

#include "tests/support/sound/sound_fixtures.h"

namespace vorn::midi {
namespace {

using test::Bytes;
using test::MidiChunk;

// Writes each field high byte first, as MIDI files do: a division of 480 becomes 0x01, 0xE0.
// Nothing is checked, so the refusal cases can pass bad values.
Bytes Header(uint16_t format, uint16_t tracks, uint16_t division) {
    return MidiChunk("MThd", {uint8_t(format >> 8), uint8_t(format), uint8_t(tracks >> 8), uint8_t(tracks),
                              uint8_t(division >> 8), uint8_t(division)});
}
// Takes the first part by value and extends that copy, so calls can be nested and parts used
// again.
Bytes Join(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// The smallest valid track: an end-of-track event at delta time 0.
const Bytes kEnd = {0x00, 0xFF, 0x2F, 0x00};

TEST(Smf, AcceptsWrittenFilesAndReadsTheirTempo) {
    SmfInfo info;
    ASSERT_EQ(ScanSmf(test::MidiFile({{60, 100}, {64, 100}}, 400000), &info), 0);
    EXPECT_EQ(info.format, 0);
    EXPECT_EQ(info.tracks, 1);
    EXPECT_EQ(info.division, 480);
    ASSERT_EQ(info.tempos.size(), 1u);
    EXPECT_EQ(info.tempos[0].microsPerQuarter, 400000u);
    // Two notes of 480 ticks each, one after the other.
    EXPECT_EQ(info.lastTick, 960u);
    // 480 ticks are 0.4 s at this tempo.
    EXPECT_EQ(SmfTickAt(info, 400), 480u);
    EXPECT_EQ(SmfTickAt(info, 0), 0u);
    // A time before the start counts as the start.
    EXPECT_EQ(SmfTickAt(info, -5), 0u);
}

TEST(Smf, TimeFollowsEveryTempoChange) {
    // 120 bpm for a quarter, then 60 bpm; a second track with running status.
    const Bytes t1 = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x83, 0x60, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,
                      0x00, 0xFF, 0x2F, 0x00};
    const Bytes t2 = {0x00, 0x90, 60, 100, 0x10, 62, 100, 0x00, 0xC0, 5, 0x00, 0xF0, 0x02, 0x7E, 0xF7,
                      0x00, 0xFF, 0x2F, 0x00};
    SmfInfo info;
    ASSERT_EQ(ScanSmf(Join(Join(Header(1, 2, 480), MidiChunk("MTrk", t1)), MidiChunk("MTrk", t2)), &info), 0);
    EXPECT_EQ(SmfTickAt(info, 500), 480u);
    // The first 500 ms use up 480 ticks, and the remaining 1000 ms add 480 more. That lies past
    // the last event, so the last tempo must hold on.
    EXPECT_EQ(SmfTickAt(info, 1500), 960u) << "a second at 60 bpm is 480 ticks";
}

TEST(Smf, RefusesWhatIsNoStandardMidiFile) {
    const Bytes track = MidiChunk("MTrk", kEnd);
    const struct {
        const char* why;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"not MThd", Join(MidiChunk("MThx", {0, 0, 0, 1, 1, 0xE0}), track)},
        {"short header", Join(MidiChunk("MThd", {0, 0, 0, 1}), track)},
        {"format 3", Join(Header(3, 1, 480), track)},
        {"no tracks", Header(1, 0, 480)},
        {"format 0 with two tracks", Join(Join(Header(0, 2, 480), track), track)},
        {"division 0", Join(Header(0, 1, 0), track)},
        {"bad SMPTE rate", Join(Header(0, 1, 0xE428), track)},
        {"missing track", Header(0, 1, 480)},
        {"track past the end", Join(Header(0, 1, 480), Bytes{'M', 'T', 'r', 'k', 0, 0, 1, 0, 0})},
        {"running status first", Join(Header(0, 1, 480), MidiChunk("MTrk", {0x00, 60, 100}))},
        {"cut note", Join(Header(0, 1, 480), MidiChunk("MTrk", {0x00, 0x90, 60}))},
        {"meta past the track", Join(Header(0, 1, 480), MidiChunk("MTrk", {0x00, 0xFF, 0x01, 0x10, 'a'}))},
        {"five-byte delta", Join(Header(0, 1, 480), MidiChunk("MTrk", {0x81, 0x81, 0x81, 0x81, 0x01, 0xC0, 1}))},
        {"system common byte", Join(Header(0, 1, 480), MidiChunk("MTrk", {0x00, 0xF2, 0, 0}))},
    };
    for (const auto& c : cases) {
        // A fresh info for each case, so nothing is left from the one before.
        SmfInfo info;
        EXPECT_EQ(ScanSmf(c.bytes, &info), -1) << c.why;
    }
    SmfInfo info;
    // The extra chunk doesn't count towards the header's one track.
    EXPECT_EQ(ScanSmf(Join(Join(Header(0, 1, 480), MidiChunk("XFIH", {1, 2, 3})), track), &info), 0)
        << "other chunks are skipped";
    EXPECT_EQ(ScanSmf(Join(Header(0, 1, 0xE728), track), &info), 0) << "25 fps, 40 ticks a frame";
    // With an SMPTE division tempo plays no part: 25 frames of 40 ticks make 1000 ticks a second.
    EXPECT_EQ(SmfTickAt(info, 1000), 1000u);
}

}  // namespace
}  // namespace vorn::midi
