/*
 * Turns box bytes into a tree of Box values and back, so that a table can be swapped and the file
 * written again. ReadBoxes walks the bytes with ReadRange, which descends only into the types
 * IsContainerBox lists; other boxes stay leaves, their bytes untouched. BoxAt then finds a box to
 * change in place, and WriteBoxes joins what Bytes makes of the tree. Sizes are not stored but
 * counted on writing, so an edit deep in the tree needs no mending above it.
 */
#include "tests/support/movie/mp4_boxes.h"

#include <zlib.h>

#include <set>
#include <stdexcept>

namespace vorn::test {
namespace {

uint32_t ReadBe32(std::string_view bytes, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = v << 8 | uint8_t(bytes[at + i]);
    return v;
}

bool IsContainerBox(std::string_view type) {
    static const std::set<std::string_view> kContainers = {"moov", "trak", "mdia", "minf", "stbl", "edts", "dinf",
                                                           "udta", "mvex", "moof", "traf", "meta", "mfra"};
    return kContainers.count(type) > 0;
}

// Reads the boxes lying side by side from at to end, and calls itself for what a container holds
// after its header. Fewer than 8 bytes left over cannot hold a header and are dropped.
std::vector<Box> ReadRange(std::string_view file, size_t at, size_t end) {
    std::vector<Box> boxes;
    while (end - at >= 8) {
        const size_t size = ReadBe32(file, at);
        // This also turns away sizes 0 and 1, the format's marks for a box to the end of the file
        // and for a 64-bit size.
        if (size < 8 || size > end - at) throw std::runtime_error("box size outside its parent");
        const std::string_view type = file.substr(at + 4, 4);
        if (IsContainerBox(type)) {
            // Only an MP4 meta is a full box; a QuickTime one starts with a box.
            const bool full = type == "meta" && ReadBe32(file, at + 8) == 0;
            const std::string head(full ? file.substr(at + 8, 4) : std::string_view());
            boxes.push_back(ContainerBox(type, ReadRange(file, at + 8 + head.size(), at + size), head));
        } else {
            boxes.push_back(LeafBox(type, std::string(file.substr(at + 8, size - 8))));
        }
        at += size;
    }
    return boxes;
}

}  // namespace

std::string Be16(uint16_t v) {
    return {char(v >> 8), char(v)};
}

std::string Be32(uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

std::string Be64(uint64_t v) {
    return Be32(uint32_t(v >> 32)) + Be32(uint32_t(v));
}

std::string VersionFlags(uint8_t version, uint32_t flags) {
    return Be32(uint32_t(version) << 24 | flags);
}

// A container's head goes before its children, as it was read. A leaf with 4 bytes of body gets
// size 12.
std::string Box::Bytes() const {
    std::string rest = body;
    for (const Box& child : children) rest += child.Bytes();
    return Be32(uint32_t(8 + rest.size())) + type + rest;
}

Box LeafBox(std::string_view type, std::string body) {
    return Box{std::string(type), std::move(body), {}, false};
}

Box ContainerBox(std::string_view type, std::vector<Box> children, std::string head) {
    return Box{std::string(type), std::move(head), std::move(children), true};
}

std::string WriteBoxes(const std::vector<Box>& boxes) {
    std::string file;
    for (const Box& box : boxes) file += box.Bytes();
    return file;
}

std::vector<Box> ReadBoxes(std::string_view file) {
    return ReadRange(file, 0, file.size());
}

Box CompressedMovie(const std::string& header, uint32_t inflated) {
    uLongf size = compressBound(header.size());
    std::string data(size, '\0');
    if (compress(reinterpret_cast<Bytef*>(data.data()), &size, reinterpret_cast<const Bytef*>(header.data()),
                 header.size()) != Z_OK)
        throw std::runtime_error("compress");
    // compress has set size to the bytes it used; the rest of the bound is cut off.
    data.resize(size);
    return ContainerBox("moov",
                        {ContainerBox("cmov", {LeafBox("dcom", "zlib"), LeafBox("cmvd", Be32(inflated) + data)})});
}

Box& BoxAt(std::vector<Box>& boxes, std::string_view path) {
    const size_t slash = path.find('/');
    std::string_view step = path.substr(0, slash);
    size_t index = 0;
    if (const size_t open = step.find('['); open != std::string_view::npos) {
        index = std::stoul(std::string(step.substr(open + 1)));
        step = step.substr(0, open);
    }
    for (Box& box : boxes) {
        // index counts down only on boxes of the right type, as || stops at a mismatch: for
        // trak[1] the first trak takes it from 1 to 0 and the second is the one found.
        if (box.type != step || index-- > 0) continue;
        return slash == std::string_view::npos ? box : BoxAt(box.children, path.substr(slash + 1));
    }
    throw std::runtime_error("no box " + std::string(path));
}

}  // namespace vorn::test
