/*
 * Connects the Host interface to the media library and decides which Host the rest of the player
 * reaches. Callers ask CurrentHost, which returns the host given to SetHost or, when there is
 * none, a shared MediaHost made on first need. MediaHost keeps no state of its own: its methods
 * pass their arguments on, adding fixed library arguments or converting colours and strings where
 * the library's form differs.
 */
#include <SDL.h>

#include <atomic>

#include "app/host.h"
#include "media/media.h"
#include "media/system/window.h"
#include "platform/clock/clock.h"

namespace vorn::app {
namespace {

class MediaHost final : public Host {
  public:
    // The vorn:: prefix matters here and in the methods below that share a library function's
    // name: without it the name would find the member itself, and the call would recurse.
    int ProcessMessage() override { return vorn::ProcessMessage(); }
    int NowMs() override { return GetNowCount(); }
    void WaitMs(int ms) override { WaitTimer(ms); }
    void WaitKey() override { vorn::WaitKey(); }
    void WaitKeysUp() override {
        // As WaitKey's own first wait: no lock held while it sleeps.
        while (vorn::ProcessMessage() == 0 && CheckHitKeyAll(7) != 0) clock::SleepMilliseconds(1);
    }

    void ClearDrawScreen() override { vorn::ClearDrawScreen(); }
    void SetDrawMode(int mode) override { vorn::SetDrawMode(mode); }
    void SetDrawBlendMode(int mode, int param) override { vorn::SetDrawBlendMode(mode, param); }
    void SetDrawBright(int r, int g, int b) override { vorn::SetDrawBright(r, g, b); }
    void DrawBox(int x1, int y1, int x2, int y2, int r, int g, int b) override {
        vorn::DrawBox(x1, y1, x2, y2, static_cast<int>(GetColorCode(r, g, b)), 1);
    }
    void DrawGraph(int x, int y, int graph, int trans) override { vorn::DrawGraph(x, y, graph, trans); }
    void DrawBlendGraph(int x, int y, int graph, int trans, int blendGraph, int borderParam,
                        int borderRange) override {
        vorn::DrawBlendGraph(x, y, graph, trans, blendGraph, borderParam, borderRange);
    }
    void FlipScreen() override { vorn::FlipScreen(); }
    void TransferBackScreenToWindow() override { vorn::TransferBackScreenToWindow(); }
    int SaveDrawScreenToFile(int x1, int y1, int x2, int y2, const std::string& file) override {
        return vorn::SaveDrawScreenToFile(x1, y1, x2, y2, file.c_str(), 9);
    }

    void SetFontSize(int size) override { vorn::SetFontSize(size); }
    void ChangeFontType(int type) override { vorn::ChangeFontType(type); }
    int StringWidth(const std::string& text) override {
        // The length is in bytes, not characters: a string of three two-byte characters passes 6.
        return GetDrawStringWidth(text.c_str(), static_cast<int>(text.size()), 0);
    }
    void DrawString(int x, int y, const std::string& text, int r, int g, int b) override {
        vorn::DrawString(x, y, text.c_str(), static_cast<int>(GetColorCode(r, g, b)), 0);
    }

    void SetMainWindowText(const std::string& text) override { vorn::SetMainWindowText(text.c_str()); }
    void SetWindowSizeExtendRate(double rate) override { vorn::SetWindowSizeExtendRate(rate); }
    void UsableDesktop(int* width, int* height) override {
        // The desktop without its panels, as a maximised window would see it.
        SDL_Rect usable{};
        // SDL is asked only once its video is running; before that, on a failed query or for an
        // empty area, the desktop state below supplies the size. Usable bounds of 1920 by 1040 are
        // returned as they are, while a width of 0 falls through.
        if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 &&
            usable.h > 0) {
            *width = usable.w;
            *height = usable.h;
            return;
        }
        GetDesktopState(width, height, nullptr);
    }
    void GetMousePoint(int* x, int* y) override { vorn::GetMousePoint(x, y); }
    int GetGraphNum() override { return vorn::GetGraphNum(); }
    void DeleteGraph(int graph) override { vorn::DeleteGraph(graph, 0); }
    void DeleteAllSounds() override { vorn::DeleteAllSounds(0); }
};

// Null means that no host has been set. The pointer is not owned, so a host passed to SetHost has
// to outlive its use.
std::atomic<Host*> installed{nullptr};

}  // namespace

std::unique_ptr<Host> MakeMediaHost() { return std::make_unique<MediaHost>(); }

Host& CurrentHost() {
    if (Host* h = installed.load()) return *h;
    // Built once, on the first call that finds no installed host, and kept until the process ends;
    // initialisation of a local static is thread-safe.
    static const std::unique_ptr<Host> media = MakeMediaHost();
    return *media;
}

// Passing null brings back the shared media host. References already obtained from CurrentHost
// keep pointing at the earlier host.
void SetHost(Host* host) { installed.store(host); }

}  // namespace vorn::app
