#include "game/core/game_ini.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "game/core/base_utils.h"
#include "game/core/report_output.h"
#include "platform/fs/fs.h"
#include "platform/fs/whole_file.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

constexpr const char* kFileName = "Game.ini";
// The player writes some 150 bytes and the proxy texts: far more than a
// settings file holds, and little enough to be read at every start.
constexpr uint64_t kMaxBytes = uint64_t{1} << 20;

// The text after "key=", or nullopt when the key is missing.
std::optional<std::string_view> ValueAfter(std::string_view text, std::string_view key) {
    const std::string pattern = std::string(key) + "=";
    const size_t at = text.find(pattern);
    if (at == std::string_view::npos) return std::nullopt;
    return text.substr(at + pattern.size());
}

// The decimal number at the start of the value, as atoi reads it; values
// beyond the int range stop at its ends instead of being undefined.
int LeadingNumber(std::string_view value) {
    const std::string line(value.substr(0, value.find('\n')));
    const long long number = std::strtoll(line.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long long>(number, INT32_MIN, INT32_MAX));
}

// Only the one character after the equals sign counts.
int SingleDigit(std::string_view value) {
    const char digit[2] = {value.empty() ? '\0' : value[0], '\0'};
    return std::atoi(digit);
}

int SingleDigitOf(std::string_view text, std::string_view key, int missing) {
    const auto value = ValueAfter(text, key);
    return value ? SingleDigit(*value) : missing;
}

// The value up to its line end; a CR before the line feed (or at the end of
// the text) is cut only when it is there.
std::string LineValueOf(std::string_view text, std::string_view key) {
    const auto value = ValueAfter(text, key);
    if (!value) return {};
    std::string_view line = value->substr(0, value->find('\n'));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return std::string(line);
}

}  // namespace

int ReadGameIni(int& start, int& soft, int& window, int& seAndBgm, int& frameSkip) {
    start = 0;
    soft = 0;
    seAndBgm = 3;
    window = 1;
    frameSkip = 0;
    const fs::WholeFile file = fs::ReadWholeFile(kFileName, kMaxBytes, fs::OverCap::kCut);
    if (file.status == fs::WholeStatus::kUnreadable) {
        start = -1;
        return -1;
    }
    if (file.status == fs::WholeStatus::kCut)
        ReportToLogAndStderr("vorn", {"settings file \"Game.ini\" is over " + std::to_string(kMaxBytes >> 20) +
                                          " MB: the player reads its first " + std::to_string(kMaxBytes) + " bytes"});
    const GameIniValues v = ParseGameIniText(std::string(file.bytes.begin(), file.bytes.end()));
    start = v.start;
    soft = v.soft;
    window = v.window;
    seAndBgm = v.seAndBgm;
    frameSkip = v.frameSkip;
    Proxy = v.proxy;
    ProxyPort = v.proxyPort;
    ScreenShotFlag = v.screenShot;
    return 1;
}

GameIniValues ParseGameIniText(std::string text) {
    std::erase(text, ' ');
    GameIniValues v;
    if (const auto value = ValueAfter(text, "Start")) v.start = LeadingNumber(*value);
    v.soft = SingleDigitOf(text, "SoftModeFlag", 0);
    v.window = SingleDigitOf(text, "WindowModeFlag", 0);
    v.seAndBgm = SingleDigitOf(text, "SEandBGM", 3);
    v.frameSkip = SingleDigitOf(text, "FrameSkip", 0);
    v.proxy = LineValueOf(text, "Proxy");
    v.proxyPort = LineValueOf(text, "ProxyPort");
    v.screenShot = SingleDigitOf(text, "ScreenShotFlag", 1);
    return v;
}

std::string FormatGameIniText(const GameIniValues& v) {
    // The proxy texts are appended whole, whatever bytes they hold.
    const std::string text =
        FormatText(
            "Start=%d\nSoftModeFlag=%d\nWindowModeFlag=%d\nSEandBGM=%d%s\nFrameSkip=%d\nProxy=",
            v.start, v.soft, v.window, v.seAndBgm,
            text::Sjis("  # 0:SE･BGMなし 1:SEのみ 2:BGMのみ 3:SE+BGMあり"), v.frameSkip) +
        v.proxy + "\nProxyPort=" + v.proxyPort + FormatText("\nScreenShotFlag=%d", v.screenShot);
    // Written in text mode: every line feed becomes CR LF.
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

bool WriteGameIni(int start, int soft, int frameSkip) {
    const std::string text = FormatGameIniText(
        {start, soft, WindowModeFlag, SEandBGM, frameSkip, Proxy, ProxyPort, ScreenShotFlag});
    return fs::WriteFileAtomic(kFileName, text.data(), text.size());
}

}  // namespace vorn
