#include "tests/support/jpeg_writer.h"

#include "tests/support/picture_pixels.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace vorn::test {

std::string BuildJpeg(const JpegLayout& layout, const std::function<const uint8_t*(int)>& row) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = JDIMENSION(layout.width);
    cinfo.image_height = JDIMENSION(layout.height);
    cinfo.input_components = layout.components;
    cinfo.in_color_space = layout.input;
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, layout.stored);
    jpeg_set_quality(&cinfo, layout.quality, TRUE);
    if (layout.progressive) jpeg_simple_progression(&cinfo);
    cinfo.arith_code = layout.arithmetic ? TRUE : FALSE;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[1] = {const_cast<JSAMPROW>(row(int(cinfo.next_scanline)))};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string bytes(reinterpret_cast<char*>(out), size);
    std::free(out);
    return bytes;
}

std::string BuildFlatJpeg(int width, int height, uint8_t grey, bool arithmetic) {
    const std::vector<uint8_t> row(size_t(width), grey);
    return BuildJpeg({.width = width, .height = height, .arithmetic = arithmetic},
                     [&](int) { return row.data(); });
}

std::string BuildPhotoJpeg(int width, int height, uint32_t seed, int quality) {
    const std::vector<uint32_t> pixels = PhotoPixels(width, height, seed);
    std::vector<uint8_t> rgb(pixels.size() * 3);
    for (size_t i = 0; i < pixels.size(); ++i)
        for (int c = 0; c < 3; ++c) rgb[i * 3 + size_t(c)] = uint8_t(pixels[i] >> (16 - 8 * c));
    JpegLayout layout;
    layout.width = width;
    layout.height = height;
    layout.components = 3;
    layout.input = JCS_RGB;
    layout.stored = JCS_YCbCr;
    layout.quality = quality;
    return BuildJpeg(layout, [&](int y) { return rgb.data() + size_t(y) * size_t(width) * 3; });
}

}  // namespace vorn::test
