// Sound: mixing 32 looping voices at mixed rates into 44.1 kHz stereo
// against SDL_MixAudioFormat of the same voices already at the output rate,
// whole decoding against the libraries' own read loops on the same files
// (and of a chain with a link resampled against a file of one rate),
// and the load of a long Ogg Vorbis stream sound against a short one, from
// memory and as the game loads its BGM from a file.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include "bench/support/ogg_memory.h"
#include "bench/support/ratio.h"
#include "game/data/data_file.h"
#include "media/sound/decoder.h"
#include "media/sound/entries.h"
#include "media/sound/sound_data.h"
#include "media/sound/sound_play.h"
#include "platform/audio/device.h"
#include "tests/support/sound/ogg_pages.h"
#include "tests/support/sound/sound_fixtures.h"

namespace {

using namespace vorn;

constexpr int kVoices = 32;
constexpr int kFrames = 4096;

void BM_MixOurs(benchmark::State& state) {
    audio::ManualAudioDevice device(44100);
    audio::Mixer& mixer = device.GetMixer();
    const int rates[] = {22050, 44100, 48000, 11025, 32000, 16000, 24000, 8000};
    for (int v = 0; v < kVoices; ++v) {
        const audio::PcmFormat f{1 + v % 2, rates[v % 8], (v % 3) ? 16 : 8};
        const int id = mixer.Create(f, f.rate * f.BlockAlign());
        audio::LockedRegion r;
        mixer.Lock(id, 0, f.rate * f.BlockAlign(), &r);
        for (int i = 0; i < r.firstBytes; ++i) r.first[i] = uint8_t(i * 37 + v);
        mixer.Unlock(id, r);
        mixer.SetVolume(id, -600);
        mixer.Play(id, true);
    }
    for (auto _ : state) benchmark::DoNotOptimize(device.Advance(kFrames).data());
}
BENCHMARK(BM_MixOurs);

void BM_MixSdl(benchmark::State& state) {
    std::vector<std::vector<int16_t>> voices(kVoices);
    for (int v = 0; v < kVoices; ++v) {
        voices[size_t(v)].resize(44100 * 2);
        for (size_t i = 0; i < voices[size_t(v)].size(); ++i) voices[size_t(v)][i] = int16_t(i * 37 + size_t(v) * 1000);
    }
    std::vector<size_t> pos(kVoices, 0);
    std::vector<int16_t> out(kFrames * 2);
    for (auto _ : state) {
        std::fill(out.begin(), out.end(), 0);
        for (int v = 0; v < kVoices; ++v) {
            // Looping: two pieces where the voice wraps.
            size_t done = 0;
            while (done < out.size()) {
                const size_t n = std::min(out.size() - done, voices[size_t(v)].size() - pos[size_t(v)]);
                SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out.data() + done),
                                   reinterpret_cast<const Uint8*>(voices[size_t(v)].data() + pos[size_t(v)]),
                                   AUDIO_S16SYS, Uint32(n * 2), 64);
                done += n;
                pos[size_t(v)] = (pos[size_t(v)] + n) % voices[size_t(v)].size();
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_MixSdl);
VORN_BENCH_RATIO("BM_MixOurs", "BM_MixSdl", "mix of 32 looping voices, ours resampling, SDL at the output rate");

const test::Bytes& OggFile() {
    static const test::Bytes file = test::EncodeVorbis(test::Tone(44100 * 5, 2, 44100), 2, 44100);
    return file;
}
const test::Bytes& Mp3File() {
    static const test::Bytes file = test::SilentMp3(400, 2);
    return file;
}

void DecodeOurs(benchmark::State& state, const test::Bytes& file) {
    for (auto _ : state) {
        const StreamHandle s = MemStreamOpen(file.data(), file.size());
        SoundDecoder d;
        OpenSoundDecoder(SoundSource{*GetMemStreamOps(), s}, &d);
        WaveFormat f;
        std::vector<uint8_t> pcm;
        DecodeWholeSound(&d, &f, &pcm);
        benchmark::DoNotOptimize(pcm.data());
        CloseSoundDecoder(&d);
        MemStreamClose(s);
    }
}

void BM_DecodeOggOurs(benchmark::State& state) { DecodeOurs(state, OggFile()); }
BENCHMARK(BM_DecodeOggOurs)->Unit(benchmark::kMillisecond);


void BM_DecodeOggOvRead(benchmark::State& state) {
    const test::Bytes& file = OggFile();
    for (auto _ : state) {
        OggVorbis_File vf;
        bench::OggMemoryFile m{&file};
        bench::OpenOggInMemory(&m, &vf);
        std::vector<uint8_t> pcm;
        pcm.reserve(size_t(ov_pcm_total(&vf, -1) * 4));
        char buf[4096];
        int section;
        long got;
        while ((got = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section)) > 0) pcm.insert(pcm.end(), buf, buf + got);
        benchmark::DoNotOptimize(pcm.data());
        ov_clear(&vf);
    }
}
BENCHMARK(BM_DecodeOggOvRead)->Unit(benchmark::kMillisecond);
VORN_BENCH_RATIO("BM_DecodeOggOurs", "BM_DecodeOggOvRead", "whole Ogg Vorbis decode against ov_read's loop");

// As long as OggFile, its second half a link at 22.05 kHz that is
// resampled to the first link's 44.1 kHz as it is decoded.
const test::Bytes& ChainedOggFile() {
    static const test::Bytes file =
        test::Joined({test::EncodeVorbis(test::Tone(44100 * 5 / 2, 2, 44100), 2, 44100, 1),
                      test::EncodeVorbis(test::Tone(22050 * 5 / 2, 2, 22050), 2, 22050, 2)});
    return file;
}
void BM_DecodeOggResampledLink(benchmark::State& state) { DecodeOurs(state, ChainedOggFile()); }
BENCHMARK(BM_DecodeOggResampledLink)->Unit(benchmark::kMillisecond);
VORN_BENCH_RATIO("BM_DecodeOggResampledLink", "BM_DecodeOggOurs",
                 "whole decode of a chain whose second half is resampled against one of one rate");

// Ten minutes and ten seconds of stereo (the smoke run: a minute and a
// second): a tone under noise, which takes some 130 kbit a second, as music
// does. Loaded as stream sounds from memory and deleted: the load opens the
// decoder and fills the first stretch of the play buffer, the same for both,
// so a load that read the whole file would cost the long sound sixty times
// as much.
const test::Bytes& OggOfSeconds(int seconds) {
    static std::map<int, test::Bytes> files;
    if (bench::SmokeRun()) seconds = std::max(1, seconds / 10);
    test::Bytes& file = files[seconds];
    if (file.empty()) {
        std::vector<int16_t> samples = test::Tone(44100 * seconds, 2, 44100, 8000);
        uint32_t seed = 1;
        for (int16_t& v : samples) v = int16_t(v + int((seed = seed * 1103515245 + 12345) >> 20) % 4000 - 2000);
        file = test::EncodeVorbis(samples, 2, 44100);
    }
    return file;
}

void LoadStreamSound(benchmark::State& state, const test::Bytes& file) {
    StartSoundDevice(std::make_unique<audio::ManualAudioDevice>(44100));
    SetCreateSoundTypeBody(2);
    for (auto _ : state) {
        const int h = LoadSoundFromMemoryImageBody(file.data(), int(file.size()), 1, -1);
        if (h == -1) state.SkipWithError("load failed");
        DeleteSoundBody(h, 0);
    }
    EndSoundDevice();
    state.counters["file_MB"] = double(file.size()) / 1e6;
}

// The decoder's open and close alone, over the same files.
void OpenDecoder(benchmark::State& state, const test::Bytes& file) {
    for (auto _ : state) {
        const StreamHandle s = MemStreamOpen(file.data(), file.size());
        SoundDecoder d;
        if (OpenSoundDecoder(SoundSource{*GetMemStreamOps(), s}, &d) != 0) state.SkipWithError("open failed");
        CloseSoundDecoder(&d);
        MemStreamClose(s);
    }
}

void BM_OpenOggLong(benchmark::State& state) { OpenDecoder(state, OggOfSeconds(600)); }
BENCHMARK(BM_OpenOggLong)->Unit(benchmark::kMicrosecond);

void BM_OpenOggShort(benchmark::State& state) { OpenDecoder(state, OggOfSeconds(10)); }
BENCHMARK(BM_OpenOggShort)->Unit(benchmark::kMicrosecond);
VORN_BENCH_RATIO("BM_OpenOggLong", "BM_OpenOggShort", "Ogg Vorbis decoder open, 10 minutes against 10 seconds");

void BM_LoadOggStreamLong(benchmark::State& state) { LoadStreamSound(state, OggOfSeconds(600)); }
BENCHMARK(BM_LoadOggStreamLong)->Unit(benchmark::kMicrosecond);

void BM_LoadOggStreamShort(benchmark::State& state) { LoadStreamSound(state, OggOfSeconds(10)); }
BENCHMARK(BM_LoadOggStreamShort)->Unit(benchmark::kMicrosecond);
VORN_BENCH_RATIO("BM_LoadOggStreamLong", "BM_LoadOggStreamShort",
                 "load of a 10-minute Ogg stream sound against a 10-second one");

// A BGM changed as the game changes it: the file read whole from disk, then
// loaded as a stream sound from those bytes, and deleted. An hour of music
// (37 MB) against a minute and a half (1 MB), the same music over and over
// (the smoke run: a tenth of each): a load that handled the bytes only once
// would cost the long one what it takes to read it.
struct BgmFiles {
    std::string folder, shortPath, longPath;
    size_t shortBytes = 0, longBytes = 0;
    BgmFiles() {
        char tmpl[] = "/tmp/vorn-bench-bgm-XXXXXX";
        if (!::mkdtemp(tmpl)) std::abort();
        folder = tmpl;
        const int seconds = bench::SmokeRun() ? 8 : 80;
        const test::Bytes minute = test::EncodeVorbis(test::MusicLike(44100 * seconds, 44100), 2, 44100);
        const test::Bytes hour = test::Repeated(minute, 37);
        shortPath = Write("short.ogg", minute);
        longPath = Write("long.ogg", hour);
        shortBytes = minute.size();
        longBytes = hour.size();
    }
    ~BgmFiles() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::string Write(const char* name, const test::Bytes& bytes) const {
        const std::string path = folder + "/" + name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    std::streamsize(bytes.size()));
        return path;
    }
};

