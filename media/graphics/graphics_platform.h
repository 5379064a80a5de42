// The platform questions that decide how a graph and its surfaces are held,
// answered in one place. The screen set-up and the OpenGL start-up set them;
// tests set them directly.
#pragma once

namespace vorn {

struct GraphicsPlatform {
    bool started = false;         // graphics management is up
    bool directDraw = false;      // the memory-surface screen is in use
    // The memory-surface screen is to be used and none exists (fonts wait).
    bool directDrawMissing = false;
    bool softwareRender = false;  // drawing goes to the software screen
    bool direct3D = false;        // the OpenGL device is running
    // The device cannot draw on the current target (a graph of 2D
    // surfaces): boxes and strings go to the 2D path meanwhile.
    bool direct3DSuspended = false;
    int requestedScreenBits = 0;  // 0: none asked for yet (counts as 16)
    int screenWidth = 640;
    int screenHeight = 480;
    int screenModeOption = 0;  // 1: the memory-surface screen is set up even without one now

    // The requested depth, 16 while it is unset.
    int ScreenDepth() const { return requestedScreenBits ? requestedScreenBits : 16; }
};

GraphicsPlatform& GetGraphicsPlatform();
// Back to the state before any screen was set up.
void ResetGraphicsPlatform();

}  // namespace vorn
