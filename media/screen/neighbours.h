// What the screen asks of the graphics layers built around it (graph
// management, the OpenGL device, 2D surfaces, the default font, the
// on-screen log, the draw target). InstallMediaHooks fills every slot, and
// the library refuses to start while one is empty, so the screen calls
// them without a test.
#pragma once

namespace vorn {

struct ScreenNeighbours {
    void (*endGraphManagement)() = nullptr;
    int (*startGraphManagement)() = nullptr;
    void (*endDirect3D)() = nullptr;
    // On the new surfaces, before graph management; one that cannot start
    // leaves the screen on memory surfaces.
    void (*startDirect3D)() = nullptr;
    void (*release2DSurfaces)() = nullptr;     // every 2D surface's surfaces
    void (*recreate2DSurfaces)() = nullptr;
    void (*saveDefaultFont)() = nullptr;       // remembered before a mode change
    void (*restoreDefaultFont)() = nullptr;    // and made again after it
    void (*setupScreenLog)() = nullptr;
    void (*setUse3D)(int flag) = nullptr;
    void (*setSystemMemGraphs)(int flag) = nullptr;  // graph surfaces in system memory
    void (*reselectDrawTarget)() = nullptr;    // back, front, then the current target
    void (*clearBackThenFront)() = nullptr;    // first set-up: clear the back screen
    void (*saveTransColor)() = nullptr;
    void (*restoreTransColor)() = nullptr;

    template <class V>
    void EachSlot(V&& v) {
#define VORN_SLOT(name) v(name, "ScreenNeighbours::" #name)
        VORN_SLOT(endGraphManagement);
        VORN_SLOT(startGraphManagement);
        VORN_SLOT(endDirect3D);
        VORN_SLOT(startDirect3D);
        VORN_SLOT(release2DSurfaces);
        VORN_SLOT(recreate2DSurfaces);
        VORN_SLOT(saveDefaultFont);
        VORN_SLOT(restoreDefaultFont);
        VORN_SLOT(setupScreenLog);
        VORN_SLOT(setUse3D);
        VORN_SLOT(setSystemMemGraphs);
        VORN_SLOT(reselectDrawTarget);
        VORN_SLOT(clearBackThenFront);
        VORN_SLOT(saveTransColor);
        VORN_SLOT(restoreTransColor);
#undef VORN_SLOT
    }
    static constexpr int kSlotCount = 15;
};
static_assert(sizeof(ScreenNeighbours) == ScreenNeighbours::kSlotCount * sizeof(void (*)()));

ScreenNeighbours& Neighbours();

}  // namespace vorn
