/*
 * Holds the one set of creation settings that new graphs are made from; both memory setters choose
 * system memory whenever DirectDraw is not in use.
 */
#include "media/graphics/graph_settings.h"

#include "media/graphics/graphics_platform.h"

namespace vorn {

GraphCreateSettings& GetGraphCreateSettings() {
    static GraphCreateSettings* settings = new GraphCreateSettings;
    return *settings;
}

void ResetGraphCreateSettings() {
    GetGraphCreateSettings() = GraphCreateSettings{};
}

int SetUseVideoMemGraphCreateFlag(int flag) {
    // With DirectDraw, flag 1 gives systemMem 0 and any other value gives 1.
    GetGraphCreateSettings().systemMem = GetGraphicsPlatform().directDraw ? (flag == 1 ? 0 : 1) : 1;
    return 0;
}

int SetSystemMemGraphCreateFlag(int flag) {
    GetGraphCreateSettings().systemMem = GetGraphicsPlatform().directDraw ? flag : 1;
    return 0;
}

int SetDrawValidGraphCreateFlagBody(int flag) {
    GetGraphCreateSettings().drawValid = flag;
    return 0;
}

}  // namespace vorn
