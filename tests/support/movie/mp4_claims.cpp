#include "tests/support/movie/mp4_claims.h"

#include <cstdint>
#include <functional>

#include "tests/support/movie/mp4_boxes.h"

namespace vorn::test {
namespace {

const char* const kVideoTables = "moov/trak/mdia/minf/stbl";

// count entries of entryBytes each, after the fields before the count; the
// box keeps one entry.
std::string Table(std::string fields, uint32_t count, size_t entryBytes, uint8_t version = 0, uint32_t flags = 0) {
    return VersionFlags(version, flags) + fields + Be32(count) + std::string(entryBytes, '\1');
}

void Replace(std::vector<Box>& boxes, const char* path, Box with) {
    BoxAt(boxes, path) = std::move(with);
}

void AddToVideoTables(std::vector<Box>& boxes, Box box) {
    BoxAt(boxes, kVideoTables).children.push_back(box);
}

struct Claim {
    const char* name;
    const char* atom;
    bool fragmented;
    uint32_t count;  // FFmpeg's block for it: just under 512 MiB unless said
    std::function<void(std::vector<Box>&, uint32_t)> make;
};

// The count of each claim follows the size of what FFmpeg makes of one
// entry: 8 bytes a chunk offset, a sample group, a metadata key; 4 a sync
// sample or a sample size; 24 an index entry of a sample it indexes.
const Claim kClaims[] = {
    {"chunk offsets", "stco", false, 0x03FFFF00,
     [](auto& b, uint32_t n) { Replace(b, "moov/trak/mdia/minf/stbl/stco", LeafBox("stco", Table("", n, 4))); }},
    {"64-bit chunk offsets", "co64", false, 0x03FFFF00,
     [](auto& b, uint32_t n) { Replace(b, "moov/trak/mdia/minf/stbl/stco", LeafBox("co64", Table("", n, 8))); }},
    {"sync samples", "stss", false, 0x07FFFE00,
     [](auto& b, uint32_t n) { AddToVideoTables(b, LeafBox("stss", Table("", n, 4))); }},
    {"partial sync samples", "stps", false, 0x07FFFE00,
     [](auto& b, uint32_t n) { AddToVideoTables(b, LeafBox("stps", Table("", n, 4))); }},
    // FFmpeg's growing buffer adds a sixteenth.
    {"composition offsets", "ctts", false, 0x03C00000,
     [](auto& b, uint32_t n) { AddToVideoTables(b, LeafBox("ctts", Table("", n, 8))); }},
    // FFmpeg reserves a million entries at a time here: 8.5 MiB.
    {"sample times", "stts", false, 0x03FFFF00,
     [](auto& b, uint32_t n) { Replace(b, "moov/trak/mdia/minf/stbl/stts", LeafBox("stts", Table("", n, 8))); }},
    // Two blocks of 256 MiB: the sizes, and the bytes they are read from.
    {"sample sizes", "stsz", false, 0x03FFFF00,
     [](auto& b, uint32_t n) { Replace(b, "moov/trak/mdia/minf/stbl/stsz", LeafBox("stsz", Table(Be32(0), n, 4))); }},
    {"samples of one size", "stsz", false, 0x01555500,
     [](auto& b, uint32_t n) { Replace(b, "moov/trak/mdia/minf/stbl/stsz", LeafBox("stsz", Table(Be32(1), n, 0))); }},
    {"compact sample sizes", "stz2", false, 0x07FFFE00,
     [](auto& b, uint32_t n) { Replace(b, "moov/trak/mdia/minf/stbl/stsz", LeafBox("stz2", Table(Be32(8), n, 1))); }},
    {"sample groups", "sbgp", false, 0x03FFFF00,
     [](auto& b, uint32_t n) { AddToVideoTables(b, LeafBox("sbgp", Table("sync", n, 8))); }},
    {"sync sample group descriptions", "sgpd", false, 0x1FFFF000,
     [](auto& b, uint32_t n) { AddToVideoTables(b, LeafBox("sgpd", Table("sync" + Be32(1), n, 1, 1))); }},
    {"metadata keys", "keys", false, 0x03FFFF00,
     [](auto& b, uint32_t n) {
         // A QuickTime meta: no version and flags, a handler of metadata keys.
         const Box handler = LeafBox("hdlr", VersionFlags(0) + Be32(0) + "mdta" + std::string(13, '\0'));
         BoxAt(b, "moov").children.push_back(ContainerBox("meta", {handler, LeafBox("keys", Table("", n, 8))}));
     }},
    // Entries with a per-sample IV of 8 bytes, reserved a million at a time.
    {"sample encryption", "senc", false, 0x03FFFF00,
     [](auto& b, uint32_t n) {
         AddToVideoTables(b, LeafBox("tenc", VersionFlags(0) + std::string("\0\0\1\x08", 4) + std::string(16, '\7')));
         AddToVideoTables(b, LeafBox("senc", Table("", n, 8)));
     }},
    {"compressed movie header", "cmov", false, 0x1FFFF000,
     [](auto& b, uint32_t n) { BoxAt(b, "moov") = CompressedMovie(BoxAt(b, "moov").Bytes(), n); }},
    {"track run", "trun", true, 0x01400000,
     [](auto& b, uint32_t n) { Replace(b, "moof/traf/trun", LeafBox("trun", Table("", n, 8, 0, 0x201))); }},
    {"track run of default sizes", "trun", true, 0x01400000,
     [](auto& b, uint32_t n) { Replace(b, "moof/traf/trun", LeafBox("trun", Table("", n, 4, 0, 0x001))); }},
};

}  // namespace

std::vector<ClaimingFile> FilesClaimingNearTheCap(const std::string& whole, const std::string& fragmented) {
    std::vector<ClaimingFile> files;
    for (const Claim& claim : kClaims) {
        std::vector<Box> boxes = ReadBoxes(claim.fragmented ? fragmented : whole);
        claim.make(boxes, claim.count);
        files.push_back({claim.name, claim.atom, WriteBoxes(boxes)});
    }
    return files;
}

}  // namespace vorn::test
