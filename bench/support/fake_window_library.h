// The library started on a 640 x 480 x 32 software screen over the window
// double, for benchmarks that draw through the library's own entries.
#pragma once

#include <memory>

#include "media/base/hooks.h"
#include "media/graphics/graph_create.h"
#include "media/image/base_image.h"
#include "media/media.h"
#include "platform/window/fake_window.h"

namespace vorn::bench {

class FakeWindowLibrary {
public:
    FakeWindowLibrary() {
        scoped_ = std::make_unique<window::ScopedWindowSystem>(fake_);
        fake_.SetDesktop({1280, 1024, 32});
        Hooks() = LibraryHooks{};
        InstallMediaHooks();
        ChangeWindowMode(1);
        SetUseDirectDrawFlag(0);
        SetScreenMode(640, 480, 32);
        started_ = LibraryInit() == 0;
        if (started_) SetDrawScreen(-2);
    }
    ~FakeWindowLibrary() {
        if (started_) LibraryEnd();
        Hooks() = LibraryHooks{};
    }
    FakeWindowLibrary(const FakeWindowLibrary&) = delete;
    FakeWindowLibrary& operator=(const FakeWindowLibrary&) = delete;

    bool Started() const { return started_; }

private:
    window::FakeWindowSystem fake_;
    std::unique_ptr<window::ScopedWindowSystem> scoped_;
    bool started_ = false;
};

// A w x h graph whose opaque pixels come from `pixel(x, y)` as {r, g, b}.
template <class Pixel>
int MakeGraph(int w, int h, Pixel pixel) {
    BaseImage image{};
    CreateXRGB32BaseImageBody(w, h, &image);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto [r, g, b] = pixel(x, y);
            SetBaseImagePixel(&image, x, y, r, g, b, 255);
        }
    const int handle = CreateGraphFromBaseImage(&image);
    ReleaseBaseImageBody(&image);
    return handle;
}

}  // namespace vorn::bench