const BgmFiles& Bgms() {
    static const BgmFiles files;
    return files;
}

void LoadBgm(benchmark::State& state, const std::string& path, size_t bytes) {
    StartSoundDevice(std::make_unique<audio::ManualAudioDevice>(44100));
    SetCreateSoundType(2);
    for (auto _ : state) {
        DataFileRead file = ReadDataFile(path);
        const int h = LoadSoundFromImageHandedOver(std::move(file.bytes), 1, -1);
        if (h == -1) state.SkipWithError("load failed");
        DeleteSound(h, 0);
    }
    EndSoundDevice();
    state.counters["file_MB"] = double(bytes) / 1e6;
}

void BM_LoadBgmLong(benchmark::State& state) { LoadBgm(state, Bgms().longPath, Bgms().longBytes); }
BENCHMARK(BM_LoadBgmLong)->Unit(benchmark::kMillisecond);

void BM_LoadBgmShort(benchmark::State& state) { LoadBgm(state, Bgms().shortPath, Bgms().shortBytes); }
BENCHMARK(BM_LoadBgmShort)->Unit(benchmark::kMillisecond);
VORN_BENCH_RATIO("BM_LoadBgmLong", "BM_LoadBgmShort",
                 "BGM read and loaded as the game changes it, 37 MB against 1 MB");

