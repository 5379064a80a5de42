// The icon table of the font set.
#include <string>
#include <vector>

#include "game/core/run_values.h"
#include "game/presentation/escape_parse.h"
#include "game/presentation/font_set.h"
#include "game/presentation/presentation_media.h"
#include "platform/fs/fs.h"

namespace vorn {
namespace {

struct IconEntry {
    std::string fileName;  // under the data folder
    int number = -1;
};

constexpr const char* kIconFolder = "BasicData\\";
constexpr const char* kIconListFile = "EncodedIconList.xxxxx";

// "icon012.png" is icon 12: the number in the three bytes after the first
// four. A shorter name gives what its bytes hold; under four bytes, none.
bool EntryOf(const std::string& name, IconEntry& entry) {
    if (name.size() < 4) return false;
    entry.fileName = std::string(kIconFolder) + name;
    entry.number = ReadEscapeNumber(std::string_view(name).substr(4, 3), 0);
    return true;
}

std::vector<IconEntry> ListedIcons() {
    std::vector<IconEntry> entries;
    PresentationMedia& media = CurrentPresentationMedia();
    IconEntry entry;
    if (auto lines = media.ReadFileLines(DataFolderPath + kIconFolder + kIconListFile)) {
        for (const std::string& line : *lines)
            if (EntryOf(line, entry)) entries.push_back(entry);
        return entries;
    }
    // Plain files only, in the order Windows lists them.
    if (auto files = fs::ListDirectory(DataFolderPath + kIconFolder)) {
        for (const fs::DirEntry& file : *files) {
            if (file.directory || !fs::MatchWildcard("icon???.png", file.name)) continue;
            if (EntryOf(file.name, entry)) entries.push_back(entry);
        }
    }
    return entries;
}

}  // namespace

void FontSet::LoadIconList() {
    PresentationMedia& media = CurrentPresentationMedia();
    for (int handle : iconHandles)
        if (handle > 0) media.DeleteGraph(handle);
    iconHandles.clear();
    iconWidths.assign(kIconSlots, 0);
    iconHeights.assign(kIconSlots, 0);
    for (const IconEntry& entry : ListedIcons()) {
        if (entry.number < 0 || entry.number >= kIconSlots) continue;
        const int handle = media.LoadIconGraph(entry.fileName);
        if (handle <= 0) continue;
        const size_t n = size_t(entry.number);
        if (iconHandles.size() <= n) iconHandles.resize(n + 1, 0);
        // A later entry of the same number takes the slot; the graph it
        // replaces would otherwise be lost.
        if (iconHandles[n] > 0) media.DeleteGraph(iconHandles[n]);
        iconHandles[n] = handle;
        int width = 0, height = 0;
        if (!media.GetGraphSize(handle, width, height)) width = height = 0;
        iconWidths[n] = width;
        iconHeights[n] = height;
    }
}

}  // namespace vorn
