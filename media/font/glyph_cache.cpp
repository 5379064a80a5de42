// The bitmap glyph cache: characters split by the font's double-byte rule,
// glyphs taken from the face into cells of the cache bitmap, the oldest
// glyph evicted first.
#include <algorithm>
#include <cstring>

#include "media/base/log.h"
#include "media/base/util.h"
#include "media/font/font_data.h"
#include "media/font/texture_cache.h"
#include "media/font/glyph_cell.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

// Used when a caller passes no vector of its own; the next such call overwrites it.
std::vector<FontChar>& SharedChars() {
    static auto* chars = new std::vector<FontChar>();
    return *chars;
}

// The first byte goes high here, so 0x81 0x40 becomes 0x8140. FontCharCode puts it low and gives
// 0x4081; the two codes must not be mixed.
uint16_t FaceCode(const FontChar& c) {
    const auto b0 = uint8_t(c.Bytes[0]), b1 = uint8_t(c.Bytes[1]);
    return b1 ? uint16_t(b0 << 8 | b1) : b0;
}

bool IsSpace(const FontChar& c) {
    return (c.Bytes[0] == ' ' && c.Bytes[1] == 0) ||
           (uint8_t(c.Bytes[0]) == 0x81 && uint8_t(c.Bytes[1]) == 0x40);
}

void StoreGlyph(FontData& f, FontGlyph& slot, const FontChar& c) {
    uint8_t* cell = f.CacheBitmap.data() +
                    size_t(slot.CellIndex) * size_t(f.CellWidth) * size_t(f.CacheRowBytes);
    // WriteGlyphCell only sets bits in one-bit cells, so remains of the evicted glyph would show
    // through without this.
    std::memset(cell, 0, size_t(f.CellWidth) * size_t(f.CacheRowBytes));
    slot.OriginX = slot.TopOffset = 0;
    slot.BoxWidth = slot.BoxHeight = 0;
    const bool gray = (f.FontType & kFontAntialias) != 0;
    font::GlyphImage g;
    const font::GlyphResult r = f.SystemFont->Glyph(
        FaceCode(c), gray ? font::GlyphFormat::kGray17 : font::GlyphFormat::kMono, &g);
    // Stored before the early returns, so spaces and missing glyphs still move the pen. Their
    // advance gets no edge added.
    slot.Advance = int16_t(std::clamp(g.advance, -32768, 32767));
    // Spaces keep only their advance; a glyph the face lacks or could not
    // draw keeps its stand-in advance and draws nothing.
    if (IsSpace(c)) return;
    if (r == font::GlyphResult::kFailed) {
        LogAdd(text::Sjis("GetGlyphOutline 関数が失敗しました\n"));
    }
    if (r != font::GlyphResult::kOk) return;
    const int edge = (f.FontType & kFontEdge) ? f.EdgeSize : 0;
    CellLayout layout =
        WriteGlyphCell(g, f.FontType, edge, f.CellWidth, f.CacheBits, f.CacheRowBytes, cell);
    slot.OriginX = int16_t(std::clamp(g.originX, -32768, 32767));
    // Distance from the top of the line to the glyph: ascent 14 with origin 12 gives 2. A glyph
    // that rises above the ascent is held at 0.
    slot.TopOffset = int16_t(std::clamp(f.Ascent - g.originY, 0, 32767));
    slot.BoxWidth = int16_t(layout.width);
    slot.BoxHeight = int16_t(layout.height);
    // The edge widens the glyph on both sides: advance 16 with edge 1 becomes 18.
    slot.Advance = int16_t(std::clamp(g.advance + 2 * edge, -32768, 32767));
}

}  // namespace

int FontCharCode(const FontChar& c) {
    return uint8_t(c.Bytes[0]) | uint8_t(c.Bytes[1]) << 8;
}

// Only character set 2 has its own double-byte rule here; the others share mode 0.
int FontLeadByte(const FontData& font, const char* p) {
    return CheckDoubleByteChar(p, font.CharSetIndex == 2 ? 2 : 0);
}

