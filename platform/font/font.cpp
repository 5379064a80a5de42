/*
 * Picks the font system in force and translates between Windows face names, installed families and
 * character codes. One alias table serves both the lookup of a single name and the full listing,
 * so a new entry reaches both.
 */
#include "platform/font/font.h"

#include <atomic>

#include "platform/font/freetype_font.h"
#include "platform/text/text.h"

namespace vorn::font {
namespace {

std::atomic<FontSystem*> installed{nullptr};

// Windows system faces and the installed faces that stand in for them.
struct FaceAlias {
    const char* windowsName;  // UTF-8
    const char* family;
};
constexpr FaceAlias kAliases[] = {
    {"ＭＳ ゴシック", "IPAGothic"},     {"ＭＳ 明朝", "IPAMincho"},
    {"ＭＳ Ｐゴシック", "IPAPGothic"},  {"ＭＳ Ｐ明朝", "IPAPMincho"},
    {"ＭＳ ＵＩ Gothic", "IPAPGothic"}, {"MS Gothic", "IPAGothic"},
    {"MS Mincho", "IPAMincho"},         {"MS PGothic", "IPAPGothic"},
    {"MS PMincho", "IPAPMincho"},       {"MS UI Gothic", "IPAPGothic"},
};

}  // namespace

FontSystem& Current() {
    // Acquire pairs with the release in Install, so another thread that sees the pointer also sees
    // the system fully built.
    FontSystem* s = installed.load(std::memory_order_acquire);
    return s ? *s : FreeTypeSystem();
}

void Install(FontSystem* system) {
    installed.store(system, std::memory_order_release);
}

std::string WindowsFaceFamily(const std::string& cp932Name) {
    const std::string utf8 = text::Cp932ToUtf8(cp932Name);
    for (const FaceAlias& a : kAliases) {
        // Exact comparison: a name differing in case or width finds no alias.
        if (utf8 == a.windowsName) return a.family;
    }
    return {};
}

std::vector<WindowsFaceAlias> WindowsFaceAliases() {
    std::vector<WindowsFaceAlias> out;
    for (const FaceAlias& a : kAliases) out.push_back({text::Utf8ToCp932(a.windowsName), a.family});
    return out;
}

// 0x82A0 becomes bytes 82 A0 and yields U+3042; a replacement character from the conversion counts
// as none.
char32_t CharToUnicode(uint16_t code) {
    std::string bytes;
    if (code > 0xFF) bytes.push_back(char(code >> 8));
    bytes.push_back(char(code & 0xFF));
    const char32_t c = text::Utf8CodePoint(text::Cp932ToUtf8(bytes), 0);
    return c == 0xFFFD ? 0 : c;
}

}  // namespace vorn::font
