/*
 * Draws frames into the main window with SDL's renderer. Each Present finds the current window,
 * makes the renderer and texture if they are missing or no longer fit, writes the frame into the
 * texture and draws it. Those objects are kept between frames until Release drops them, and a
 * later Present builds them anew.
 */
#include "platform/ddraw/sdl_presenter.h"

#include <SDL.h>

#include <cstring>

#include "platform/window/window.h"

namespace vorn::ddraw {
namespace {

class SdlFramePresenter : public Presenter {
  public:
    bool Present(const Frame& frame) override {
        if (!frame.pixels || frame.width <= 0 || frame.height <= 0) return false;
        auto* window = static_cast<SDL_Window*>(window::Current().NativeHandle());
        if (!window) return false;
        // A renderer belongs to one window, so another window means starting over. On the first
        // frame the fields are still null and nothing is destroyed.
        if (window != window_) Release();
        if (!renderer_) {
            // The software renderer: no GL context is taken from the window,
            // and what it shows can be read back from the X server.
            renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
            if (!renderer_) return false;
            window_ = window;
        }
        // The texture matches the frame's size, not the window's; SDL_RenderCopy does the scaling.
        // After a failed creation texture_ is null, so the next frame tries again.
        if (!texture_ || frame.width != textureW_ || frame.height != textureH_) {
            if (texture_) SDL_DestroyTexture(texture_);
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STREAMING, frame.width, frame.height);
            if (!texture_) return false;
            SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
            textureW_ = frame.width;
            textureH_ = frame.height;
        }
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return false;
        auto* out = static_cast<uint8_t*>(pixels);
        const bool wide = FormatInfo(frame.format).bytes == 4;
        // Goes row by row because the locked texture's pitch is SDL's choice and need not equal
        // the frame's.
        for (int y = 0; y < frame.height; ++y) {
            const uint8_t* row = frame.pixels + size_t(y) * frame.pitch;
            uint8_t* dest = out + size_t(y) * pitch;
            // 32-bit frames already are the texture's layout (its alpha is not blended).
            if (wide) {
                std::memcpy(dest, row, size_t(frame.width) * 4);
            } else {
                ConvertRowToArgb(frame.format, row, reinterpret_cast<uint32_t*>(dest),
                                 frame.width);
            }
        }
        SDL_UnlockTexture(texture_);
        window::Rect r = window::Current().PresentRect();
        SDL_Rect target{r.left, r.top, r.Width(), r.Height()};
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        // Clearing first keeps the window black outside the present rectangle.
        SDL_RenderClear(renderer_);
        // An empty present rectangle becomes a null target, which SDL takes as the whole window.
        SDL_RenderCopy(renderer_, texture_, nullptr,
                       target.w > 0 && target.h > 0 ? &target : nullptr);
        SDL_RenderPresent(renderer_);
        return true;
    }

    void Release() override {
        // The texture goes first: destroying a renderer also frees its textures, which would leave
        // texture_ dangling.
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        texture_ = nullptr;
        renderer_ = nullptr;
        window_ = nullptr;
        textureW_ = textureH_ = 0;
    }

  private:
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureW_ = 0, textureH_ = 0;
};

}  // namespace

Presenter& SdlPresenter() {
    // Never deleted, so no SDL object is destroyed from here at exit; that is left to Release.
    static SdlFramePresenter* presenter = new SdlFramePresenter;
    return *presenter;
}

}  // namespace vorn::ddraw
