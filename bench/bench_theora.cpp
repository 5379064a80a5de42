// Decoding a 640x480 Theora movie: our decoder (decode thread, frame stock and
// RGB conversion of every frame) against libtheora's own decode loop over the
// same bytes. Process CPU time on both sides, so the thread's work counts.
#include <benchmark/benchmark.h>
#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <algorithm>
#include <cstring>

#include "bench/support/ratio.h"
#include "media/file/stream.h"
#include "media/movie/theora_movie.h"
#include "tests/support/movie/movie_fixtures.h"

namespace {

using namespace vorn;

constexpr int kFrames = 30;

// Encoded on the first call, which both benchmarks make before their timed loop, so the encoding
// is not measured and both sides decode the same bytes.
const test::MovieBytes& Movie() {
    static const test::MovieBytes bytes = [] {
        test::TheoraSpec spec;
        spec.width = 640;
        spec.height = 480;
        spec.frames = kFrames;
        spec.keyEvery = 30;
        spec.textured = true;
        return test::EncodeTheora(spec);
    }();
    return bytes;
}

void BM_TheoraMovieFrames(benchmark::State& state) {
    const test::MovieBytes& bytes = Movie();
    const StreamHandle stream = MemStreamOpen(bytes.data(), bytes.size());
    TheoraMovie* movie = OpenTheoraMovie(*GetMemStreamOps(), stream, 10);
    if (!movie) {
        state.SkipWithError("the movie did not open");
        return;
    }
    // The movie stays open across iterations, so opening it is not timed; each pass carries on
    // from the frame where the last one stopped.
    for (auto _ : state) {
        // Every frame of the movie once, the wrap to frame 0 included.
        for (int f = 0; f < kFrames; ++f) {
            AdvanceTheoraMovieFrame(movie, 1);
            benchmark::DoNotOptimize(ConvertTheoraMovieFrame(movie, 1, 0));
        }
    }
    // The rate divides the frames of one iteration by its CPU time: 30 frames in 60 ms give 500
    // fps.
    state.counters["fps"] = benchmark::Counter(kFrames, benchmark::Counter::kIsIterationInvariantRate);
    // The movie reads through the stream, so it is closed first.
    CloseTheoraMovie(movie);
    MemStreamClose(stream);
}
BENCHMARK(BM_TheoraMovieFrames)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_LibtheoraDecodeLoop(benchmark::State& state) {
    const test::MovieBytes& bytes = Movie();
    for (auto _ : state) {
        ogg_sync_state sync;
        ogg_sync_init(&sync);
        // libogg owns this buffer. The whole file goes in at once, so the page loop below never
        // has to stop for more input.
        char* buffer = ogg_sync_buffer(&sync, static_cast<long>(bytes.size()));
        std::memcpy(buffer, bytes.data(), bytes.size());
        ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));
        ogg_stream_state os;
        bool haveStream = false;
        th_info info;
        th_comment comment;
        th_setup_info* setup = nullptr;
        th_dec_ctx* dec = nullptr;
        th_info_init(&info);
        th_comment_init(&comment);
        ogg_page page;
        ogg_packet packet;
        int frames = 0;
        while (ogg_sync_pageout(&sync, &page) == 1) {
            // The stream state needs the serial number of its logical stream, known only once the
            // first page is out.
            if (!haveStream) {
                ogg_stream_init(&os, ogg_page_serialno(&page));
                haveStream = true;
            }
            ogg_stream_pagein(&os, &page);
            while (ogg_stream_packetout(&os, &packet) == 1) {
                if (!dec) {
                    // A positive result means a header packet was consumed. Zero marks the first
                    // video packet, which must fall through and be decoded, or the count would end
                    // at 29 instead of 30.
                    if (th_decode_headerin(&info, &comment, &setup, &packet) > 0) continue;
                    dec = th_decode_alloc(&info, setup);
                }
                th_decode_packetin(dec, &packet, nullptr);
                th_ycbcr_buffer out;
                // Hands out pointers to the decoder's own planes; nothing is copied or converted
                // to RGB here.
                th_decode_ycbcr_out(dec, out);
                benchmark::DoNotOptimize(out[0].data);
                ++frames;
            }
        }
        if (frames != kFrames) state.SkipWithError("libtheora did not decode every frame");
        if (dec) th_decode_free(dec);
        th_setup_free(setup);
        th_comment_clear(&comment);
        th_info_clear(&info);
        // The stream state is initialised only once a page has arrived, hence the check.
        if (haveStream) ogg_stream_clear(&os);
        ogg_sync_clear(&sync);
    }
    state.counters["fps"] = benchmark::Counter(kFrames, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LibtheoraDecodeLoop)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// MeasureProcessCPUTime appends "/process_time" to the run names, and the ratio lookup needs the
// exact name.
VORN_BENCH_RATIO("BM_TheoraMovieFrames/process_time", "BM_LibtheoraDecodeLoop/process_time",
                 "640x480 Theora frames: our decoder against libtheora's decode loop");

}  // namespace
