/*
 * Lists the font files that lie directly in a folder, registers each one with the font layer and
 * remembers it for removal. RegisterFolder takes the sorted list from FontFilesIn and appends to
 * paths_ and names_ together, so the same index means the same font in both. It adds to what
 * earlier calls registered; RemoveAll empties both lists, after which folders can be registered
 * again.
 */
#include "app/font_registry.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/font/freetype_font.h"
#include "platform/fs/fs.h"
#include "platform/text/text.h"

namespace vorn::app {
namespace {

namespace sfs = std::filesystem;

std::string Upper(std::string s) {
    // toupper is undefined for negative values, so the lambda takes unsigned char for bytes above
    // 127.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

}  // namespace

std::vector<std::string> FontFilesIn(const std::string& folder) {
    std::vector<std::string> ttf, ttc;
    std::error_code ec;
    // A folder that cannot be opened sets ec and gives an empty list instead of an exception.
    for (sfs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string name = it->path().filename().string();
        const std::string ext = Upper(it->path().extension().string());
        if (ext == ".TTF") ttf.push_back(name);
        else if (ext == ".TTC") ttc.push_back(name);
    }
    auto byUpper = [](const std::string& a, const std::string& b) { return Upper(a) < Upper(b); };
    std::sort(ttf.begin(), ttf.end(), byUpper);
    std::sort(ttc.begin(), ttc.end(), byUpper);
    ttf.insert(ttf.end(), ttc.begin(), ttc.end());
    return ttf;
}

void FontRegistry::RegisterFolder(const std::string& folder, const std::string& prefix) {
    for (const std::string& name : FontFilesIn(folder)) {
        const std::string path = (sfs::path(folder) / name).string();
        font::AddFontResourceFile(path);
        paths_.push_back(path);
        // The path stays UTF-8, because RemoveAll must pass the same string that was registered;
        // only the listed name is converted.
        names_.push_back(prefix + fs::DiskToCp932(name));
    }
}

void FontRegistry::RemoveAll() {
    for (const std::string& path : paths_) font::RemoveFontResourceFile(path);
    paths_.clear();
    names_.clear();
}

}  // namespace vorn::app
