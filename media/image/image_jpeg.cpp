// JPEG through libjpeg: the loader reads through the image stream with its
// own source manager, the writer encodes in memory and writes the file whole.
//
// libjpeg reports errors through error_exit, which jumps back to the setjmp
// of the decoding function; as with PNG, those functions hold only plain
// data and their allocations live in a job record owned by the caller, whose
// frame the jump does not leave.
#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include <jpeglib.h>
// jerror.h needs jpeglib.h first.
#include <jerror.h>

#include "media/base/load_report.h"
#include "media/base/memory.h"
#include "media/image/image_io.h"
#include "media/image/image_reader.h"
#include "media/image/image_rows.h"
#include "platform/fs/fs.h"
#include "platform/video/video.h"

namespace vorn {
namespace {

// Reads in large blocks: each read through the file function table costs a
// few calls of its own.
constexpr size_t kSourceBuffer = 64 * 1024;

struct JpegError {
    jpeg_error_mgr manager;
    jmp_buf jump;
};

[[noreturn]] void JpegErrorExit(j_common_ptr cinfo) {
    (*cinfo->err->output_message)(cinfo);
    longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}
// Messages never reach the caller or the terminal.
void JpegOutputMessage(j_common_ptr) {}

void InitJpegError(JpegError* error) {
    jpeg_std_error(&error->manager);
    error->manager.error_exit = JpegErrorExit;
    error->manager.output_message = JpegOutputMessage;
}

// The source manager over an image stream.
struct JpegStreamSource {
    jpeg_source_mgr manager;
    ImageStream source;
    uint64_t size;    // bytes of the stream from where decoding started
    uint64_t unread;  // of them not read yet
    bool started;     // anything read yet
    JOCTET* buffer;
};

const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

void InitSource(j_decompress_ptr cinfo) {
    reinterpret_cast<JpegStreamSource*>(cinfo->src)->started = false;
}

boolean FillInputBuffer(j_decompress_ptr cinfo) {
    auto* s = reinterpret_cast<JpegStreamSource*>(cinfo->src);
    const size_t want = size_t(std::min<uint64_t>(kSourceBuffer, s->unread));
    const size_t got = want ? StreamReadBytes(s->source.ops, s->source.stream, s->buffer, want) : 0;
    if (got == 0) {
        if (!s->started) ERREXIT(cinfo, JERR_INPUT_EMPTY);
        // A file cut short ends as if its end-of-image marker were there.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        s->manager.next_input_byte = kEndOfImage;
        s->manager.bytes_in_buffer = 2;
        return TRUE;
    }
    s->unread -= got;
    s->started = true;
    s->manager.next_input_byte = s->buffer;
    s->manager.bytes_in_buffer = got;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
    if (count <= 0) return;
    jpeg_source_mgr* m = cinfo->src;
    while (count > long(m->bytes_in_buffer)) {
        count -= long(m->bytes_in_buffer);
        (*m->fill_input_buffer)(cinfo);
    }
    m->next_input_byte += count;
    m->bytes_in_buffer -= size_t(count);
}

void TermSource(j_decompress_ptr) {}

void SetJpegStreamSource(j_decompress_ptr cinfo, const ImageStream& source) {
    if (!cinfo->src) {
        auto* s = static_cast<JpegStreamSource*>((*cinfo->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(JpegStreamSource)));
        s->buffer = static_cast<JOCTET*>((*cinfo->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kSourceBuffer));
        cinfo->src = &s->manager;
    }
    auto* s = reinterpret_cast<JpegStreamSource*>(cinfo->src);
    ImageReader r(source);
    const int64_t start = r.Tell(), size = r.Size();
    s->source = source;
    s->size = s->unread = start >= 0 && size > start ? uint64_t(size - start) : 0;
    s->manager.init_source = InitSource;
    s->manager.fill_input_buffer = FillInputBuffer;
    s->manager.skip_input_data = SkipInputData;
    s->manager.resync_to_restart = jpeg_resync_to_restart;
    s->manager.term_source = TermSource;
    s->manager.bytes_in_buffer = 0;
    s->manager.next_input_byte = nullptr;
}

// Every block of an arithmetic-coded scan takes a decision at least; each
// decision shrinks the coder's interval (32768 to 65535) by 1 at least, so
// at most 32768 of them pass before it emits a bit.
constexpr uint64_t kArithmeticBlocksPerBit = 32768;

// Whether the data left after the headers could code the picture. With
// Huffman coding the DC difference of every block takes a bit of code at
// least (in a baseline scan its end of block another); arithmetic coding
// takes a decision for each block, a flat one of them in a few bytes at any
// size.
bool JpegDataCouldFill(j_decompress_ptr cinfo) {
    const auto* s = reinterpret_cast<const JpegStreamSource*>(cinfo->src);
    uint64_t blocks = 0;
    for (int c = 0; c < cinfo->num_components; ++c)
        blocks += uint64_t(cinfo->comp_info[c].width_in_blocks) * cinfo->comp_info[c].height_in_blocks;
    const uint64_t bits = (s->unread + s->manager.bytes_in_buffer) * 8;
    const uint64_t codable = cinfo->arith_code ? bits * kArithmeticBlocksPerBit : bits;
    const uint64_t width = cinfo->output_width, height = cinfo->output_height;
    return PictureDataCouldFill("JPEG", width, height, CodablePixels(width * height, codable, blocks));
}

// Each scan of a JPEG is a pass over the blocks of its components, however
// few bytes it holds (a flat band of a thousand blocks codes in two). A scan
// that codes coefficients, or bits of them, that no earlier scan coded is
// one of at most 64 x 14 a component can have (every coefficient alone, its
// first scan at bit 13 and one for each bit below), so every scan an
// encoder writes is taken. A scan that codes again what earlier ones coded
// adds nothing: such scans may pass over as many blocks as the file has
// bytes, beyond those of a 2048 x 2048 picture, the pixels a picture may
// leave uncoded. libjpeg's progress monitor sees each scan before its first
// row is decoded.
constexpr uint64_t kFreeRepeatedBlocks = uint64_t(video::kUncodedPixels) / DCTSIZE2;
// A scan's set-up (its header, its tables) costs about as much as a pass
// over a few blocks.
constexpr uint64_t kScanSetUpBlocks = 16;
constexpr int kMostComponents = 4;  // CMYK; the decoder takes no more

struct JpegScanWeight {
    jpeg_progress_mgr manager;
    // The bit each coefficient of each component is coded to, -1 before any
    // scan coded it.
    int8_t codedTo[kMostComponents][DCTSIZE2];
    int scan;           // the last scan weighed
    uint64_t repeated;  // the blocks passed by scans that added nothing
    uint64_t allowed;
};

// Whether the scan codes a coefficient or a bit no earlier scan coded, noted
// for the scans after it. A sequential scan codes its components whole.
bool ScanAddsCoefficients(j_decompress_ptr cinfo, JpegScanWeight* w) {
    const bool progressive = cinfo->progressive_mode;
    const int first = progressive ? std::max(cinfo->Ss, 0) : 0;
    const int last = progressive ? std::min(cinfo->Se, DCTSIZE2 - 1) : DCTSIZE2 - 1;
    const int ah = progressive ? cinfo->Ah : 0, al = progressive ? cinfo->Al : 0;
    bool adds = false;
    for (int i = 0; i < cinfo->comps_in_scan; ++i) {
        const int c = cinfo->cur_comp_info[i]->component_index;
        if (c < 0 || c >= kMostComponents) continue;
        for (int k = first; k <= last; ++k) {
            int8_t& coded = w->codedTo[c][k];
            const bool refines = ah == 0 ? coded < 0 : coded == ah && al == ah - 1;
            if (!refines) continue;
            coded = int8_t(al);
            adds = true;
        }
    }
    return adds;
}

void WeighScan(j_common_ptr common) {
    auto* cinfo = reinterpret_cast<j_decompress_ptr>(common);
    auto* w = reinterpret_cast<JpegScanWeight*>(cinfo->progress);
    if (cinfo->input_scan_number == w->scan) return;
    w->scan = cinfo->input_scan_number;
    if (ScanAddsCoefficients(cinfo, w)) return;
    w->repeated += uint64_t(cinfo->MCUs_per_row) * cinfo->MCU_rows_in_scan * uint64_t(cinfo->blocks_in_MCU) +
                   kScanSetUpBlocks;
    if (w->repeated <= w->allowed) return;
    SetLoadRefusal(SizedFileReason(LoadedKind::kPicture, "JPEG", cinfo->output_width, cinfo->output_height,
                                   "more scans repeated than its data could code (refused at scan " +
                                       std::to_string(w->scan) + ")"));
    ERREXIT(cinfo, JERR_IMAGE_TOO_BIG);
}

void WatchScans(j_decompress_ptr cinfo, JpegScanWeight* w) {
    w->manager.progress_monitor = WeighScan;
    std::memset(w->codedTo, -1, sizeof w->codedTo);
    w->scan = 0;
    w->repeated = 0;
    w->allowed = kFreeRepeatedBlocks + reinterpret_cast<const JpegStreamSource*>(cinfo->src)->size;
    cinfo->progress = &w->manager;
}

struct JpegReadJob {
    const ImageStream* source;
    jpeg_decompress_struct cinfo;
    JpegError error;
    JpegScanWeight scans;
    PixelBuffer pixels;
    std::unique_ptr<uint8_t[]> cmykRow;
    int width, height, bytes;
};

void FreeReadJob(JpegReadJob* job) {
    jpeg_destroy_decompress(&job->cinfo);
    job->pixels.reset();
    job->cmykRow.reset();
}

// Adobe's CMYK files store the inks inverted; plain ones do not.
void CmykToBgr(const uint8_t* cmyk, uint8_t* bgr, int width, bool inverted) {
    for (int x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        const int k = inverted ? cmyk[3] : 255 - cmyk[3];
        for (int c = 0; c < 3; ++c) {
            const int ink = inverted ? cmyk[c] : 255 - cmyk[c];
            bgr[2 - c] = uint8_t((ink * k + 127) / 255);
        }
    }
}

int DecodeJpeg(JpegReadJob* job) {
    jpeg_decompress_struct* cinfo = &job->cinfo;
    InitJpegError(&job->error);
    cinfo->err = &job->error.manager;
    if (setjmp(job->error.jump)) {
        FreeReadJob(job);
        return -1;
    }
    jpeg_create_decompress(cinfo);
    // Progressive files keep every coefficient (two bytes a sample) until
    // the end; beyond twice the pixel limit they are refused.
    cinfo->mem->max_memory_to_use = long(std::min<size_t>(GetImageByteLimit(), size_t(LONG_MAX) / 2) * 2);
    SetJpegStreamSource(cinfo, *job->source);
    jpeg_read_header(cinfo, TRUE);
    const int components = cinfo->num_components;
    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    if (components == 1 && cinfo->jpeg_color_space == JCS_GRAYSCALE) {
        cinfo->out_color_space = JCS_GRAYSCALE;
    } else if (components == 3 &&
               (cinfo->jpeg_color_space == JCS_YCbCr || cinfo->jpeg_color_space == JCS_RGB)) {
        cinfo->out_color_space = JCS_EXT_BGR;
    } else if (components == 4 && cmyk) {
        cinfo->out_color_space = JCS_CMYK;
    } else {
        ERREXIT(cinfo, JERR_CONVERSION_NOTIMPL);
    }
    jpeg_calc_output_dimensions(cinfo);
    if (cinfo->output_width > uint32_t(INT32_MAX) / 4 || cinfo->output_height > uint32_t(INT32_MAX) ||
        !PictureWithinLimit("JPEG", cinfo->output_width, cinfo->output_height,
                            uint64_t(cinfo->output_width) * (cmyk ? 3 : components)))
        ERREXIT(cinfo, JERR_IMAGE_TOO_BIG);
    // Before the pixels, and a progressive file's coefficients, are allocated.
    if (!JpegDataCouldFill(cinfo)) ERREXIT(cinfo, JERR_IMAGE_TOO_BIG);
    WatchScans(cinfo, &job->scans);
    jpeg_start_decompress(cinfo);

    const int width = int(cinfo->output_width), height = int(cinfo->output_height);
    const int bytes = cmyk ? 3 : cinfo->output_components;
    const int pitch = width * bytes;
    job->pixels = AllocImagePixels(width, height, pitch, bytes, false);
    if (cmyk) job->cmykRow.reset(new (std::nothrow) uint8_t[size_t(width) * 4]);
    if (!job->pixels || (cmyk && !job->cmykRow)) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
    const bool inverted = cinfo->saw_Adobe_marker;
    while (cinfo->output_scanline < cinfo->output_height) {
        uint8_t* row = job->pixels.get() + size_t(cinfo->output_scanline) * size_t(pitch);
        JSAMPROW target = cmyk ? job->cmykRow.get() : row;
        if (jpeg_read_scanlines(cinfo, &target, 1) != 1) ERREXIT(cinfo, JERR_INPUT_EOF);
        if (cmyk) CmykToBgr(job->cmykRow.get(), row, width, inverted);
    }
    jpeg_finish_decompress(cinfo);

    job->width = width;
    job->height = height;
    job->bytes = bytes;
    jpeg_destroy_decompress(cinfo);
    job->cmykRow.reset();
    return 0;
}

// ---- writing ----

struct JpegWriteJob {
    const BaseImage* image;
    int quality;
    jpeg_compress_struct cinfo;
    JpegError error;
    RgbRows rows;
    unsigned char* out;  // jpeg_mem_dest's malloc buffer: the caller takes it over
    unsigned long outSize;
};

void FreeWriteJob(JpegWriteJob* job) {
    jpeg_destroy_compress(&job->cinfo);
    job->rows = RgbRows{};
}

int EncodeJpeg(JpegWriteJob* job) {
    jpeg_compress_struct* cinfo = &job->cinfo;
    InitJpegError(&job->error);
    cinfo->err = &job->error.manager;
    if (setjmp(job->error.jump)) {
        FreeWriteJob(job);
        return -1;
    }
    jpeg_create_compress(cinfo);
    jpeg_mem_dest(cinfo, &job->out, &job->outSize);
    cinfo->image_width = JDIMENSION(job->image->Width);
    cinfo->image_height = JDIMENSION(job->image->Height);
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_RGB;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, job->quality, TRUE);
    jpeg_start_compress(cinfo, TRUE);
    jpeg_write_scanlines(cinfo, job->rows.rows.get(), JDIMENSION(job->image->Height));
    jpeg_finish_compress(cinfo);
    FreeWriteJob(job);
    return 0;
}

}  // namespace

