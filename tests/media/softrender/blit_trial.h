// The differential tests' common part: source kinds and draw-state
// combinations that reach every case key, random pictures that hit the
// special values often, and the comparison of a draw at every instruction-set
// level with the oracle's.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "media/softrender/soft_render.h"
#include "tests/media/softrender/blit_images.h"

namespace vorn::test {

enum Kind { kColour, kAlpha, kPalette, kColour565, kAlpha565, kPalette565, kKindCount };

inline bool IsPalette(Kind k) {
    return k == kPalette || k == kPalette565;
}
inline bool IsAlpha(Kind k) {
    return k == kAlpha || k == kAlpha565;
}
inline bool Is16(Kind k) {
    return k >= kColour565;
}
inline int FormatOf(Kind k) {
    return Is16(k) ? kMemImg565 : kMemImgXrgb32;
}

// A draw state and source kind; the differential tests cover every key
// through such combinations.
struct Combo {
    Kind kind;
    int mode, param, mmx, trans;
    bool graph, bright;

    // The state with a fixed bright colour, for choosing the case.
    SoftDrawState State() const {
        SoftDrawState state;
        state.BlendMode = mode;
        state.BlendParam = param;
        state.MmxFlag = mmx;
        state.Bright = bright ? 0x808080 : 0xFFFFFF;
        return state;
    }
};

inline std::vector<Combo> AllCombos() {
    std::vector<Combo> combos;
    for (int kind = 0; kind < kKindCount; ++kind)
        for (int mode = 0; mode <= 4; ++mode)
            for (int param : {1, 77, 128, 254, 255})
                for (int graph = 0; graph < 2; ++graph)
                    for (int bright = 0; bright < 2; ++bright)
                        for (int trans = 0; trans < 2; ++trans)
                            for (int mmx = 0; mmx < 2; ++mmx)
                                combos.push_back({Kind(kind), mode, param, mmx, trans, graph != 0,
                                                  bright != 0});
    return combos;
}

// Values that hit the special cases often: the key, alpha 0 and 255.
inline uint32_t RandomPixel(std::mt19937& rng, uint32_t key) {
    switch (rng() % 8) {
        case 0:
            return key;
        case 1:
            return rng() & 0x00FFFFFF;
        case 2:
            return rng() | 0xFF000000;
        case 3:
            return (rng() & 0x00FFFFFF) | (rng() % 2 ? 0x01000000 : 0xFE000000);
        default:
            return rng();
    }
}

// A palette key: an index, or now and then a key above 255 whose low byte
// the pictures hold (the blits compare that byte, the transformed drawing
// the whole key, so that it skips nothing).
inline uint32_t RandomPaletteKey(std::mt19937& rng) {
    const uint32_t index = rng() % 256;
    return rng() % 4 == 0 ? index | (1 + rng() % 0xFFFF) << 8 : index;
}

// Random pictures of one trial: a source of the combination's kind, a blend
// graph of the source's size, a draw state and the destination's first
// content.
class TrialPictures {
  public:
    TrialPictures(const Combo& c, int sourceW, int sourceH, int destW, int destH, Rect area,
                  std::mt19937& rng)
        : key_(IsPalette(c.kind) ? RandomPaletteKey(rng) : RandomPixel(rng, 0)),
          source_(sourceW, sourceH, FormatOf(c.kind), IsPalette(c.kind), IsAlpha(c.kind), key_),
          graph_(sourceW, sourceH, kMemImgByte, false, false, 0),
          destW_(destW),
          destH_(destH) {
        for (int v = 0; v < sourceH; ++v)
            for (int u = 0; u < sourceW; ++u) {
                if (IsPalette(c.kind)) {
                    source_.Set(u, v, rng() % 4 == 0 ? key_ : rng() % 256);
                } else if (c.kind == kAlpha565) {  // the alpha byte moved to bits 16-23
                    const uint32_t p = RandomPixel(rng, key_);
                    source_.Set(u, v, (p & 0xFFFF) | (p >> 24) << 16 | (rng() % 4) << 24);
                } else {
                    source_.Set(u, v, RandomPixel(rng, key_));
                }
                graph_.Set(u, v, rng() % 256);
            }
        if (c.kind == kPalette)
            for (int i = 0; i < 256; ++i) source_.Palette()[i] = rng() % 3 ? rng() & 0xFFFFFF : rng();
        if (c.kind == kPalette565)
            for (int i = 0; i < 256; ++i) source_.Palette16()[i] = uint16_t(rng());
        source_.Image()->PaletteColorCount = 256;

        state_.BlendMode = c.mode;
        state_.BlendParam = c.param;
        state_.MmxFlag = c.mmx;
        state_.Bright = c.bright ? (rng() & 0xFFFFFF) | (rng() % 2 ? 0 : 0xFF000000) : 0xFFFFFF;
        if (c.bright && (state_.Bright & 0xFFFFFF) == 0xFFFFFF) state_.Bright = 0xFEFFFF;
        state_.DrawArea = area;
        if (rng() % 2) BuildBlendGraphBorderTable(state_.BlendGraphBorder, rng() % 256, rng() % 256);
        start_.resize(size_t(destW) * destH);
        for (auto& p : start_) p = rng();
        graphUsed_ = c.graph;
    }

