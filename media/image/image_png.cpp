// PNG through libpng: the loader reads through the image stream, the writers
// encode in memory and write the file whole.
//
// libpng reports errors by longjmp back to the setjmp of the decoding
// function, so those functions hold only plain data: everything they
// allocate lives in a job record owned by the caller, whose frame the jump
// does not leave.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "media/base/memory.h"
#include "media/image/image_io.h"
#include "media/image/image_reader.h"
#include "media/image/image_rows.h"
#include "platform/fs/fs.h"

namespace vorn {
namespace {

// Largest possible expansion of deflate data (258 bytes from two bits).
constexpr uint64_t kMaxInflateRatio = 1032;

// The bytes deflate codes for the rows: a filter byte before the packed
// samples of each row of each pass.
uint64_t CodedBytes(uint32_t width, uint32_t height, int bitsPerPixel, bool interlaced) {
    uint64_t bytes = 0;
    for (int pass = 0; pass < (interlaced ? 7 : 1); ++pass) {
        const uint64_t columns = interlaced ? PNG_PASS_COLS(width, pass) : width;
        const uint64_t rows = interlaced ? PNG_PASS_ROWS(height, pass) : height;
        if (columns > 0) bytes += rows * (1 + (columns * uint64_t(bitsPerPixel) + 7) / 8);
    }
    return bytes;
}

// The read state: the stream, the bytes left of it counted from where the
// decoding started, and a buffer so libpng's many small reads do not each
// reach the stream.
struct PngReadState {
    ImageStream source;
    uint64_t remaining;  // bytes libpng may still read
    uint64_t unread;     // bytes not yet taken from the stream
    size_t begin, end;
    uint8_t buffer[64 * 1024];
};

void ReadPngStreamData(png_structp png, png_bytep data, size_t length) {
    auto* s = static_cast<PngReadState*>(png_get_io_ptr(png));
    if (s->remaining < length) png_error(png, "Read Error");
    s->remaining -= length;
    while (length > 0) {
        if (s->begin == s->end) {
            const size_t want = size_t(std::min<uint64_t>(sizeof s->buffer, s->unread));
            const size_t got = StreamReadBytes(s->source.ops, s->source.stream, s->buffer, want);
            if (got == 0) png_error(png, "Read Error");
            s->unread -= got;
            s->begin = 0;
            s->end = got;
        }
        const size_t n = std::min(length, s->end - s->begin);
        std::memcpy(data, s->buffer + s->begin, n);
        s->begin += n;
        data += n;
        length -= n;
    }
}

void SetPngReadCallback(png_structp png, PngReadState* state, const ImageStream& source) {
    ImageReader r(source);
    const int64_t start = r.Tell(), size = r.Size();
    state->source = source;
    state->remaining = state->unread = start >= 0 && size > start ? uint64_t(size - start) : 0;
    state->begin = state->end = 0;
    png_set_read_fn(png, state, ReadPngStreamData);
}

[[noreturn]] void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

struct PngReadJob {
    PngReadState* state;
    const ImageStream* source;
    png_structp png;
    png_infop info;
    PixelBuffer pixels;
    std::unique_ptr<png_bytep[]> rows;
    ColorFormat format;
    int width, height, pitch;
};

void FreeReadJob(PngReadJob* job) {
    if (job->png) png_destroy_read_struct(&job->png, job->info ? &job->info : nullptr, nullptr);
    job->pixels.reset();
    job->rows.reset();
}

int DecodePng(PngReadJob* job) {
    job->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, job, PngError, PngWarning);
    if (!job->png) return -1;
    job->info = png_create_info_struct(job->png);
    if (!job->info) {
        FreeReadJob(job);
        return -1;
    }
    if (setjmp(png_jmpbuf(job->png))) {
        FreeReadJob(job);
        return -1;
    }
    png_structp png = job->png;
    png_infop info = job->info;
    SetPngReadCallback(png, job->state, *job->source);
#ifdef VORN_FUZZING
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    // The loader takes the header, palette, transparency and image data
    // only: libpng skips every other chunk as it comes, holding none of it,
    // so that a length a text chunk claims costs nothing.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_sig_bytes(png, 0);
    png_read_info(png, info);
    png_uint_32 width, height;
    int bitDepth, colorType, interlace;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    // Rows come out at 4 bytes a pixel at most.
    if (!PictureWithinLimit("PNG", width, height, 0)) png_error(png, "Too large");
    // Every row comes from the image data, which deflate inflates at most
    // kMaxInflateRatio times: a picture whose rows the rest of the stream
    // could not hold is refused before its pixels (up to 32 times the
    // rows once expanded) are allocated, and named larger than its data
    // could code when more pixels would lack data than may stay uncoded.
    const uint64_t coded = CodedBytes(width, height, png_get_bit_depth(png, info) * png_get_channels(png, info),
                                      interlace != PNG_INTERLACE_NONE);
    const uint64_t inflated = std::min(job->state->remaining, UINT64_MAX / kMaxInflateRatio) * kMaxInflateRatio;
    if (!PictureDataCouldFill("PNG", width, height, CodablePixels(uint64_t(width) * height, inflated, coded)) ||
        inflated < coded)
        png_error(png, "Too large");

    png_set_strip_16(png);
    png_set_packing(png);
    png_set_packswap(png);
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    const bool expand = (colorType == PNG_COLOR_TYPE_GRAY && bitDepth <= 8) || transparency;
    if (expand) png_set_expand(png);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    const int channels = png_get_channels(png, info);
    if (rowBytes > size_t(INT32_MAX) || width > uint32_t(INT32_MAX) || height > uint32_t(INT32_MAX))
        png_error(png, "Too large");
    job->pixels = AllocImagePixels(int(width), int(height), int(rowBytes), channels, false);
    job->rows.reset(new (std::nothrow) png_bytep[height]);
    if (!job->pixels || !job->rows) png_error(png, "Out of memory");
    for (png_uint_32 y = 0; y < height; ++y) job->rows[y] = job->pixels.get() + size_t(y) * rowBytes;
    png_read_image(png, job->rows.get());
    png_read_end(png, nullptr);

