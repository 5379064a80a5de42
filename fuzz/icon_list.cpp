// Feeds arbitrary bytes to the message icon list: each line a file name
// whose bytes 5 to 7 give the icon number. Every loaded graph ends in the
// table or is deleted, and the table never holds a number outside 0..999.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz/support/quiet_presentation.h"
#include "game/presentation/font_set.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vorn;
    auto owned = std::make_unique<fuzz::QuietPresentation>();
    fuzz::QuietPresentation& media = *owned;
    SetPresentationMedia(std::move(owned));
    media.hasList = true;
    std::string line;
    for (size_t i = 0; i < size; ++i) {
        const char c = char(data[i]);
        if (c == '\n') {
            media.listLines.push_back(line.substr(0, 511));
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) media.listLines.push_back(line.substr(0, 511));
    FontSet fonts;
    fonts.LoadIconList();
    if (fonts.iconHandles.size() > size_t(FontSet::kIconSlots)) std::abort();
    size_t held = 0;
    for (int h : fonts.iconHandles) {
        if (h > 0 && !media.live.count(h)) std::abort();
        held += h > 0;
    }
    if (held != media.live.size()) std::abort();
    fonts.LoadIconList();
    SetPresentationMedia(nullptr);
    return 0;
}
