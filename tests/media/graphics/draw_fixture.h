// A draw-state world over software graphs: the three drawing paths are
// recording doubles that may pass each call on to a real path.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "media/graphics/draw_state.h"
#include "media/graphics/graph_create.h"
#include "media/softrender/box_line.h"
#include "media/softrender/soft_render.h"
#include "tests/media/graphics/graphics_fixture.h"
#include "tests/support/png_writer.h"
#include "tests/support/seam_doubles.h"

namespace vorn::test {

// One call a path received, with the state in force while it ran.
struct PathCall {
    // The meaning of args depends on op. Ints, handles and colours are widened to double, which
    // holds 32-bit values exactly, so tests may compare them with ==.
    std::string op;
    std::vector<double> args;
    Rect area;
    int blendMode = 0, blendParam = 0;
    uint32_t bright = 0;
};

// Each recording method writes its entry before it passes the call on, so a call the real path
// refuses still shows up. Without an inner path nothing is drawn and the draws return `result`.
class RecordingPath : public DrawPath {
  public:
    explicit RecordingPath(std::shared_ptr<DrawPath> inner = nullptr) : inner_(std::move(inner)) {}

    int DrawGraph(int x, int y, int graph, int trans) override {
        Record("graph", {double(x), double(y), double(graph), double(trans)});
        return inner_ ? inner_->DrawGraph(x, y, graph, trans) : result;
    }
    int DrawExtendGraph(int x1, int y1, int x2, int y2, int graph, int trans) override {
        Record("extend",
               {double(x1), double(y1), double(x2), double(y2), double(graph), double(trans)});
        return inner_ ? inner_->DrawExtendGraph(x1, y1, x2, y2, graph, trans) : result;
    }
    // Recorded but not passed on, even with a real path behind, so a rotated draw changes no
    // pixels in these tests. The same holds for DrawModiGraph.
    int DrawRotaGraph(double x, double y, double scale, double angle, int graph, int trans,
                      int turn) override {
        Record("rota", {x, y, scale, angle, double(graph), double(trans), double(turn)});
        return result;
    }
    int DrawModiGraph(const float c[8], int graph, int trans) override {
        Record("modi",
               {c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], double(graph), double(trans)});
        return result;
    }
    int DrawBox(int x1, int y1, int x2, int y2, uint32_t colour, int fill) override {
        Record("box",
               {double(x1), double(y1), double(x2), double(y2), double(colour), double(fill)});
        return inner_ ? inner_->DrawBox(x1, y1, x2, y2, colour, fill) : result;
    }
    int DrawString(const StringDraw& s) override {
        Record("string", {double(s.x), double(s.y), double(s.extend), s.xScale, s.yScale,
                          double(s.font), double(s.vertical)});
        return inner_ ? inner_->DrawString(s) : result;
    }
    // Recorded as "box" with a fill of 1, the same shape DrawBox leaves, so a test reads both
    // kinds of fill alike. It is not passed on.
    int FillBoxRgb(const Rect& r, uint32_t rgb) override {
        Record("box",
               {double(r.left), double(r.top), double(r.right), double(r.bottom), double(rgb), 1});
        return result;
    }
    // The refusal comes before the inner path is asked, so the real target stays as it was, though
    // the attempt is recorded. Without an inner path the answer is 0, not `result`.
    int SelectTarget(int target) override {
        Record("select", {double(target)});
        if (refuseTarget == target) return -1;
        return inner_ ? inner_->SelectTarget(target) : 0;
    }
    int ClearTarget() override {
        Record("clear", {});
        return inner_ ? inner_->ClearTarget() : result;
    }
    // The flag reaches the inner path but is not part of the recorded args.
    int CaptureToGraph(const Rect& r, int graph, int flag) override {
        Record("capture",
               {double(r.left), double(r.top), double(r.right), double(r.bottom), double(graph)});
        return inner_ ? inner_->CaptureToGraph(r, graph, flag) : result;
    }
    // Leaves no entry, so a caller may ask for the flag without changing the lists that tests
    // compare.
    int FrontScreenReadFlag() override { return readFlag; }
    void ReadFrontScreenToSoftScreen() override { Record("read-front", {}); }
    void UpdateFrontScreenRect(const Rect& r) override {
        Record("update-front", {double(r.left), double(r.top), double(r.right), double(r.bottom)});
    }

    // The names of the drawing calls, selection left out.
    std::vector<std::string> Ops() const {
        std::vector<std::string> ops;
        for (const PathCall& c : calls)
            if (c.op != "select") ops.push_back(c.op);
        return ops;
    }

    std::vector<PathCall> calls;
    int result = 0;
    int readFlag = 0;
    int refuseTarget = 1;  // no handle is 1

  private:
    // Copies the draw state at the moment of the call. Callers change area, blend and bright
    // around a draw and put them back, so reading the state after the draw would show the wrong
    // values.
    void Record(const char* op, std::vector<double> args) {
        const DrawState& s = GetDrawState();
        calls.push_back(PathCall{op, std::move(args), s.area, s.blendMode, s.blendParam, s.bright});
    }
    std::shared_ptr<DrawPath> inner_;
};

