/*
 * Holds the blend factors per mode and builds the texture-stage programmes that go with them.
 * Textured programmes are composed once from small alpha and colour operations, stored in a table,
 * and then looked up by a mixed index. Untextured drawing needs a single stage, so its few
 * programmes are written out directly. The lookups return references to static data, which callers
 * can keep.
 */
#include "media/gpu/blend_tables.h"

#include <array>
#include <cstddef>

#include "platform/d3d/d3d_types.h"

namespace vorn {
namespace {

using namespace d3d;

constexpr int kKeep = -1;

// A stage's words from (op, arg1, arg2) pairs for alpha and colour.
struct Op {
    int op = kTopDisable, arg1 = kKeep, arg2 = kKeep;
};

// Each stage is given as its alpha Op, then its colour Op; swapping the two still compiles. Stages
// past count are filled in as well, normally with kOff.
StageBlock Block(int count, std::array<std::array<Op, 2>, 4> stages) {
    StageBlock b;
    b.count = count;
    for (int i = 0; i < 4; ++i) {
        const Op& a = stages[std::size_t(i)][0];
        const Op& c = stages[std::size_t(i)][1];
        int16_t* w = b.stage[i];
        w[kSwAlphaArg1] = int16_t(a.arg1);
        w[kSwAlphaArg2] = int16_t(a.arg2);
        w[kSwAlphaOp] = int16_t(a.op);
        w[kSwColorArg1] = int16_t(c.arg1);
        w[kSwColorArg2] = int16_t(c.arg2);
        w[kSwColorOp] = int16_t(c.op);
    }
    return b;
}

// Leaves the second argument at kKeep, so the device retains whatever it had there; Sel2 does the
// same for the first.
Op Sel1(int a) {
    return {kTopSelectArg1, a, kKeep};
}
Op Sel2(int a) {
    return {kTopSelectArg2, kKeep, a};
}
Op Mod(int a, int b) {
    return {kTopModulate, a, b};
}
constexpr Op kOff{};

// k chooses where alpha comes from, f whether diffuse alpha scales it, dif whether diffuse colour
// tints the texture, and g the colour variant.
StageBlock Textured(int k, int f, int dif, int g) {
    // The graph's colour, times the diffuse colour when that is not white.
    auto texColour = [&](int texture) { return dif ? Mod(texture, kTaDiffuse) : Sel1(texture); };
    if (g != 1) {
        // Group 4 draws the texture with its colours inverted; alpha is taken uninverted.
        int texture = g == 4 ? (kTaTexture | kTaComplement) : kTaTexture;
        Op alpha = k == 0   ? Sel2(kTaDiffuse)
                   : f == 0 ? Sel1(kTaTexture)
                            : Mod(kTaTexture, kTaDiffuse);
        std::array<Op, 2> stage0{alpha, dif ? Mod(texture, kTaDiffuse) : Sel1(texture)};
        // The second stage fades the colour towards the texture factor as alpha drops: alpha 0.25
        // gives a quarter of the colour plus three quarters of the factor. It has to follow stage
        // 0, whose alpha result it reads.
        if (g == 2)
            return Block(2, {{stage0,
                              {Sel1(kTaCurrent), Op{kTopBlendCurrentAlpha, kTaCurrent, kTaTFactor}},
                              {kOff, kOff},
                              {kOff, kOff}}});
        return Block(1, {{stage0, {kOff, kOff}, {kOff, kOff}, {kOff, kOff}}});
    }
    // With a blend graph: its alpha on stage 0, moved by the texture factor.
    std::array<Op, 2> stage0{Op{kTopAdd, kTaTexture, kTaTFactor}, Sel2(kTaDiffuse)};
    std::array<Op, 2> none{kOff, kOff};
    std::array<Op, 2> applyDiffuse{Mod(kTaDiffuse, kTaCurrent), Sel1(kTaCurrent)};
    // kTaTexture means the texture bound to the stage this lands on: stage 2 when k is 1,
    // otherwise stage 1. Stage 0 belongs to the blend graph.
    std::array<Op, 2> graphAlpha{Mod(kTaTexture, kTaCurrent), texColour(kTaTexture)};
    if (k == 0) {
        // Without the blend flag the second alpha argument is made diffuse
        // (alpha 255 here), so the border's scaling reads a neutral value.
        Op alpha = f ? Mod(kTaDiffuse, kTaCurrent) : Op{kTopSelectArg1, kTaCurrent, kTaDiffuse};
        return Block(2, {{stage0, {alpha, texColour(kTaTexture)}, none, none}});
    }
    // Specular alpha gets a stage of its own before the graph's alpha is multiplied in, and
    // diffuse alpha another after it, since a modulate takes just two arguments.
    if (k == 1) {
        std::array<Op, 2> stage1{Mod(kTaSpecular, kTaCurrent), Sel1(kTaCurrent)};
        if (f) return Block(4, {{stage0, stage1, graphAlpha, applyDiffuse}});
        return Block(3, {{stage0, stage1, graphAlpha, none}});
    }
    if (f) return Block(3, {{stage0, graphAlpha, applyDiffuse, none}});
    return Block(2, {{stage0, graphAlpha, none, none}});
}

const std::array<StageBlock, 60>& Table() {
    // The largest index is 2 + 3 + 6 + 48 = 59. Group 3 isn't built, so entries 36 to 47 keep a
    // count of 0.
    static const std::array<StageBlock, 60> table = [] {
        std::array<StageBlock, 60> t{};
        for (int g : {0, 1, 2, 4})
            for (int dif = 0; dif < 2; ++dif)
                for (int f = 0; f < 2; ++f)
                    for (int k = 0; k < 3; ++k)
                        t[std::size_t(k + 3 * f + 6 * dif + 12 * g)] = Textured(k, f, dif, g);
        return t;
    }();
    return table;
}

}  // namespace

// The destination factor comes first in each row. Row 1 is dest x (1 - alpha) + source x alpha;
// row 11 is dest x source colour, where a white source leaves the destination unchanged.
const BlendFactorRow BlendFactorTable[12] = {
    {kKeep, kKeep, 0},
    {kBlendInvSrcAlpha, kBlendSrcAlpha, 0},
    {kBlendOne, kBlendSrcAlpha, 0},
    {kBlendZero, kBlendInvDestColor, 0},
    {kBlendSrcColor, kBlendZero, 0},
    {kBlendOne, kBlendSrcAlpha, 0},
    {kKeep, kKeep, 0},
    {kKeep, kKeep, 0},
    {kBlendOne, kBlendZero, 0},
    {kBlendZero, kBlendInvDestColor, 0},
    {kBlendInvSrcAlpha, kBlendSrcAlpha, 2},
    {kBlendSrcColor, kBlendZero, 1},
};

// The index isn't checked: alphaKind must be 0..2, both flags 0 or 1, and group 0, 1, 2 or 4.
const StageBlock& TexturedStageBlock(int alphaKind, int blendFlag, int diffuseFlag, int group) {
    return Table()[std::size_t(alphaKind + 3 * blendFlag + 6 * diffuseFlag + 12 * group)];
}

// A stageGroup outside 0..2 falls back to block 0. Group 1 fades towards the texture factor in one
// stage, because diffuse alpha is at hand without an earlier stage.
const StageBlock& UntexturedStageBlock(int stageGroup) {
    static const StageBlock blocks[3] = {
        Block(1,
              {{{Sel2(kTaDiffuse), Sel2(kTaDiffuse)}, {kOff, kOff}, {kOff, kOff}, {kOff, kOff}}}),
        Block(1, {{{Sel2(kTaDiffuse), Op{kTopBlendDiffuseAlpha, kTaDiffuse, kTaTFactor}},
                   {kOff, kOff},
                   {kOff, kOff},
                   {kOff, kOff}}}),
        Block(1, {{{Sel2(kTaDiffuse), Sel1(kTaDiffuse | kTaComplement)},
                   {kOff, kOff},
                   {kOff, kOff},
                   {kOff, kOff}}}),
    };
    return blocks[stageGroup >= 0 && stageGroup < 3 ? stageGroup : 0];
}

// Filled during static initialisation, so initialisers of statics in other source files can't rely
// on it.
const StageBlock SubtractStageBlock =
    Block(1, {{{Sel2(kTaDiffuse), Sel1(kTaDiffuse)}, {kOff, kOff}, {kOff, kOff}, {kOff, kOff}}});

}  // namespace vorn
