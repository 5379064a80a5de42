#include "tools/datdump/dump.h"

#include <cstdio>
#include <ostream>
#include <sstream>

#include "game/core/scramble.h"
#include "platform/fs/fs.h"
#include "platform/text/text.h"
#include "tools/cli/cli.h"

namespace vorn::datdump {

const DumpFormat* FindFormat(std::string_view fileName, std::string_view name) {
    std::string_view bare = fileName;
    size_t cut = bare.find_last_of("/\\");
    if (cut != std::string_view::npos) bare = bare.substr(cut + 1);
    for (const DumpFormat& f : DumpFormats()) {
        if (!name.empty() ? name == f.name : fs::MatchWildcard(f.filePattern, bare)) return &f;
    }
    return nullptr;
}

std::string Quoted(std::string_view cp932) {
    std::string out = "\"";
    std::string plain;
    auto flush = [&] {
        out += text::Cp932ToUtf8(plain);
        plain.clear();
    };
    for (unsigned char c : cp932) {
        if (c < 0x20 || c == 0x7F || c == '"') {
            flush();
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, c == '"' ? "\\\"" : "\\x%02X", c);
            out += escaped;
        } else {
            plain += static_cast<char>(c);
        }
    }
    flush();
    return out + "\"";
}

std::string Hex(std::span<const uint8_t> bytes) {
    std::string out;
    for (uint8_t b : bytes) {
        char two[4];
        std::snprintf(two, sizeof two, "%02X", b);
        if (!out.empty()) out += ' ';
        out += two;
    }
    return out;
}

namespace {

// The reason a printer gave on its "damaged:" line, if it printed one.
std::string DamagedLine(const std::string& printed) {
    for (size_t at = 0; at < printed.size();) {
        size_t end = printed.find('\n', at);
        if (end == std::string::npos) end = printed.size();
        if (printed.compare(at, 9, "damaged: ") == 0) return printed.substr(at, end - at);
        at = end + 1;
    }
    return "damaged: its records do not read";
}

}  // namespace

int DumpDataFile(std::vector<uint8_t> file, const std::string& fileName, const DumpFormat& format,
                 std::ostream& out, std::string* failure) {
    auto fail = [&](const std::string& why) {
        if (failure) *failure = why;
        return 1;
    };
    const ScrambledLayout& layout = format.layout;
    out << "file " << cli::Shown(fileName) << " (" << format.name << "), " << file.size() << " bytes\n";
    if (file.empty()) {
        out << "damaged: the file is empty\n";
        return fail("damaged: the file is empty");
    }
    if (file.size() < layout.headerLength) {
        const std::string why = "damaged: shorter than its " + std::to_string(layout.headerLength) + "-byte header";
        out << why << "\n";
        return fail(why);
    }
    out << "header: " << Hex(std::span(file.data(), layout.headerLength)) << "\n";
    DataFileCursor cursor(std::move(file), layout, fs::DiskToCp932(fileName));
    const auto& seeds = cursor.seeds();
    out << "seeds at " << layout.seedOffsets[0] << ", " << layout.seedOffsets[1] << ", "
        << layout.seedOffsets[2] << ": " << Hex(seeds)
        << (cursor.scrambled() ? "" : " (all zero: a plain file, not checked)") << "\n";

    std::ostringstream printed;
    bool sound = format.print(cursor, printed);
    out << printed.str();

    size_t checked = cursor.position() - layout.headerLength;
    uint8_t check = cursor.checkBytes()[0];
    char line[160];
    if (!cursor.checked()) {
        std::snprintf(line, sizeof line, "check bytes at %zu, %zu, %zu: %s (not compared for this format)\n",
                      layout.checkOffsets[0], layout.checkOffsets[1], layout.checkOffsets[2],
                      Hex(cursor.checkBytes()).c_str());
    } else if (!sound || !cursor.scrambled()) {
        std::snprintf(line, sizeof line, "check byte at %zu: %02X (%s)\n", layout.checkOffsets[0], check,
                      sound ? "plain file, not compared" : "not compared: the records did not read");
    } else {
        uint8_t sum = ByteSum(std::span(cursor.bytes().data() + layout.headerLength, checked));
        std::snprintf(line, sizeof line, "check byte at %zu: %02X, sum of %zu plain bytes: %02X: %s\n",
                      layout.checkOffsets[0], check, checked, sum, cursor.CheckMatches() ? "ok" : "MISMATCH");
    }
    out << line;
    if (!sound) return fail(DamagedLine(printed.str()));
    if (!cursor.CheckMatches()) return fail("damaged: its check byte does not match the sum of its bytes");
    return 0;
}

}  // namespace vorn::datdump
