#include "platform/font/freetype_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/font/glyph_raster.h"
#include "platform/text/text.h"

namespace vorn::font {
namespace {

struct LibraryDeleter {
    void operator()(FT_Library l) const { FT_Done_FreeType(l); }
};
using LibraryPtr = std::shared_ptr<FT_LibraryRec_>;

struct FaceDeleter {
    void operator()(FT_Face f) const { FT_Done_Face(f); }
};

// Where fontconfig found a family: file, face index and the family names.
struct FaceFile {
    std::string path;
    int index = 0;
    std::vector<std::string> families;  // UTF-8, every language's name
    std::string display;                // the name the face is listed by
};

bool HasFamily(const FaceFile& f, const std::string& family) {
    for (const std::string& name : f.families) {
        if (strcasecmp(name.c_str(), family.c_str()) == 0) return true;
    }
    return false;
}

// The family's Japanese name when fontconfig has one (the name a Japanese
// system lists and game data carry), else the first.
std::string DisplayFamily(FcPattern* p) {
    std::string first, japanese;
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(p, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        FcChar8* lang = nullptr;
        const bool ja = FcPatternGetString(p, FC_FAMILYLANG, i, &lang) == FcResultMatch && lang &&
                        std::strcmp(reinterpret_cast<const char*>(lang), "ja") == 0;
        if (i == 0) first = reinterpret_cast<const char*>(name);
        if (ja && japanese.empty()) japanese = reinterpret_cast<const char*>(name);
    }
    return japanese.empty() ? first : japanese;
}

FaceFile Match(FcConfig* config, const std::string& family) {
    FaceFile out;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return out;
    if (!family.empty()) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    }
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return out;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
        out.path = reinterpret_cast<const char*>(file);
    }
    int index = 0;
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) out.index = index;
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        out.families.emplace_back(reinterpret_cast<const char*>(name));
    }
    out.display = DisplayFamily(match);
    FcPatternDestroy(match);
    return out;
}

class FreeTypeFace : public Face {
  public:
    FreeTypeFace(LibraryPtr library, FT_Face face, const FaceRequest& request, std::string family)
        : library_(std::move(library)),
          face_(face),
          bold_(request.weight >= 600),
          italic_(request.italic) {
        metrics_.family = text::Utf8ToCp932(family);
        SetSize(request.height == 0 ? 16 : request.height);
    }

    FaceMetrics Metrics() const override { return metrics_; }

    GlyphResult Glyph(uint16_t code, GlyphFormat format, GlyphImage* out) override {
        return Draw(CharToUnicode(code), code > 0xFF, format, out);
    }

    GlyphResult UnicodeGlyph(char32_t c, GlyphFormat format, GlyphImage* out) override {
        return Draw(c, c >= 0x1100, format, out);
    }

  private:
    // The glyph of a code point (none: 0); one that cannot be drawn gets the
    // stand-in advance of a wide or a narrow character.
    GlyphResult Draw(char32_t u, bool wide, GlyphFormat format, GlyphImage* out) {
        *out = GlyphImage{};
        out->advance = wide ? metrics_.height : (metrics_.height + 1) / 2;
        const FT_UInt index = u ? FT_Get_Char_Index(face_.get(), u) : 0;
        if (index == 0) return GlyphResult::kMissing;
        const bool mono = format == GlyphFormat::kMono;
        FT_Int32 flags = FT_LOAD_NO_BITMAP | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
        if (FT_Load_Glyph(face_.get(), index, flags) != 0) return GlyphResult::kFailed;
        FT_GlyphSlot slot = face_->glyph;
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            if (italic_) {
                FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};
                FT_Outline_Transform(&slot->outline, &shear);
            }
            // One pixel thicker, the advance kept: text stays on the grid of
            // full- and half-width cells that game layouts count on.
            if (bold_) FT_Outline_EmboldenXY(&slot->outline, 64, 0);
        }
        if (!RasteriseGlyph(slot, mono, out)) return GlyphResult::kFailed;
        out->advance = int((slot->advance.x + 32) >> 6);
        return GlyphResult::kOk;
    }

    // Windows sizes: a positive height is the cell (ascent plus descent), a
    // negative one the em. The faces' own ascent and descent make the cell
    // one em, as the Windows system faces have it; the Windows metrics of
    // the OS/2 table serve only when those are missing.
    void SetSize(int height) {
        FT_Face f = face_.get();
        const double upem = f->units_per_EM ? f->units_per_EM : 1000;
        double ascentUnits = f->ascender, descentUnits = -f->descender;
        if (ascentUnits + descentUnits <= 0) {
            if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2))) {
                ascentUnits = os2->usWinAscent;
                descentUnits = os2->usWinDescent;
            }
        }
        if (ascentUnits + descentUnits <= 0) ascentUnits = upem, descentUnits = 0;
        double ppem;
        if (height > 0) {
            ppem = height * upem / (ascentUnits + descentUnits);
            metrics_.ascent = int(std::lround(ascentUnits * height / (ascentUnits + descentUnits)));
            metrics_.height = height;
        } else {
            ppem = -double(height);
            metrics_.ascent = int(std::lround(ascentUnits * ppem / upem));
            metrics_.height = metrics_.ascent + int(std::lround(descentUnits * ppem / upem));
        }
        metrics_.descent = metrics_.height - metrics_.ascent;
        FT_Set_Char_Size(f, 0, FT_F26Dot6(std::lround(ppem * 64)), 72, 72);
        metrics_.maxAdvance = int(std::ceil(f->max_advance_width * ppem / upem));
    }

    LibraryPtr library_;  // outlives the face
    std::unique_ptr<FT_FaceRec_, FaceDeleter> face_;
    bool bold_;
    bool italic_;
    FaceMetrics metrics_;
};

