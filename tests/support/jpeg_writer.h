// JPEG files for fixtures, encoded by libjpeg from rows given one at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace vorn::test {

struct JpegLayout {
    int width = 0, height = 0;
    int components = 1;
    J_COLOR_SPACE input = JCS_GRAYSCALE;   // of the rows given
    J_COLOR_SPACE stored = JCS_GRAYSCALE;  // in the file
    bool progressive = false;              // libjpeg's own progression
    bool arithmetic = false;               // arithmetic coding instead of Huffman's
    int quality = 75;
    // The first component's sampling factors, the others' being 1 x 1; 0:
    // libjpeg's defaults for the colour space.
    int sampling[2] = {0, 0};
    unsigned restartInterval = 0;  // in MCUs; 0: none
    bool optimizeHuffman = false;  // tables made for the picture (progressive files always have them)
    // A scan script of the caller's (progressive or sequential); empty: one
    // scan, or libjpeg's progression.
    std::vector<jpeg_scan_info> scans = {};
};
// The file of the layout; `row(y)` gives row y's width x components samples.
std::string BuildJpeg(const JpegLayout& layout, const std::function<const uint8_t*(int)>& row);

// A photograph as a camera or an editor saves it: PhotoPixels' colour in
// YCbCr at the quality given.
std::string BuildPhotoJpeg(int width, int height, uint32_t seed, int quality = 90);

// A grey picture of one value, baseline Huffman-coded or arithmetic-coded.
// Its rows are never whole in memory.
std::string BuildFlatJpeg(int width, int height, uint8_t grey, bool arithmetic = false);

// The longest scan script an encoder takes for `components` components:
// each coefficient of each component in scans of its own, first at bit
// `firstBit` (libjpeg's encoder goes to 10), then one scan for each bit
// below: 64 x (firstBit + 1) scans a component.
std::vector<jpeg_scan_info> EveryBitScript(int components, int firstBit);

// A JPEG file cut at its scans: what comes before the first scan, each scan
// with the tables written for it before it (the first scan's stand in the
// head), and what follows the last one (its end marker).
struct JpegScanParts {
    std::string head;
    std::vector<std::string> scans;
    std::string tail;
    std::string Joined() const;
};
// Empty parts for a file that holds no scan to its end.
JpegScanParts SplitJpegScans(const std::string& jpeg);
// The file with its last scan written `times` times more (its header and
// data, the tables before it standing for all).
std::string RepeatLastScan(const std::string& jpeg, int times);
// Sets the successive approximation bits of a scan of SplitJpegScans.
void SetScanBits(std::string& scan, int ah, int al);

}  // namespace vorn::test
