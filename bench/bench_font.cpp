// A 40-character Japanese line: drawn from a warm glyph cache onto a 32-bit
// software image, against rasterising the same characters with FreeType
// directly (the work the cache saves). Both in the face that answers
// "ＭＳ ゴシック" at 16 pixels, 1-bit and anti-aliased.
#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <vector>

#include "bench/support/ratio.h"
#include "media/font/font_data.h"
#include "media/font/string_core.h"
#include "media/image/mem_img.h"
#include "platform/font/font.h"
#include "platform/text/text.h"

namespace {

// 40 characters: kana, kanji and full-width punctuation.
const char* kLineUtf8 =
    "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじ";

struct Scene {
    vorn::MemImg target{};
    // Indexed by type / 2, so type 0 lands in slot 0 and type 2 in slot 1. The -1 stays until a
    // font is created, and DrawCached refuses a negative handle.
    int font[2] = {-1, -1};  // type 0 and type 2
    std::string line;
    int width = 0;
    Scene() {
        line = vorn::text::Sjis(kLineUtf8);
        for (int type : {0, 2}) {
            font[type / 2] = vorn::CreateFontToHandleBody(vorn::text::Sjis("ＭＳ ゴシック"), 16, -1,
                                                          type, -1, -1, 0, -1, -1);
        }
        // Measured with the type 0 font only. The image adds 32 pixels to this width and drawing
        // starts at x = 4, which leaves 28 spare on the right for the other font.
        width = vorn::GetDrawStringWidthToHandleBody(line.c_str(), -1, font[0], 0);
        vorn::CreateMemImg(&target, width + 32, 32, -1, 0, vorn::kMemImgXrgb32, 0, 0, 0);
    }
};

Scene& TheScene() {
    // Allocated and never deleted, so no destructor of the scene runs at exit, when objects it
    // relies on may already be gone.
    static Scene* scene = new Scene();
    return *scene;
}

// The face file fontconfig gives for the gothic face.
struct RawFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::vector<char32_t> chars;
    // Asks fontconfig for a font file, opens it in FreeType and decodes the line to Unicode. If no
    // font matches, face stays null and FreeTypeRaster reports that instead of drawing.
    RawFace() {
        FcConfig* config = FcInitLoadConfigAndFonts();
        FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>(vorn::font::kFallbackFamily));
        // fontconfig needs both substitutions before FcFontMatch: the configuration's rules first,
        // then defaults for whatever is still unset.
        FcConfigSubstitute(config, p, FcMatchPattern);
        FcDefaultSubstitute(p);
        FcResult r;
        FcPattern* m = FcFontMatch(config, p, &r);
        FcChar8* file = nullptr;
        FT_Init_FreeType(&library);
        // file points into the pattern m and is not a copy, so the face has to be opened before m
        // is destroyed below.
        if (m && FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch) {
            FT_New_Face(library, reinterpret_cast<const char*>(file), 0, &face);
            // A width of 0 means the same as the height, so this gives 16 by 16, the size the
            // cached fonts are made in.
            FT_Set_Pixel_Sizes(face, 0, 16);
        }
        if (m) FcPatternDestroy(m);
        FcPatternDestroy(p);
        FcConfigDestroy(config);
        const std::string line = vorn::text::Sjis(kLineUtf8);
        // Steps by two because all characters of the line take two bytes in Shift_JIS. The full
        // stop "。" is 0x81 then 0x42 and becomes 0x8142. The uint8_t casts stop a signed char from
        // spreading its sign bit into the upper byte.
        for (size_t i = 0; i + 1 < line.size(); i += 2) {
            chars.push_back(
                vorn::font::CharToUnicode(uint16_t(uint8_t(line[i]) << 8 | uint8_t(line[i + 1]))));
        }
    }
};

RawFace& Raw() {
    static RawFace* raw = new RawFace();
    return *raw;
}

void DrawCached(benchmark::State& state, int which) {
    Scene& s = TheScene();
    // Checked once before the loop, so a missing font shows up as an error and not as a very fast
    // draw.
    if (s.font[which] < 0 || !s.target.Pixels) {
        state.SkipWithError("no font or target");
        return;
    }
    for (auto _ : state) {
        vorn::DrawStringCore(1, 4, 4, 0, 1, 1, s.line.c_str(), 0xFFFFFF, &s.target, nullptr, 1,
                             s.font[which], 0, -1, 0, nullptr);
        benchmark::DoNotOptimize(s.target.Pixels[0]);
    }
}

void FreeTypeRaster(benchmark::State& state, FT_Int32 target, FT_Render_Mode mode) {
    RawFace& r = Raw();
    // The count must be 40, the length of the line DrawCached draws; with fewer characters the two
    // sides would do different amounts of work.
    if (!r.face || r.chars.size() != 40) {
        state.SkipWithError("no face");
        return;
    }
    for (auto _ : state) {
        for (char32_t c : r.chars) {
            // A face has one glyph slot, which the next load overwrites. The load flags do not ask
            // for rendering, so the bitmap comes from the separate call that follows.
            FT_Load_Char(r.face, c, target);
            FT_Render_Glyph(r.face->glyph, mode);
            benchmark::DoNotOptimize(r.face->glyph->bitmap.buffer);
        }
    }
}

void BM_DrawCachedLine1Bit(benchmark::State& state) {
    DrawCached(state, 0);
}
void BM_DrawCachedLineGray(benchmark::State& state) {
    DrawCached(state, 1);
}
void BM_FreeTypeRasterLine1Bit(benchmark::State& state) {
    // NO_BITMAP ignores bitmaps embedded in the font, so outlines are really rasterised. The load
    // target picks the hinting and has to fit the render mode beside it.
    FreeTypeRaster(state, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO, FT_RENDER_MODE_MONO);
}
void BM_FreeTypeRasterLineGray(benchmark::State& state) {
    FreeTypeRaster(state, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL, FT_RENDER_MODE_NORMAL);
}

BENCHMARK(BM_DrawCachedLine1Bit);
BENCHMARK(BM_FreeTypeRasterLine1Bit);
BENCHMARK(BM_DrawCachedLineGray);
BENCHMARK(BM_FreeTypeRasterLineGray);

// The aim of 0.05 is one twentieth: if rasterising took 100 microseconds, the cached line should
// take at most 5.
VORN_BENCH_RATIO(
    "BM_DrawCachedLine1Bit", "BM_FreeTypeRasterLine1Bit",
    "40-character line from the warm cache vs FreeType rasterising it, 1-bit (aim <= 0.05)");
VORN_BENCH_RATIO("BM_DrawCachedLineGray", "BM_FreeTypeRasterLineGray",
                 "the same, anti-aliased (aim <= 0.05)");

}  // namespace
