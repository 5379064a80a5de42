// Archives against their peers on the same 50 MB of game-like content
// (bitmaps, script text and PCM sound, generated): our block decoder against
// zlib's inflate of the same files, reading every file whole from an
// archive (compressed and stored) against reading the plain files, and
// writing an archive of a folder with the default compression against
// storing it, for that content, for 50 MB of noise, and for files their
// encoders packed already: Ogg Vorbis and MP3 music (MP3 also inside WAVE
// files, as BGM), PNG and JPEG pictures (they yield short matches, MP3 runs
// of its encoder's padding too, noise none). Times are of the whole process
// (the archive's file-access thread included).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/support/ratio.h"
#include "media/file/archive.h"
#include "media/file/archive_format.h"
#include "media/file/file.h"
#include "media/file/stream.h"
#include "tests/support/jpeg_writer.h"
#include "tests/support/picture_pixels.h"
#include "tests/support/png_writer.h"
#include "tests/support/sound/encoded_music.h"
#include "tests/support/sound/sound_fixtures.h"
#include "tools/mkarc/archive_writer.h"

namespace {

namespace sfs = std::filesystem;

// One generated file. Its path uses backslashes, the form given to the archive builder and the
// readers; the Content constructor turns them into slashes when it writes the plain copy.
struct File {
    std::string path;  // inside Data
    std::string contents;
};

// Tiles of flat colour, gradients and dithered noise, as 32-bit pixels.
std::string MakeImage(uint32_t seed, int width, int height) {
    const std::vector<uint32_t> pixels = vorn::test::TilePixels(width, height, seed);
    std::string out(pixels.size() * 4, '\0');
    for (size_t i = 0; i < pixels.size(); ++i) {
        // The top byte is forced to 255 in every pixel, so the same byte comes back at each fourth
        // place of the file. No bitmap header is added: the contents are pixels alone, 262144
        // bytes for 256 x 256.
        const uint32_t c = pixels[i] | 0xFF000000u;
        std::memcpy(&out[i * 4], &c, 4);
    }
    return out;
}

// Lines of a script: commands, numbers and Shift-JIS words.
std::string MakeText(std::mt19937& rng, size_t bytes) {
    static const char* const kWords[] = {
        "\x83\x81\x83\x62\x83\x5A\x81\x5B\x83\x57", "\x8E\xE5\x90\x6C\x8C\xF6", "\x95\x5C\x8E\xA6",
        "\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD", "Picture", "Sound", "Variable", "If", "Else",
        "Wait", "Message", "Choice", "Event", "\x90\xED\x93\xAC", "\x83\x41\x83\x43\x83\x65\x83\x80"};
    std::string out;
    while (out.size() < bytes) {
        // Each line starts with a number from 0 to 999 and a tab, then has two to nine words
        // parted by blanks or, about one time in three, a comma; about a quarter of the words are
        // followed by a number.
        out += "@" + std::to_string(rng() % 1000) + "\t";
        const int n = 2 + int(rng() % 8);
        for (int i = 0; i < n; ++i) {
            out += kWords[rng() % std::size(kWords)];
            out += (rng() % 3) ? " " : ",";
            if (rng() % 4 == 0) out += std::to_string(rng() % 100000);
        }
        out += "\r\n";
    }
    // Cuts to the exact size, which may fall inside a line or a two-byte character.
    out.resize(bytes);
    return out;
}

// 16-bit stereo PCM: a few tones with noise, so little repeats exactly.
std::string MakeSound(std::mt19937& rng, size_t samples) {
    // Four bytes per sample: two channels of 16 bits. The 128 * 1024 samples asked for below make
    // 524288 bytes, about three seconds at 44100 Hz.
    std::string out(samples * 4, '\0');
    const double f1 = 110.0 + rng() % 400, f2 = 220.0 + rng() % 800;
    std::normal_distribution<double> noise(0.0, 300.0);
    for (size_t i = 0; i < samples; ++i) {
        const double t = double(i) / 44100.0;
        // The envelope swings between 0 and 1 over about nine seconds, so the loudness drifts
        // within a file and the waves do not repeat exactly.
        const double env = 0.5 + 0.5 * std::sin(t * 0.7);
        for (int ch = 0; ch < 2; ++ch) {
            // Adding ch shifts the first tone by one radian on the second channel, so the two
            // channels differ. The tones together peak at 14000 and the noise spreads by 300, so
            // the clamp hardly acts; it keeps the cast to 16 bits in range whatever the noise
            // draws.
            double v = env * (9000 * std::sin(2 * M_PI * f1 * t + ch) + 5000 * std::sin(2 * M_PI * f2 * t)) +
                       noise(rng);
            const int16_t s = int16_t(std::lround(std::clamp(v, -32768.0, 32767.0)));
            out[i * 4 + size_t(ch) * 2] = char(s);
            out[i * 4 + size_t(ch) * 2 + 1] = char(s >> 8);
        }
    }
    return out;
}

// Makes the folders first, because the stream does not create them. The stream is a temporary, so
// the file is closed when the statement ends.
void WriteFile(const sfs::path& path, const std::string& bytes) {
    sfs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// The shared input of the benchmarks: the generated files in memory, their blocks packed both
// ways, and a temporary folder tree with the same files plain and in archives, beside the noise,
// music and pictures for the write tests. Entry i of ours, zlibs and the three path lists belongs
// to files[i].
struct Content {
    std::vector<File> files;
    size_t totalBytes = 0;
    std::vector<std::string> ours;   // CompressBlock of each file
    std::vector<std::string> zlibs;  // compress2 of each file
    sfs::path root;
    std::map<std::string, size_t> folderBytes;  // of each folder written as an archive
    std::vector<std::string> plainPaths, compressedPaths, storedPaths;  // absolute, CP932 = ASCII

    Content() {
        // The fixed seed gives the same content on each run of one build. Images, scripts, sounds
        // and noise draw from this one sequence, so a changed count or order alters what is drawn
        // after it.
        std::mt19937 rng(2024);
        // The smoke run reads a tenth of the content.
        const int tenth = vorn::bench::SmokeRun() ? 10 : 1;
        // 120 pictures of 262144 bytes, 500 scripts of 20000 to 23999 and 20 sounds of 524288 make
        // about 53 million bytes.
        for (int i = 0; i < 120 / tenth; ++i)
            files.push_back({"Picture\\pic" + std::to_string(i) + ".bmp", MakeImage(rng(), 256, 256)});
        for (int i = 0; i < 500 / tenth; ++i)
            files.push_back({"Scenario\\ev" + std::to_string(i) + ".txt", MakeText(rng, 20000 + rng() % 4000)});
        for (int i = 0; i < 20 / tenth; ++i)
            files.push_back({"Sound\\se" + std::to_string(i) + ".wav", MakeSound(rng, 128 * 1024)});
        for (const File& f : files) {
            totalBytes += f.contents.size();
            ours.push_back(vorn::mkarc::CompressBlock(f.contents));
            // compressBound gives the largest size compress2 can need; n then comes back as the
            // size written, and the buffer is cut to it.
            uLongf n = compressBound(uLong(f.contents.size()));
            std::string z(n, '\0');
            if (compress2(reinterpret_cast<Bytef*>(z.data()), &n,
                          reinterpret_cast<const Bytef*>(f.contents.data()), uLong(f.contents.size()),
                          Z_DEFAULT_COMPRESSION) != Z_OK)
                std::abort();
            z.resize(n);
            zlibs.push_back(std::move(z));
        }

        // mkdtemp writes the chosen name over the X's, so the template must be a writable array.
        char tmpl[] = "/tmp/vorn-bench-archive-XXXXXX";
        if (!::mkdtemp(tmpl)) std::abort();
        root = tmpl;
        vorn::mkarc::ArchiveBuilder builder;
        for (const File& f : files) {
            std::string disk = f.path;
            std::replace(disk.begin(), disk.end(), '\\', '/');
            sfs::path p = root / "plain" / "Data" / disk;
            sfs::create_directories(p.parent_path());
            std::ofstream(p, std::ios::binary).write(f.contents.data(), std::streamsize(f.contents.size()));
            builder.AddFile(f.path, f.contents);
            // The three paths differ in the folder above Data. Under compressed and stored no Data
            // folder is made, just a Data.vorn file, so reads there have to be answered from the
            // archive.
            plainPaths.push_back((root / "plain" / "Data").string() + "\\" + f.path);
            compressedPaths.push_back((root / "compressed" / "Data").string() + "\\" + f.path);
            storedPaths.push_back((root / "stored" / "Data").string() + "\\" + f.path);
        }
        // Builds both archives from the one builder, so they hold the same files and differ in
        // compression alone. The key must be the one given to ArcSetKeyString below, which the
        // readers use.
        auto write = [&](const char* folder, vorn::mkarc::Compression c) {
            vorn::mkarc::ArchiveOptions o;
            o.compression = c;
            o.keyString = "BenchKey";
            std::string bytes = builder.Build(o);
            sfs::create_directories(root / folder);
            std::ofstream(root / folder / "Data.vorn", std::ios::binary)
                .write(bytes.data(), std::streamsize(bytes.size()));
        };
        write("compressed", vorn::mkarc::Compression::kAuto);
        write("stored", vorn::mkarc::Compression::kStore);
        folderBytes["plain"] = totalBytes;
        // Noise in files of 2 MB.
        for (int i = 0; i < 25 / tenth; ++i) {
            // 2 << 20 is 2097152 bytes, so 25 files make 50 MB; the smoke run makes 2 files. The
            // size is a multiple of 4, which keeps the four-byte copies inside the string.
            std::string noise(2 << 20, '\0');
            for (size_t k = 0; k < noise.size(); k += 4) {
                const uint32_t v = rng();
                std::memcpy(&noise[k], &v, 4);
            }
            folderBytes["noise"] += noise.size();
            WriteFile(root / "noise" / "Data" / ("n" + std::to_string(i) + ".bin"), noise);
        }
        // Music of a minute a file (the smoke run: one of ten seconds), some
        // 800 KB each in Ogg Vorbis, 1 MB in MP3 at 128 kbit a second (the
        // same inside WAVE files too), and pictures of 512 x 512 in PNG and
        // of 1600 x 1200 in JPEG.
        const int seconds = tenth == 1 ? 60 : 10;
        // 8 / 10 is 0 in whole numbers, so std::max keeps one file in the smoke run.
        for (int i = 0; i < std::max(1, 8 / tenth); ++i) {
            const std::string n = std::to_string(i);
            const vorn::test::Bytes ogg =
                vorn::test::EncodeVorbis(vorn::test::MusicLike(44100 * seconds, 44100, uint32_t(i + 1)), 2, 44100);
            folderBytes["ogg"] += ogg.size();
            WriteFile(root / "ogg" / "Data" / ("bgm" + n + ".ogg"), std::string(ogg.begin(), ogg.end()));
            const vorn::test::Bytes mp3 =
                vorn::test::EncodeMp3(vorn::test::CalmMusic(44100 * seconds, 44100, uint32_t(i + 1)), 2, 44100);
            folderBytes["mp3"] += mp3.size();
            WriteFile(root / "mp3" / "Data" / ("bgm" + n + ".mp3"), std::string(mp3.begin(), mp3.end()));
            // Wraps the very bytes of the MP3 file, so the mp3 and wave folders differ in the
            // container and not in the music.
            const vorn::test::Bytes wave = vorn::test::Mp3Wave(2, mp3);
            folderBytes["wave"] += wave.size();
            WriteFile(root / "wave" / "Data" / ("bgm" + n + ".wav"), std::string(wave.begin(), wave.end()));
        }
        for (int i = 0; i < 20 / tenth; ++i) {
            const std::string png = vorn::test::BuildPngRgb(512, 512, vorn::test::PhotoPixels(512, 512, rng()));
            folderBytes["png"] += png.size();
            WriteFile(root / "png" / "Data" / ("pic" + std::to_string(i) + ".png"), png);
        }
        for (int i = 0; i < std::max(1, 10 / tenth); ++i) {
            const std::string jpeg = vorn::test::BuildPhotoJpeg(1600, 1200, rng());
            folderBytes["jpeg"] += jpeg.size();
            WriteFile(root / "jpeg" / "Data" / ("photo" + std::to_string(i) + ".jpg"), jpeg);
        }
        // As a game installed a while ago: folders whose entries changed
        // moments ago are not trusted to hold still, and would be searched
        // for archives on every open.
        const auto past = sfs::file_time_type::clock::now() - std::chrono::hours(1);
        // Comes after the last write into these folders, since making an entry renews its folder's
        // time. The iterator does not visit the root itself, so the root is set apart.
        sfs::last_write_time(root, past);
        for (const sfs::directory_entry& e : sfs::recursive_directory_iterator(root))
            if (e.is_directory()) sfs::last_write_time(e.path(), past);
        // Settings of the whole process: the archive reads below look for this extension and use
        // this key.
        vorn::ArcSetExtension("vorn");
        vorn::ArcSetKeyString("BenchKey");
    }
    ~Content() {
        // The error-code form reports a failed removal without throwing, which a destructor must
        // not do; a folder that cannot be removed is left behind.
        std::error_code ec;
        sfs::remove_all(root, ec);
    }
};

// Built on first use, and once for the process, so its cost falls before the timing loop of the
// first benchmark that runs. The temporary folder goes when the static object is destroyed at
// exit.
Content& Data() {
    static Content c;
    return c;
}

// Counts original bytes, not packed ones, so decoders and readers are compared by what they
// deliver.
void Report(benchmark::State& state) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Data().totalBytes));
}