void BM_DecodeMp3Ours(benchmark::State& state) { DecodeOurs(state, Mp3File()); }
BENCHMARK(BM_DecodeMp3Ours)->Unit(benchmark::kMillisecond);

void BM_DecodeMp3Mpg123Read(benchmark::State& state) {
    const test::Bytes& file = Mp3File();
    mpg123_init();
    for (auto _ : state) {
        mpg123_handle* h = mpg123_new(nullptr, nullptr);
        mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
        mpg123_format_none(h);
        mpg123_format(h, 44100, MPG123_STEREO, MPG123_ENC_SIGNED_16);
        mpg123_open_feed(h);
        mpg123_feed(h, file.data(), file.size());
        std::vector<uint8_t> pcm;
        pcm.reserve(400 * 1152 * 4);
        unsigned char buf[65536];
        size_t done = 0;
        int r;
        while ((r = mpg123_read(h, buf, sizeof buf, &done)) == MPG123_OK || r == MPG123_NEW_FORMAT)
            pcm.insert(pcm.end(), buf, buf + done);
        pcm.insert(pcm.end(), buf, buf + done);
        benchmark::DoNotOptimize(pcm.data());
        mpg123_delete(h);
    }
}
BENCHMARK(BM_DecodeMp3Mpg123Read)->Unit(benchmark::kMillisecond);
VORN_BENCH_RATIO("BM_DecodeMp3Ours", "BM_DecodeMp3Mpg123Read", "whole MP3 decode against mpg123_read's loop");

}  // namespace
