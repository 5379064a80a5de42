// The message fonts and icons every text box draws with: the four face
// names of the game, a cache of font handles by font, outline style and
// pixel size, and the icon graphs that \i[n] shows.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace vorn {

class FontSet {
public:
    static constexpr int kFontCount = 4;
    // Enough for every size a text box asks for (at most 129, or 160 with
    // 16-pixel tiles).
    static constexpr int kSizeSlots = 250;
    // More fonts created than this since the last clear clears the cache.
    static constexpr int kCreatedLimit = 30;
    static constexpr int kIconSlots = 1000;

    // [font 0..4][outline 0..1][pixel size]; 0 an empty slot.
    std::array<std::array<std::vector<int>, 2>, 5> fontCache;
    // The font type of outline style 0 and 1.
    std::array<int, 2> fontTypes{};
    int createdCount = 0;
    // -1 the library's default character set (an installed face), else 0.
    std::array<int, kFontCount> charsets{};
    std::vector<std::string> fontNames;  // CP932
    // By icon number; 0 or less: no icon.
    std::vector<int> iconHandles;
    std::vector<int> iconWidths, iconHeights;

    // The face names from the basic data; every title restart.
    void SetupMessageFonts();
    // The handle of `font` (0..3) at `size` pixels, created on first use. A
    // face that cannot be created is reported once and replaced by
    // "ＭＳ ゴシック" for the rest of the run.
    int GetFontHandle(int font, int size, int thickness, int outline);
    // Deletes every font handle of the library and empties the cache.
    void ClearFontCache();
    // (Re)loads the icons listed in "BasicData\EncodedIconList.xxxxx", or
    // without it every "BasicData\icon???.png" of the data folder.
    void LoadIconList();

    // The icon's graph and size, false when the number has none.
    bool Icon(int number, int& graph, int& width, int& height) const;

private:
    const std::string& FontName(int font);
};

// The run's one font set.
FontSet& MessageFonts();

}  // namespace vorn
