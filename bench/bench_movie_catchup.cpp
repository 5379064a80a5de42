// A movie whose frames fall due faster than they decode: an update of a
// 4096 x 4096 H.264 movie of a thousand frames a second that finds 450
// frames due, against an update of the same movie at 25 frames a second
// that finds one. Both are drawn through the library's own graph loader on
// the software screen, the movie's clock driven by hand. The ratio is how
// many frames' work the catching up costs. (The smoke run uses 256 x 256.)
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/support/fake_window_library.h"
#include "bench/support/ratio.h"
#include "media/graphics/entries.h"
#include "media/movie/entries.h"
#include "platform/clock/clock.h"
#include "tests/support/movie/movie_fixtures.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

using namespace vorn;

constexpr int kFrames = 1000;
constexpr int kColourEvery = 100;
constexpr int kKeyEvery = 4;

void Check(int r, const char* what) {
    if (r < 0) throw std::runtime_error(what);
}

struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using Packet = std::unique_ptr<AVPacket, PacketFree>;

// One keyframe interval of each colour, coded once by x264: every interval
// of a flat colour codes alike, so the movie repeats them.
struct Coded {
    std::vector<Packet> packets;  // kKeyEvery a colour, in order
    AVCodecParameters* parameters = avcodec_parameters_alloc();
    ~Coded() { avcodec_parameters_free(&parameters); }
};

void Encode(int side, Coded* coded) {
    const AVCodec* x264 = avcodec_find_encoder(AV_CODEC_ID_H264);
    if (!x264) throw std::runtime_error("no H.264 encoder");
    AVCodecContext* enc = avcodec_alloc_context3(x264);
    enc->width = enc->height = side;
    enc->pix_fmt = AV_PIX_FMT_YUV420P;
    enc->time_base = AVRational{1, 1000};
    enc->gop_size = kKeyEvery;
    enc->max_b_frames = 0;
    enc->bit_rate = 2000000;
    enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    Check(avcodec_open2(enc, x264, nullptr), "open encoder");
    Check(avcodec_parameters_from_context(coded->parameters, enc), "parameters");
    AVFrame* frame = av_frame_alloc();
    frame->format = enc->pix_fmt;
    frame->width = frame->height = side;
    Check(av_frame_get_buffer(frame, 0), "frame");
    auto drain = [&] {
        for (;;) {
            Packet p(av_packet_alloc());
            if (avcodec_receive_packet(enc, p.get()) != 0) break;
            coded->packets.push_back(std::move(p));
        }
    };
    const int colours = kFrames / kColourEvery;
    for (int n = 0; n < colours * kKeyEvery; ++n) {
        Check(av_frame_make_writable(frame), "writable");
        int y, u, v;
        test::FrameYuv(n / kKeyEvery, &y, &u, &v);
        for (int row = 0; row < side; ++row) std::memset(frame->data[0] + row * frame->linesize[0], y, size_t(side));
        for (int row = 0; row < side / 2; ++row) {
            std::memset(frame->data[1] + row * frame->linesize[1], u, size_t(side / 2));
            std::memset(frame->data[2] + row * frame->linesize[2], v, size_t(side / 2));
        }
        frame->pts = n;
        Check(avcodec_send_frame(enc, frame), "send");
        drain();
    }
    avcodec_send_frame(enc, nullptr);
    drain();
    av_frame_free(&frame);
    avcodec_free_context(&enc);
    if (coded->packets.size() != size_t(colours * kKeyEvery)) throw std::runtime_error("x264 dropped frames");
}

