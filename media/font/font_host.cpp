#include "media/font/font_host.h"

namespace vorn {

FontHost& GetFontHost() {
    static FontHost host;
    return host;
}

int FontDirectDrawMissing() {
    const FontHost& h = GetFontHost();
    return h.directDrawMissing ? h.directDrawMissing() : 0;
}

}  // namespace vorn
