/*
 * Checks images before they are encoded and unpacks their pixels into packed 8-bit rows with one
 * pointer per row. BuildRgbRows repeats none of the checks and turns width and height straight
 * into allocation sizes, so IsWritableImage must have accepted the image first.
 */
#include "media/image/image_rows.h"

#include <new>

namespace vorn {

bool IsWritableImage(const BaseImage* image) {
    return image && image->Pixels && image->Width > 0 && image->Height > 0 &&
           image->Format.PixelBytes >= 1 && image->Format.PixelBytes <= 4 &&
           int64_t(image->Width) * image->Format.PixelBytes <= image->Pitch;
}

bool BuildRgbRows(const BaseImage& image, const BaseImage* alphaImage, int channels, RgbRows* out) {
    const size_t row = size_t(image.Width) * size_t(channels);
    out->data.reset(new (std::nothrow) uint8_t[row * size_t(image.Height)]);
    out->rows.reset(new (std::nothrow) uint8_t*[size_t(image.Height)]);
    if (!out->data || !out->rows) {
        *out = RgbRows{};
        return false;
    }
    // An image without alpha bits keeps a at 255 unless alphaImage supplies a value.
    const bool ownAlpha = image.Format.AlphaWidth != 0;
    for (int y = 0; y < image.Height; ++y) {
        uint8_t* d = out->data.get() + size_t(y) * row;
        out->rows[y] = d;
        for (int x = 0; x < image.Width; ++x, d += channels) {
            int r = 0, g = 0, b = 0, a = 255;
            GetBaseImagePixel(&image, x, y, &r, &g, &b, ownAlpha ? &a : nullptr);
            // Runs after the image's own alpha is read, so alphaImage wins; where its pixel cannot
            // be read, the result is opaque.
            if (alphaImage && GetBaseImagePixel(alphaImage, x, y, &a, nullptr, nullptr, nullptr) != 0)
                a = 255;
            d[0] = uint8_t(r);
            d[1] = uint8_t(g);
            d[2] = uint8_t(b);
            if (channels == 4) d[3] = uint8_t(a);
        }
    }
    return true;
}

}  // namespace vorn
