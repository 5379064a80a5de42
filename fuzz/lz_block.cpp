// Unpacks arbitrary bytes as a packed LZ block. What unpacks must give back
// exactly the bytes the header claims, and packing those bytes again must
// unpack to them; the unpacker never writes past its output.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "game/core/lz_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vorn;
    const std::span<const uint8_t> block(data, size);
    const int64_t claimed = UnpackLz(block);
    // The output is sized by the header; refuse to chase huge claims.
    if (claimed < 0 || claimed > int64_t(size) * 255 + 1) return 0;
    std::vector<uint8_t> out(size_t(claimed) + 1, 0xA5);
    const int64_t unpacked = UnpackLz(block, std::span<uint8_t>(out.data(), size_t(claimed)));
    if (out.back() != 0xA5) std::abort();
    if (unpacked < 0) return 0;
    if (unpacked != claimed) std::abort();
    out.pop_back();
    std::vector<uint8_t> packed(PackLz(out));
    if (packed.empty() || PackLz(out, packed) != packed.size()) std::abort();
    std::vector<uint8_t> again(out.size());
    if (UnpackLz(packed, again) != int64_t(out.size()) || again != out) std::abort();
    return 0;
}