class FreeTypeFontSystem : public FontSystem {
  public:
    bool AddFile(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex_);
        FcConfig* config = Config();
        if (!config || !FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str()))) return false;
        added_.push_back(path);
        return true;
    }

    // fontconfig forgets application fonts only all at once: the others
    // are added again.
    void RemoveFile(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex_);
        FcConfig* config = Config();
        auto it = std::find(added_.begin(), added_.end(), path);
        if (!config || it == added_.end()) return;
        added_.erase(it);
        FcConfigAppFontClear(config);
        for (const std::string& p : added_) FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(p.c_str()));
    }

    std::unique_ptr<Face> Open(const FaceRequest& request) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!library_) {
            FT_Library l = nullptr;
            if (FT_Init_FreeType(&l) != 0) return nullptr;
            library_ = LibraryPtr(l, LibraryDeleter());
        }
        FcConfig* config = Config();
        if (!config) return nullptr;
        // Windows system names go to their stand-ins; other names are asked
        // of fontconfig, which answers anything: only a face that carries the
        // name counts, else the gothic face serves.
        std::string family = WindowsFaceFamily(request.name);
        if (family.empty()) family = text::Cp932ToUtf8(request.name);
        FaceFile file;
        if (!family.empty()) {
            file = Match(config, family);
            if (!HasFamily(file, family)) file = FaceFile{};
        }
        if (file.path.empty()) file = Match(config, kFallbackFamily);
        if (file.path.empty()) return nullptr;
        FT_Face face = nullptr;
        if (FT_New_Face(library_.get(), file.path.c_str(), file.index, &face) != 0) return nullptr;
        return std::make_unique<FreeTypeFace>(library_, face, request, file.display);
    }

    std::vector<FaceInfo> ListFaces() override {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<FaceInfo> out;
        FcConfig* config = Config();
        if (!config) return out;
        FcPattern* pattern = FcPatternCreate();
        FcObjectSet* objects =
            FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_LANG, FC_FONTFORMAT, nullptr);
        FcFontSet* set = (pattern && objects) ? FcFontList(config, pattern, objects) : nullptr;
        std::set<std::string> seen, families;
        for (int i = 0; set && i < set->nfont; ++i) {
            FcPattern* p = set->fonts[i];
            const std::string family = DisplayFamily(p);
            if (family.empty()) continue;
            FaceInfo info;
            info.name = text::Utf8ToCp932(family);
            FcChar8* fmt = nullptr;
            info.trueType = FcPatternGetString(p, FC_FONTFORMAT, 0, &fmt) == FcResultMatch && fmt &&
                            (strcasecmp(reinterpret_cast<const char*>(fmt), "TrueType") == 0 ||
                             strcasecmp(reinterpret_cast<const char*>(fmt), "CFF") == 0);
            FcLangSet* langs = nullptr;
            info.japanese =
                FcPatternGetLangSet(p, FC_LANG, 0, &langs) == FcResultMatch &&
                FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
            FcChar8* anyFamily = nullptr;
            for (int k = 0; FcPatternGetString(p, FC_FAMILY, k, &anyFamily) == FcResultMatch; ++k)
                families.insert(reinterpret_cast<const char*>(anyFamily));
            if (seen.insert(info.name).second) out.push_back(std::move(info));
        }
        // The Windows system faces are listed under their own names, as the
        // game data name them, when the family that answers them is here.
        for (const WindowsFaceAlias& alias : WindowsFaceAliases()) {
            if (families.count(alias.family) && seen.insert(alias.name).second)
                out.push_back(FaceInfo{alias.name, true, true});
        }
        if (set) FcFontSetDestroy(set);
        if (objects) FcObjectSetDestroy(objects);
        if (pattern) FcPatternDestroy(pattern);
        // Sorted, so the listing does not depend on fontconfig's cache order.
        std::sort(out.begin(), out.end(),
                  [](const FaceInfo& a, const FaceInfo& b) { return a.name < b.name; });
        return out;
    }

  private:
    // Our own configuration, loaded once; given back at exit, when nothing
    // asks for faces any more.
    static FcConfig* Config() {
        struct Holder {
            FcConfig* config = FcInitLoadConfigAndFonts();
            ~Holder() {
                if (config) FcConfigDestroy(config);
            }
        };
        static Holder holder;
        return holder.config;
    }

    std::mutex mutex_;
    LibraryPtr library_;
    std::vector<std::string> added_;
};

FreeTypeFontSystem& TheSystem() {
    // Never destroyed: faces handed out may outlive static destruction order.
    static FreeTypeFontSystem* system = new FreeTypeFontSystem();
    return *system;
}

}  // namespace

FontSystem& FreeTypeSystem() { return TheSystem(); }

bool AddFontResourceFile(const std::string& path) { return TheSystem().AddFile(path); }

void RemoveFontResourceFile(const std::string& path) { TheSystem().RemoveFile(path); }

}  // namespace vorn::font
