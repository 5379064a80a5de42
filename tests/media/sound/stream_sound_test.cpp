/*
 * Plays sounds, most of them streamed, through the manual device and compares the output with the
 * source sample by sample. A typical test builds an image in memory, loads it, starts it and calls
 * Run, where each step adds 10 ms of output to heard and then pumps the streams, so step counts
 * turn directly into times. Offsets into heard count samples, two per frame, while Frames counts
 * frames. In the play calls the second argument is 1 for a single play and 3 for a loop, and a
 * last argument of 0 resumes where 1 starts from the top. The create type is a setting that stays
 * until the next call changes it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "media/base/load_report.h"
#include "media/base/log.h"
#include "platform/fs/whole_file.h"
#include "tests/media/sound/playback_support.h"
#include "tests/support/largest_allocation.h"
#include "tests/support/sound/sound_programs.h"
#include "tests/support/temp_dir.h"

namespace vorn {
namespace {

using test::Bytes;
using test::Distinct;
using test::PcmWave;
using test::SampleBytes;

constexpr int kRate = 44100;

class StreamSound : public test::ManualSound {};

TEST_F(StreamSound, TwoSecondsPlayThenStopAtTheEndMark) {
    const auto src = Distinct(2 * kRate);
    const int h = Load(PcmWave(2, kRate, 16, SampleBytes(src)), 2);
    ASSERT_GE(h, 0);
    EXPECT_EQ(GetSoundTotalTimeBody(h), 2000);
    ASSERT_EQ(PlaySoundHandleBody(h, 1, 1), 0);
    Run(200);  // exactly the two seconds
    EXPECT_EQ(CheckSoundPlayingBody(h), 1) << "the cursor stands on the end mark";
    Run(1);
    // Run pumps after it advances, so step 200 ends with the cursor exactly on the mark and still
    // counts as playing. One more step carries it past, and the pump that follows stops it.
    EXPECT_EQ(CheckSoundPlayingBody(h), 0) << "stopped at the first pump past the mark";
    ExpectSame(heard, 0, src);
    EXPECT_TRUE(std::all_of(heard.begin() + long(src.size()), heard.end(), [](int16_t v) { return v == 0; }));
    Run(100);
    // A further second of steps must not move the reported time, which would show a cursor still
    // counting after the stop.
    EXPECT_EQ(GetSoundCurrentTimeBody(h), 2000) << "never past the total";
}

// A file image handed over is not copied: a stream sound of the file's
// bytes keeps those very bytes, one decoded whole or into PCM frees them;
// each plays as from a copy, and a refused one is named by its first bytes
// as a copy is.
TEST_F(StreamSound, AnImageHandedOverIsKeptNotCopied) {
    const auto src = Distinct(kRate / 2);
    const Bytes wave = PcmWave(2, kRate, 16, SampleBytes(src));
    for (int type : {0, 2, 3}) {
        SCOPED_TRACE(type);
        SetCreateSoundTypeBody(type);
        std::vector<uint8_t> image = wave;
        // The address is noted before the load because the load empties the vector. Finding the
        // same address in the part afterwards proves that the bytes were moved and not copied.
        const uint8_t* bytes = image.data();
        const int h = LoadSoundFromImageHandedOverBody(&image, 1, -1);
        ASSERT_GE(h, 0);
        EXPECT_TRUE(image.empty());
        const SoundData& d = *GetSoundData(h);
        // The part is looked at only for a stream, as the && stops first for a whole sound. Types
        // 2 and 3 must keep the address, and type 0 must not be a stream holding it.
        EXPECT_EQ(d.isStream != 0 && d.parts[0].image.data() == bytes, type != 0);
        heard.clear();
        ASSERT_EQ(PlaySoundHandleBody(h, 1, 1), 0);
        Run(50);
        ExpectSame(heard, 0, src);
        EXPECT_EQ(DeleteSoundBody(h, 0), 0);
    }
    Bytes damaged = wave;
    // Cut inside the header: enough is left for the data to be named as WAVE, as the last check
    // requires, but not enough to decode.
    damaged.resize(30);
    for (int type : {0, 2}) {
        SCOPED_TRACE(type);
        SetCreateSoundTypeBody(type);
        // Clears out a refusal left by an earlier load, so that the text taken below belongs to
        // this one.
        TakeLoadRefusal();
        EXPECT_EQ(Load(damaged, type), -1);
        const std::string copied = TakeLoadRefusal();
        std::vector<uint8_t> image = damaged;
        // The load gets a fresh vector because it may take the bytes. Its refusal text must equal
        // the copying load's, so the reason has to be formed while the first bytes can still be
        // read.
        EXPECT_EQ(LoadSoundFromImageHandedOverBody(&image, 1, -1), -1);
        EXPECT_EQ(TakeLoadRefusal(), copied);
        EXPECT_NE(copied.find("WAVE data it cannot decode"), std::string::npos) << copied;
    }
}

TEST_F(StreamSound, PlayTypeThreeWithALoopPointGoesOnFromItWithoutAGap) {
    const auto src = Distinct(2 * kRate);
    const int h = Load(PcmWave(2, kRate, 16, SampleBytes(src)), 2);
    ASSERT_EQ(SetSoundLoopTimeBody(1000, h), 0);
    ASSERT_EQ(PlaySoundHandleBody(h, 3, 1), 0);
    for (int second = 0; second < 9; ++second) {
        Run(100);
        const int played = (second + 1) * 1000;
        // The time wraps to the loop point and not to 0. At 2000 ms played it is already 1000 + 0
        // and not 2000, and at 3000 ms it is 1000 again.
        const int expect = played < 2000 ? played : 1000 + (played - 2000) % 1000;
        EXPECT_EQ(GetSoundCurrentTimeBody(h), expect)
            << "after " << played << " ms";
    }
    EXPECT_EQ(CheckSoundPlayingBody(h), 1);
    ExpectSame(heard, 0, src);
    // Nine seconds are the whole sound once, 2 s, and then seven passes of its second half. Pass 0
    // starts at frame 2 * kRate, which is sample 4 * kRate.
    for (int pass = 0; pass < 7; ++pass)
        ExpectSame(heard, size_t(2 + pass) * kRate * 2, Frames(src, kRate, kRate));
}

TEST_F(StreamSound, LoopingWithoutLoopPointRestartsFromTheStart) {
    const auto src = Distinct(kRate / 2);
    const int h = Load(PcmWave(2, kRate, 16, SampleBytes(src)), 2);
    ASSERT_EQ(PlaySoundHandleBody(h, 3, 1), 0);
    // Five seconds of a half-second sound make ten passes. The 25 steps further down stop halfway
    // through the eleventh, hence 250 ms.
    Run(500);
    for (int pass = 0; pass < 10; ++pass) ExpectSame(heard, size_t(pass) * src.size(), src);
    Run(25);
    EXPECT_EQ(GetSoundCurrentTimeBody(h), 250);
}

TEST_F(StreamSound, StopThenPlayResumesAndFromTopStartsOver) {
    const auto src = Distinct(3 * kRate);
    const int h = Load(PcmWave(2, kRate, 16, SampleBytes(src)), 2);
    ASSERT_EQ(PlaySoundHandleBody(h, 1, 1), 0);
    Run(100);
    ASSERT_EQ(StopSoundBody(h), 0);
    EXPECT_EQ(CheckSoundPlayingBody(h), 0);
    EXPECT_EQ(GetSoundCurrentTimeBody(h), 1000);
    Run(50);  // silence while stopped
    // Resuming goes on from where the stop left the cursor. The half second of silence has
    // lengthened heard but not the sound's own time, so the resumed data stands at sample 3 *
    // kRate of heard and comes from frame kRate of the source.
    ASSERT_EQ(PlaySoundHandleBody(h, 1, 0), 0);
    Run(50);
    ExpectSame(heard, 0, Frames(src, 0, kRate));
    EXPECT_TRUE(std::all_of(heard.begin() + 2 * kRate, heard.begin() + 3 * kRate, [](int16_t v) { return v == 0; }));
    ExpectSame(heard, size_t(3) * kRate, Frames(src, kRate, kRate / 2));
    EXPECT_EQ(GetSoundCurrentTimeBody(h), 1500);
    EXPECT_EQ(PlaySoundHandleBody(h, 1, 0), 0) << "a playing sound is left alone";
    Run(10);
    // Two seconds have been heard but 1.5 s of the source played. Had the second play call
    // restarted the sound, frame 0 would stand here and not frame 3 * kRate / 2.
    ExpectSame(heard, size_t(4) * kRate, Frames(src, 3 * kRate / 2, kRate / 10));
    // From the top, the call acts on a playing sound too. What was already filled ahead must not
    // be heard, as the comparison starts at the very first sample after it.
    ASSERT_EQ(PlaySoundHandleBody(h, 1, 1), 0);
    heard.clear();
    Run(20);
    ExpectSame(heard, 0, Frames(src, 0, kRate / 5));
}

TEST_F(StreamSound, SeekingPlaysFromTheNewTimeAlignedToWholeFrames) {
    const auto src = Distinct(3 * kRate);
    const int h = Load(PcmWave(2, kRate, 16, SampleBytes(src)), 2);
    // 3 ms are 132.3 frames: the cursor is set to frame 132, never inside it.
    ASSERT_EQ(SetSoundCurrentTimeBody(1003, h), 0);
    // The last argument must be 0 here: 1 would start from the top and lose the position just set.
    ASSERT_EQ(PlaySoundHandleBody(h, 1, 0), 0);
    Run(10);
    ExpectSame(heard, 0, Frames(src, kRate + 132, kRate / 10));
    // The sound is 3000 ms long, so a time equal to its length is refused as well.
    EXPECT_EQ(SetSoundCurrentTimeBody(3000, h), -1) << "past the last part";
    // Seeking a playing sound goes on from the new time.
    ASSERT_EQ(SetSoundCurrentTimeBody(500, h), 0);
    heard.clear();
    Run(10);
    ExpectSame(heard, 0, Frames(src, kRate / 2, kRate / 10));
}

TEST_F(StreamSound, PartsPlayInTurnWithTheirRepeats) {
    const auto a = Distinct(kRate / 4), b = Distinct(kRate / 2);
    // Distinct starts from a fixed seed, so the shorter result is the beginning of the longer one.
    // Without the reversal b would open with the very samples of a, and a wrong change from one
    // part to the other could pass unnoticed.
    std::vector<int16_t> b2(b.rbegin(), b.rend());
    const Bytes wa = PcmWave(2, kRate, 16, SampleBytes(a)), wb = PcmWave(2, kRate, 16, SampleBytes(b2));
    const int h = AddSoundData(-1);
    // The third argument counts repeats after the first play, so 2 gives three passes.
    ASSERT_EQ(AddStreamSoundMemory(wa.data(), int(wa.size()), 2, h, 2, -1), 0);
    ASSERT_EQ(AddStreamSoundMemory(wb.data(), int(wb.size()), 0, h, 0, -1), 0);
    // Repeats do not count towards the length: 11025 + 22050 = 33075 frames, though 1.25 s will be
    // heard.
    EXPECT_EQ(GetSoundSampleCount(h), 3 * kRate / 4);
    ASSERT_EQ(PlaySoundHandleBody(h, 1, 1), 0);
    // The parts last 3 * 250 + 500 = 1250 ms. The remaining 250 ms let the sound reach its end and
    // be stopped.
    Run(150);
    for (int i = 0; i < 3; ++i) ExpectSame(heard, size_t(i) * a.size(), a);
    ExpectSame(heard, 3 * a.size(), b2);
    EXPECT_EQ(CheckSoundPlayingBody(h), 0);
    // The second part starts 250 ms in.
    ASSERT_EQ(SetSoundCurrentTimeBody(300, h), 0);
    heard.clear();
    ASSERT_EQ(PlaySoundHandleBody(h, 1, 0), 0);
    Run(5);
    // Times for seeking also count each part once, so 300 ms is 50 ms into the second part, frame
    // 2205, and not the second pass of the first.
    ExpectSame(heard, 0, Frames(b2, kRate / 20, kRate / 20));
}

TEST_F(StreamSound, PartsAreRefusedWithTheirReasons) {
    const Bytes stereo = PcmWave(2, kRate, 16, SampleBytes(Distinct(1000)));
    const Bytes mono = PcmWave(1, kRate, 16, SampleBytes(std::vector<int16_t>(1000, 5)));
    const int h = AddSoundData(-1);
    // Three parts are accepted and a fourth is refused, although its data is the same.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(AddStreamSoundMemory(stereo.data(), int(stereo.size()), 0, h, 2, -1), 0);
    EXPECT_EQ(AddStreamSoundMemory(stereo.data(), int(stereo.size()), 0, h, 2, -1), -1);
    const int g = AddSoundData(-1);
    ASSERT_EQ(AddStreamSoundMemory(stereo.data(), int(stereo.size()), 0, g, 2, -1), 0);
    // A part has to match the channels of the parts before it. The refusal leaves the sound as it
    // was, with one part.
    EXPECT_EQ(AddStreamSoundMemory(mono.data(), int(mono.size()), 0, g, 2, -1), -1);
    EXPECT_EQ(GetSoundData(g)->partCount, 1);
    const Bytes junk(100, 7);
    EXPECT_EQ(AddStreamSoundMemory(junk.data(), int(junk.size()), 0, g, 2, -1), -1);
    EXPECT_EQ(SetStreamSoundLoopPoint(10, h), -1) << "three parts";
    // This call counts in frames and not in milliseconds. The single part has 1000 frames, so 0 to
    // 999 are possible and 1000 lies just outside.
    EXPECT_EQ(SetStreamSoundLoopPoint(1000, g), -1) << "at the end";
    EXPECT_EQ(SetStreamSoundLoopPoint(-1, g), -1);
    EXPECT_EQ(SetStreamSoundLoopPoint(999, g), 0);
    const int w = Load(junk, 2);
    EXPECT_EQ(w, -1);
    // The two are h and g. A handle left behind by the failed load would make it three.
    EXPECT_EQ(GetSoundState().liveCount, 2) << "a failed load leaves no handle";
}

TEST_F(StreamSound, AWholeSoundBecomesAStreamUnderTheSameHandle) {
    const auto src = Distinct(kRate);
    const int h = Load(PcmWave(2, kRate, 16, SampleBytes(src)), 0, 3);
    ASSERT_GE(h, 0);
    EXPECT_EQ(GetSoundData(h)->isStream, 0);
    // Setting a loop time is what turns the whole sound into a stream. The handle stays valid, but
    // the three buffers made at loading give way to a single one.
    ASSERT_EQ(SetSoundLoopTimeBody(500, h), 0);
    ASSERT_NE(GetSoundData(h), nullptr);
    EXPECT_EQ(GetSoundData(h)->isStream, 1);
    EXPECT_EQ(GetSoundTotalTimeBody(h), 1000);
    EXPECT_EQ(SoundMixer()->BufferCount(), 1) << "the whole sound's three buffers are gone";
    ASSERT_EQ(PlaySoundHandleBody(h, 3, 1), 0);
    Run(200);
    ExpectSame(heard, 0, src);
    // Two seconds hold the full second and two passes of its last half. Each pass is kRate samples
    // long, so pass 0 starts at sample 2 * kRate.
    for (int pass = 0; pass < 2; ++pass) ExpectSame(heard, size_t(2 + pass) * kRate, Frames(src, kRate / 2, kRate / 2));
}

TEST_F(StreamSound, OggLoopContinuesAtTheLoopPoint) {
    const auto tone = test::Tone(2 * kRate, 2, kRate);
    const Bytes ogg = test::EncodeVorbis(tone, 2, kRate);
    const int h = Load(ogg, 2);
    ASSERT_GE(h, 0);
    // The decoded sound the stream must give, from a whole decode.
    const std::vector<int16_t> ref = DecodedWhole(ogg);
    ASSERT_EQ(ref.size(), size_t(4) * kRate);
    ASSERT_EQ(SetSoundLoopTimeBody(1000, h), 0);
    ASSERT_EQ(PlaySoundHandleBody(h, 3, 1), 0);
    Run(500);
    ExpectSame(heard, 0, ref);
    for (int pass = 0; pass < 3; ++pass) ExpectSame(heard, size_t(2 + pass) * kRate * 2, Frames(ref, kRate, kRate));
}

TEST_F(StreamSound, AnOggLoopPointPastTheDecodedEndEndsTheSound) {
    // The length counts a second more than the stream holds; a loop point
    // there finds no data to loop.
    const Bytes ogg = test::EncodeVorbis(test::Tone(kRate / 2, 2, kRate), 2, kRate);
    const int h = Load(ogg, 2);
    EXPECT_EQ(GetSoundTotalTimeBody(h), 1500);
    // Accepted because 1200 lies below the reported 1500 ms, though the data ends after 500 ms.
    ASSERT_EQ(SetSoundLoopTimeBody(1200, h), 0);
    ASSERT_EQ(PlaySoundHandleBody(h, 3, 1), 0);
    Run(100);
    // When the data runs out, the jump to the loop point finds nothing to play, and the sound must
    // stop instead of trying again for ever.
    EXPECT_EQ(CheckSoundPlayingBody(h), 0);
}

// An MP3 stream plays exactly the samples its frames count, and its loop
// point is a sample of that same timeline.
TEST_F(StreamSound, Mp3PlaysAsLongAsItsFramesAndLoopsOnTheirSamples) {
    ASSERT_TRUE(test::HaveLame()) << "lame is installed by scripts/install-deps";
    const Bytes file = test::EncodeMp3WithLame(test::Tone(kRate, 2, kRate), 2, kRate);
    const int frames = test::CountCbr128Mp3Frames(file);
    ASSERT_GT(frames, 0);
    const int whole = Load(file, 0);
    ASSERT_GE(whole, 0);
    const std::vector<int16_t> pcm = test::Samples16(GetSoundData(whole)->pcmData);
    // An MPEG-1 Layer III frame holds 1152 samples per channel. The exact size shows that neither
    // the encoder's delay nor its padding has been cut off.
    ASSERT_EQ(pcm.size(), size_t(frames) * 1152 * 2);

    const int h = Load(file, 2);
    // Whole milliseconds, rounded down: a file of 40 frames would have 46080 samples per channel
    // and report 1044 ms.
    EXPECT_EQ(GetSoundTotalTimeBody(h), frames * 1152 * 1000 / kRate);
    ASSERT_EQ(PlaySoundHandleBody(h, 1, 1), 0);
    Run(150);
    EXPECT_EQ(CheckSoundPlayingBody(h), 0);
    ExpectSame(heard, 0, pcm);
    EXPECT_TRUE(std::all_of(heard.begin() + long(pcm.size()), heard.end(), [](int16_t v) { return v == 0; }))
        << "the data ends where the frames end";

    ASSERT_EQ(SetSoundLoopTimeBody(500, h), 0);
    heard.clear();
    ASSERT_EQ(PlaySoundHandleBody(h, 3, 1), 0);
    Run(250);
    ExpectSame(heard, 0, pcm);
    // The first loop pass runs from frame 22050 to the end of the data and must follow the full
    // play directly.
    ExpectSame(heard, pcm.size(), Frames(pcm, kRate / 2, frames * 1152 - kRate / 2));
    // The second pass starts after the full play and one pass, which is pcm.size() + (pcm.size() -
    // kRate) samples, since the 22050 frames before the loop point are kRate samples.
    ExpectSame(heard, pcm.size() * 2 - kRate, Frames(pcm, kRate / 2, kRate / 10));
}

TEST_F(StreamSound, SharedBufferPlaysOneSoundAtATimeAndLivesUntilItsLastUser) {
    const auto a = Distinct(kRate), forward = Distinct(2 * kRate);
    // Reversed so that the two sounds differ from their first sample. Distinct(kRate) is the
    // beginning of Distinct(2 * kRate), and the test could not tell which sound is heard.
    const std::vector<int16_t> b(forward.rbegin(), forward.rend());
    const Bytes wa = PcmWave(2, kRate, 16, SampleBytes(a)), wb = PcmWave(2, kRate, 16, SampleBytes(b));
    SetCreateSoundTypeBody(2);
    const int owner = LoadSoundFromMemoryImageBody(wa.data(), int(wa.size()), 1, -1);
    // The last argument names the sound whose buffer is to be shared, which is why two loaded
    // streams still count as one mixer buffer.
    const int user = LoadSoundFromMemoryImageBody(wb.data(), int(wb.size()), 1, owner);
    ASSERT_GE(user, 0);
    EXPECT_EQ(GetSoundData(user)->bufferOwner, owner);
    EXPECT_EQ(SoundMixer()->BufferCount(), 1);
    ASSERT_EQ(PlaySoundHandleBody(owner, 3, 1), 0);
    Run(10);
    ASSERT_EQ(PlaySoundHandleBody(user, 1, 1), 0);
    EXPECT_EQ(CheckSoundPlayingBody(owner), 0) << "taken over";
    heard.clear();
    Run(10);
    ExpectSame(heard, 0, Frames(b, 0, kRate / 10));
    // The owner plays its own data again, from where it stopped, not what
    // the user left.
    ASSERT_EQ(PlaySoundHandleBody(owner, 3, 0), 0);
    heard.clear();
    Run(10);
    EXPECT_EQ(CheckSoundPlayingBody(owner), 1);
    EXPECT_EQ(CheckSoundPlayingBody(user), 0);
    // The owner had played 100 ms before it was taken over, so it goes on from frame kRate / 10.
    // Its data has to be filled in again, because the user has since written to the buffer.
    ExpectSame(heard, 0, Frames(a, kRate / 10, kRate / 10));
    // Deleting the owner first must not take the buffer from under its user. The owner is marked
    // and kept, and deleting the user then frees both.
    EXPECT_EQ(DeleteSoundBody(owner, 0), 0);
    ASSERT_NE(GetSoundData(owner), nullptr) << "kept for its user";
    EXPECT_EQ(GetSoundData(owner)->deletePending, 1);
    EXPECT_EQ(DeleteSoundBody(user, 0), 0);
    EXPECT_EQ(GetSoundData(owner), nullptr);
    EXPECT_EQ(SoundMixer()->BufferCount(), 0);
}

// Two sounds take turns on one buffer: each resumes at the sample where it
// stopped, though the other wrote over what it had filled ahead.
TEST_F(StreamSound, SoundsSharingABufferEachResumeWhereTheyStopped) {
    const auto a = Distinct(8 * kRate), forward = Distinct(9 * kRate + 7);
    const std::vector<int16_t> b(forward.rbegin(), forward.rend());
    const Bytes wa = PcmWave(2, kRate, 16, SampleBytes(a)), wb = PcmWave(2, kRate, 16, SampleBytes(b));
    SetCreateSoundTypeBody(2);
    const int owner = LoadSoundFromMemoryImageBody(wa.data(), int(wa.size()), 1, -1);
    const int user = LoadSoundFromMemoryImageBody(wb.data(), int(wb.size()), 1, owner);
    ASSERT_EQ(GetSoundData(user)->bufferOwner, owner);
    ASSERT_EQ(PlaySoundHandleBody(user, 1, 1), 0);
    Run(100);
    ASSERT_EQ(StopSoundBody(user), 0);
    EXPECT_EQ(GetSoundCurrentTimeBody(user), 1000);
    ASSERT_EQ(PlaySoundHandleBody(owner, 1, 1), 0);
    Run(70);
    ASSERT_EQ(PlaySoundHandleBody(user, 1, 0), 0);  // takes the buffer over
    // Being taken over has to save the owner's position at that moment: 70 steps are 700 ms. The
    // buffer's cursor belongs to the user from here on.
    EXPECT_EQ(GetSoundCurrentTimeBody(owner), 700);
    heard.clear();
    Run(50);
    ExpectSame(heard, 0, Frames(b, kRate, kRate / 2));
    EXPECT_EQ(GetSoundCurrentTimeBody(user), 1500);
    ASSERT_EQ(PlaySoundHandleBody(owner, 1, 0), 0);
    heard.clear();
    Run(50);
    // The owner resumes at frame 30870, its own 700 ms, and not at the 1500 ms the user has
    // reached on the same buffer.
    ExpectSame(heard, 0, Frames(a, 7 * kRate / 10, kRate / 2));
    EXPECT_EQ(GetSoundCurrentTimeBody(owner), 1200);
}

// The same after part changes: the resume finds the part, its pass and the
// byte in it that the cursor had reached.
TEST_F(StreamSound, SharedBufferResumeFindsThePartAndItsRepeat) {
    const auto a = Distinct(kRate / 4), b = Distinct(kRate);
    // The parts must not begin alike, or a resume in the wrong one could go unseen.
    std::vector<int16_t> a2(a.rbegin(), a.rend());
    const Bytes wa = PcmWave(2, kRate, 16, SampleBytes(a2)), wb = PcmWave(2, kRate, 16, SampleBytes(b));
    SetCreateSoundTypeBody(2);
    const int owner = LoadSoundFromMemoryImageBody(wb.data(), int(wb.size()), 1, -1);
    const int h = AddSoundData(-1);
    // The first part brings in the shared buffer. The second passes -1 and the sound still keeps
    // the same owner, as checked below.
    ASSERT_EQ(AddStreamSoundMemory(wa.data(), int(wa.size()), 2, h, 2, owner), 0);  // three passes of a2
    ASSERT_EQ(AddStreamSoundMemory(wb.data(), int(wb.size()), 0, h, 2, -1), 0);
    ASSERT_EQ(GetSoundData(h)->bufferOwner, owner);
    ASSERT_EQ(PlaySoundHandleBody(h, 1, 1), 0);
    // Passes start at 0, 250 and 500 ms, so 600 ms is 100 ms into the third. The write position is
    // already in b, and a resume from there would skip the rest of a2.
    Run(60);  // the third pass of a2 is playing, b is written ahead
    ASSERT_EQ(PlaySoundHandleBody(owner, 1, 1), 0);
    Run(30);
    ASSERT_EQ(PlaySoundHandleBody(h, 1, 0), 0);
    heard.clear();
    Run(40);
    // The third pass of a2 goes on 100 ms in, then b from its start.
    ExpectSame(heard, 0, Frames(a2, kRate / 10, 3 * kRate / 20));
    // The third pass has 150 ms left, which is 6615 frames. The other 250 ms of this run must be
    // the start of b.
    ExpectSame(heard, size_t(3 * kRate / 20) * 2, Frames(b, 0, kRate / 4));
}

// With no data a loop can never fill the buffer, so a fill that kept returning to the start would
// not end. The load succeeds, and the pump has to stop the sound instead.
TEST_F(StreamSound, EmptyDataLoopsNeverHang) {
    const Bytes empty = PcmWave(2, kRate, 16, {});
    const int h = Load(empty, 2);
    ASSERT_GE(h, 0);
    ASSERT_EQ(PlaySoundHandleBody(h, 3, 1), 0);
    Run(20);
    EXPECT_EQ(CheckSoundPlayingBody(h), 0) << "nothing to loop: the sound ends";
}

TEST_F(StreamSound, FileStreamsOfEveryCreateType) {
    const auto src = Distinct(kRate / 2);
    const Bytes wave = PcmWave(2, kRate, 16, SampleBytes(src));
    // A folder of this run's own: another run of these tests may be writing
    // its file at the same time.
    const test::TempDir dir;
    const std::string path = dir.Write("stream.wav", std::string(wave.begin(), wave.end()));
    for (int type : {0, 1, 2, 3}) {
        SCOPED_TRACE(type);
        SetCreateSoundTypeBody(type);
        const int h = LoadSoundFromFileBody(path.c_str(), 1, -1);
        ASSERT_GE(h, 0);
        // Types 1, 2 and 3 stream and type 0 does not. The comparison with a bool also requires
        // isStream to be exactly 0 or 1.
        EXPECT_EQ(GetSoundData(h)->isStream, type != 0);
        heard.clear();
        ASSERT_EQ(PlaySoundHandleBody(h, 1, 1), 0);
        Run(60);
        ExpectSame(heard, 0, src);
        EXPECT_EQ(DeleteSoundBody(h, 0), 0);
    }
    EXPECT_EQ(LoadSoundFromFileBody((path + ".missing").c_str(), 1, -1), -1);
}

// A file that is no sound, and a missing one, are named on standard error
// once per load, with the reason, whichever way the sound would be held.
TEST_F(StreamSound, AFileThatDoesNotLoadIsNamedOnceWithTheReason) {
    const test::TempDir dir;
    const std::string path = dir.Write("not_a_sound.wav", "this is no sound at all, only words");
    for (int type : {0, 1, 2, 3}) {
        SCOPED_TRACE(type);
        SetCreateSoundTypeBody(type);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(LoadSoundFromFileBody(path.c_str(), 1, -1), -1);
        EXPECT_EQ(LoadSoundFromFileBody((path + ".missing").c_str(), 1, -1), -1);
        // The whole captured text is compared, so a reason reported twice, or in the wrong order,
        // fails as surely as a missing one.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "vorn: sound \"" + path + "\": not a sound the player plays (no WAVE, MP3 or Ogg Vorbis data)\n" +
                      "vorn: sound \"" + path + ".missing\": no such file, or it cannot be read\n");
    }
}

// A file larger than a sound is read whole is refused before it is read,
// however it would be held (sparse files: 3 GB is past what a size in an
// int holds), and named once for the cap.
TEST_F(StreamSound, AFileOverTheWholeReadCapIsRefusedUnread) {
    const test::TempDir dir;
    const Bytes head = PcmWave(2, kRate, 16, Bytes(4, 0));
    test::LargestAllocation heap;
    // The first size is the smallest one over the cap, which catches a comparison that is off by
    // one.
    for (const uint64_t size : {fs::kWholeFileCap + 1, uint64_t{3'000'000'000}}) {
        const std::string path = dir.WriteSized("long.wav", std::string(head.begin(), head.end()), size);
        for (int type : {0, 1, 2}) {
            SCOPED_TRACE(std::to_string(size) + " bytes, type " + std::to_string(type));
            SetCreateSoundTypeBody(type);
            // Starts the measurement afresh, so that the peak read below belongs to this load and
            // not to an earlier pass.
            heap.Reset();
            ::testing::internal::CaptureStderr();
            EXPECT_EQ(LoadSoundFromFileBody(path.c_str(), 1, -1), -1);
            EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                      "vorn: sound \"" + path + "\": a file of " + std::to_string(size) +
                          " bytes, larger than the 256 MB the player reads whole\n");
            // Reading the file first and refusing it afterwards would give the same message, so
            // the heap peak is what shows that it was not read. The limit of 16 MiB leaves room
            // for ordinary small allocations.
            EXPECT_LT(heap.PeakHeld(), size_t{16} << 20);
        }
    }
    SetCreateSoundTypeBody(0);
}

}  // namespace
}  // namespace vorn
