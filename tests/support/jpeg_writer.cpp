/*
 * Encodes JPEG files in memory and rearranges finished ones at the byte level. BuildJpeg does all
 * the encoding; the flat and photo builders only prepare a layout and a source of rows for it. The
 * splitting functions never decode: they hop from marker to marker by segment length, so scans can
 * be repeated or their headers altered in ways an encoder would not write.
 */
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
    // The defaults depend on the input colour space set above and overwrite the other settings, so
    // every choice of the layout comes after this call.
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, layout.stored);
    jpeg_set_quality(&cinfo, layout.quality, TRUE);
    if (layout.sampling[0] > 0) {
        // Follows jpeg_set_colorspace, which fills in the components and their default factors.
        for (int c = 0; c < cinfo.num_components; ++c) {
            cinfo.comp_info[c].h_samp_factor = c == 0 ? layout.sampling[0] : 1;
            cinfo.comp_info[c].v_samp_factor = c == 0 ? layout.sampling[1] : 1;
        }
    }
    if (layout.progressive) jpeg_simple_progression(&cinfo);
    // Comes after the progression so that the caller's script wins. libjpeg keeps only the
    // pointer, so the layout must outlive the compression.
    if (!layout.scans.empty()) {
        cinfo.scan_info = layout.scans.data();
        cinfo.num_scans = int(layout.scans.size());
    }
    cinfo.arith_code = layout.arithmetic ? TRUE : FALSE;
    cinfo.optimize_coding = layout.optimizeHuffman ? TRUE : FALSE;
    cinfo.restart_interval = layout.restartInterval;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg's row type is not const, but the encoder only reads the samples. A row has to
        // stay valid just until the next one is asked for.
        JSAMPROW rows[1] = {const_cast<JSAMPROW>(row(int(cinfo.next_scanline)))};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string bytes(reinterpret_cast<char*>(out), size);
    // jpeg_mem_dest allocates the buffer with malloc and leaves it to the caller.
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
    // Red is in bits 16 to 23, so 0x102030 becomes the bytes 0x10, 0x20, 0x30.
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

std::vector<jpeg_scan_info> EveryBitScript(int components, int firstBit) {
    std::vector<jpeg_scan_info> scans;
    for (int c = 0; c < components; ++c)
        for (int k = 0; k < DCTSIZE2; ++k) {
            jpeg_scan_info scan{};
            scan.comps_in_scan = 1;
            scan.component_index[0] = c;
            scan.Ss = scan.Se = k;
            scan.Al = firstBit;
            scans.push_back(scan);
            // Each refinement names the bit before it in Ah and its own in Al: from firstBit 2 the
            // pairs are 0/2, 2/1 and 1/0.
            for (int bit = firstBit; bit > 0; --bit) {
                scan.Ah = bit;
                scan.Al = bit - 1;
                scans.push_back(scan);
            }
        }
    return scans;
}

namespace {

uint8_t At(const std::string& s, size_t i) { return i < s.size() ? uint8_t(s[i]) : 0; }
// Big-endian, counting its own two bytes but not the marker's two, hence the 2 added to reach the
// next marker.
size_t SegmentLength(const std::string& s, size_t marker) { return size_t(At(s, marker + 2)) << 8 | At(s, marker + 3); }

// Where the entropy-coded data that begins at `from` ends: at the first
// marker that is neither a stuffed 0xFF nor a restart marker.
size_t DataEnd(const std::string& s, size_t from) {
    for (size_t i = from; i + 1 < s.size(); ++i)
        if (At(s, i) == 0xFF && At(s, i + 1) != 0 && (At(s, i + 1) < 0xD0 || At(s, i + 1) > 0xD7)) return i;
    return s.size();
}

// The start-of-scan marker at or after `from`, npos when none.
size_t NextScan(const std::string& s, size_t from) {
    for (size_t i = from; i + 3 < s.size() && At(s, i) == 0xFF; i += 2 + SegmentLength(s, i))
        if (At(s, i + 1) == 0xDA) return i;
    return std::string::npos;
}

}  // namespace

std::string JpegScanParts::Joined() const {
    std::string out = head;
    for (const std::string& scan : scans) out += scan;
    return out + tail;
}

JpegScanParts SplitJpegScans(const std::string& jpeg) {
    JpegScanParts parts;
    // Starts at 2 to pass the start-of-image marker, which has no length.
    size_t sos = NextScan(jpeg, 2), begin = sos;
    if (sos == std::string::npos) return {};
    parts.head = jpeg.substr(0, sos);
    while (sos != std::string::npos) {
        const size_t end = DataEnd(jpeg, sos + 2 + SegmentLength(jpeg, sos));
        parts.scans.push_back(jpeg.substr(begin, end - begin));
        // The next piece begins where this data ends, so tables ahead of the next scan go with it;
        // after the last scan, the remainder is the tail.
        begin = end;
        sos = NextScan(jpeg, end);
    }
    parts.tail = jpeg.substr(begin);
    return parts;
}

std::string RepeatLastScan(const std::string& jpeg, int times) {
    JpegScanParts parts = SplitJpegScans(jpeg);
    // Joining empty parts would lose the file's bytes.
    if (parts.scans.empty()) return jpeg;
    // The tables written for it stay in force.
    const std::string last = parts.scans.back().substr(NextScan(parts.scans.back(), 0));
    for (int i = 0; i < times; ++i) parts.scans.push_back(last);
    return parts.Joined();
}

void SetScanBits(std::string& scan, int ah, int al) {
    const size_t sos = NextScan(scan, 0);
    if (sos == std::string::npos) return;
    // The bits are the header's last byte: with a length of 8 that is offset 9 from the marker,
    // and ah 2 with al 1 stores 0x21.
    scan[sos + 1 + SegmentLength(scan, sos)] = char(ah << 4 | al);
}

}  // namespace vorn::test
