#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/text/text.h"
#include "tools/mkgame/sources.h"

namespace vorn::mkgame {

namespace stdfs = std::filesystem;

void CopyScenarioTexts(const std::string& sourceFolder, GameFiles& files) {
    const stdfs::path root = stdfs::path(sourceFolder) / "scenario";
    std::error_code ec;
    if (!stdfs::is_directory(root, ec)) return;
    std::vector<stdfs::path> texts;
    for (const auto& entry : stdfs::recursive_directory_iterator(root, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".txt") texts.push_back(entry.path());
    std::sort(texts.begin(), texts.end());  // the same sources give the same files
    for (const stdfs::path& path : texts) {
        const std::string name = "scenario/" + path.lexically_relative(root).generic_string();
        std::ifstream in(path, std::ios::binary);
        const std::string utf8((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        bool ok = true;
        const std::string cp932 = text::Utf8ToCp932(utf8, &ok);
        if (!in.good() && !in.eof()) throw SourceError(name + ": cannot be read");
        if (!ok) throw SourceError(name + ": a character has no Shift-JIS form");
        // The game reads these lines with CR LF ends.
        std::vector<uint8_t> bytes;
        for (char c : cp932) {
            if (c == '\r') continue;
            if (c == '\n') bytes.push_back('\r');
            bytes.push_back(uint8_t(c));
        }
        const std::string relative = path.lexically_relative(root).generic_string();
        files[DataFileKey("DataOfficial\\" + relative)] = std::move(bytes);
    }
}

}  // namespace vorn::mkgame