    ColorFormat& f = job->format;
    if (colorType == PNG_COLOR_TYPE_PALETTE && !expand) {
        SetupPalette8ColorFormat(&f);
        png_colorp entries = nullptr;
        int count = 0;
        if (png_get_PLTE(png, info, &entries, &count) & PNG_INFO_PLTE)
            for (int i = 0; i < std::min(count, 256); ++i)
                f.Palette[i] = uint32_t(entries[i].red) << 16 | uint32_t(entries[i].green) << 8 |
                               entries[i].blue;
    } else if (colorType != PNG_COLOR_TYPE_GRAY && colorType != PNG_COLOR_TYPE_GRAY_ALPHA) {
        if (channels == 4)
            SetupARGB32ColorFormat(&f);
        else
            SetupRGB24ColorFormat(&f);
    } else if (rowBytes < size_t(width) * 2) {
        SetupGrayPaletteFormat(&f);
    } else {
        // Grey and alpha: the grey byte in all three channels, the alpha
        // byte left unread.
        CreateColorFormatFromMaskBody(&f, 16, 0xFF, 0xFF, 0xFF, 0);
    }
    job->width = int(width);
    job->height = int(height);
    job->pitch = int(rowBytes);
    png_destroy_read_struct(&job->png, &job->info, nullptr);
    job->rows.reset();
    return 0;
}

// ---- writing ----

struct PngWriteJob {
    const BaseImage* image;
    const BaseImage* alphaImage;
    int channels;
    int level;
    png_structp png;
    png_infop info;
    RgbRows rows;
    std::unique_ptr<uint8_t, CFree> out;  // grown with realloc
    size_t outSize, outCapacity;
};

void WritePngData(png_structp png, png_bytep data, size_t length) {
    auto* job = static_cast<PngWriteJob*>(png_get_io_ptr(png));
    if (job->outCapacity - job->outSize < length) {
        size_t capacity = std::max(job->outCapacity * 2, job->outSize + length + 4096);
        auto* grown = static_cast<uint8_t*>(std::realloc(job->out.get(), capacity));
        if (!grown) png_error(png, "Write Error");
        (void)job->out.release();  // realloc has taken it over
        job->out.reset(grown);
        job->outCapacity = capacity;
    }
    std::memcpy(job->out.get() + job->outSize, data, length);
    job->outSize += length;
}

void FlushPngData(png_structp) {}

void FreeWriteJob(PngWriteJob* job) {
    if (job->png) png_destroy_write_struct(&job->png, job->info ? &job->info : nullptr);
    job->rows = RgbRows{};
}

int EncodePng(PngWriteJob* job) {
    job->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, job, PngError, PngWarning);
    if (!job->png) return -1;
    job->info = png_create_info_struct(job->png);
    if (!job->info) {
        FreeWriteJob(job);
        return -1;
    }
    if (setjmp(png_jmpbuf(job->png))) {
        FreeWriteJob(job);
        return -1;
    }
    png_structp png = job->png;
    const BaseImage* image = job->image;
    png_set_write_fn(png, job, WritePngData, FlushPngData);
    png_set_filter(png, 0, PNG_ALL_FILTERS);
    png_set_compression_level(png, job->level);
    png_set_IHDR(png, job->info, png_uint_32(image->Width), png_uint_32(image->Height), 8,
                 job->channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, job->info);
    png_write_image(png, job->rows.rows.get());
    png_write_end(png, job->info);
    FreeWriteJob(job);
    return 0;
}

int WritePng(const char* fileName, const BaseImage* image, const BaseImage* alphaImage,
             bool keepAlpha, int level) {
    if (!fileName || !IsWritableImage(image)) return -1;
    PngWriteJob job{};
    job.image = image;
    job.alphaImage = alphaImage && alphaImage->Pixels ? alphaImage : nullptr;
    job.channels = keepAlpha && (job.alphaImage || image->Format.AlphaWidth) ? 4 : 3;
    job.level = level < 0 ? -1 : std::min(level, 9);
    if (!BuildRgbRows(*image, job.alphaImage, job.channels, &job.rows)) return -1;
    int result = EncodePng(&job);
    if (result == 0 && !fs::WriteFileAtomic(fileName, job.out.get(), job.outSize)) result = -1;
    return result;
}

}  // namespace

int LoadPngImage(const ImageStream& source, BaseImage* image) {
    // Most files offered are not PNG: a look at the signature spares the
    // decoder's set-up.
    uint8_t signature[8];
    ImageReader r(source);
    const int64_t start = r.Tell();
    if (start < 0 || !r.ReadExact(signature, sizeof signature) ||
        png_sig_cmp(signature, 0, sizeof signature) != 0 || !r.Seek(start))
        return -1;
    auto state = std::make_unique<PngReadState>();
    PngReadJob job{};
    job.state = state.get();
    job.source = &source;
    if (DecodePng(&job) != 0) return -1;
    SetBaseImage(image, job.format, job.width, job.height, job.pitch, std::move(job.pixels));
    return 0;
}

int SavePngImage(const char* fileName, const BaseImage* image, int compressionLevel) {
    return WritePng(fileName, image, nullptr, false, compressionLevel);
}

int SavePngImageWithAlpha(const char* fileName, const BaseImage* image,
                          const BaseImage* alphaImage, int compressionLevel) {
    return WritePng(fileName, image, alphaImage, true, compressionLevel);
}

}  // namespace vorn
