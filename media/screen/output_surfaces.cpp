// The output surfaces: the hardware screen (primary and back, or a flip
// chain in full screen), the software screen of MemImg images, the work
// surfaces and the Z buffer; their release, restore and presentation.
#include <cstring>

#include "media/base/log.h"
#include "media/screen/draw_2d.h"
#include "media/screen/draw_2d_state.h"
#include "media/screen/screen.h"
#include "media/system/library.h"
#include "media/system/window.h"
#include "platform/ddraw/presenter.h"
#include "platform/text/text.h"

namespace vorn {
namespace {

// Never returns, so a caller may use its result straight after the failure test. The messages are
// written as UTF-8 and converted to Shift_JIS before FatalErrorExit gets them.
[[noreturn]] void Fatal(const char* utf8) {
    FatalErrorExit(text::Sjis(utf8));
}

// Splits 0x00RRGGBB into channels (0x00FF8040 gives 255, 128 and 64) and packs them in the
// screen's format. The result fits only pixels of that format, which must be set up before the
// surfaces are made.
uint32_t BackgroundCode() {
    uint32_t c = Screen().backgroundColor;
    return GetColorFormatCode(&Screen().format, int((c >> 16) & 0xFF), int((c >> 8) & 0xFF),
                              int(c & 0xFF), 0);
}

// Never gives back null: a failed creation ends the program, so callers store the result untested.
// The fill uses BackgroundCode, so f must be the screen's own pixel format, as it is in every call
// here.
std::unique_ptr<ddraw::Surface> MakeSurface(int w, int h, ddraw::PixelFormat f, ddraw::Memory m,
                                            const char* fatal) {
    auto surface = Screen().object->CreateSurface(w, h, f, m);
    if (!surface) Fatal(fatal);
    surface->Fill(nullptr, BackgroundCode());
    return surface;
}

// A null surface also reads as SYSTEMMEMORY, so the log line does not prove that the surface
// exists.
const char* Where(const ddraw::Surface* s) {
    return s && s->Location() == ddraw::Memory::kVideo ? "VIDEOMEMORY" : "SYSTEMMEMORY";
}

// Packs the background in the image's own format, because the software images follow the requested
// depth, which may differ from the screen's depth that BackgroundCode packs for.
void FillImage(MemImg* image) {
    uint32_t c = Screen().backgroundColor;
    FillMemImg(image, nullptr,
               GetColorFormatCode(image->Format, int((c >> 16) & 0xFF), int((c >> 8) & 0xFF),
                                  int(c & 0xFF), 0));
}

// The software screen: front, back and Z MemImgs, the back one borrowing the
// back surface's memory when the formats agree.
void CreateSoftwareImages(int w, int h) {
    ScreenState& s = Screen();
    // 16 gives 5-6-5 images; every other value gives 32-bit ones.
    int requested = GetRequestedColorBitDepth();
    if (CreateScreenMemImg(&s.frontImg, w, h, requested == 16 ? kMemImg565 : kMemImgXrgb32) != 0)
        Fatal("プライマリサーフェス用の MEMIMG の作成に失敗しました\n");
    // Sharing memory needs the same pixel layout on both sides: requested 16 on a 5-6-5 screen
    // borrows, while requested 32 on a 16-bit screen gets an image of its own.
    bool borrow = DirectDrawInUse() && requested == s.bits &&
                  (s.colorType == kScreenColor565 ||
                   (s.colorType == kScreenColor888 && s.bits == 32)) &&
                  s.back;
    if (borrow) {
        ddraw::LockedRect locked;
        // The lock is kept after this function returns, because backImg goes on drawing through
        // locked.pixels. backBorrowed records it, and ReleaseMainSurfaces unlocks.
        if (s.back->Lock(nullptr, &locked) != ddraw::Result::kOk)
            Fatal("バックサーフェスのロックに失敗しました");
        ClearMemImg(&s.backImg);
        s.backImg.Pixels = locked.pixels;
        // The image is described over the surface's memory, so it must take the surface's pitch,
        // which can be wider than w pixels.
        if (CreateMemImg(&s.backImg, w, h, locked.pitch, 0,
                         requested == 16 ? kMemImg565 : kMemImgXrgb32, 0, 0, 0) != 0)
            Fatal("バックサーフェス用の MEMIMG の作成に失敗しました\n");
        s.backBorrowed = true;
    } else if (CreateScreenMemImg(&s.backImg, w, h, requested == 16 ? kMemImg565 : kMemImgXrgb32) !=
               0) {
        Fatal("バックサーフェス用の MEMIMG の作成に失敗しました\n");
    }
    if (CreateMemImg16(&s.zImg, w, h) != 0)
        Fatal("Ｚバッファサーフェス用の MEMIMG の作成に失敗しました\n");
    FillImage(&s.frontImg);
    FillImage(&s.backImg);
    s.softImages = true;
}

}  // namespace

int CreateOutputSurfaces() {
    ScreenState& s = Screen();
    // With DirectDraw, an existing primary means the old set was not released: ReleaseMainSurfaces
    // has to run before a new set is made.
    if (!s.noDirectDraw && (!s.object || PrimarySurface())) return -1;
    Log("出力画面用の DirectDrawSurface を作成します\n");
    LogTabAdd();
    int w, h;
    GetDrawScreenSize(&w, &h);
    const bool window = GetWindowModeFlag() != 0;
    const bool dd = DirectDrawInUse() != 0;
    // Software rendering on an 8-bit screen takes the hardware branch below. Here the surfaces
    // come before the images, since CreateSoftwareImages may borrow s.back.
    if (s.softRender && s.bits != 8) {
        if (dd) {
            s.primary = MakeSurface(w, h, s.pixelFormat, ddraw::Memory::kSystem,
                                    "プライマリサーフェスの作成に失敗しました");
            s.back = MakeSurface(w, h, s.pixelFormat, ddraw::Memory::kSystem,
                                 "バックサーフェスの作成に失敗しました");
        }
        CreateSoftwareImages(w, h);
    } else if (dd) {
        // Hardware drawing works at the screen's real depth, so the requested depth and the MemImg
        // depth are brought into line with it.
        s.requestedBits = s.bits;
        SetMemImgScreenColorDepth(s.bits);
        if (window) {
            s.primary = MakeSurface(w, h, s.pixelFormat, ddraw::Memory::kVideo,
                                    "プライマリサーフェスの作成に失敗しました");
            s.back = MakeSurface(w, h, s.pixelFormat, ddraw::Memory::kVideo,
                                 "バックサーフェスの作成に失敗しました");
        } else {
            s.chain = s.object->CreateFlipChain(w, h, s.pixelFormat);
            if (!s.chain) Fatal("プライマリサーフェスの作成に失敗しました");
            // Every buffer of the chain starts with the background.
            for (int i = 0; i < 3; ++i) {
                // Each flip brings another buffer to the back, so the same call fills a different
                // one in each round.
                s.chain->Back().Fill(nullptr, BackgroundCode());
                s.chain->Flip();
            }
        }
    }
    if (dd) {
        if (s.workSurfaceMode)
            s.work = MakeSurface(w, h, s.pixelFormat, ddraw::Memory::kVideo,
                                 "テンポラリプライマリサーフェスの作成に失敗しました");
        const char* messages[2] = {"作業用サーフェスの作成に失敗しました",
                                   "作業用サーフェス２の作成に失敗しました"};
        for (int i = 0; i < 2; ++i) {
            s.sysWork[i] = MakeSurface(w, h, s.pixelFormat, ddraw::Memory::kSystem, messages[i]);
            // Pixel value 0 is the transparent one when these two surfaces are the source of a
            // colour-keyed blit.
            s.sysWork[i]->SetColorKey(0);
        }
        // Made without MakeSurface: a colour fill has no meaning for depth values, and a failure
        // here is reported as -1 instead of ending the program. The early return takes back the
        // log indent itself.
        s.zBuffer = s.object->CreateSurface(w, h, ddraw::PixelFormat::kZ16, ddraw::Memory::kVideo);
        if (!s.zBuffer) {
            Log("Ｚバッファの作成に失敗しました\n");
            LogTabSub();
            return -1;
        }
    }
    Log("各スクリーンメモリの配置位置\n");
    if (s.softImages) {
        Log("PrimaryBuffer : SYSTEMMEMORY( MEMIMG ) ");
        Log("BaskBuffer : SYSTEMMEMORY( MEMIMG ) ");
    } else {
        LogFmtAdd("PrimaryBuffer : %s  ", Where(PrimarySurface()));
        LogFmtAdd("BaskBuffer : %s  ", Where(BackSurface()));
    }
    LogTabSub();
    Log("出力画面用の DirectDrawSurface の作成は正常に終了しました\n");
    return 0;
}

void ReleaseMainSurfaces() {
    ScreenState& s = Screen();
    // Must come before the resets below, while the locked surface still exists.
    if (s.backBorrowed && s.back) s.back->Unlock();
    // Read before the resets and used only for the log, which stays silent when there was nothing
    // to release.
    bool any = s.chain || s.primary || s.back;
    s.zBuffer.reset();
    if (any) Log("メインサーフェスを破棄をします... 完了しました\n");
    s.chain.reset();
    s.back.reset();
    s.primary.reset();
    s.work.reset();
    s.work320.reset();
    s.sysWork[0].reset();
    s.sysWork[1].reset();
    if (s.softImages) {
        // A borrowed back image frees nothing of the surface it lived in.
        ReleaseMemImg(&s.frontImg);
        ReleaseMemImg(&s.backImg);
        ReleaseMemImg(&s.zImg);
        // Clearing the flags along with what they describe lets this function run again without a
        // second unlock or a second release.
        s.softImages = false;
    }
    s.backBorrowed = false;
    s.frontBehind = false;
}

int RestoreMainSurfaces() {
    ScreenState& s = Screen();
    if (!s.object) return -1;
    ddraw::Surface* surfaces[] = {PrimarySurface(), s.work.get(), s.work320.get(), BackSurface(),
                                  s.zBuffer.get()};
    // Absent surfaces are skipped, so this works for window, full-screen and software set-ups
    // alike. The sysWork pair is left out because it lives in system memory.
    for (ddraw::Surface* surface : surfaces)
        if (surface && surface->IsLost()) surface->Restore();
    return 0;
}

void BringFrontScreenUpToDate(bool always) {
    ScreenState& s = Screen();
    ddraw::Surface* front = GetDrawTargetSurface();
    ddraw::Surface* back = BackSurface();
    // Without always, the copy happens only if the device has shown frames that the front lacks.
    // The flag is cleared only by a successful copy, so a failed one is tried again on the next
    // call.
    if (!front || !back || (!always && !s.frontBehind)) return;
    // Keeps the back screen's picture across the flip.
    if (front->BltFast(0, 0, *back, nullptr, false) == ddraw::Result::kOk) s.frontBehind = false;
}

int ShowFrontScreen(int copyBack) {
    ScreenState& s = Screen();
    ddraw::Frame frame;
    if (s.softImages) {
        // The copy goes from back to front, so the back image keeps its picture for the next
        // frame.
        if (copyBack) BltMemImg(&s.frontImg, &s.backImg, nullptr, 0, 0);
        const MemImg& f = s.frontImg;
        frame = {f.Pixels, f.Width, f.Height, f.Pitch,
                 f.FormatIndex == kMemImg565 ? ddraw::PixelFormat::kR5G6B5
                                             : ddraw::PixelFormat::kX8R8G8B8};
    } else {
        ddraw::Surface* front = GetDrawTargetSurface();
        if (!front) return -1;
        // The 3D device shows the back screen itself; the front surface then
        // lags behind the window until something uses it.
        ddraw::Surface* back = BackSurface();
        ddraw::SurfaceMirror* mirror = back ? back->Mirror().get() : nullptr;
        // With copyBack 0 and the front screen as draw target, the back screen is not the picture
        // wanted, so the device is passed over. If Present declines, control falls through to the
        // copy path below.
        if (mirror && (copyBack || Draw2D().target != kDrawScreenFront) && mirror->Present()) {
            s.frontBehind = true;
            if (copyBack) ++s.frameCounter;
            return 0;
        }
        // Frames shown earlier by the device never reached the front surface, so a plain repaint
        // must fetch them too, or it would show an older picture.
        if (copyBack || s.frontBehind) BringFrontScreenUpToDate(true);
        frame = {front->Pixels(), front->Width(), front->Height(), front->Pitch(),
                 front->Format()};
    }
    // A failed present returns before the counter moves, so only frames handed over successfully
    // are counted on this path.
    if (!ddraw::CurrentPresenter().Present(frame)) return -1;
    // A repaint of the same picture is not a new frame.
    if (copyBack) ++s.frameCounter;
    return 0;
}

}  // namespace vorn
