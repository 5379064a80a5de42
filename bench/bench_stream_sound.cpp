// Streaming a looping Ogg Vorbis sound with a loop point: the refill pump's
// time per second of audio against decoding the same second with ov_read
// straight from the bytes. Both decode every sample once, so the ratio is
// the stream's own overhead; "audio_s" is seconds of audio per CPU second
// (1 / share of one core).
#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "bench/support/ogg_memory.h"
#include "bench/support/ratio.h"
#include "media/sound/sound_buffer.h"
#include "media/sound/sound_play.h"
#include "platform/audio/device.h"
#include "tests/support/sound/sound_fixtures.h"

namespace {

using namespace vorn;

constexpr int kRate = 44100;
constexpr int kStepFrames = kRate / 100;  // the pump runs about every 10 ms

const test::Bytes& OggFile() {
    static const test::Bytes file = test::EncodeVorbis(test::Tone(kRate * 5, 2, kRate), 2, kRate);
    return file;
}

void BM_StreamRefillOgg(benchmark::State& state) {
    StartSoundDevice(std::make_unique<audio::ManualAudioDevice>(kRate));
    SetCreateSoundTypeBody(2);
    const test::Bytes& file = OggFile();
    const int h = LoadSoundFromMemoryImageBody(file.data(), int(file.size()), 1, -1);
    SetSoundLoopTimeBody(1000, h);
    PlaySoundHandleBody(h, 3, 1);
    SoundBuffer* buffer = &GetSoundData(h)->buffers[0];
    const int bufferBytes = GetSoundData(h)->streamBufferSize;
    int cursor = 0;
    for (auto _ : state) {
        // One second of audio: the cursor moves on as the output would move it.
        for (int step = 0; step < 100; ++step) {
            cursor = (cursor + kStepFrames * 4) % bufferBytes;
            SoundBufferSetCurrentPosition(cursor, buffer);
            ProcessStreamSounds();
        }
    }
    state.counters["audio_s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
    DeleteSoundBody(h, 0);
    EndSoundDevice();
}
BENCHMARK(BM_StreamRefillOgg)->Unit(benchmark::kMicrosecond);


void BM_OggOvReadOneSecond(benchmark::State& state) {
    const test::Bytes& file = OggFile();
    OggVorbis_File vf;
    bench::OggMemoryFile m{&file};
    bench::OpenOggInMemory(&m, &vf);
    std::vector<char> second(size_t(kRate) * 4);
    for (auto _ : state) {
        size_t have = 0;
        int section;
        while (have < second.size()) {
            const long got = ov_read(&vf, second.data() + have, int(std::min<size_t>(4096, second.size() - have)), 0,
                                     2, 1, &section);
            if (got <= 0) ov_pcm_seek(&vf, kRate);  // the same loop point
            else have += size_t(got);
        }
        benchmark::DoNotOptimize(second.data());
    }
    state.counters["audio_s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
    ov_clear(&vf);
}
BENCHMARK(BM_OggOvReadOneSecond)->Unit(benchmark::kMicrosecond);
VORN_BENCH_RATIO("BM_StreamRefillOgg", "BM_OggOvReadOneSecond",
                 "stream refill of a looping Ogg per second of audio against ov_read of the same second");

}  // namespace
