// Loading a 2048 x 2048 PNG and JPEG through our loaders (the file function
// table, the loader table, the stream callbacks) against each library's own
// plain read of the same file: libpng's simplified read into BGR and
// libjpeg's decompression from a stdio file into RGB rows.
#include <benchmark/benchmark.h>
#include <png.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "bench/support/ratio.h"
#include "media/file/file.h"
#include "media/image/base_image.h"
#include "media/image/image_io.h"

namespace {

constexpr int kSide = 2048;

// A picture with smooth areas, edges and some noise, as game art has.
struct Files {
    std::string folder, png, jpeg;
    // Paints one picture and saves it in both formats, so the PNG and JPEG benchmarks decode the
    // same content. Any failure aborts, since the benchmarks need both files.
    Files() {
        char tmpl[] = "/tmp/vorn-bench-image-XXXXXX";
        if (!::mkdtemp(tmpl)) std::abort();
        folder = tmpl;
        png = folder + "/big.png";
        jpeg = folder + "/big.jpg";
        vorn::BaseImage image{};
        if (vorn::CreateRGB24BaseImage(kSide, kSide, &image) != 0) std::abort();
        uint32_t noise = 1;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                // A linear congruential step in uint32_t, where wrapping around is well defined.
                // It starts from 1, so the noise is the same on each run.
                noise = noise * 1103515245 + 12345;
                // Takes the top four bits, 0 to 15, as the low bits of such a generator repeat
                // quickly. The first step gives 1,103,527,590, so n is 4.
                const int n = int(noise >> 28);
                // Splits the picture into squares of 256 pixels and fills those whose column and
                // row add up to a multiple of 3. Pixel (0, 0) is in one and becomes 200, 44, 0.
                const bool box = ((x / 256) + (y / 256)) % 3 == 0;
                // Rows are found through Pitch because it may be larger than the width times 3.
                uint8_t* p = image.Pixels.get() + size_t(y) * image.Pitch + size_t(x) * 3;
                // Near the right edge the gradient plus noise can pass 255 and wraps: 255 + 15 =
                // 270 is stored as 14.
                p[0] = uint8_t(box ? 200 : x / 8 + n);
                p[1] = uint8_t(box ? 40 + n : y / 8);
                p[2] = uint8_t((x + y) / 16);
            }
        if (vorn::SavePngImage(png.c_str(), &image, -1) != 0) std::abort();
        if (vorn::SaveJpegImage(jpeg.c_str(), &image, 90, 0) != 0) std::abort();
        vorn::ReleaseBaseImageBody(&image);
        // Has to be installed before LoadOurs opens a file. Its callers get the path from
        // GetFiles(), which guarantees that order.
        vorn::SetFileFunctionTable(&vorn::PlainFileFunctions());
    }
    ~Files() {
        ::unlink(png.c_str());
        ::unlink(jpeg.c_str());
        ::rmdir(folder.c_str());
    }
};

Files& GetFiles() {
    static Files f;
    return f;
}

void LoadOurs(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        vorn::BaseImage image{};
        // The memory pointer is null and its size 0, so the image comes from the path.
        if (vorn::LoadImageFromFileOrMemory(path.c_str(), nullptr, 0, 0, &image) != 0)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(image.Pixels);
        // Each pass allocates and releases its own image inside the timed loop, while the plain
        // library reads reuse one buffer made before theirs.
        vorn::ReleaseBaseImageBody(&image);
    }
}

void BM_PngOurs(benchmark::State& state) { LoadOurs(state, GetFiles().png); }
BENCHMARK(BM_PngOurs)->Unit(benchmark::kMillisecond);

void BM_PngSimplified(benchmark::State& state) {
    std::vector<uint8_t> pixels(size_t(kSide) * kSide * 3);
    for (auto _ : state) {
        png_image image{};
        // libpng checks the version in the begin call, so it must be set first; the other fields
        // have to start at zero.
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, GetFiles().png.c_str())) {
            state.SkipWithError("begin failed");
            break;
        }
        // The begin call has read only the header. The output format must be chosen between it and
        // the finish call, which converts to it while decoding.
        image.format = PNG_FORMAT_BGR;
        // A row stride of 0 lets libpng use the tightest one, 2048 * 3 = 6,144 bytes, which is
        // what the buffer was sized for.
        if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_PngSimplified)->Unit(benchmark::kMillisecond);
VORN_BENCH_RATIO("BM_PngOurs", "BM_PngSimplified", "2048x2048 PNG: our loader vs png_image read");

void BM_JpegOurs(benchmark::State& state) { LoadOurs(state, GetFiles().jpeg); }
BENCHMARK(BM_JpegOurs)->Unit(benchmark::kMillisecond);

void BM_JpegPlain(benchmark::State& state) {
    std::vector<uint8_t> pixels(size_t(kSide) * kSide * 3);
    for (auto _ : state) {
        FILE* file = std::fopen(GetFiles().jpeg.c_str(), "rb");
        if (!file) {
            state.SkipWithError("open failed");
            break;
        }
        jpeg_decompress_struct cinfo;
        jpeg_error_mgr error;
        // Set before jpeg_create_decompress, which may already report errors through it. The
        // standard handler ends the process on a fatal error, so the calls below need no result
        // checks.
        cinfo.err = jpeg_std_error(&error);
        jpeg_create_decompress(&cinfo);
        jpeg_stdio_src(&cinfo, file);
        jpeg_read_header(&cinfo, TRUE);
        jpeg_start_decompress(&cinfo);
        while (cinfo.output_scanline < cinfo.output_height) {
            // output_scanline counts the rows already delivered and so is also the index of the
            // next: after 10 rows the offset is 10 * 6,144 = 61,440. jpeg_read_scanlines advances
            // it, which ends the loop.
            JSAMPROW row = pixels.data() + size_t(cinfo.output_scanline) * kSide * 3;
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        // Allowed only once all rows have been read; stopping earlier would be an error in
        // libjpeg.
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        // libjpeg does not close the file it reads from, so it is closed here, after the decoder
        // that refers to it is gone.
        std::fclose(file);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_JpegPlain)->Unit(benchmark::kMillisecond);
VORN_BENCH_RATIO("BM_JpegOurs", "BM_JpegPlain", "2048x2048 JPEG: our loader vs libjpeg decompress");

}  // namespace
