/*
 * Keeps the process-wide FontHost, made on first use, and reads the missing-screen flag.
 */
#include "media/font/font_host.h"

#include "media/graphics/graphics_platform.h"

namespace vorn {

FontHost& GetFontHost() {
    static FontHost host;
    return host;
}

int FontDirectDrawMissing() {
    return GetGraphicsPlatform().directDrawMissing ? 1 : 0;
}

}  // namespace vorn
