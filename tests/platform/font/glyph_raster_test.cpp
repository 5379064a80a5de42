// The grey rendering of strokes too thin for the grey rasteriser, on
// outlines made by hand in the glyph slot of an installed face.
#include "platform/font/glyph_raster.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace vorn::font {
namespace {

// FreeType's own types for the outline's arrays, which newer versions changed.
using Tag = std::remove_pointer_t<decltype(FT_Outline::tags)>;
using PointIndex = std::remove_pointer_t<decltype(FT_Outline::contours)>;
using Count = decltype(FT_Outline::n_points);

// An axis-aligned box in 26.6 units, y up; wound as TrueType fills (clockwise)
// or, for a hole, the other way.
struct Rect26 {
    FT_Pos left, bottom, right, top;
    bool hole = false;
};

class ThinStrokes : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(FT_Init_FreeType(&library_), 0);
        FcConfig* config = FcInitLoadConfigAndFonts();
        ASSERT_NE(config, nullptr);
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("IPAGothic"));
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        FcChar8* file = nullptr;
        if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
            path_ = reinterpret_cast<const char*>(file);
        if (match) FcPatternDestroy(match);
        FcPatternDestroy(pattern);
        FcConfigDestroy(config);
        ASSERT_FALSE(path_.empty());
        ASSERT_EQ(FT_New_Face(library_, path_.c_str(), 0, &face_), 0);
        ASSERT_EQ(FT_Set_Pixel_Sizes(face_, 0, 16), 0);
        ASSERT_EQ(FT_Load_Char(face_, 'A', FT_LOAD_NO_BITMAP), 0);
        kept_ = face_->glyph->outline;
    }
    void TearDown() override {
        if (face_) {
            face_->glyph->outline = kept_;
            FT_Done_Face(face_);
        }
        if (library_) FT_Done_FreeType(library_);
    }

    // The grey rendering of the boxes, put in the slot in place of its glyph.
    GlyphImage Render(const std::vector<Rect26>& boxes) {
        points_.clear();
        tags_.clear();
        ends_.clear();
        for (const Rect26& r : boxes) {
            std::vector<FT_Vector> corners = {
                {r.left, r.bottom}, {r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}};
            if (r.hole) std::swap(corners[1], corners[3]);
            for (const FT_Vector& p : corners) {
                points_.push_back(p);
                tags_.push_back(Tag(FT_CURVE_TAG_ON));
            }
            ends_.push_back(PointIndex(points_.size() - 1));
        }
        FT_GlyphSlot slot = face_->glyph;
        slot->format = FT_GLYPH_FORMAT_OUTLINE;
        slot->outline.n_contours = decltype(FT_Outline::n_contours)(ends_.size());
        slot->outline.n_points = Count(points_.size());
        slot->outline.points = points_.data();
        slot->outline.tags = tags_.data();
        slot->outline.contours = ends_.data();
        slot->outline.flags = 0;
        GlyphImage out;
        EXPECT_TRUE(RasteriseGlyph(slot, false, &out));
        return out;
    }

    // The level of pixel (x, y), y up from the baseline; 0 outside the box.
    static int Level(const GlyphImage& g, int x, int y) {
        const int column = x - g.originX, row = g.originY - 1 - y;
        if (column < 0 || column >= g.width || row < 0 || row >= g.height) return 0;
        return g.levels[size_t(row) * size_t(g.width) + size_t(column)];
    }

  private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    FT_Outline kept_{};
    std::string path_;
    std::vector<FT_Vector> points_;
    std::vector<Tag> tags_;
    std::vector<PointIndex> ends_;
};

// A stroke flattened to no height, or a long one left less than a pixel
// high, is one solid row (that of its middle) and leaves no grey round it;
// a short one stays grey, and so does a hole, which no stroke fills: the
// glyph round it keeps the coverage the hole leaves.
TEST_F(ThinStrokes, SolidWhereTheyAreStrokesGreyWhereNot) {
    const FT_Pos px = 64;
    const Rect26 block{0, 0, 8 * px, 3 * px};
    struct Case {
        const char* name;
        std::vector<Rect26> boxes;
        int row1, row2;  // levels in the middle of pixel rows 1 and 2
    } cases[] = {
        {"flattened", {{px, 80, 7 * px, 84}}, 16, 0},
        {"hairline in a row", {{px, 72, 7 * px, 104}}, 16, 0},
        {"hairline across two rows", {{px, 100, 7 * px, 132}}, 16, 0},
        {"short hairline", {{3 * px, 72, 5 * px, 104}}, 8, 0},
        {"flattened hole", {block, {px, 80, 7 * px, 84, true}}, 15, 16},
        {"hairline hole", {block, {px, 72, 7 * px, 104, true}}, 8, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GlyphImage g = Render(c.boxes);
        EXPECT_EQ(Level(g, 4, 1), c.row1);
        EXPECT_EQ(Level(g, 4, 2), c.row2);
    }
}

}  // namespace
}  // namespace vorn::font