    // draw(state, dest, source, graph) draws one picture.
    using Draw = std::function<int(const SoftDrawState&, MemImg*, const MemImg*, const MemImg*)>;

    // Draws with `ours` at every level and with `oracle` once, from the same
    // first content; false after a mismatch (reported through gtest).
    bool MatchAtEveryLevel(const Combo& c, const Draw& oracle, const Draw& ours) {
        const int format = FormatOf(c.kind);
        const MemImg* g = graphUsed_ ? graph_.Image() : nullptr;
        DestImage expected(destW_, destH_, format);
        Fill(&expected);
        oracle(state_, expected.Image(), source_.Image(), g);
        for (int level = kBlitPlain; level <= GetBlitMaxLevel(); ++level) {
            DestImage dest(destW_, destH_, format);
            Fill(&dest);
            SetBlitLevel(level);
            const int result = ours(state_, dest.Image(), source_.Image(), g);
            SetBlitLevel(GetBlitMaxLevel());
            EXPECT_EQ(result, kDrawDone);
            EXPECT_TRUE(dest.Pixels().GuardIntact()) << "level " << level;
            for (int y = 0; y < destH_; ++y)
                for (int x = 0; x < destW_; ++x)
                    if (dest.Get(x, y) != expected.Get(x, y)) {
                        ADD_FAILURE() << "level " << level << " kind " << c.kind << " mode "
                                      << c.mode << " param " << c.param << " mmx " << c.mmx
                                      << " trans " << c.trans << " graph " << c.graph
                                      << " bright " << std::hex << state_.Bright << " at "
                                      << std::dec << x << "," << y << std::hex << ": got "
                                      << dest.Get(x, y) << " want " << expected.Get(x, y)
                                      << " was " << start_[size_t(y) * destW_ + x];
                        return false;
                    }
        }
        return true;
    }

  private:
    void Fill(DestImage* d) const {
        for (int y = 0; y < destH_; ++y)
            for (int x = 0; x < destW_; ++x) d->Pixels().Set(x, y, start_[size_t(y) * destW_ + x]);
    }

    uint32_t key_;
    SourceImage source_, graph_;
    int destW_, destH_;
    SoftDrawState state_;
    std::vector<uint32_t> start_;
    bool graphUsed_ = false;
};

// A 1x1 source of each kind, for choosing cases.
struct ProbeImages {
    SourceImage images[kKindCount] = {
        {1, 1, kMemImgXrgb32, false, false, 0}, {1, 1, kMemImgXrgb32, false, true, 0},
        {1, 1, kMemImgXrgb32, true, false, 0},  {1, 1, kMemImg565, false, false, 0},
        {1, 1, kMemImg565, false, true, 0},     {1, 1, kMemImg565, true, false, 0},
    };
    const MemImg* operator[](Kind k) { return images[k].Image(); }
};

}  // namespace vorn::test