class DrawTest : public GraphicsTest {
  protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        // Starting from empty links keeps slots of an earlier test out. The real restore function
        // is put in before FillEmptySlots runs, so that its slot is already taken.
        GetDrawStateLinks() = DrawStateLinks{};
        GetDrawStateLinks().restoreGraphSurfaces = RestoreGraphSurfacesInPlace;
        test::FillEmptySlots(GetDrawStateLinks());
        for (int kind = 0; kind < kPathCount; ++kind) SetDrawPath(kind, nullptr);
        // The texture recorder has no real path behind it: texture draws are only logged and
        // return 0. The other two do draw, which lets tests check pixels of software graphs.
        texture = std::make_shared<RecordingPath>();
        // Real() empties the slot of its kind, so it has to run before the recorder is installed
        // there; the other way round it would remove the recorder.
        twoD = std::make_shared<RecordingPath>(Real(kPath2D));
        soft = std::make_shared<RecordingPath>(Real(kPathSoftware));
        SetDrawPath(kPathTexture, texture);
        SetDrawPath(kPath2D, twoD);
        SetDrawPath(kPathSoftware, soft);
        SetBoxDrawTarget(DrawTargetBoxes());
        // The reset comes before the size and the area, since it would wipe them if it ran later.
        ResetDrawState();
        GetDrawState().targetWidth = 640;
        GetDrawState().targetHeight = 480;
        SetDrawAreaBody(0, 0, 640, 480);
    }
    void TearDown() override {
        for (int kind = 0; kind < kPathCount; ++kind) SetDrawPath(kind, nullptr);
        SetBoxDrawTarget(nullptr);
        GetDrawStateLinks() = DrawStateLinks{};
        GetDrawStateLinks().restoreGraphSurfaces = RestoreGraphSurfacesInPlace;
        test::FillEmptySlots(GetDrawStateLinks());
        ResetDrawState();
        // The software renderer holds its own draw area beside the one in the draw state. Only
        // that field goes back to its default here.
        SoftRenderDrawState().DrawArea = SoftDrawState{}.DrawArea;
        GraphicsTest::TearDown();
    }
    // With the slot emptied, GetDrawPath hands out the path used when none is installed. It is not
    // owned here, so the shared_ptr gets a deleter that does nothing.
    static std::shared_ptr<DrawPath> Real(int kind) {
        SetDrawPath(kind, nullptr);
        DrawPath& p = GetDrawPath(kind);
        return std::shared_ptr<DrawPath>(&p, [](DrawPath*) {});
    }
    // A software graph of width x height whose pixel (x, y) is Pixel(x, y).
    static int PictureGraph(int width, int height) {
        std::vector<uint32_t> rgb;
        // Rows are the outer loop because the PNG builder takes the pixels row by row.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) rgb.push_back(Pixel(x, y));
        const std::string png = BuildPngRgb(width, height, rgb);
        return CreateGraphFromMemBody(png.data(), png.size(), nullptr, 0, 1, 0);
    }
    // Column and row sit in separate hex digits: Pixel(2, 1) is 0x300000 + 0x2000 + 7 = 0x302007.
    // No pixel is 0, so a drawn one differs from black. Keep x at 14 or less, or the value
    // outgrows 24 bits.
    static uint32_t Pixel(int x, int y) {
        return uint32_t(0x100000 * (x + 1) + 0x1000 * (y + 1) + 7);
    }
    // A software graph filled black, usable as a draw target.
    static int TargetGraph(int width, int height) {
        const int h = MakeGraphBody(width, height, 1);
        // A failed creation skips the fill and returns the negative handle for the caller to
        // check.
        if (h >= 0) FillGraphBody(h, 0, 0, 0, 255);
        return h;
    }
    // Drops the logged calls only; result, readFlag and refuseTarget keep what the test has set.
    void ClearCalls() {
        texture->calls.clear();
        twoD->calls.clear();
        soft->calls.clear();
    }

    std::shared_ptr<RecordingPath> texture, twoD, soft;

    // After a draw in subtract (mode 3, parameter 100, bright 10, 20, 30) on
    // the texture path: white fills over `fill` in subtract with `fillParam`
    // before and after the draw, which runs inverted (mode 5) with the
    // caller's parameter and bright; the caller's state is put back.
    void ExpectSubtractAroundTheDraw(const std::vector<double>& fill, int fillParam) const {
        const std::vector<PathCall>& c = texture->calls;
        // Guards the indexing below. A failed ASSERT leaves only this helper, so the calling test
        // goes on after it.
        ASSERT_EQ(c.size(), 3u);
        for (const size_t i : {size_t(0), size_t(2)}) {
            EXPECT_EQ(c[i].args, fill);
            EXPECT_EQ(c[i].blendMode, 3);
            EXPECT_EQ(c[i].blendParam, fillParam);
            EXPECT_EQ(c[i].bright, 0xFFFFFFu);
        }
        EXPECT_EQ(c[1].blendMode, 5);
        EXPECT_EQ(c[1].blendParam, 100);
        // 0x0A141E is the bright 10, 20, 30 packed as red, green, blue.
        EXPECT_EQ(c[1].bright, 0x0A141Eu);
        EXPECT_EQ(GetDrawState().blendMode, 3);
        EXPECT_EQ(GetDrawState().blendParam, 100);
        EXPECT_EQ(GetDrawState().bright, 0x0A141Eu);
    }
};

}  // namespace vorn::test
