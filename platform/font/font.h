// The font stand-in: faces opened by Windows face name and size, glyph
// bitmaps of CP932 characters, and the list of installed faces. The real
// backend is FreeType with fontconfig; tests install FakeFontSystem. Names
// and characters crossing this interface are CP932, but for the characters
// CP932 has no code for; Unicode stays inside.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vorn::font {

struct FaceRequest {
    std::string name;  // CP932 face name; empty: the Japanese gothic face
    // Windows meaning: positive = cell height (ascent + descent), negative =
    // character height (the em), 0 = 16.
    int height = 16;
    int weight = 400;  // 100..900; 600 and above draw bold
    bool italic = false;
    int charSet = 1;  // the Windows character set asked for (1, 128, 129)
};

struct FaceMetrics {
    int ascent = 0;   // pixels above the baseline
    int descent = 0;  // pixels below it
    int height = 0;   // ascent + descent: the cell height
    int maxAdvance = 0;
    std::string family;  // CP932 family that answered the request
};

enum class GlyphFormat {
    kMono,    // levels 0 and 1
    kGray17,  // levels 0..16
};

// One glyph's black box: origin x from the pen position, origin y from the
// baseline up to the box's top, the box and the advance of the pen.
struct GlyphImage {
    int originX = 0;
    int originY = 0;
    int width = 0;
    int height = 0;
    int advance = 0;
    std::vector<uint8_t> levels;  // width * height, rows top to bottom
};

enum class GlyphResult {
    kOk,
    kMissing,  // the face has no glyph: empty box, a stand-in advance
    kFailed,   // rasterising failed: empty box, a stand-in advance
};

class Face {
  public:
    virtual ~Face() = default;
    virtual FaceMetrics Metrics() const = 0;
    // code: one CP932 character, a single byte or (lead << 8) | trail.
    virtual GlyphResult Glyph(uint16_t code, GlyphFormat format, GlyphImage* out) = 0;
    // A character CP932 has no code for, by its code point: a file's name as
    // the disk holds it, in a system box. Drawn as Glyph draws; one that
    // cannot be drawn advances as a double-byte character from U+1100 on,
    // else as a single-byte one.
    virtual GlyphResult UnicodeGlyph(char32_t c, GlyphFormat format, GlyphImage* out) = 0;
};

struct FaceInfo {
    std::string name;  // CP932
    bool trueType = true;
    bool japanese = false;  // has the Japanese script
};

class FontSystem {
  public:
    virtual ~FontSystem() = default;
    // An unknown name falls back to the Japanese gothic face; NULL only when
    // no face at all is installed.
    virtual std::unique_ptr<Face> Open(const FaceRequest& request) = 0;
    virtual std::vector<FaceInfo> ListFaces() = 0;
};

// The font system everyone uses: FreeType unless a test installed another.
FontSystem& Current();
// Installs a font system (nullptr: back to FreeType). The caller keeps it
// alive while installed.
void Install(FontSystem* system);

class ScopedFontSystem {
  public:
    explicit ScopedFontSystem(FontSystem& s) { Install(&s); }
    ~ScopedFontSystem() { Install(nullptr); }
    ScopedFontSystem(const ScopedFontSystem&) = delete;
    ScopedFontSystem& operator=(const ScopedFontSystem&) = delete;
};

// Installed family (UTF-8, fontconfig's name) that answers a Windows face
// name given in CP932; empty when the name is not a Windows system face.
std::string WindowsFaceFamily(const std::string& cp932Name);
// Every Windows system face name (CP932) with the installed family (UTF-8,
// fontconfig's name) that answers it.
struct WindowsFaceAlias {
    std::string name;
    std::string family;
};
std::vector<WindowsFaceAlias> WindowsFaceAliases();
// The family every unknown face falls back to.
inline constexpr const char* kFallbackFamily = "IPAGothic";

// The Unicode code point of a CP932 character, or 0 when it has none.
char32_t CharToUnicode(uint16_t code);

}  // namespace vorn::font
