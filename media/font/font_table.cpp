/*
 * Makes, finds, rebuilds and deletes fonts held in a fixed table of owned slots, which callers
 * reach through handles that carry a slot and a check value. CreateFont settles defaulted
 * arguments, refuses bad ones, opens a face, measures the cell, allocates the caches and only then
 * stores the font. The default font is an ordinary entry built from settings kept beside the
 * slots; the setters change those settings, and RefreshDefaultFont replaces the font once the two
 * differ. Table() holds the state they share.
 */
#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "media/base/handle.h"
#include "media/base/log.h"
#include "media/font/font_data.h"
#include "media/font/texture_cache.h"
#include "media/font/font_host.h"
#include "media/graphics/graphics_platform.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

// Largest cell side whose cache the library makes (20 cells of 512 x 512
// bytes); bigger fonts are refused instead of allocating without bound.
constexpr int kFontMaxCellWidth = 512;
// Bounds the work of an edged glyph: WriteGlyphCell visits (2 * 16 + 1)^2 = 1089 offsets around a
// covered pixel at this size.
constexpr int kFontMaxEdgeSize = 16;

struct FontTable {
    // An empty slot is a free one. The table owns its fonts, so resetting a slot frees the font's
    // caches too.
    std::array<std::unique_ptr<FontData>, kFontTableSize> slots;
    int nextCheck = 0;
    // Includes the handle of the font built from these settings, -1 while there is none.
    DefaultFontSettings defaults;
    // The default-font request last refused for its own settings: glyph
    // lookups refresh the default font, and would try it (and log it) again
    // at every glyph.
    std::optional<DefaultFontSettings> refusedDefault;
    int oemCodePage = 932;
};

FontTable& Table() {
    // Never destroyed, so no font destructor runs during static teardown and calls into graph
    // tables that may be gone.
    static auto* table = new FontTable();
    return *table;
}

// Stands in for a character set of -1, so what -1 means depends on the code page set at the time
// of the call.
int CharSetByCodePage() {
    return Table().oemCodePage == 949 ? 2 : 1;
}

int SystemCharSet(int index) {
    return index == 2 ? 129 : index == 1 ? 128 : 1;
}

std::unique_ptr<font::Face> OpenFace(const std::string& face, int height, int weight, bool italic,
                                     int charSet) {
    font::FaceRequest r;
    r.name = face;
    r.height = height;
    r.weight = weight;
    r.italic = italic;
    r.charSet = charSet;
    return font::Current().Open(r);
}

// The system font, with the retries of a face that will not open.
bool OpenSystemFont(FontData& f, int charSetIndex) {
    // The default thickness 6 asks for weight 600; 12 is cut to 9 and asks for 900, while
    // f.Thickness keeps the 12.
    const int weight = std::clamp(f.Thickness, 0, 9) * 100;
    const bool italic = f.Italic != 0;
    const int charSet = SystemCharSet(charSetIndex);
    if (!f.FaceName.empty()) {
        f.SystemFont = OpenFace(f.FaceName, f.Size, weight, italic, charSet);
        // A named face keeps its weight and italic through the retries; only the character set is
        // loosened.
        if (!f.SystemFont) f.SystemFont = OpenFace(f.FaceName, f.Size, weight, italic, 1);
        if (!f.SystemFont) f.SystemFont = OpenFace(f.FaceName, f.Size, weight, italic, 128);
        if (!f.SystemFont) LogAdd(text::Sjis("指定のフォントの作成に失敗しました\n"));
    } else {
        const std::string gothic = text::Sjis("ＭＳ ゴシック");
        f.SystemFont = OpenFace(gothic, f.Size, weight, italic, charSet);
        // Without a name the fallbacks give up the italic and the character set, and the last one
        // the face name as well.
        if (!f.SystemFont) f.SystemFont = OpenFace(gothic, f.Size, weight, false, 1);
        if (!f.SystemFont) f.SystemFont = OpenFace("", f.Size, weight, false, 1);
        if (!f.SystemFont) LogAdd(text::Sjis("フォントの作成に失敗しました\n"));
    }
    return f.SystemFont != nullptr;
}

