// Fonts made while the device runs cache their glyphs in a texture graph,
// and strings draw as quads of those cells: on the recording double.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "media/font/font_data.h"
#include "media/font/font_host.h"
#include "media/font/texture_cache.h"
#include "media/softrender/soft_render.h"
#include "platform/font/fake_font.h"
#include "tests/media/gpu/texture_graph_fixture.h"
#include "tests/support/seam_doubles.h"

namespace vorn::test {
namespace {

class GlyphTexture : public TextureGraphs {
  protected:
    void SetUp() override {
        TextureGraphs::SetUp();
        ResetFontTables();
        SetFontOemCodePage(932);
        SoftRenderDrawState() = SoftDrawState{};
        FillEmptySlots(GetFontHost());
        InstallGpuStringHooks();
    }
    void TearDown() override {
        ResetFontTables();
        GetFontHost().textureCacheUsable = [] { return 0; };
        TextureGraphs::TearDown();
    }
    // Size 16: cell 24, single-byte glyphs advance 8 with a 6 x 11 box one
    // pixel right of the pen and below the top; their top-left pixel empty.
    static int Font(int type = 0, int edge = -1) {
        return CreateFontToHandleBody("", 16, -1, type, -1, edge, 0, -1, -1);
    }
    // A texel of the font's cache graph, as the texture holds it.
    static uint32_t Texel(const FontData& f, int x, int y) {
        const GraphData* g = GetGraphData(f.CacheGraph);
        for (const GraphPart& p : g->Parts) {
            const Surface3D* s = GetSurface3D(p.handle);
            if (x < s->x || y < s->y || x >= s->x + s->width || y >= s->y + s->height) continue;
            const SurfaceData* d = GetSurfaceData(s->surfaceData);
            uint8_t* px = nullptr;
            int pitch = 0;
            if (D3D().object->Lock(d->SurfaceId, &px, &pitch) < 0) return 0xDEAD;
            const d3d::SurfaceDesc* desc = D3D().object->Describe(d->SurfaceId);
            const int bytes = d3d::BytesPerPixel(desc->format);
            const uint8_t* at = px + (y - s->y + s->v) * pitch + (x - s->x + s->u) * bytes;
            uint32_t out = bytes == 2 ? *reinterpret_cast<const uint16_t*>(at)
                                      : *reinterpret_cast<const uint32_t*>(at);
            D3D().object->Unlock(d->SurfaceId, nullptr);
            return out;
        }
        return 0xDEAD;
    }
    font::FakeFontSystem fake;
    font::ScopedFontSystem scoped{fake};
};

TEST_F(GlyphTexture, FontsMadeWhileTheDeviceRunsGetTheCacheGraph) {
    const int before = Font();
    ASSERT_GE(before, 0);
    EXPECT_EQ(GetFontData(before)->TextureCacheFlag, 0);
    ASSERT_EQ(StartWide(), 0);
    struct Case {
        int type, edge, graphWidth;
        bool edgeGraph;
    } cases[] = {{0, -1, 512, false}, {2, -1, 512, false}, {1, 2, 1024, true}, {3, 1, 1024, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const int h = Font(c.type, c.edge);
        ASSERT_GE(h, 0);
        const FontData& f = *GetFontData(h);
        ASSERT_EQ(f.TextureCacheFlag, 1);
        const GraphData* g = GetGraphData(f.CacheGraph);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->Width, c.graphWidth);
        EXPECT_EQ(g->Height, 512);
        EXPECT_EQ(f.EdgeCacheGraph >= 0, c.edgeGraph);
        EXPECT_EQ(f.SlotCount, ComputeTextureCacheLayout(f.CellWidth).slotCount);
        // Deleting the font takes its graphs with it.
        const int graph = f.CacheGraph;
        ASSERT_EQ(DeleteFontToHandle(h), 0);
        EXPECT_EQ(GetGraphData(graph), nullptr);
    }
}

TEST_F(GlyphTexture, CachedGlyphsAreWhiteTexelsCarryingTheCoverage) {
    ASSERT_EQ(StartWide(), 0);
    const int plain = Font(0);
    const int grey = Font(2);
    ASSERT_GE(plain, 0);
    ASSERT_GE(grey, 0);
    FontChar a{{'A', 0, 0}};
    ASSERT_EQ(CacheFontGlyph(plain, 1, &a), 0);
    ASSERT_EQ(CacheFontGlyph(grey, 1, &a), 0);
    const FontData& p = *GetFontData(plain);
    // Box at (0, 0) of cell 0; its top-left pixel is empty.
    EXPECT_EQ(Texel(p, 1, 0) & 0x8000, 0x8000u);
    EXPECT_EQ(Texel(p, 0, 0) & 0x8000, 0u);
    EXPECT_EQ(Texel(p, 8, 0) & 0x8000, 0u);  // past the 6-pixel box
    const FontData& g = *GetFontData(grey);
    EXPECT_EQ(Texel(g, 1, 0) >> 12, 15u);
    EXPECT_EQ(Texel(g, 0, 0) >> 12, 0u);
    EXPECT_EQ(Texel(g, 1, 0) & 0x0FFF, 0x0FFFu);
}

TEST_F(GlyphTexture, EvictedCellIsWrittenAgainWithTheNewGlyph) {
    ASSERT_EQ(StartWide(), 0);
    const int h = Font(0);
    ASSERT_GE(h, 0);
    FontData& f = *GetFontData(h);
    std::vector<FontChar> chars;
    for (int i = 0; i < f.SlotCount; ++i) {
        const int code = 0x889F + i;  // double-byte characters, each one
        chars.push_back(FontChar{{char(code >> 8), char(code & 0xFF), 0}});
    }
    FontChar a{{'A', 0, 0}};
    ASSERT_EQ(CacheFontGlyph(h, 1, &a), 0);
    EXPECT_EQ(Texel(f, 1, 1) & 0x8000, 0x8000u);
    const int last = CacheFontGlyph(h, f.SlotCount - 1, chars.data());
    EXPECT_EQ(last, f.SlotCount - 1);
    EXPECT_GE(f.CharSlot[size_t('A')], 0);
    // The next character takes cell 0 from 'A'.
    FontChar space{{' ', 0, 0}};
    ASSERT_EQ(CacheFontGlyph(h, 1, &space), 0);
    EXPECT_EQ(f.CharSlot[size_t('A')], -1);
    EXPECT_EQ(Texel(f, 1, 1) & 0x8000, 0u);  // a space leaves the cell empty
}

TEST_F(GlyphTexture, StringsDrawAQuadPerGlyphFromItsCell) {
    ASSERT_EQ(StartWide(), 0);
    const int h = Font(0);
    ASSERT_GE(h, 0);
    const FontData& f = *GetFontData(h);
    const size_t mark = Calls().size();
    ASSERT_EQ(DrawStringDirect3D(10, 20, "A B", 0xFF0000, h, 0, 0), 0);
    FlushVertexBuffer();
    const std::vector<d3d::Vertex1> v = DrawnVertices(mark);
    // Two glyphs (the space draws nothing), each two triangles.
    ASSERT_EQ(v.size(), 12u);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (size_t i = 0; i < 6; ++i) {
        minX = std::min(minX, v[i].x), maxX = std::max(maxX, v[i].x);
        minY = std::min(minY, v[i].y), maxY = std::max(maxY, v[i].y);
        EXPECT_EQ(v[i].diffuse & 0xFFFFFF, 0xFF0000u);
    }
    const FontGlyph& a = f.Glyphs[size_t(f.CharSlot[size_t('A')])];
    EXPECT_FLOAT_EQ(minX, 10 + a.OriginX - 0.5f);
    EXPECT_FLOAT_EQ(maxX, 10 + a.OriginX + a.BoxWidth - 0.5f);
    EXPECT_FLOAT_EQ(minY, 20 + a.TopOffset - 0.5f);
    EXPECT_FLOAT_EQ(maxY, 20 + a.TopOffset + a.BoxHeight - 0.5f);
    // The second glyph sits two advances on.
    float secondX = 1e9f;
    for (size_t i = 6; i < 12; ++i) secondX = std::min(secondX, v[i].x);
    EXPECT_FLOAT_EQ(secondX, 10 + 2 * a.Advance + a.OriginX - 0.5f);
    // The bright stays as it was after the string.
    EXPECT_EQ(GetGpuDrawInputs().bright, 0xFFFFFFu);
}

TEST_F(GlyphTexture, EdgeQuadComesFirstInTheEdgeColourFromTheRightHalf) {
    ASSERT_EQ(StartWide(), 0);
    const int h = Font(1, 2);
    ASSERT_GE(h, 0);
    GetGpuDrawInputs().bright = 0x808080;
    const size_t mark = Calls().size();
    ASSERT_EQ(DrawStringDirect3D(0, 0, "A", 0xFFFFFF, h, 0x00FF00, 0), 0);
    FlushVertexBuffer();
    const std::vector<d3d::Vertex1> v = DrawnVertices(mark);
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[0].diffuse & 0xFFFFFF, 0x008000u);
    EXPECT_EQ(v[6].diffuse & 0xFFFFFF, 0x808080u);
    // Cell 0 of the right half starts at the middle of the texture.
    float edgeU = 1e9f, glyphU = 1e9f;
    for (size_t i = 0; i < 6; ++i) edgeU = std::min(edgeU, v[i].u);
    for (size_t i = 6; i < 12; ++i) glyphU = std::min(glyphU, v[i].u);
    EXPECT_FLOAT_EQ(glyphU, 0.0f);
    EXPECT_FLOAT_EQ(edgeU, 0.5f);
    EXPECT_EQ(GetGpuDrawInputs().bright, 0x808080u);
}

TEST_F(GlyphTexture, VerticalGlyphsAreTurnedAQuarterClockwise) {
    ASSERT_EQ(StartWide(), 0);
    const int h = Font(0);
    ASSERT_GE(h, 0);
    const FontData& f = *GetFontData(h);
    const size_t mark = Calls().size();
    ASSERT_EQ(DrawStringDirect3D(100, 50, "AA", 0xFFFFFF, h, 0, 1), 0);
    FlushVertexBuffer();
    const std::vector<d3d::Vertex1> v = DrawnVertices(mark);
    ASSERT_EQ(v.size(), 12u);
    const FontGlyph& a = f.Glyphs[size_t(f.CharSlot[size_t('A')])];
    const float left = 100 + f.CellHeight - a.TopOffset - a.BoxHeight - 0.5f;
    const float top = 50 + a.OriginX - 0.5f;
    // The cell's top-left lands at the turned box's top-right, its
    // bottom-left at the box's top-left.
    bool topRight = false, topLeft = false;
    float maxY = -1e9f, second = 1e9f;
    for (size_t i = 0; i < 6; ++i) {
        maxY = std::max(maxY, v[i].y);
        if (v[i].x == left + a.BoxHeight && v[i].y == top)
            topRight = v[i].u == 0.0f && v[i].v == 0.0f;
        if (v[i].x == left && v[i].y == top)
            topLeft = v[i].u == 0.0f && v[i].v == float(a.BoxHeight) / 512.0f;
    }
    for (size_t i = 6; i < 12; ++i) second = std::min(second, v[i].y);
    EXPECT_TRUE(topRight);
    EXPECT_TRUE(topLeft);
    EXPECT_FLOAT_EQ(maxY, top + a.BoxWidth);
    EXPECT_FLOAT_EQ(second, top + a.Advance);
}

TEST_F(GlyphTexture, QuadsAreCutToTheDrawArea) {
    ASSERT_EQ(StartWide(), 0);
    const int h = Font(0);
    ASSERT_GE(h, 0);
    GpuDrawInputs& in = GetGpuDrawInputs();
    in.areaLeft = 13;
    in.areaRight = 200;
    const size_t mark = Calls().size();
    ASSERT_EQ(DrawStringDirect3D(10, 0, "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", 0xFFFFFF, h, 0, 0),
              0);
    FlushVertexBuffer();
    const std::vector<d3d::Vertex1> v = DrawnVertices(mark);
    ASSERT_FALSE(v.empty());
    for (const d3d::Vertex1& c : v) {
        EXPECT_GE(c.x, 12.5f);
        EXPECT_LE(c.x, 199.5f);
    }
    // The first glyph starts at 11: cut by two pixels, its texture too.
    float u = 1e9f;
    for (size_t i = 0; i < 6; ++i) u = std::min(u, v[i].u);
    EXPECT_FLOAT_EQ(u, 2.0f / 512.0f);
}

TEST_F(GlyphTexture, ScaledStringsStretchTheirQuads) {
    ASSERT_EQ(StartWide(), 0);
    const int h = Font(0);
    ASSERT_GE(h, 0);
    const FontData& f = *GetFontData(h);
    const size_t mark = Calls().size();
    ASSERT_EQ(DrawExtendStringDirect3D(0, 0, 2.0, 3.0, "AA", 0xFFFFFF, h, 0, 0), 0);
    FlushVertexBuffer();
    const std::vector<d3d::Vertex1> v = DrawnVertices(mark);
    ASSERT_EQ(v.size(), 12u);
    const FontGlyph& a = f.Glyphs[size_t(f.CharSlot[size_t('A')])];
    float minX = 1e9f, maxX = -1e9f, maxY = -1e9f, second = 1e9f;
    for (size_t i = 0; i < 6; ++i) {
        minX = std::min(minX, v[i].x), maxX = std::max(maxX, v[i].x);
        maxY = std::max(maxY, v[i].y);
    }
    for (size_t i = 6; i < 12; ++i) second = std::min(second, v[i].x);
    EXPECT_FLOAT_EQ(maxX - minX, 2.0f * a.BoxWidth);
    EXPECT_FLOAT_EQ(maxY, std::round(3.0f * a.TopOffset) + 3.0f * a.BoxHeight - 0.5f);
    EXPECT_FLOAT_EQ(second, std::round(2.0f * a.OriginX + 2.0f * a.Advance) - 0.5f);
}

// A font whose cache graph went (graph tables emptied) gets a new one at its
// next string, which is drawn as quads again rather than by reading the
// target back; glyphs cached while it was gone leave the gone graph alone.
TEST_F(GlyphTexture, FontWhoseCacheGraphWentGetsANewOne) {
    ASSERT_EQ(StartWide(), 0);
    const int h = Font(0);
    ASSERT_GE(h, 0);
    FontData& f = *GetFontData(h);
    const int graph = f.CacheGraph;
    ResetGraphTables();
    EXPECT_EQ(f.CacheGraphLost, 1);
    EXPECT_EQ(GetGraphData(graph), nullptr);
    FontChar c{{'Q', 0, 0}};
    EXPECT_GE(CacheFontGlyph(h, 1, &c), 0);

    const size_t mark = Calls().size();
    EXPECT_EQ(DrawStringDirect3D(0, 0, "AB", 0xFFFFFF, h, 0, 0), 0);
    FlushVertexBuffer();
    EXPECT_EQ(f.CacheGraphLost, 0);
    const GraphData* fresh = GetGraphData(f.CacheGraph);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->Flags.TextureFlag, 1);
    EXPECT_FALSE(DrawnVertices(mark).empty());
    // The glyphs were cached anew into the new graph, "A" in cell 0.
    EXPECT_EQ(Texel(f, 1, 0) & 0x8000, 0x8000u);
    EXPECT_EQ(DeleteFontToHandle(h), 0);
}

TEST_F(GlyphTexture, BadFontAndNoDevice) {
    ASSERT_EQ(StartWide(), 0);
    EXPECT_EQ(DrawStringDirect3D(0, 0, "A", 0, 12345, 0, 0), -1);
    const int h = Font(0);
    ASSERT_GE(h, 0);
    EXPECT_EQ(DrawStringDirect3D(0, 0, "", 0, h, 0, 0), 0);
    EXPECT_EQ(DrawExtendStringDirect3D(0, 0, NAN, 1.0, "A", 0, h, 0, 0), -1);
    EndDirect3D();
    EXPECT_EQ(DrawStringDirect3D(0, 0, "A", 0, h, 0, 0), -1);
    // Without the device new fonts keep the bitmap cache.
    const int later = Font(0);
    ASSERT_GE(later, 0);
    EXPECT_EQ(GetFontData(later)->TextureCacheFlag, 0);
}

}  // namespace
}  // namespace vorn::test