// Compressed size over original size.
double PackedShare(const std::vector<std::string>& blocks) {
    // Blocks alone are summed, without any archive around them: 20 MB of blocks for 50 MB of files
    // gives 0.4.
    size_t packed = 0;
    for (const std::string& b : blocks) packed += b.size();
    return double(packed) / double(Data().totalBytes);
}

void BM_ArcDecode(benchmark::State& state) {
    Content& c = Data();
    // Must hold the largest file: a sound is 524288 bytes, exactly this size. Longer sounds would
    // need a larger buffer here and in the zlib benchmark.
    std::vector<uint8_t> out(512 * 1024);
    for (auto _ : state) {
        for (size_t i = 0; i < c.files.size(); ++i) {
            const std::string& b = c.ours[i];
            int64_t n = vorn::ArcDecode(reinterpret_cast<const uint8_t*>(b.data()), b.size(), out.data(),
                                        out.size());
            // Compares the length and not the contents, which costs next to nothing inside the
            // timed loop.
            if (n != int64_t(c.files[i].contents.size())) state.SkipWithError("decode failed");
        }
        // Keeps the optimizer from dropping work whose result is not read.
        benchmark::DoNotOptimize(out.data());
    }
    Report(state);
    state.counters["packed"] = PackedShare(c.ours);
}
BENCHMARK(BM_ArcDecode)->Unit(benchmark::kMillisecond);

