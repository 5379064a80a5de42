// What the program entry, the frame loop and the frame step ask of the media
// library and the window, in one interface: the media library in a real run,
// a recording double with a fake clock in tests.
#pragma once

#include <memory>
#include <string>

namespace vorn::app {

class Host {
  public:
    virtual ~Host() = default;

    // ---- clock and messages ----
    virtual int ProcessMessage() = 0;  // non-zero once the application must end
    virtual int NowMs() = 0;
    virtual void WaitMs(int ms) = 0;
    // Waits until every key is up, then for any key.
    virtual void WaitKey() = 0;
    // Waits until every key (and pad button and mouse button) is up.
    virtual void WaitKeysUp() = 0;

    // ---- drawing ----
    virtual void ClearDrawScreen() = 0;
    virtual void SetDrawMode(int mode) = 0;
    virtual void SetDrawBlendMode(int mode, int param) = 0;
    virtual void SetDrawBright(int red, int green, int blue) = 0;
    virtual void DrawBox(int x1, int y1, int x2, int y2, int red, int green, int blue) = 0;
    virtual void DrawGraph(int x, int y, int graph, int trans) = 0;
    virtual void DrawBlendGraph(int x, int y, int graph, int trans, int blendGraph, int borderParam,
                                int borderRange) = 0;
    virtual void FlipScreen() = 0;
    virtual void TransferBackScreenToWindow() = 0;
    virtual int SaveDrawScreenToFile(int x1, int y1, int x2, int y2, const std::string& file) = 0;

    // ---- text (CP932) ----
    virtual void SetFontSize(int size) = 0;
    virtual void ChangeFontType(int type) = 0;
    virtual int StringWidth(const std::string& text) = 0;
    virtual void DrawString(int x, int y, const std::string& text, int red, int green, int blue) = 0;

    // ---- window and graphs ----
    virtual void SetMainWindowText(const std::string& text) = 0;
    virtual void SetWindowSizeExtendRate(double rate) = 0;
    // The usable part of the desktop (without panels), in pixels.
    virtual void UsableDesktop(int* width, int* height) = 0;
    virtual void GetMousePoint(int* x, int* y) = 0;
    virtual int GetGraphNum() = 0;
    virtual void DeleteGraph(int graph) = 0;
    virtual void DeleteAllSounds() = 0;
};

// The media library's host.
std::unique_ptr<Host> MakeMediaHost();

// The installed host (the media library's until a test installs another).
Host& CurrentHost();
// Installs a host (nullptr: the media library's again); the caller keeps it
// alive while installed.
void SetHost(Host* host);

}  // namespace vorn::app
