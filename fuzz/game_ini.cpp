// Feeds arbitrary bytes to the settings file reader. The digit settings stay
// single digits; values without a key name inside write back and read to the
// same values.
#include "game/core/game_ini.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool Writable(std::string_view value) {
    for (std::string_view key : {"Start=", "SoftModeFlag=", "WindowModeFlag=", "SEandBGM=",
                                 "FrameSkip=", "Proxy=", "ProxyPort=", "ScreenShotFlag="})
        if (value.find(key) != std::string_view::npos) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vorn;
    const GameIniValues v =
        ParseGameIniText(std::string(reinterpret_cast<const char*>(data), size));
    for (int digit : {v.soft, v.window, v.seAndBgm, v.frameSkip, v.screenShot})
        if (digit < 0 || digit > 9) std::abort();
    for (const std::string& text : {v.proxy, v.proxyPort})
        if (text.find(' ') != std::string::npos || text.find('\n') != std::string::npos)
            std::abort();
    if (Writable(v.proxy) && Writable(v.proxyPort) &&
        !(ParseGameIniText(FormatGameIniText(v)) == v))
        std::abort();
    return 0;
}
