#include "game/core/game_ini.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "game/core/base_utils.h"
#include "platform/fs/fs.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

constexpr const char* kFileName = "Game.ini";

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
    std::optional<std::string> file = fs::ReadWholeFile(kFileName);
    if (!file) {
        start = -1;
        return -1;
    }
    std::string text = std::move(*file);
    std::erase(text, ' ');

    if (const auto value = ValueAfter(text, "Start")) start = LeadingNumber(*value);
    soft = SingleDigitOf(text, "SoftModeFlag", 0);
    window = SingleDigitOf(text, "WindowModeFlag", 0);
    seAndBgm = SingleDigitOf(text, "SEandBGM", 3);
    frameSkip = SingleDigitOf(text, "FrameSkip", 0);
    Proxy = LineValueOf(text, "Proxy");
    ProxyPort = LineValueOf(text, "ProxyPort");
    ScreenShotFlag = SingleDigitOf(text, "ScreenShotFlag", 1);
    return 1;
}

std::string GameIniText(int start, int soft, int frameSkip) {
    std::string text = FormatText(
        "Start=%d\nSoftModeFlag=%d\nWindowModeFlag=%d\nSEandBGM=%d%s\nFrameSkip=%d\nProxy=%s\n"
        "ProxyPort=%s\nScreenShotFlag=%d",
        start, soft, WindowModeFlag, SEandBGM,
        text::Sjis("  # 0:SE･BGMなし 1:SEのみ 2:BGMのみ 3:SE+BGMあり"), frameSkip, Proxy.c_str(),
        ProxyPort.c_str(), ScreenShotFlag);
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
    const std::string text = GameIniText(start, soft, frameSkip);
    return fs::WriteFileAtomic(kFileName, text.data(), text.size());
}

}  // namespace vorn
