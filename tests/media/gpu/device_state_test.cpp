// Cached setters, blend state and batching, on the recording double.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "media/gpu/blend_tables.h"
#include "tests/media/gpu/gpu_fixture.h"
#include "tests/media/gpu/pixel_formats.h"

namespace vorn::test {
namespace {

using d3d::RecordedCall;

// Gives each test a running device. The assertion is fatal, so a failed start skips the test body
// instead of running it without a device.
class DeviceState : public RecordingGpu {
  protected:
    void SetUp() override {
        RecordingGpu::SetUp();
        ASSERT_EQ(Start(), 0);
    }
};

TEST_F(DeviceState, CachedSettersWriteOnlyChangesUnlessForced) {
    struct Setter {
        const char* name;
        int (*set)(int, int);
        int state;
        // Has to differ from what the record holds after Start; otherwise the first call would
        // write nothing and the count of 1 would fail.
        int value;
        // Kept apart from value because a setter may translate it: cull 1 goes out as kCullCcw.
        uint32_t written;
    } setters[] = {
        {"z enable", SetZEnableState, d3d::kRsZEnable, 0, 0},
        {"z write", SetZWriteState, d3d::kRsZWriteEnable, 1, 1},
        {"z func", SetZFuncState, d3d::kRsZFunc, d3d::kCmpLess, d3d::kCmpLess},
        {"cull", SetCullState, d3d::kRsCullMode, 1, d3d::kCullCcw},
        {"shade", SetShadeState, d3d::kRsShadeMode, d3d::kShadeGouraud, d3d::kShadeGouraud},
        {"perspective", SetTexturePerspectiveState, d3d::kRsTexturePerspective, 1, 1},
        {"colour key", SetColorKeyEnableState, d3d::kRsColorKeyEnable, 1, 1},
    };
    for (const Setter& s : setters) {
        SCOPED_TRACE(s.name);
        size_t mark = Calls().size();
        EXPECT_EQ(s.set(Index(), s.value), 0);
        EXPECT_EQ(s.set(Index(), s.value), 0);
        EXPECT_EQ(Writes(s.state, mark), 1);
        EXPECT_EQ(LastWritten(s.state), s.written);
        // With force set, the same value is written again although the cache already holds it. It
        // is cleared before the next row, whose counts rely on caching.
        Record().force = 1;
        EXPECT_EQ(s.set(Index(), s.value), 0);
        Record().force = 0;
        EXPECT_EQ(Writes(s.state, mark), 2);
        // Records are numbered 0 to 3, so 5 is refused.
        EXPECT_EQ(s.set(5, s.value), -1);
    }
    EXPECT_EQ(SetDeviceFilter(Index(), 2), -1);
}

// Valid modes are 0 to 11. The mode is checked before it is stored, so the refused application
// leaves 11 from the last good call in the record.
TEST_F(DeviceState, BlendModesPastTheTableAreRefused) {
    EXPECT_EQ(SetDeviceBlendInputs(Index(), 0, 0, 12), -1);
    EXPECT_EQ(SetDeviceBlendInputs(Index(), 0, 0, -1), -1);
    EXPECT_EQ(SetDeviceBlendInputs(Index(), 0, 0, 11), 0);
    GetGpuDrawInputs().blendMode = 12;
    EXPECT_EQ(ApplyDirect3DDrawState(nullptr, 0), -1);
    EXPECT_EQ(Record().blendMode, 11);
}

TEST_F(DeviceState, TheBatchFlushesOnlyWhenAStateChanges) {
    int a = Texture(), b = Texture();
    GpuDrawPart pa{a, 0, 0}, pb{b, 0, 0};
    ASSERT_EQ(ApplyDirect3DDrawState(&pa, kApplyTrans), 0);
    // Taken after the first application, which does write states, so that the loop can be held to
    // no device calls at all.
    size_t mark = Calls().size();
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(ApplyDirect3DDrawState(&pa, kApplyTrans), 0);
        ASSERT_EQ(AppendQuad(float(i)), 0);
    }
    EXPECT_EQ(Calls().size(), mark) << "the same graph again changes nothing on the device";
    // Three quads of two triangles each, 3 x 6 vertices, wait in one batch.
    EXPECT_EQ(Record().pendingCount, 18);
    // Another texture: the batch is drawn first, in one call.
    ASSERT_EQ(ApplyDirect3DDrawState(&pb, kApplyTrans), 0);
    // The waiting vertices belong to the old texture. They have to be drawn before the new one is
    // bound, which is why the draw is the first call after the mark.
    ASSERT_EQ(Draws(), 1);
    EXPECT_EQ(Calls()[mark].kind, RecordedCall::kDraw);
    EXPECT_EQ(Calls()[mark].count, 18);
    EXPECT_EQ(Calls()[mark].b, 1);
    // Texture swaps take the quick path: one bind, no programme.
    EXPECT_EQ(Calls().back().kind, RecordedCall::kTexture);
    EXPECT_EQ(Calls().back().b, b);
    ASSERT_EQ(AppendQuad(), 0);
    // Another primitive type flushes before appending.
    d3d::Vertex1 line[2] = {{0, 0, 0, 1, 0, 0, 0}, {1, 1, 0, 1, 0, 0, 0}};
    // One draw call takes one primitive type, so the waiting quad goes out first and the two line
    // vertices start a new batch.
    ASSERT_EQ(AppendDeviceVertices(d3d::kLineList, line, 2), 0);
    EXPECT_EQ(Draws(), 2);
    // A blend parameter change of the same mode reaches only the vertex
    // colours: no flush.
    GetGpuDrawInputs().blendParam = 10;
    // The parameter travels in the diffuse colour of vertices built from now on. Those already
    // queued keep theirs, so the batch can stay open.
    UpdateDrawDiffuseColor();
    ASSERT_EQ(ApplyDirect3DDrawState(&pb, kApplyTrans), 0);
    EXPECT_EQ(Draws(), 2);
    // A new mode may change the blend factors, which apply to a whole draw call, so the two line
    // vertices are flushed as the third draw.
    GetGpuDrawInputs().blendMode = 1;
    ASSERT_EQ(ApplyDirect3DDrawState(&pb, kApplyTrans), 0);
    EXPECT_EQ(Draws(), 3);
    EXPECT_EQ(FlushVertexBuffer(), 0);
    EXPECT_EQ(Draws(), 3) << "nothing pending";
}

TEST_F(DeviceState, AFullBufferIsDrawnBeforeMore) {
    GpuDrawPart part{Texture(), 0, 0};
    ASSERT_EQ(ApplyDirect3DDrawState(&part, 0), 0);
    int capacity = kVertexCapacity[1];
    // The division rounds down, so the expected count further on is quads * 6, which may be a
    // little less than the capacity.
    int quads = capacity / 6;
    for (int i = 0; i < quads; ++i) ASSERT_EQ(AppendQuad(), 0);
    EXPECT_EQ(Draws(), 0);
    // This quad no longer fits. The full buffer is drawn and the quad then begins the next batch,
    // so no primitive is split between two calls.
    ASSERT_EQ(AppendQuad(), 0);
    ASSERT_EQ(Draws(), 1);
    EXPECT_EQ(Calls().back().count, quads * 6);
    // A vertex of type 1 takes 28 bytes. The array really holds capacity + 1 of them, so the call
    // has valid memory behind it; a run that could not fit even an empty buffer is refused, not
    // split.
    std::vector<uint8_t> tooMany(size_t(capacity + 1) * 28);
    EXPECT_EQ(AppendDeviceVertices(d3d::kTriangleList, tooMany.data(), capacity + 1), -1);
}

TEST_F(DeviceState, NonFiniteVerticesAreRefused) {
    ApplyDirect3DDrawState(nullptr, 0);
    // The append call takes untyped memory and goes by the record's vertex type. The array below
    // is only read correctly if that type is 0.
    ASSERT_EQ(Record().vertexType, 0);
    for (float bad :
         {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity()}) {
        // The bad value sits in the middle vertex, and the pending count of 0 afterwards shows
        // that the good vertex before it was not queued either.
        d3d::Vertex0 v[3] = {{0, 0, 0, 1, 0}, {bad, 0, 0, 1, 0}, {0, 1, 0, 1, 0}};
        EXPECT_EQ(AppendDeviceVertices(d3d::kTriangleList, v, 3), -1);
    }
    EXPECT_EQ(Record().pendingCount, 0);
}

// With parameter 255 and range 1 the flush reports success and clears the pending vertices without
// a draw call. A caller can't take 0 as a sign that something was drawn.
TEST_F(DeviceState, BorderParameter255DropsTheBatch) {
    int blend = Texture(k8888);
    GpuDrawPart part{Texture(), 0, 0};
    ASSERT_EQ(SetBlendGraphTexture(blend, 255, 1), 0);
    ASSERT_EQ(ApplyDirect3DDrawState(&part, kApplyTrans), 0);
    // A blend graph needs the wider vertex type 2 in place of type 1.
    EXPECT_EQ(Record().vertexType, 2);
    ASSERT_EQ(AppendQuad(), 0);
    EXPECT_EQ(FlushVertexBuffer(), 0);
    EXPECT_EQ(Draws(), 0);
    EXPECT_EQ(Record().pendingCount, 0);
    EXPECT_EQ(SetBlendGraphTexture(9999, 0, 0), -1) << "not a surface of the path";
}

// The factors and alpha test that reach the device for the cases that
// matter.
TEST_F(DeviceState, BlendApplicationCases) {
    int plain = Texture(), alpha = Texture(k8888);
    // The alpha test graph shows the effect of the flags: in bilinear mode it is blended by source
    // alpha, but with kApplyKeepAlphaTest it keeps a test for alpha greater than 16 and no
    // blending. Add works out as source x alpha + destination, multiply as destination x source.
    struct Case {
        const char* name;
        int texture;  // 0 none, 1 plain, 2 alpha
        int graphAlphaCh, graphAlphaTest;
        int mode, drawMode, flags;
        int blendEnable, src, dest, alphaTest, alphaRef, alphaFunc, colorKey;
    } cases[] = {
        {"mode 0, alpha graph", 2, 1, 0, 0, 0, kApplyTrans, 1, d3d::kBlendSrcAlpha,
         d3d::kBlendInvSrcAlpha, 0, 0, 0, 0},
        {"mode 0, plain graph keyed", 1, 0, 0, 0, 0, kApplyTrans, 0, 0, 0, 0, 0, 0, 1},
        {"alpha test graph, bilinear", 2, 0, 1, 0, 1, kApplyTrans, 1, d3d::kBlendSrcAlpha,
         d3d::kBlendInvSrcAlpha, 0, 0, 0, 0},
        {"alpha test graph, bilinear, kept", 2, 0, 1, 0, 1, kApplyTrans | kApplyKeepAlphaTest, 0, 0,
         0, 1, 16, d3d::kCmpGreater, 0},
        {"add", 1, 0, 0, 2, 0, 0, 1, d3d::kBlendSrcAlpha, d3d::kBlendOne, 0, 0, 0, 0},
        {"multiply untextured", 0, 0, 0, 4, 0, 0, 1, d3d::kBlendZero, d3d::kBlendSrcColor, 0, 0, 0,
         0},
        {"subtract untextured", 0, 0, 0, 3, 0, 0, 1, d3d::kBlendInvDestColor, d3d::kBlendZero, 0, 0,
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a fresh record. Without the restart, factors left by an earlier row would
        // hide the zeros that stand for never set.
        RecordingGpu::TearDown();
        ASSERT_EQ(Start(), 0);
        // Made again after the restart, so that the ids belong to the device now running.
        plain = Texture(), alpha = Texture(k8888);
        // Z off first, as after any earlier draw.
        ASSERT_EQ(ApplyDirect3DDrawState(nullptr, 0), 0);
        GetGpuDrawInputs().blendMode = c.mode;
        GetGpuDrawInputs().drawMode = c.drawMode;
        GpuDrawPart part{c.texture == 2 ? alpha : plain, c.graphAlphaCh, c.graphAlphaTest};
        // Texture kind 0 passes null, which selects the untextured path; the part built above is
        // then unused.
        ASSERT_EQ(ApplyDirect3DDrawState(c.texture ? &part : nullptr, c.flags), 0);
        const Direct3DDeviceRecord& r = Record();
        EXPECT_EQ(r.alphaBlendEnable, c.blendEnable);
        // 0: never set (the mode keeps the device's factors).
        EXPECT_EQ(r.srcBlend, c.src);
        EXPECT_EQ(r.destBlend, c.dest);
        EXPECT_EQ(r.alphaTestEnable, c.alphaTest);
        // Reference and function are compared only with the test on, as the rows without it hold
        // filler zeros.
        if (c.alphaTest) {
            EXPECT_EQ(r.alphaRef, c.alphaRef);
            EXPECT_EQ(r.alphaFunc, c.alphaFunc);
        }
        EXPECT_EQ(r.colorKeyEnable, c.colorKey);
    }
}

TEST_F(DeviceState, SwitchingTexturedAndUntexturedRewritesTheProgramme) {
    GpuDrawPart part{Texture(), 0, 0};
    ASSERT_EQ(ApplyDirect3DDrawState(&part, 0), 0);
    EXPECT_EQ(Record().vertexType, 1);
    // Textured drawing selects the first colour argument and untextured drawing the second, so the
    // stage operation must be rewritten on each switch, not just the bound texture.
    EXPECT_EQ(LastStage(0, d3d::kTssColorOp), d3d::kTopSelectArg1);
    ASSERT_EQ(ApplyDirect3DDrawState(nullptr, 0), 0);
    EXPECT_EQ(Record().vertexType, 0);
    EXPECT_EQ(LastStage(0, d3d::kTssColorOp), d3d::kTopSelectArg2);
    // A forced application writes every state again.
    size_t mark = Calls().size();
    Record().force = 1;
    ASSERT_EQ(ApplyDeviceBlendState(Index()), 0);
    Record().force = 0;
    for (int s : {d3d::kRsAlphaFunc, d3d::kRsAlphaRef, d3d::kRsAlphaTestEnable,
                  d3d::kRsAlphaBlendEnable, d3d::kRsTextureFactor})
        EXPECT_EQ(Writes(s, mark), 1) << s;
    // Here -1 is no failure: with force off and no input changed since the last application, there
    // was no work to do.
    EXPECT_EQ(ApplyDeviceBlendState(Index()), -1) << "nothing to apply";
}

// The border of a blend graph: range 1 is an alpha-test threshold; wider
// ranges set the texture factor and the stage operations.
TEST_F(DeviceState, BlendGraphBorder) {
    int blend = Texture(k8888);
    GpuDrawPart part{Texture(), 0, 0};
    // For range 255 the factor's alpha agrees with the distance of 2 x param from 255: 64 gives
    // 127 (0x7F) and is added, 200 gives 145 (0x91) and is subtracted. Range 1 leaves the factor
    // at 0x00FFFFFF and uses param as the alpha reference. The narrower ranges 100 and 64 multiply
    // by 2 and 4 in stage 1 for a steeper border.
    struct Case {
        int param, range;
        int alphaTest, ref;
        uint32_t factor;
        int stage0AlphaOp, stage1AlphaOp;
    } cases[] = {
        {128, 1, 1, 128, 0x00FFFFFF, d3d::kTopAdd, d3d::kTopSelectArg1},
        {0, 1, 1, 0, 0x00FFFFFF, d3d::kTopAdd, d3d::kTopSelectArg1},
        {128, 255, 0, -1, 0x01FFFFFF, d3d::kTopSubtract, d3d::kTopModulate},
        {64, 255, 0, -1, 0x7FFFFFFF, d3d::kTopAdd, d3d::kTopModulate},
        {200, 255, 0, -1, 0x91FFFFFF, d3d::kTopSubtract, d3d::kTopModulate},
        {128, 100, 0, -1, 0x41FFFFFF, d3d::kTopSubtract, d3d::kTopModulate2x},
        {255, 64, 0, -1, 0xFFFFFFFF, d3d::kTopSubtract, d3d::kTopModulate4x},
    };
    // The device is kept from row to row, so the third row also proves that the alpha test of the
    // rows before it is switched off again.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.param << "/" << c.range);
        ASSERT_EQ(SetBlendGraphTexture(blend, c.param, c.range), 0);
        ASSERT_EQ(ApplyDirect3DDrawState(&part, kApplyTrans), 0);
        EXPECT_EQ(Record().alphaTestEnable, c.alphaTest);
        // A ref of -1 marks rows without an alpha test, where the cached reference does not
        // matter.
        if (c.ref >= 0) {
            EXPECT_EQ(Record().alphaRef, c.ref);
            EXPECT_EQ(Record().alphaFunc, d3d::kCmpGreaterEqual);
        }
        EXPECT_EQ(Record().textureFactor, c.factor);
        EXPECT_EQ(Record().stages[0].state[kSwAlphaOp], c.stage0AlphaOp);
        EXPECT_EQ(Record().stages[1].state[kSwAlphaOp], c.stage1AlphaOp);
        // The blend graph takes stage 0 and pushes the drawn graph to stage 1.
        EXPECT_EQ(Record().stages[0].texture, blend);
        EXPECT_EQ(Record().stages[1].texture, part.texture);
    }
    // Taking the blend graph away must undo both effects: the vertex type returns to 1 and the
    // drawn graph moves back to stage 0.
    ASSERT_EQ(SetBlendGraphTexture(0, -1, -1), 0);
    ASSERT_EQ(ApplyDirect3DDrawState(&part, kApplyTrans), 0);
    EXPECT_EQ(Record().vertexType, 1);
    EXPECT_EQ(Record().stages[0].texture, part.texture);
}

TEST_F(DeviceState, StageProgrammes) {
    // Group 0 without diffuse: texture colour; with it: modulated.
    const StageBlock& plain = TexturedStageBlock(0, 0, 0, 0);
    // The count covers the stages in use; the one after them is set to disable, which ends the
    // device's stage chain.
    EXPECT_EQ(plain.count, 1);
    EXPECT_EQ(plain.stage[0][kSwColorOp], d3d::kTopSelectArg1);
    EXPECT_EQ(plain.stage[0][kSwAlphaOp], d3d::kTopSelectArg2);
    EXPECT_EQ(plain.stage[1][kSwColorOp], d3d::kTopDisable);
    EXPECT_EQ(TexturedStageBlock(1, 1, 1, 0).stage[0][kSwAlphaOp], d3d::kTopModulate);
    // Group 4: the texture's colour inverted.
    EXPECT_EQ(TexturedStageBlock(0, 0, 0, 4).stage[0][kSwColorArg1],
              d3d::kTaTexture | d3d::kTaComplement);
    EXPECT_EQ(TexturedStageBlock(0, 0, 0, 2).count, 2);
    EXPECT_EQ(TexturedStageBlock(0, 0, 0, 2).stage[1][kSwColorOp], d3d::kTopBlendCurrentAlpha);
    // Blend graph counts by alpha kind and blend flag.
    const int counts[3][2] = {{2, 2}, {3, 4}, {2, 3}};
    for (int k = 0; k < 3; ++k)
        for (int f = 0; f < 2; ++f)
            EXPECT_EQ(TexturedStageBlock(k, f, 0, 1).count, counts[k][f]) << k << f;
    EXPECT_EQ(SubtractStageBlock.stage[0][kSwColorOp], d3d::kTopSelectArg1);
    EXPECT_EQ(UntexturedStageBlock(1).stage[0][kSwColorOp], d3d::kTopBlendDiffuseAlpha);
    // The last blend mode uses stage group 1, the same group whose counts are checked above.
    EXPECT_EQ(BlendFactorTable[11].stageGroup, 1);
}

TEST_F(DeviceState, GridStripsSplitPastAThousandIndices) {
    std::vector<d3d::Vertex1> grid(size_t(30 * 30));
    // A side of one vertex encloses no cell, so both orders of the arguments are refused.
    EXPECT_EQ(DrawIndexedGridStrips(Index(), 1, grid.data(), 30), -1);
    EXPECT_EQ(DrawIndexedGridStrips(Index(), 30, grid.data(), 1), -1);
    ASSERT_EQ(DrawIndexedGridStrips(Index(), 3, grid.data(), 3), 0);
    ASSERT_EQ(adapter.Count(RecordedCall::kDrawIndexed), 1);
    // Three rows make two row pairs of 2 x 3 indices, plus two extra indices that join the strips
    // into one call.
    EXPECT_EQ(Calls().back().count, 6 + 2 + 6);
    ASSERT_EQ(DrawIndexedGridStrips(Index(), 30, grid.data(), 30), 0);
    int draws = 0, total = 0;
    for (const auto& c : Calls())
        if (c.kind == RecordedCall::kDrawIndexed && &c != &Calls()[0]) {
            EXPECT_LE(c.count, 1000);
            ++draws;
            total += c.count;
        }
    // 29 row pairs of 60 indices: 16 per call with their joins, two calls.
    EXPECT_EQ(draws, 1 + 2);
    // A call of n row pairs holds 60n + 2(n - 1) indices: 990 for 16, but 1052 for 17. The 29
    // pairs therefore split into 16 and 13, with 15 + 12 = 27 joins. The 14 is the small grid
    // drawn first, which is also in the log.
    EXPECT_EQ(total, 14 + 29 * 60 + 2 * 27);
}

TEST_F(DeviceState, DiffuseColourFollowsModeParameterAndBright) {
    GpuDrawInputs& in = GetGpuDrawInputs();
    in.blendMode = 0;
    in.blendParam = 40;
    in.bright = 0x102030;
    UpdateDrawDiffuseColor();
    // The parameter of 40 is ignored in mode 0, which stays opaque. In mode 1 it becomes the alpha
    // byte, 0x28, while the brightness fills the colour bytes both times.
    EXPECT_EQ(GetDrawDiffuseColor(), 0xFF102030u);
    in.blendMode = 1;
    UpdateDrawDiffuseColor();
    EXPECT_EQ(GetDrawDiffuseColor(), 0x28102030u);
}

}  // namespace
}  // namespace vorn::test
