#include "tools/cli/game_archives.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <utility>
#include <vector>

#include "game/data/data_file.h"
#include "game/data/game_basic_data.h"
#include "media/file/archive.h"
#include "media/file/archive_format.h"
#include "media/file/file.h"
#include "platform/fs/fs.h"
#include "platform/fs/whole_file.h"

namespace vorn::cli {
namespace {

namespace sfs = std::filesystem;

constexpr char kExtension[] = "vorn";

// The folders above an absolute CP932 path, outermost first: "/a", "/a/b"...
std::vector<std::string> FoldersAbove(const std::string& cp932) {
    const std::vector<std::string> parts = fs::ParseWindowsPath(cp932).parts;
    std::vector<std::string> folders;
    std::string folder;
    for (size_t i = 0; i + 1 < parts.size(); ++i) folders.push_back(folder += "/" + parts[i]);
    return folders;
}

std::string Quoted(const std::string& cp932) { return "\"" + fs::ShownPath(cp932) + "\""; }

struct Key {
    std::optional<std::string> bytes;
    std::string notUnder;  // why an archive may not open under it
};

// The key of the nearest "Game.dat" above, as the player reads it: a wrong
// end byte still gives the key read.
Key GameKey(const std::vector<std::string>& folders) {
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
        const std::string dat = *folder + "/Game.dat";
        fs::WholeFile file = fs::ReadWholeFile(dat, kMaxDataFileSize);
        if (file.status == fs::WholeStatus::kUnreadable) continue;
        // The player takes one over the cap as damaged, unread.
        if (file.status == fs::WholeStatus::kOverCap)
            return {std::nullopt, "damaged, or made with a key that " + Quoted(dat) + " does not give (" +
                                      fs::OverCapReason(file.size, file.cap) + "): give it with --key or --key-hex"};
        GameBasicData data;
        if (ParseGameDat(std::move(file.bytes), data) == GameDatStatus::Damaged)
            return {std::nullopt, "damaged, or made with a key that the damaged " + Quoted(dat) +
                                      " does not give: give it with --key or --key-hex"};
        return {data.String(kStringArchiveKey), "damaged, or not made under the key of " + Quoted(dat)};
    }
    return {std::nullopt,
            "damaged, or made with a key, and no \"Game.dat\" above it gives one: give it with --key or --key-hex"};
}

std::string FaultReason(ArcFault fault, const std::string& archive, const std::string& notUnderKey) {
    switch (fault) {
        case ArcFault::kCutShort:
            return "damaged: cut short";
        case ArcFault::kDamaged:
            return "damaged: its tables do not hold together";
        case ArcFault::kNewerVersion:
            return "an archive of a version newer than " + std::to_string(kArcMaxVersion);
        default:
            break;
    }
    return fs::FileSize(archive) == uint64_t{0} ? "an empty file" : notUnderKey;
}

}  // namespace

std::optional<std::string> GivenArchiveKey(const Arguments& args, std::string* why) {
    const auto text = args.values.find(kKeyText), hex = args.values.find(kKeyHex);
    if (text != args.values.end() && hex != args.values.end()) {
        *why = "give the key once, with --key or --key-hex";
        return std::nullopt;
    }
    if (text != args.values.end()) return text::Utf8ToCp932(text->second);
    if (hex == args.values.end()) return std::nullopt;
    const std::string& digits = hex->second;
    std::string bytes;
    for (size_t i = 0; i < digits.size(); i += 2) {
        unsigned byte = 0;
        const char* pair = digits.data() + i;
        const auto [stop, error] = std::from_chars(pair, pair + std::min<size_t>(2, digits.size() - i), byte, 16);
        if (error != std::errc{} || stop != pair + 2) {
            *why = "--key-hex takes pairs of hex digits";
            return std::nullopt;
        }
        bytes += static_cast<char>(byte);
    }
    return bytes;
}

GameArchives::GameArchives(const std::string& file, const std::optional<std::string>& key) : file_(file) {
    std::error_code ec;
    const sfs::path absolute = sfs::absolute(file, ec);
    folders_ = FoldersAbove(fs::DiskToCp932(ec ? file : absolute.string()));
    const Key k = key ? Key{key, "damaged, or not made under the key given"} : GameKey(folders_);
    notUnderKey_ = k.notUnder;
    ArcInitialize();
    SetUseArchiveFlagBody(1);
    SetFileFunctionTable(nullptr);
    ArcSetExtension(kExtension);
    ArcSetKeyString(k.bytes ? k.bytes->c_str() : nullptr);
}

GameArchives::~GameArchives() { ArcInitialize(); }

std::string GameArchives::WhyUnread() const {
    // Looked for as the file table looks: the outermost archive that opens
    // answers alone; one that does not open is passed over.
    std::string passed;
    for (const std::string& folder : folders_) {
        const std::string archive = folder + "." + kExtension;
        ArcFault fault = ArcFault::kNone;
        if (ArcCheckArchive(archive.c_str(), &fault) == 0) return Shown(file_) + ": not in the archive " + Quoted(archive);
        if (fault != ArcFault::kUnreadable && passed.empty())
            passed = Shown(file_) + ": the archive " + Quoted(archive) + " cannot be read (" +
                     FaultReason(fault, archive, notUnderKey_) + ")";
    }
    const std::string why = CannotRead(file_);
    return why.empty() || passed.empty() ? why : passed;
}

}  // namespace vorn::cli
