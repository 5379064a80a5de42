// Start, end and display restore of the whole graphics system: the screen
// beneath graph management, the OpenGL device, and the graphs and fonts
// filled again after the display lost them. Library-internal: callers hold
// the library lock.
#pragma once

namespace vorn {

// What the graphics system needs of the screen, the OpenGL device, input and
// fonts. InstallMediaHooks fills every slot, and the library refuses to
// start while one is empty.
struct GraphicsSystemLinks {
    int (*initScreen)() = nullptr;  // 0, or negative when the screen cannot start
    void (*endScreen)() = nullptr;
    int (*softwareRender)() = nullptr;  // 1 while drawing is done in software
    void (*useSoftwareRender)() = nullptr;
    // The display restore, in the order it runs them.
    void (*releaseDirect3D)() = nullptr;
    void (*releaseMainSurfaces)() = nullptr;
    void (*endDirectInput)() = nullptr;
    // The screen object released and made again, or with the request to keep
    // system drawing visible, its display mode set up again.
    void (*rebuildScreen)() = nullptr;
    void (*createOutputSurfaces)() = nullptr;  // with the palette applied again
    void (*selectScreenTarget)(int target) = nullptr;
    void (*createDirect3D)() = nullptr;
    void (*flipScreen)() = nullptr;
    // Fonts in graph management: the table emptied with the default settings
    // back, every font deleted and a default font made, that font deleted.
    void (*resetFonts)() = nullptr;
    void (*initFonts)() = nullptr;
    void (*deleteDefaultFont)() = nullptr;

    template <class V>
    void EachSlot(V&& v) {
#define VORN_SLOT(name) v(name, "GraphicsSystemLinks::" #name)
        VORN_SLOT(initScreen);
        VORN_SLOT(endScreen);
        VORN_SLOT(softwareRender);
        VORN_SLOT(useSoftwareRender);
        VORN_SLOT(releaseDirect3D);
        VORN_SLOT(releaseMainSurfaces);
        VORN_SLOT(endDirectInput);
        VORN_SLOT(rebuildScreen);
        VORN_SLOT(createOutputSurfaces);
        VORN_SLOT(selectScreenTarget);
        VORN_SLOT(createDirect3D);
        VORN_SLOT(flipScreen);
        VORN_SLOT(resetFonts);
        VORN_SLOT(initFonts);
        VORN_SLOT(deleteDefaultFont);
#undef VORN_SLOT
    }
    static constexpr int kSlotCount = 15;
};
static_assert(sizeof(GraphicsSystemLinks) ==
              GraphicsSystemLinks::kSlotCount * sizeof(void (*)()));
GraphicsSystemLinks& GetGraphicsSystemLinks();

// Starts the screen, in software when it cannot start otherwise; a screen
// that cannot start at all ends the process. 0.
int InitGraphicsSystem();
// Ends the screen (and graph management with it). 0.
int EndGraphicsSystem();
// After the display changed or the device was lost: every surface made
// again, every handle kept, the graphs and fonts filled again. 0.
int RestoreGraphSystem();

}  // namespace vorn
