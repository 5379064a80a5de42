/*
 * Holds the single platform record, never deleted; a reset overwrites it in place, so references
 * stay valid.
 */
#include "media/graphics/graphics_platform.h"

namespace vorn {

GraphicsPlatform& GetGraphicsPlatform() {
    static GraphicsPlatform* platform = new GraphicsPlatform;
    return *platform;
}

void ResetGraphicsPlatform() {
    GetGraphicsPlatform() = GraphicsPlatform{};
}

}  // namespace vorn
