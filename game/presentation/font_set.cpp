/*
 * Turns a font number, size and outline flag into a library font handle, and an icon number into
 * its graph. SetupMessageFonts takes the face names from the basic data and settles character sets
 * and font types; GetFontHandle creates handles from them on demand and keeps them by font,
 * outline and size. A clear frees the library's handles together with the cache, so a handle taken
 * before it must not be used afterwards.
 */
#include "game/presentation/font_set.h"

#include <algorithm>

#include "game/core/error_box.h"
#include "game/data/game_basic_data.h"
#include "game/presentation/presentation_media.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

const char* Gothic() { return text::Sjis("ＭＳ ゴシック"); }

}  // namespace

FontSet& MessageFonts() {
    static FontSet fonts;
    return fonts;
}

const std::string& FontSet::FontName(int font) {
    // Fills in the default face when a font is asked for before SetupMessageFonts has run.
    if (fontNames.size() < size_t(kFontCount)) fontNames.resize(kFontCount, Gothic());
    return fontNames[size_t(font)];
}

void FontSet::SetupMessageFonts() {
    fontNames.clear();
    for (int i = 0; i < kFontCount; ++i) {
        const std::string& name = BasicData().String(kStringMessageFont0 + size_t(i));
        fontNames.push_back(name.empty() ? std::string(Gothic()) : name);
    }
    charsets.fill(0);
    // Cached handles were made with the old names and types, so they are dropped here.
    ClearFontCache();
    fontTypes = BasicData().Setting(kSettingFontRendering) == 0 ? std::array<int, 2>{2, 3}
                                                                 : std::array<int, 2>{0, 1};
    const std::vector<std::string> installed = CurrentPresentationMedia().EnumFontNames();
    for (int i = 0; i < kFontCount; ++i) {
        if (std::find(installed.begin(), installed.end(), fontNames[size_t(i)]) != installed.end())
            charsets[size_t(i)] = -1;
    }
}

int FontSet::GetFontHandle(int font, int size, int thickness, int outline) {
    PresentationMedia& media = CurrentPresentationMedia();
    font = std::clamp(font, 0, kFontCount - 1);
    outline = outline != 0 ? 1 : 0;
    media.ChangeFont(FontName(0), -1);
    // With the limit at 30 the 31st creation still goes through, and the next call clears, even
    // for a size already cached. The clear comes before the slot is read, or a deleted handle
    // could be returned.
    if (createdCount > kCreatedLimit) ClearFontCache();
    std::vector<int>& slots = fontCache[size_t(font)][size_t(outline)];
    if (slots.empty()) slots.assign(kSizeSlots, 0);
    const bool cached = size >= 0 && size < kSizeSlots;
    if (cached && slots[size_t(size)] != 0) return slots[size_t(size)];
    int handle = media.CreateFontToHandle(FontName(font), size, thickness, fontTypes[size_t(outline)],
                                          charsets[size_t(font)]);
    ++createdCount;
    if (handle == -1) {
        ShowErrorBox(FontName(font), text::Sjis("のフォントがありせんでした"), "");
        fontNames[size_t(font)] = Gothic();
        handle = media.CreateFontToHandle(FontName(font), size, thickness, fontTypes[size_t(outline)], -1);
    }
    if (cached) slots[size_t(size)] = handle;
    return handle;
}

void FontSet::ClearFontCache() {
    CurrentPresentationMedia().InitFontToHandle();
    createdCount = 0;
    for (auto& byOutline : fontCache)
        for (std::vector<int>& slots : byOutline) slots.assign(kSizeSlots, 0);
}

bool FontSet::Icon(int number, int& graph, int& width, int& height) const {
    // The gaps LoadIconList leaves between loaded numbers hold 0 and count as no icon.
    if (number < 0 || size_t(number) >= iconHandles.size() || iconHandles[size_t(number)] < 1) return false;
    graph = iconHandles[size_t(number)];
    width = size_t(number) < iconWidths.size() ? iconWidths[size_t(number)] : 0;
    height = size_t(number) < iconHeights.size() ? iconHeights[size_t(number)] : 0;
    return true;
}

}  // namespace vorn
