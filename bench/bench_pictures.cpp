// Twenty mixed pictures (plain, zoomed, turned, tinted with a brightening
// pass, fading, translucent and window frames) drawn by DrawPictureBand,
// against the very same draw-state and draw calls issued straight to the
// library's entries, on the software screen of a library started over the
// window double.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/fake_window_library.h"
#include "bench/support/ratio.h"
#include "game/presentation/picture_canvas.h"
#include "game/presentation/picture_list.h"
#include "media/media.h"

namespace {

using namespace vorn;

// One recorded call: what, and its arguments.
struct Call {
    // The kind decides which fields count: Blend uses a and b, Bright a to c, Extend a to d and
    // graph, Rota a, b, graph, scale and angle. The rest are zero.
    enum Kind { Blend, Bright, Extend, Rota } kind;
    int a, b, c, d, graph;
    double scale, angle;
};

// Records the calls a band makes, so that the direct peer replays them.
struct RecordingCanvas : PictureCanvas {
    // Kept in the order made, state changes among the draws, because a blend mode or brightness
    // applies to the draws that follow it.
    std::vector<Call> calls;
    void SetDrawBlendMode(int mode, int param) override { calls.push_back({Call::Blend, mode, param, 0, 0, 0, 0, 0}); }
    void SetDrawBright(int r, int g, int b) override { calls.push_back({Call::Bright, r, g, b, 0, 0, 0, 0}); }
    void DrawExtendGraph(int x1, int y1, int x2, int y2, int graph) override {
        calls.push_back({Call::Extend, x1, y1, x2, y2, graph, 0, 0});
    }
    void DrawRotaGraph(int x, int y, double scale, double angle, int graph) override {
        calls.push_back({Call::Rota, x, y, 0, 0, graph, scale, angle});
    }
    // Text is not recorded. The scene gives no picture any text; one that had it would cost the
    // band time that the direct replay lacks.
    void DrawText(TextBox&, double, double) override {}
};

int MakeImage(int w, int h, int seed) {
    return bench::MakeGraph(w, h, [seed](int x, int y) {
        return std::array<int, 3>{(x * 4 + seed * 50) & 0xFF, (y * 5 + seed) & 0xFF, (x + y) & 0xFF};
    });
}

// The member order matters: library must be constructed before started, whose initialiser asks it
// whether it came up.
struct Scene {
    bench::FakeWindowLibrary library;
    bool started = library.Started();
    std::vector<Call> direct;

    Scene() {
        if (!started) return;
        const int photo = MakeImage(64, 48, 1), frame = MakeImage(48, 48, 2);
        std::vector<int> frameCells;
        // Nine 16 x 16 cells cut from the 48 x 48 image row by row, so the cell at row 1, column 2
        // starts at 32, 16 and has index 5.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) frameCells.push_back(DerivationGraph(c * 16, r * 16, 16, 16, frame));
        PictureList& list = Pictures();
        list.pictures.clear();
        for (int n = 0; n < 20; ++n) {
            Picture p;
            p.number = n;
            p.hidden = 0;
            p.imageHandle = photo;
            p.cells = {photo};
            p.cellWidth = p.previousCellWidth = 64;
            p.cellHeight = p.previousCellHeight = 48;
            // Spreads the pictures without random numbers, so each run draws the same scene: n = 6
            // gives x = 20 + 582 % 540 = 62. Start and target are equal, so position does not
            // change.
            p.targetX = p.startX = 20 + (n * 97) % 540;
            p.targetY = p.startY = 20 + (n * 61) % 400;
            p.targetOpacity = p.startOpacity = 255;
            p.remainingFrames = -1;
            p.totalFrames = 1;
            // Twenty pictures over five kinds make four of each. The cases override the plain,
            // opaque values set above.
            switch (n % 5) {
            case 0: break;
            case 1:  // zoomed and turned
                p.targetZoomX = p.startZoomX = p.targetZoomY = p.startZoomY = 150;
                p.targetAngle = p.startAngle = 300;
                break;
            case 2:  // tinted brighter: two passes
                p.targetColour = p.startColour = {127, 0, -60};
                break;
            case 3:  // translucent, halfway through a fade
                p.targetBlend = 1;
                p.targetOpacity = 180;
                p.erasing = 1;
                p.remainingFrames = 10;
                p.totalFrames = 20;
                break;
            case 4:  // a window frame
                p.windowFlag = 1;
                p.cells = frameCells;
                p.cellWidth = p.cellHeight = 16;
                p.columns = 120;
                p.rows = 80;
                break;
            }
            list.pictures.push_back(p);
        }
        auto recorder = std::make_unique<RecordingCanvas>();
        // The plain pointer is taken before the move, since ownership of the recorder passes to
        // SetPictureCanvas and the calls are still to be read from it.
        RecordingCanvas* r = recorder.get();
        auto previous = SetPictureCanvas(std::move(recorder));
        // Draws the same list and band that BM_PictureBand times, but the recorder only notes the
        // calls and nothing reaches the screen.
        DrawPictureBand(list, 0);
        // Copied out before the previous canvas goes back, because the recorder may be destroyed
        // by that exchange.
        direct = r->calls;
        SetPictureCanvas(std::move(previous));
    }
    ~Scene() { Pictures().pictures.clear(); }
};

Scene& TheScene() {
    // Created on first use and kept until the process ends, so both benchmarks work on the same
    // pictures and graph handles.
    static Scene* scene = new Scene;
    return *scene;
}

void BM_PictureBand(benchmark::State& state) {
    Scene& s = TheScene();
    if (!s.started) {
        state.SkipWithError("the library did not start");
        return;
    }
    for (auto _ : state) DrawPictureBand(Pictures(), 0);
}
BENCHMARK(BM_PictureBand);

void BM_DirectCalls(benchmark::State& state) {
    Scene& s = TheScene();
    // Without this check a failed start would leave direct empty and time a loop that does
    // nothing.
    if (!s.started) {
        state.SkipWithError("the library did not start");
        return;
    }
    for (auto _ : state) {
        // The replay skips the picture logic and the canvas's virtual calls, so the ratio shows
        // what those add. The trailing 1 and 0 are supplied here because the PictureCanvas methods
        // do not carry them.
        for (const Call& c : s.direct) switch (c.kind) {
            case Call::Blend: SetDrawBlendMode(c.a, c.b); break;
            case Call::Bright: SetDrawBright(c.a, c.b, c.c); break;
            case Call::Extend: DrawExtendGraph(c.a, c.b, c.c, c.d, c.graph, 1); break;
            case Call::Rota: DrawRotaGraph(c.a, c.b, c.scale, c.angle, c.graph, 1, 0); break;
            }
    }
}
BENCHMARK(BM_DirectCalls);

VORN_BENCH_RATIO("BM_PictureBand", "BM_DirectCalls", "20 mixed pictures through DrawPictureBand");

}  // namespace