int LoadJpegImage(const ImageStream& source, BaseImage* image) {
    // Every JPEG starts with a start-of-image marker; other files are not
    // worth the decoder's set-up.
    uint8_t marker[2];
    ImageReader r(source);
    const int64_t start = r.Tell();
    if (start < 0 || !r.ReadExact(marker, 2) || marker[0] != 0xFF || marker[1] != 0xD8 ||
        !r.Seek(start))
        return -1;
    auto job = std::make_unique<JpegReadJob>();  // value-initialised: all zero
    job->source = &source;
    if (DecodeJpeg(job.get()) != 0) return -1;
    ColorFormat format{};
    if (job->bytes == 1)
        SetupGrayPaletteFormat(&format);
    else
        SetupRGB24ColorFormat(&format);
    SetBaseImage(image, format, job->width, job->height, job->width * job->bytes,
                 std::move(job->pixels));
    return 0;
}

int SaveJpegImage(const char* fileName, const BaseImage* image, int quality, int /*option*/) {
    if (!fileName || !IsWritableImage(image) || image->Width > JPEG_MAX_DIMENSION ||
        image->Height > JPEG_MAX_DIMENSION)
        return -1;
    auto job = std::make_unique<JpegWriteJob>();  // value-initialised: all zero
    job->image = image;
    job->quality = std::clamp(quality, 0, 100);
    if (!BuildRgbRows(*image, nullptr, 3, &job->rows)) return -1;
    int result = EncodeJpeg(job.get());
    const std::unique_ptr<unsigned char, CFree> out(job->out);
    if (result == 0 && !fs::WriteFileAtomic(fileName, out.get(), job->outSize)) result = -1;
    return result;
}

}  // namespace vorn