void SetMetrics(FontData& f) {
    const font::FaceMetrics m = f.SystemFont->Metrics();
    const int edge = (f.FontType & kFontEdge) ? 2 * f.EdgeSize : 0;
    f.Ascent = m.ascent;
    // Room for the widest advance, 2 spare pixels and the edge on both sides, rounded up to 8.
    // With advance 16, height 16 and edge 1 the width is 27 / 8 * 8 = 24 and the height 19 / 2 * 2
    // = 18.
    f.CellWidth = (m.maxAdvance + 2 + edge + 7) / 8 * 8;
    f.CellHeight = (m.height + edge + 1) / 2 * 2;
    // Cells are square with CellWidth as their side, so a tall face widens them; the width then
    // need not be a multiple of 8.
    if (f.CellHeight > f.CellWidth) f.CellWidth = f.CellHeight;
}

// slotCount 0: as many cells as the bitmap cache holds; else the texture
// cache's count, the bitmap then being where glyphs are drawn before they
// are copied into the cache graph.
bool MakeBitmapCache(FontData& f, int slotCount) {
    const int cw = f.CellWidth;
    if (cw <= 0 || cw > kFontMaxCellWidth) return false;
    f.CacheBits = f.FontType == 0 ? 1 : 8;
    if (slotCount > 0) {
        f.SlotCount = slotCount;
    } else {
        // Fills about 0x50000 pixels: a 24-pixel cell gives 327680 / 576 = 568 cells before the
        // upper limit is applied. From 128 pixels up the floor of 20 cells decides, and the bitmap
        // grows with the cell.
        f.SlotCount = std::clamp(0x50000 / (cw * cw), 20, kFontMaxSlotCount);
        f.CellsPerColumn = f.SlotCount;
    }
    // Rounded up to whole bytes: one-bit cells 18 pixels wide take (18 + 7) / 8 = 3 bytes a row.
    f.CacheRowBytes = (f.CacheBits * cw + 7) / 8;
    try {
        f.CacheBitmap.assign(size_t(f.CacheRowBytes) * size_t(cw) * size_t(f.SlotCount), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// The log line of a refused request; `why` is CP932.
std::string FontRefusalLine(const std::string& why) {
    return std::string(text::Sjis("フォントの作成に失敗しました: ")) + why + "\n";
}

// Why a request is out of range, as the log says it; empty when it is not.
std::string FontRequestRefusal(int size, int type, int charSet, int edgeSize) {
    const auto refused = [](const char* what, int value, int low, int high) {
        return FontRefusalLine(text::Sjis(what) + (" " + std::to_string(value)) + text::Sjis(" が ") +
                               std::to_string(low) + text::Sjis(" から ") + std::to_string(high) +
                               text::Sjis(" の外です"));
    };
    // A size of -1 passes here as an ordinary negative number; CreateFont turns it into 16
    // afterwards.
    if (size < -kFontMaxCellWidth || size > kFontMaxCellWidth)
        return refused("大きさ", size, -kFontMaxCellWidth, kFontMaxCellWidth);
    if (type < 0 || type > 3) return refused("フォントタイプ", type, 0, 3);
    if (charSet < 0 || charSet > 2) return refused("文字セット", charSet, 0, 2);
    if (edgeSize < 0 || edgeSize > kFontMaxEdgeSize) return refused("縁の太さ", edgeSize, 0, kFontMaxEdgeSize);
    return {};
}

// The default font differs from the settings.
bool DefaultOutdated(const FontData* f, const DefaultFontSettings& s) {
    // A missing font counts as outdated, which is how the default font gets made on first use.
    return !f || f->FaceName != s.Face || f->FontType != s.Type || f->Size != s.Size ||
           f->Thickness != s.Thickness || f->CharSetIndex != s.CharSet ||
           f->EdgeSize != s.EdgeSize || f->Italic != s.Italic;
}

// Both ask for the same font (the spacing is set on it afterwards).
bool SameRequest(const DefaultFontSettings& a, const DefaultFontSettings& b) {
    return a.Face == b.Face && a.Size == b.Size && a.Thickness == b.Thickness && a.Type == b.Type &&
           a.CharSet == b.CharSet && a.EdgeSize == b.EdgeSize && a.Italic == b.Italic;
}

// Gives the slot of a live font or -1. The check value must match as well as the slot, so a handle
// kept after its font was deleted does not reach a later font in that slot with another check
// value.
int Lookup(int handle) {
    if (!HandleShapeValid(handle, kHandleFont, kFontTableSize)) return -1;
    const int slot = HandleSlotOf(handle);
    const FontData* f = Table().slots[size_t(slot)].get();
    if (!f || (f->Check & kHandleCheckMask) != HandleCheckOf(handle)) return -1;
    return slot;
}

}  // namespace

void MemImgRelease::operator()(MemImg* image) const {
    ReleaseMemImg(image);
    delete image;
}

FontData::~FontData() {
    ReleaseTextureCacheGraph(*this);
    if (LostFlag) *LostFlag = 1;
}

// The pointer holds only until the font is deleted or recreated, so keep the handle and look it up
// again.
FontData* GetFontData(int handle) {
    const int slot = Lookup(handle);
    return slot < 0 ? nullptr : Table().slots[size_t(slot)].get();
}

int IsFontHandleValid(int handle) {
    return GetFontData(handle) ? 1 : 0;
}

namespace {

// settingsRefused: set when the request itself is refused (a limit, a cell
// too wide, a face that will not open), so that the same request would be
// refused again; a full table or a missing screen leaves it false.
int CreateFont(const char* face, int size, int thickness, int type, int charSet, int edgeSize, int italic,
               int slot, int check, bool* settingsRefused) {
    *settingsRefused = false;
    if (FontDirectDrawMissing()) return -1;
    FontTable& t = Table();
    if (type == -1) type = 0;
    // The log names the type as asked, before an edge sets its bit.
    const int askedType = type;
    // An edge of 2 or more turns the edge on by itself: type 0 with edgeSize 2 becomes kFontEdge.
    // An edgeSize of 1 needs the bit in the type already.
    if (edgeSize > 1) type |= kFontEdge;
    if (edgeSize == -1) edgeSize = 1;
    if (charSet == -1) charSet = CharSetByCodePage();
    if (slot == -1) {
        for (int i = 0; i < kFontTableSize && slot == -1; ++i) {
            if (!t.slots[size_t(i)]) slot = i;
        }
        if (slot == -1) {
            LogFmtAdd(text::Sjis("作成できるフォントハンドル数 %d の限界を超えました"),
                      kFontTableSize);
            return -1;
        }
    } else if (slot < 0 || slot >= kFontTableSize || t.slots[size_t(slot)]) {
        // A slot named by the caller must be empty; a font in it is not replaced, which is why
        // RecreateAllFonts deletes before it creates.
        return -1;
    }
    // Arguments from game data: sizes and edges past what a cache can hold,
    // types outside the two bits, unknown character sets are refused, and
    // the log names the limit.
    if (const std::string refused = FontRequestRefusal(size, askedType, charSet, edgeSize); !refused.empty()) {
        LogAdd(refused.c_str());
        *settingsRefused = true;
        return -1;
    }

    auto f = std::make_unique<FontData>();
    // Done before the face is measured and the cell depth chosen: a type with only the antialias
    // bit becomes type 0 here and gets one-bit cells.
    if (GetGraphicsPlatform().ScreenDepth() == 8) type &= ~kFontAntialias;
    f->EdgeSize = edgeSize;
    f->FontType = type;
    f->Size = size == -1 ? 16 : size;
    f->Thickness = thickness == -1 ? 6 : thickness;
    f->Italic = italic;
    f->Spacing = 0;
    // A given check value brings back a known handle; -1 takes the next one, and the counter moves
    // on even if the font fails further down.
    if (check == -1) {
        check = t.nextCheck;
        t.nextCheck = NextHandleCheck(t.nextCheck);
    }
    f->Check = check & kHandleCheckMask;
    f->TextureCacheFlag = 0;
    if (face) f->FaceName = face;
    // Leaves a byte for the closing zero, so that a name always fits a buffer of kFontNameBytes in
    // GetFontStateToHandle.
    if (f->FaceName.size() >= size_t(kFontNameBytes)) f->FaceName.resize(kFontNameBytes - 1);

    if (!OpenSystemFont(*f, charSet)) {
        *settingsRefused = true;
        return -1;
    }
    SetMetrics(*f);
    // The size limit alone does not bound the cell, which follows the face's own metrics and the
    // edge, so the measured width is tested too, before a cache is allocated.
    if (f->CellWidth > kFontMaxCellWidth) {
        LogAdd(FontRefusalLine(text::Sjis("文字の枠の幅 ") + std::to_string(f->CellWidth) + text::Sjis(" ピクセルが ") +
                               std::to_string(kFontMaxCellWidth) + text::Sjis(" を越えます"))
                   .c_str());
        *settingsRefused = true;
        return -1;
    }
    if (TextureCacheWanted()) {
        // Comes before the bitmap cache because its cell count is the one the bitmap must share.
        // Failure is not fatal: the flag stays 0 and the font works from the bitmap alone.
        f->TextureCacheFlag = MakeTextureCacheGraph(*f) ? 1 : 0;
        if (!f->TextureCacheFlag) {
            LogAdd(text::Sjis("テクスチャ文字キャッシュの作成に失敗しました\n"));
        }
    }
    if (!MakeBitmapCache(*f, f->TextureCacheFlag ? f->SlotCount : 0)) {
        LogAdd(
            text::Sjis("フォントのキャッシュ用メモリの確保に失敗しました in CreateFontToHandle"));
        return -1;
    }
    f->Glyphs.assign(kFontGlyphSlots, FontGlyph{});
    // Indexed by FontCharCode; -1 marks a character that has no cached glyph.
    f->CharSlot.assign(kFontCharCodes, -1);
    f->CharSetIndex = charSet;

    // Until here an early return frees everything through f. From here the table owns the font and
    // the handle can be looked up, which the two calls below rely on.
    t.slots[size_t(slot)] = std::move(f);
    const int handle = MakeHandle(kHandleFont, check, slot);
    // Without the text surface strings are drawn straight onto the target.
    if (RebuildFontToHandle(handle) != 0) {
        LogAdd(text::Sjis("フォント用描画スクリーンの作成に失敗しました\n"));
    }
    // Numbers the cells, so it has to run before the first glyph is cached.
    ResetFontGlyphCache(handle);
    return handle;
}

}  // namespace

// Drops the reason for a refusal; RefreshDefaultFont needs that reason and so calls CreateFont
// itself.
int CreateFontToHandleBody(const char* face, int size, int thickness, int type, int charSet,
                           int edgeSize, int italic, int slot, int check) {
    bool settingsRefused = false;
    return CreateFont(face, size, thickness, type, charSet, edgeSize, italic, slot, check, &settingsRefused);
}

int RebuildFontToHandle(int handle) {
    FontData* f = GetFontData(handle);
    if (!f) return -1;
    if (!f->TextSurface || f->TextSurfaceRebuild) {
        f->TextSurfaceRebuild = 0;
        const GraphicsPlatform& p = GetGraphicsPlatform();
        // A depth of 16 gets a 565 surface, any other depth a 32-bit one.
        const int index = p.ScreenDepth() == 16 ? kMemImg565 : kMemImgXrgb32;
        OwnedMemImg image(new MemImg{});
        if (CreateMemImg(image.get(), p.screenWidth, p.screenHeight, -1, 0, index, 0,
                         (f->FontType & kFontAntialias) ? 1 : 0, 0) != 0) {
            f->TextSurface.reset();
            // Makes the next call try again. This call ends without looking at the cache graph.
            f->TextSurfaceRebuild = 1;
            return -1;
        }
        f->TextSurface = std::move(image);
        f->TextSurfaceKey = 0;
    }
    // A cache graph that went (graph tables emptied) is made again while
    // the device can hold it, and the glyphs are cached anew.
    if (f->TextureCacheFlag && f->CacheGraphLost && TextureCacheWanted()) {
        if (!MakeTextureCacheGraph(*f)) {
            f->CacheGraph = f->EdgeCacheGraph = -1;
            // Still marked lost, so a later call repeats the attempt.
            f->CacheGraphLost = 1;
            return -1;
        }
        ResetFontGlyphCache(handle);
    }
    return 0;
}

int DeleteFontToHandle(int handle) {
    const int slot = Lookup(handle);
    if (slot < 0) return -1;
    FontTable& t = Table();
    t.slots[size_t(slot)].reset();
    // With its handle back at -1 the default font is made anew by the next RefreshDefaultFont.
    if (t.defaults.Handle == handle) t.defaults.Handle = -1;
    return 0;
}

int GetFontSizeToHandle(int handle) {
    const FontData* f = GetFontData(handle);
    // -1 can only mean a bad handle, since CreateFont never stores it as a size.
    return f ? f->Size : -1;
}

int GetFontStateToHandle(char* face, int* size, int* thickness, int handle) {
    const FontData* f = GetFontData(handle);
    if (!f) return -1;
    // The caller's buffer needs up to kFontNameBytes bytes, closing zero included.
    if (face) std::memcpy(face, f->FaceName.c_str(), f->FaceName.size() + 1);
    if (size) *size = f->Size;
    if (thickness) *thickness = f->Thickness;
    return 0;
}

// The font keeps the pointer without owning it, and its destructor writes 1 there. The flag must
// outlive the font, or be taken off first by passing null.
int SetFontLostFlag(int handle, int* flag) {
    FontData* f = GetFontData(handle);
    if (!f) return -1;
    f->LostFlag = flag;
    if (flag) *flag = 0;
    return 0;
}

int GetDefaultFontHandle() {
    return Table().defaults.Handle;
}

const DefaultFontSettings& GetDefaultFontSettings() {
    return Table().defaults;
}

void RefreshDefaultFont() {
    FontTable& t = Table();
    DefaultFontSettings& s = t.defaults;
    if (!DefaultOutdated(GetFontData(s.Handle), s)) return;
    // The old font goes first, so that its slot is free for the new one even when the table was
    // full.
    if (s.Handle != -1) DeleteFontToHandle(s.Handle);
    s.Handle = -1;
    if (t.refusedDefault && SameRequest(*t.refusedDefault, s)) return;
    bool settingsRefused = false;
    s.Handle = CreateFont(s.Face.c_str(), s.Size, s.Thickness, s.Type, s.CharSet,
                          (s.Type & kFontEdge) ? s.EdgeSize : -1, s.Italic, -1, -1, &settingsRefused);
    if (settingsRefused) {
        t.refusedDefault = s;
    } else {
        // Any other outcome forgets the stored refusal, so a font that failed for want of a screen
        // is tried again at the next refresh.
        t.refusedDefault.reset();
    }
    if (FontData* f = GetFontData(s.Handle)) f->Spacing = s.Spacing;
}

bool DefaultFontRefused() {
    const FontTable& t = Table();
    // Changing any compared setting ends this state, because the stored request then no longer
    // matches.
    return t.defaults.Handle == -1 && t.refusedDefault && SameRequest(*t.refusedDefault, t.defaults);
}

void SetDefaultFontSettings(const DefaultFontSettings& settings) {
    DefaultFontSettings& d = Table().defaults;
    const int handle = d.Handle;
    d = settings;
    // The handle belongs to the table, not to the caller's settings; keeping it lets the refresh
    // compare the old font and delete it.
    d.Handle = handle;
    RefreshDefaultFont();
}

int SetFontSizeBody(int size) {
    // Stores the value CreateFont would put in for -1. A stored -1 would never equal the font's
    // 16, and each refresh would remake the font.
    Table().defaults.Size = size == -1 ? 16 : size;
    RefreshDefaultFont();
    return 0;
}

int SetFontThicknessBody(int thickness) {
    Table().defaults.Thickness = thickness == -1 ? 6 : thickness;
    RefreshDefaultFont();
    return 0;
}

int ChangeFontTypeBody(int type) {
    Table().defaults.Type = type == -1 ? 0 : type;
    RefreshDefaultFont();
    return 0;
}

int ChangeFontBody(const char* face, int charSet) {
    DefaultFontSettings& s = Table().defaults;
    s.Face = face ? face : "";
    // The same cut as in CreateFont, so that a long name does not make the font look outdated
    // forever.
    if (s.Face.size() >= size_t(kFontNameBytes)) s.Face.resize(kFontNameBytes - 1);
    s.CharSet = charSet == -1 ? CharSetByCodePage() : charSet;
    RefreshDefaultFont();
    return 0;
}

int SetFontSizeAndThickness(int, int size, int thickness) {
    if (FontDirectDrawMissing()) return -1;
    DefaultFontSettings& s = Table().defaults;
    // Both values are set before the one refresh, so no font is built for a half-changed pair.
    s.Size = size == -1 ? 16 : size;
    s.Thickness = thickness == -1 ? 6 : thickness;
    RefreshDefaultFont();
    return 0;
}

int InitFontToHandleBody() {
    if (FontDirectDrawMissing()) return -1;
    LogAdd(text::Sjis("フォントの初期化を行います\n"));
    LogTabAdd();
    FontTable& t = Table();
    std::string face;
    int size = 16, thickness = 6, type = -1, charSet = -1, edge = -1, italic = 0;
    // Copied out because the loop below destroys this font. Without a default font the starting
    // values stand, and -1 leaves the choice to CreateFont.
    if (const FontData* f = GetFontData(t.defaults.Handle)) {
        face = f->FaceName;
        size = f->Size;
        thickness = f->Thickness;
        type = f->FontType;
        charSet = f->CharSetIndex;
        edge = f->EdgeSize;
        italic = f->Italic;
    }
    for (auto& slot : t.slots) slot.reset();
    t.defaults.Handle =
        CreateFontToHandleBody(face.c_str(), size, thickness, type, charSet, edge, italic, -1, -1);
    LogTabSub();
    LogAdd(text::Sjis("フォントの初期化は正常に終了しました\n"));
    return 0;
}

int RecreateAllFonts() {
    FontTable& t = Table();
    for (int slot = 0; slot < kFontTableSize; ++slot) {
        const FontData* f = t.slots[size_t(slot)].get();
        if (!f) continue;
        // Copies, because the reset below destroys the font they come from.
        const std::string face = f->FaceName;
        const int size = f->Size, thickness = f->Thickness, type = f->FontType;
        const int charSet = f->CharSetIndex, edge = f->EdgeSize, italic = f->Italic;
        const int spacing = f->Spacing, check = f->Check;
        // Deleting tells the owner through its lost flag that the font's
        // cache went; the handle itself lives on.
        t.slots[size_t(slot)].reset();
        // The same slot and check value give the same handle, so callers go on using theirs. If
        // the font cannot be made, the slot stays empty and the handle turns invalid.
        const int handle = CreateFontToHandleBody(face.c_str(), size, thickness, type, charSet,
                                                  edge, italic, slot, check);
        if (FontData* n = GetFontData(handle)) n->Spacing = spacing;
    }
    return 0;
}

void SetFontOemCodePage(int codePage) {
    // Affects later requests with character set -1; fonts already made keep theirs.
    Table().oemCodePage = codePage;
}

// Leaves oemCodePage as it was set. Check values start again at 0, so handles from before the
// reset must not be used afterwards.
void ResetFontTables() {
    FontTable& t = Table();
    for (auto& slot : t.slots) slot.reset();
    t.nextCheck = 0;
    t.defaults = DefaultFontSettings{};
    t.refusedDefault.reset();
}

void SetFontNextCheck(int check) {
    Table().nextCheck = check & kHandleCheckMask;
}

int GetFontNum() {
    const FontTable& t = Table();
    // Counts the default font too, as it takes a slot like the others.
    return int(std::count_if(t.slots.begin(), t.slots.end(), [](const auto& s) { return !!s; }));
}

}  // namespace vorn
