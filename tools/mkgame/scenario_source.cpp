#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/text/text.h"
#include "tools/mkgame/sources.h"

namespace vorn::mkgame {

namespace stdfs = std::filesystem;

namespace {

// Every "*.txt" below `folder` of the sources, as Shift-JIS, into `target`
// below "Data/"; with `crlf` each line ends with CR LF, else with LF.
void CopyTexts(const std::string& sourceFolder, const std::string& folder, const std::string& target, bool crlf,
               GameFiles& files) {
    const stdfs::path root = stdfs::path(sourceFolder) / folder;
    std::error_code ec;
    if (!stdfs::is_directory(root, ec)) return;
    std::vector<stdfs::path> texts;
    for (const auto& entry : stdfs::recursive_directory_iterator(root, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".txt") texts.push_back(entry.path());
    std::sort(texts.begin(), texts.end());  // the same sources give the same files
    for (const stdfs::path& path : texts) {
        const std::string name = folder + "/" + path.lexically_relative(root).generic_string();
        std::ifstream in(path, std::ios::binary);
        const std::string utf8((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        bool ok = true;
        const std::string cp932 = text::Utf8ToCp932(utf8, &ok);
        if (!in.good() && !in.eof()) throw SourceError(name + ": cannot be read");
        if (!ok) throw SourceError(name + ": a character has no Shift-JIS form");
        std::vector<uint8_t> bytes;
        for (char c : cp932) {
            if (c == '\r') continue;
            if (c == '\n' && crlf) bytes.push_back('\r');
            bytes.push_back(uint8_t(c));
        }
        const std::string relative = path.lexically_relative(root).generic_string();
        files[DataFileKey(target + relative)] = std::move(bytes);
    }
}

}  // namespace

void CopyScenarioTexts(const std::string& sourceFolder, GameFiles& files) {
    // The scenario engine reads these lines with CR LF ends.
    CopyTexts(sourceFolder, "scenario", "DataOfficial\\", true, files);
}

void CopyPlainTexts(const std::string& sourceFolder, GameFiles& files) {
    // Read whole by the string command and cut at line feeds.
    CopyTexts(sourceFolder, "texts", "Text\\", false, files);
}

}  // namespace vorn::mkgame