void BM_ZlibInflate(benchmark::State& state) {
    Content& c = Data();
    std::vector<uint8_t> out(512 * 1024);
    for (auto _ : state) {
        for (size_t i = 0; i < c.files.size(); ++i) {
            // uncompress takes the room in n and puts the length there, so n is set anew for each
            // file.
            uLongf n = uLongf(out.size());
            const std::string& z = c.zlibs[i];
            if (uncompress(out.data(), &n, reinterpret_cast<const Bytef*>(z.data()), uLong(z.size())) != Z_OK ||
                n != c.files[i].contents.size())
                state.SkipWithError("inflate failed");
        }
        benchmark::DoNotOptimize(out.data());
    }
    Report(state);
    state.counters["packed"] = PackedShare(c.zlibs);
}
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);

// Every file opened, read whole in 64 KB steps and closed through the
// installed table, as the loaders read.
void ReadAll(benchmark::State& state, const std::vector<std::string>& paths,
             const vorn::FileFunctionTable& table) {
    Content& c = Data();
    // Installed before the first open, so that opening, reading and closing go through the table
    // under test.
    vorn::SetFileFunctionTable(&table);
    std::vector<char> buffer(64 * 1024);
    const vorn::StreamOps& ops = *vorn::GetFileStreamOps();
    for (auto _ : state) {
        size_t total = 0;
        for (const std::string& p : paths) {
            vorn::StreamHandle h = vorn::FileReadOpenBody(p.c_str(), 0, 1, 0);
            if (!h) {
                state.SkipWithError("open failed");
                return;
            }
            size_t n;
            while ((n = vorn::StreamReadBytes(ops, h, buffer.data(), buffer.size())) > 0) total += n;
            vorn::FileReadCloseBody(h);
        }
        // An iteration must deliver the bytes of all the files, so a reader that loses or shortens
        // one cannot pass as fast.
        if (total != c.totalBytes) state.SkipWithError("short read");
    }
    vorn::SetFileFunctionTable(nullptr);
    Report(state);
}