int ResetFontGlyphCache(int handle) {
    FontData* f = GetFontData(handle);
    if (!f) return -1;
    std::fill(f->CharSlot.begin(), f->CharSlot.end(), int16_t(-1));
    for (int i = 0; i < int(f->Glyphs.size()); ++i) {
        f->Glyphs[size_t(i)] = FontGlyph{};
        // Each slot keeps its own cell until the next reset; eviction changes the character, not
        // the cell.
        f->Glyphs[size_t(i)].CellIndex = i;
    }
    f->NextSlot = 0;
    return 0;
}

// Fills the slots as a ring and returns the last one used, or -1 for a bad handle or when count is
// 0. It does not look for characters already cached, so callers pass only missing ones.
int CacheFontGlyph(int handle, int count, const FontChar* chars) {
    FontData* f = GetFontData(handle);
    if (!f || f->SlotCount <= 0) return -1;
    int last = -1;
    for (int i = 0; i < count; ++i) {
        const int slotIndex = f->NextSlot;
        FontGlyph& slot = f->Glyphs[size_t(slotIndex)];
        // The evicted character is unmapped before the new one is mapped. In the other order, a
        // slot refilled with the same character would lose its fresh entry.
        if (slot.InUse && slot.CharCode >= 0) f->CharSlot[size_t(slot.CharCode)] = -1;
        const int code = FontCharCode(chars[i]);
        slot.InUse = 1;
        slot.CharCode = code;
        f->CharSlot[size_t(code)] = int16_t(slotIndex);
        // With 20 slots, slot 19 is followed by slot 0, so the oldest glyph is the next to go.
        f->NextSlot = slotIndex + 1 == f->SlotCount ? 0 : slotIndex + 1;
        StoreGlyph(*f, slot, chars[i]);
        // Needs the finished cell and box, so it follows StoreGlyph.
        WriteTextureGlyph(*f, slot.CellIndex, slot.BoxWidth, slot.BoxHeight);
        last = slotIndex;
    }
    return last;
}

int CacheStringGlyphs(int handle, const char* text, int length, std::vector<FontChar>* chars,
                      int* count) {
    FontData* f = GetFontData(handle);
    if (!f || !text) return -1;
    std::vector<FontChar>& out = chars ? *chars : SharedChars();
    const int textLength = int(std::strlen(text));
    // A negative length means the whole text.
    if (length < 0 || length > textLength) length = textLength;
    out.clear();
    for (int i = 0; i < length;) {
        FontChar c;
        c.Bytes[0] = text[i];
        // A lead byte at the limit still takes its trail byte; one at the
        // text's end stands alone.
        if (FontLeadByte(*f, text + i) && text[i + 1] != 0) {
            c.Bytes[1] = text[i + 1];
            i += 2;
        } else {
            i += 1;
        }
        out.push_back(c);
    }
    // The characters not cached yet, each once, in batches the cache holds.
    std::vector<FontChar> missing;
    // A batch larger than the ring would evict its own first glyphs.
    const int batch = std::min(kFontCacheBatch, f->SlotCount);
    for (const FontChar& c : out) {
        const int code = FontCharCode(c);
        if (f->CharSlot[size_t(code)] >= 0) continue;
        if (std::any_of(missing.begin(), missing.end(),
                        [code](const FontChar& m) { return FontCharCode(m) == code; })) {
            continue;
        }
        missing.push_back(c);
        // Characters past the batch stay uncached here; WalkStringGlyphs caches them one at a time
        // as it reaches them.
        if (int(missing.size()) == batch) break;
    }
    // May evict glyphs that this same string uses, so a caller must check CharSlot again for each
    // character.
    if (!missing.empty()) CacheFontGlyph(handle, int(missing.size()), missing.data());
    if (count) *count = int(out.size());
    return 0;
}

}  // namespace vorn
