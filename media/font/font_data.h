// Font handles (type 4): a face of the font stand-in and a glyph cache per
// handle, the 40-slot font table and the default font built from the
// default settings.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/image/mem_img.h"
#include "platform/font/font.h"

namespace vorn {

constexpr int kFontTableSize = 40;
constexpr int kFontGlyphSlots = 2025;
constexpr int kFontMaxSlotCount = 2024;
constexpr int kFontCharCodes = 65536;
constexpr int kFontNameBytes = 64;
// Most characters cached by one CacheFontGlyph call.
constexpr int kFontCacheBatch = 256;

// Font type bits.
enum : int {
    kFontEdge = 1,
    kFontAntialias = 2,
};

struct FontGlyph {
    int16_t InUse = 0;
    int16_t OriginX = 0;    // the glyph origin's x from the pen
    int16_t TopOffset = 0;  // ascent minus the glyph origin's y
    int16_t Advance = 0;
    int CellIndex = 0;
    int16_t BoxWidth = 0, BoxHeight = 0;
    int CharCode = -1;  // the character-table entry using the slot
};

// One character of a split text: its one or two bytes and a NUL.
struct FontChar {
    char Bytes[3] = {};
};

struct MemImgRelease {
    void operator()(MemImg* image) const;
};
using OwnedMemImg = std::unique_ptr<MemImg, MemImgRelease>;

struct FontData {
    int Check = 0;
    int* LostFlag = nullptr;  // set to 1 when the font is deleted

    std::vector<FontGlyph> Glyphs;  // kFontGlyphSlots
    std::vector<int16_t> CharSlot;  // kFontCharCodes; glyph slot, -1 not cached
    int NextSlot = 0;
    int SlotCount = 0;

    // The bitmap cache: one cell wide, SlotCount cells tall.
    std::vector<uint8_t> CacheBitmap;
    int CacheRowBytes = 0;
    int CacheBits = 0;

    std::string FaceName;  // CP932; empty: the default face
    int Thickness = 0, Size = 0, CellHeight = 0, Italic = 0, Spacing = 0, CellWidth = 0;
    int Ascent = 0;
    std::unique_ptr<font::Face> SystemFont;
    int FontType = 0;
    int CharSetIndex = 0;
    int EdgeSize = 0;
    int CacheWidth = 0, CacheHeight = 0, CellsPerColumn = 0;

    // Screen-sized surface the string drawing renders into before blending.
    OwnedMemImg TextSurface;
    int TextSurfaceRebuild = 1;
    uint32_t TextSurfaceKey = 0;  // its current transparent colour

    int CacheGraph = -1, EdgeCacheGraph = -1, CacheGraphLost = 1;
    int TextureCacheFlag = 0;
    // Texels of one cell (and its edge beside it) on their way to the cache graph.
    std::vector<uint16_t> TextureWork;

    ~FontData();
};

// The default settings that DrawString and GetDrawStringWidth follow.
struct DefaultFontSettings {
    std::string Face;
    int Size = 16, Thickness = 6, Type = 0, CharSet = 1, EdgeSize = 1, Italic = 0, Spacing = 0;
    int Handle = -1;
};

int CreateFontToHandleBody(const char* face, int size, int thickness, int type, int charSet,
                           int edgeSize, int italic, int slot, int check);
int DeleteFontToHandle(int handle);
FontData* GetFontData(int handle);
int IsFontHandleValid(int handle);
int GetFontSizeToHandle(int handle);
// face: at least kFontNameBytes bytes.
int GetFontStateToHandle(char* face, int* size, int* thickness, int handle);
int SetFontLostFlag(int handle, int* flag);
int GetDefaultFontHandle();
const DefaultFontSettings& GetDefaultFontSettings();
// Creates the default font again when the settings differ from it. A
// request refused for its own settings is tried again only once a setting
// changes: until then the default font stays missing, and nothing is logged.
void RefreshDefaultFont();
// The default font is missing because its settings were refused: the
// refusal was logged, and a draw with it has nothing more to say.
bool DefaultFontRefused();
// Takes every setting but the handle, and makes the default font to match.
void SetDefaultFontSettings(const DefaultFontSettings& settings);

int SetFontSizeBody(int size);
int SetFontThicknessBody(int thickness);
int ChangeFontTypeBody(int type);
int ChangeFontBody(const char* face, int charSet);
int SetFontSizeAndThickness(int unused, int size, int thickness);
int InitFontToHandleBody();
int RecreateAllFonts();
int RebuildFontToHandle(int handle);

// Splits text (length -1: whole) into characters and caches the missing
// glyphs. chars NULL: a shared buffer of the library.
int CacheStringGlyphs(int handle, const char* text, int length, std::vector<FontChar>* chars,
                      int* count);
int CacheFontGlyph(int handle, int count, const FontChar* chars);
int ResetFontGlyphCache(int handle);

// Names into 64-byte slots of buffer (NULL: count only), at most limit of
// them (0: no limit), by option (0 all but vertical faces, 1 Japanese
// TrueType faces).
int EnumFontNameBody(char* buffer, int limit, int option);

// The table index of a character: its byte, or its two bytes read as one
// little-endian 16-bit value.
int FontCharCode(const FontChar& c);
// 1 when the byte at p starts a double-byte character for the font's
// character set.
int FontLeadByte(const FontData& font, const char* p);

// The code page that picks the character set of index -1 (932 here; 949
// gives the Korean set). For tests.
void SetFontOemCodePage(int codePage);

// Empties the font table and puts the default settings back (library
// start-up and end).
void ResetFontTables();
// For the counter-wrap tests.
void SetFontNextCheck(int check);
int GetFontNum();

}  // namespace vorn
