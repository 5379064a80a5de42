// What the screen asks of the graphics layers built around it (graph
// management, Direct3D, 2D surfaces, the default font, the draw target).
// Each layer fills its slots when it starts; an empty slot is skipped and a
// start slot left empty counts as a success.
#pragma once

namespace vorn {

struct ScreenNeighbours {
    void (*endGraphManagement)() = nullptr;
    int (*startGraphManagement)() = nullptr;
    void (*endDirect3D)() = nullptr;
    int (*startDirect3D)() = nullptr;          // negative: the mode change fails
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
};

ScreenNeighbours& Neighbours();

}  // namespace vorn