// The movie of kFrames at fps into an MP4 file.
void Write(const Coded& coded, int fps, const std::string& path) {
    AVFormatContext* oc = nullptr;
    Check(avformat_alloc_output_context2(&oc, nullptr, "mp4", path.c_str()), "output");
    AVStream* st = avformat_new_stream(oc, nullptr);
    Check(avcodec_parameters_copy(st->codecpar, coded.parameters), "stream parameters");
    st->time_base = AVRational{1, fps};
    Check(avio_open(&oc->pb, path.c_str(), AVIO_FLAG_WRITE), "avio");
    Check(avformat_write_header(oc, nullptr), "header");
    Packet p(av_packet_alloc());
    for (int n = 0; n < kFrames; ++n) {
        const int colour = n / kColourEvery;
        Check(av_packet_ref(p.get(), coded.packets[size_t(colour * kKeyEvery + n % kKeyEvery)].get()), "ref");
        p->stream_index = st->index;
        p->pts = p->dts = av_rescale_q(n, AVRational{1, fps}, st->time_base);
        p->duration = av_rescale_q(1, AVRational{1, fps}, st->time_base);
        Check(av_interleaved_write_frame(oc, p.get()), "write");
    }
    Check(av_write_trailer(oc), "trailer");
    avio_closep(&oc->pb);
    avformat_free_context(oc);
}

// The two movies, made once for the run.
struct Movies {
    std::string folder;
    std::string fast, slow;
    std::string error;
    Movies() {
        char name[] = "/tmp/vorn-bench-movie-XXXXXX";
        if (!::mkdtemp(name)) {
            error = "no temporary folder";
            return;
        }
        folder = name;
        fast = folder + "/fast.mp4";
        slow = folder + "/slow.mp4";
        try {
            Coded coded;
            Encode(bench::SmokeRun() ? 256 : 4096, &coded);
            Write(coded, 1000, fast);
            Write(coded, 25, slow);
        } catch (const std::exception& e) {
            error = e.what();
        }
    }
    ~Movies() {
        std::remove(fast.c_str());
        std::remove(slow.c_str());
        ::rmdir(folder.c_str());
    }
};

Movies& TheMovies() {
    static Movies movies;
    return movies;
}

// A clock moved by hand from the time it was made, whose sleeps take real
// time: the library's message thread sleeps on it, and must not move the
// movie's time.
class HandClock : public clock::Clock {
public:
    int64_t NowMicroseconds() override { return now_.load(); }
    void SleepMilliseconds(int ms) override { ::usleep(useconds_t(ms < 0 ? 0 : ms) * 1000); }
    void AdvanceMilliseconds(int64_t ms) { now_ += ms * 1000; }

private:
    std::atomic<int64_t> now_{clock::NowMicroseconds()};
};

// Plays the movie looping and brings it up to date every stepMs of its
// clock, as the game draws it.
void PlayUpdates(benchmark::State& state, const std::string& path, int stepMs) {
    if (!TheMovies().error.empty()) {
        state.SkipWithError(TheMovies().error.c_str());
        return;
    }
    // The library starts on the system clock, which its window waits on.
    bench::FakeWindowLibrary library;
    HandClock clock;
    clock::ScopedClock useClock(clock);
    const int graph = library.Started() ? LoadGraph(path.c_str()) : -1;
    if (graph < 0 || PlayMovieToGraph(graph, 3) != 0) {
        state.SkipWithError("the movie did not open");
        return;
    }
    for (auto _ : state) {
        clock.AdvanceMilliseconds(stepMs);
        benchmark::DoNotOptimize(UpdateMovie(graph));
    }
    DeleteGraph(graph, 0);
}

void BM_UpdateOf450FramesDue(benchmark::State& state) {
    PlayUpdates(state, TheMovies().fast, 450);
}
BENCHMARK(BM_UpdateOf450FramesDue)->Unit(benchmark::kMillisecond)->MinTime(bench::MinTime(2.0));

void BM_UpdateOfOneFrameDue(benchmark::State& state) {
    PlayUpdates(state, TheMovies().slow, 40);
}
BENCHMARK(BM_UpdateOfOneFrameDue)->Unit(benchmark::kMillisecond)->MinTime(bench::MinTime(2.0));

VORN_BENCH_RATIO("BM_UpdateOf450FramesDue", "BM_UpdateOfOneFrameDue",
                 "4096x4096 H.264 movie update: 450 frames due at 1000 fps against one due at 25 fps");

}  // namespace