void BM_ReadPlainFiles(benchmark::State& state) {
    ReadAll(state, Data().plainPaths, vorn::PlainFileFunctions());
}
// Process time takes in the work of other threads, and real time is what the iterations are judged
// by. Both options add to the benchmark's name, /process_time/real_time, which the ratio lines at
// the end spell out.
BENCHMARK(BM_ReadPlainFiles)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The same plain files through the archive-aware set: the lookup's cost.
void BM_ReadPlainFilesArchiveSet(benchmark::State& state) {
    ReadAll(state, Data().plainPaths, vorn::ArchiveFileFunctions());
}
BENCHMARK(BM_ReadPlainFilesArchiveSet)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_ReadArchiveCompressed(benchmark::State& state) {
    ReadAll(state, Data().compressedPaths, vorn::ArchiveFileFunctions());
}
BENCHMARK(BM_ReadArchiveCompressed)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_ReadArchiveStored(benchmark::State& state) {
    ReadAll(state, Data().storedPaths, vorn::ArchiveFileFunctions());
}
BENCHMARK(BM_ReadArchiveStored)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The folder on disk ("plain": the game-like files, or "noise") into an
// archive file, as mkarc writes it.
void BM_WriteFolder(benchmark::State& state, const char* folder, vorn::mkarc::Compression compression) {
    Content& c = Data();
    // at throws for a folder the constructor has not recorded, so a mistyped name fails here
    // instead of dividing by zero below.
    const size_t bytes = c.folderBytes.at(folder);
    vorn::mkarc::ArchiveOptions o;
    o.compression = compression;
    o.keyString = "BenchKey";
    // Lies outside the folder being packed, so the archive cannot take in itself; each iteration
    // writes to the same path.
    const std::string archive = (c.root / "written.vorn").string();
    for (auto _ : state) {
        std::string error;
        if (!vorn::mkarc::WriteArchive((c.root / folder / "Data").string(), archive, o, &error))
            state.SkipWithError(error.c_str());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    std::error_code ec;
    // Measures the finished file after the last iteration, with all it holds besides the packed
    // data, so a stored archive can come out slightly above 1.
    state.counters["packed"] = double(sfs::file_size(archive, ec)) / double(bytes);
    sfs::remove(archive, ec);
}
// The second argument becomes the last part of the name, BM_WriteFolder/game_compressed, and the
// rest are passed on as folder and compression.
BENCHMARK_CAPTURE(BM_WriteFolder, game_compressed, "plain", vorn::mkarc::Compression::kAuto)
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_CAPTURE(BM_WriteFolder, game_stored, "plain", vorn::mkarc::Compression::kStore)
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
// Noise has nothing to gain, so this pair shows what trying to compress costs over storing.
BENCHMARK_CAPTURE(BM_WriteFolder, noise_compressed, "noise", vorn::mkarc::Compression::kAuto)
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_CAPTURE(BM_WriteFolder, noise_stored, "noise", vorn::mkarc::Compression::kStore)
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_CAPTURE(BM_WriteFolder, ogg_compressed, "ogg", vorn::mkarc::Compression::kAuto)
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_CAPTURE(BM_WriteFolder, ogg_stored, "ogg", vorn::mkarc::Compression::kStore)
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_CAPTURE(BM_WriteFolder, png_compressed, "png", vorn::mkarc::Compression::kAuto)
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_CAPTURE(BM_WriteFolder, png_stored, "png", vorn::mkarc::Compression::kStore)
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_CAPTURE(BM_WriteFolder, jpeg_compressed, "jpeg", vorn::mkarc::Compression::kAuto)
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_CAPTURE(BM_WriteFolder, jpeg_stored, "jpeg", vorn::mkarc::Compression::kStore)
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_CAPTURE(BM_WriteFolder, mp3_compressed, "mp3", vorn::mkarc::Compression::kAuto)
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_CAPTURE(BM_WriteFolder, mp3_stored, "mp3", vorn::mkarc::Compression::kStore)
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_CAPTURE(BM_WriteFolder, wave_compressed, "wave", vorn::mkarc::Compression::kAuto)
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK_CAPTURE(BM_WriteFolder, wave_stored, "wave", vorn::mkarc::Compression::kStore)
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

// The names must match the registered ones to the letter, the time suffixes included, so renaming
// a capture means changing its line here too.
VORN_BENCH_RATIO("BM_WriteFolder/game_compressed/process_time/real_time",
                 "BM_WriteFolder/game_stored/process_time/real_time",
                 "archive of game-like files written compressed / stored");
VORN_BENCH_RATIO("BM_WriteFolder/noise_compressed/process_time/real_time",
                 "BM_WriteFolder/noise_stored/process_time/real_time",
                 "archive of noise written with the default compression / stored");
VORN_BENCH_RATIO("BM_WriteFolder/ogg_compressed/process_time/real_time",
                 "BM_WriteFolder/ogg_stored/process_time/real_time",
                 "archive of Ogg Vorbis music written with the default compression / stored");
VORN_BENCH_RATIO("BM_WriteFolder/png_compressed/process_time/real_time",
                 "BM_WriteFolder/png_stored/process_time/real_time",
                 "archive of PNG pictures written with the default compression / stored");
VORN_BENCH_RATIO("BM_WriteFolder/jpeg_compressed/process_time/real_time",
                 "BM_WriteFolder/jpeg_stored/process_time/real_time",
                 "archive of JPEG pictures written with the default compression / stored");
VORN_BENCH_RATIO("BM_WriteFolder/mp3_compressed/process_time/real_time",
                 "BM_WriteFolder/mp3_stored/process_time/real_time",
                 "archive of MP3 music written with the default compression / stored");
VORN_BENCH_RATIO("BM_WriteFolder/wave_compressed/process_time/real_time",
                 "BM_WriteFolder/wave_stored/process_time/real_time",
                 "archive of MP3 music in WAVE files written with the default compression / stored");
// No suffix here: these two run without the process and real time options.
VORN_BENCH_RATIO("BM_ArcDecode", "BM_ZlibInflate", "archive block decode / zlib inflate, same files");
// This ratio and the two after it share the plain read as their base, so a change in that one
// benchmark moves all three.
VORN_BENCH_RATIO("BM_ReadArchiveCompressed/process_time/real_time",
                 "BM_ReadPlainFiles/process_time/real_time", "compressed archive read / plain files");
VORN_BENCH_RATIO("BM_ReadArchiveStored/process_time/real_time",
                 "BM_ReadPlainFiles/process_time/real_time", "stored archive read / plain files");
VORN_BENCH_RATIO("BM_ReadPlainFilesArchiveSet/process_time/real_time",
                 "BM_ReadPlainFiles/process_time/real_time",
                 "plain files through the archive-aware set / plain set");
