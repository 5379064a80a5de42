// MP4/QuickTime boxes for fixtures, written from the format tables: a
// file's boxes read into a tree through the boxes that hold sample tables,
// changed, and written back with their sizes made anew.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::test {

std::string Be16(uint16_t v);
std::string Be32(uint32_t v);
std::string Be64(uint64_t v);
// A full box's version and flags.
std::string VersionFlags(uint8_t version, uint32_t flags = 0);

struct Box {
    std::string type;
    // A leaf's bytes; a container's bytes before its boxes (an MP4 meta's
    // version and flags).
    std::string body;
    std::vector<Box> children;
    bool container = false;
    // Size (32 bits), type, then the rest.
    std::string Bytes() const;
};

Box LeafBox(std::string_view type, std::string body);
Box ContainerBox(std::string_view type, std::vector<Box> children, std::string head = "");
std::string WriteBoxes(const std::vector<Box>& boxes);
// The boxes of a file as the muxer writes them: no sizes of 0 or 64 bits.
std::vector<Box> ReadBoxes(std::string_view file);
// A moov holding only a compressed movie header: a cmov of `header` (a
// whole moov's bytes) deflated, its cmvd claiming `inflated` bytes.
Box CompressedMovie(const std::string& header, uint32_t inflated);
// The box at a path of types ("moov/trak[1]/mdia"): [n] is the n-th box of
// that type, the first without. Throws when there is none.
Box& BoxAt(std::vector<Box>& boxes, std::string_view path);

}  // namespace vorn::test
