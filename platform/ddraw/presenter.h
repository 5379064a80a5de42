// Shows the front screen in the main window. The real backend copies the
// frame into an SDL streaming texture (converting 16-bit frames to 32 bits
// on the way) and draws it over the window's present rectangle, so the
// window's magnification scales it. Tests install FakePresenter, which keeps
// what it was shown.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ddraw/surface.h"

namespace vorn::ddraw {

struct Frame {
    const uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
    PixelFormat format = PixelFormat::kX8R8G8B8;
};

// One row of a frame as 0xFFRRGGBB words; 5- and 6-bit channels are widened
// by repeating their top bits, so white stays white. Formats that are not
// colours (kA8, kZ16) give grey levels of their value.
void ConvertRowToArgb(PixelFormat format, const uint8_t* source, uint32_t* dest, int count);

class Presenter {
  public:
    virtual ~Presenter() = default;
    // False when the frame is empty or there is nothing to show it in.
    virtual bool Present(const Frame& frame) = 0;
    // Lets go of what was made for the window (before the window goes).
    virtual void Release() = 0;
};

// The SDL presenter unless a test installed another.
Presenter& CurrentPresenter();
void InstallPresenter(Presenter* presenter);

class FakePresenter : public Presenter {
  public:
    bool Present(const Frame& frame) override;
    void Release() override { ++releases_; }

    int Presents() const { return presents_; }
    int Releases() const { return releases_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // 0xFFRRGGBB of the last frame shown.
    uint32_t Pixel(int x, int y) const { return argb_[size_t(y) * width_ + x]; }

  private:
    int presents_ = 0, releases_ = 0;
    int width_ = 0, height_ = 0;
    std::vector<uint32_t> argb_;
};

class ScopedPresenter {
  public:
    explicit ScopedPresenter(Presenter& p) { InstallPresenter(&p); }
    ~ScopedPresenter() { InstallPresenter(nullptr); }
    ScopedPresenter(const ScopedPresenter&) = delete;
    ScopedPresenter& operator=(const ScopedPresenter&) = delete;
};

}  // namespace vorn::ddraw
