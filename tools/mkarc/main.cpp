// mkarc: makes an enciphered archive of a folder tree, and lists or
// extracts one through the player's own reader.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/fs/fs.h"
#include "platform/text/text.h"
#include "tools/cli/cli.h"
#include "tools/mkarc/archive_writer.h"

namespace {

const char kUsage[] =
    "usage:\n"
    "  mkarc [--version N] [--store|--compress|--compress-all] [KEY] FOLDER ARCHIVE\n"
    "  mkarc --list [KEY] ARCHIVE\n"
    "  mkarc --extract [KEY] ARCHIVE DIR\n"
    "KEY: --key TEXT (UTF-8, stored as Shift-JIS), --key-hex HEX (raw bytes),\n"
    "     or, when writing, --retry-key (readable under any key string).\n"
    "The archive stands for the folder of its own name: Data.vorn for Data\\.\n"
    "Version 3 and --compress (each file compressed when that makes it smaller)\n"
    "are the defaults; versions 0 and 1 store every file.\n";

// The reason may quote an argument.
int Usage(const std::string& why) {
    std::fprintf(stderr, "mkarc: %s\n", vorn::cli::Shown(why).c_str());
    std::fputs(kUsage, stderr);
    // Bad arguments end the program with status 2, while Fail gives 1 for work that was started
    // and failed, so a calling script can tell the two apart.
    return 2;
}

// Turns each pair of digits into one byte, so "4a6F" gives the two bytes 0x4A and 0x6F. An odd
// number of digits or any other character gives nullopt, and an empty text gives an empty string
// rather than a failure.
std::optional<std::string> FromHex(const std::string& hex) {
    if (hex.size() % 2) return std::nullopt;
    std::string out;
    for (size_t i = 0; i < hex.size(); i += 2) {
        char* end = nullptr;
        std::string pair = hex.substr(i, 2);
        long v = std::strtol(pair.c_str(), &end, 16);
        // strtol alone is too lenient: it skips leading blanks and takes a sign, so " 5" and "+5"
        // would pass as 5. The test of the first character stops those, and *end stops a bad
        // second one, as in "4g", where strtol halts at the g.
        if (*end || !std::isxdigit(static_cast<unsigned char>(pair[0]))) return std::nullopt;
        out += char(v);
    }
    return out;
}

// An error may name a file of the archive, whose name its maker chose.
int Fail(const std::string& error) {
    std::fprintf(stderr, "mkarc: %s\n", vorn::cli::Shown(error).c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vorn::mkarc;
    // Writing is the mode unless an option changes it. When both --list and --extract are given,
    // the later one holds.
    enum { kWrite, kList, kExtract } mode = kWrite;
    ArchiveOptions options;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument as the option's value and moves i past it, so the loop does not
        // read it again as an option. It does not look at what it takes: after --key, a text that
        // begins with '-' is still the key. With no argument left it gives nullptr, which each
        // caller must test.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--list") {
            mode = kList;
        } else if (a == "--extract") {
            mode = kExtract;
        } else if (a == "--version") {
            const char* v = value();
            // The length test comes before the digit test so that "12" is refused instead of being
            // read as version 1.
            if (!v || std::strlen(v) != 1 || v[0] < '0' || v[0] > '3') return Usage("--version takes 0 to 3");
            options.version = v[0] - '0';
        } else if (a == "--store") {
            options.compression = Compression::kStore;
        } else if (a == "--compress") {
            options.compression = Compression::kAuto;
        } else if (a == "--compress-all") {
            options.compression = Compression::kAlways;
        } else if (a == "--key") {
            const char* v = value();
            if (!v) return Usage("--key takes a text");
            options.keyString = vorn::text::Utf8ToCp932(v);
        } else if (a == "--key-hex") {
            const char* v = value();
            std::optional<std::string> bytes = v ? FromHex(v) : std::nullopt;
            if (!bytes) return Usage("--key-hex takes pairs of hex digits");
            options.keyString = *bytes;
        } else if (a == "--retry-key") {
            options.retryKey = true;
        } else if (vorn::cli::IsHelp(a)) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone "-" is too short to be an option and counts as a positional argument.
            return Usage("unknown option " + a);
        } else {
            positional.push_back(a);
        }
    }
    std::string error;
    // What depends on several arguments is checked only here, after the whole command line is
    // read, so options and paths may come in any order.
    switch (mode) {
    case kWrite:
        if (positional.size() != 2) return Usage("give a folder and an archive");
        // Only --compress-all conflicts with the old versions. The automatic setting is also the
        // default, so refusing it here would make a plain "--version 1" fail.
        if (options.version < 2 && options.compression == Compression::kAlways)
            return Usage("versions 0 and 1 cannot compress");
        if (std::string why = vorn::cli::CannotRead(positional[0], vorn::cli::Input::kFolder); !why.empty())
            return Fail(why);
        if (!WriteArchive(positional[0], positional[1], options, &error)) return Fail(error);
        return 0;
    case kList: {
        // The retry key is a choice made when writing, so both reading modes refuse it instead of
        // ignoring it.
        if (positional.size() != 1 || options.retryKey) return Usage("give one archive and no --retry-key");
        std::vector<ListedEntry> entries;
        if (!ListArchive(positional[0], options.keyString, &entries, &error)) return Fail(error);
        for (const ListedEntry& e : entries) {
            // As extracting names it on disk, folders apart by '/' (a name
            // may hold a '\'); no name of the archive steers the terminal.
            const std::string name = vorn::fs::ShownPath(e.path);
            // Both formats pad the first column to 12 characters, which keeps the names aligned
            // between folders and files.
            if (e.folder)
                std::printf("%12s  %s/\n", "<folder>", name.c_str());
            else
                std::printf("%12llu  %s\n", static_cast<unsigned long long>(e.size), name.c_str());
        }
        return 0;
    }
    case kExtract:
        if (positional.size() != 2 || options.retryKey) return Usage("give an archive and a folder");
        if (!ExtractArchive(positional[0], positional[1], options.keyString, &error)) return Fail(error);
        return 0;
    }
    return 0;
}
