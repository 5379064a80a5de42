// Files read whole into memory, each under a cap that it meets before a
// byte of it is read: the one loop that the data files, the sounds, the
// settings file and the tools read through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::fs {

// The most the player reads whole of a file that is no picture (a sound, a
// map, a database, "Game.dat", a save): a WAVE BGM of 44.1 kHz 16-bit
// stereo of about 25 minutes.
inline constexpr uint64_t kWholeFileCap = uint64_t{256} << 20;

enum class WholeStatus {
    kWhole,       // every byte the file stated
    kShort,       // a read gave nothing before the stated end: the bytes that came
    kOverCap,     // larger than the cap, refused before it was read: no bytes
    kCut,         // larger than the cap, and read up to it (OverCap::kCut)
    kNoMemory,    // the block for its bytes could not be had
    kUnreadable,  // it cannot be opened, is no plain file, or states no size
};

// What to do with a file larger than its cap: refuse it whole, or take its
// first bytes up to the cap (a settings file, which is read as text).
enum class OverCap { kRefuse, kCut };

struct WholeFile {
    WholeStatus status = WholeStatus::kUnreadable;
    std::vector<uint8_t> bytes;
    uint64_t size = 0;  // as the file stated it
    uint64_t cap = 0;
};

// Puts at most `want` bytes of a file's next ones at `to`; how many it put,
// 0 when none came.
using StretchReader = std::function<size_t(uint8_t* to, size_t want)>;

// Reads the `size` bytes a file states (below 0: it states none) through
// `read`, a stretch at a time. The block is reserved whole but written only
// by the reads, so that a file of tens of megabytes is not first filled
// with zeros.
WholeFile ReadWhole(int64_t size, uint64_t cap, OverCap over, const StretchReader& read);

// A plain file of the disk, by a program path (resolved as Resolve does).
WholeFile ReadWholeFile(std::string_view path, uint64_t cap, OverCap over = OverCap::kRefuse);

// Why a file over its cap was not read, as the player names it:
// "a file of 275184044 bytes, larger than the 256 MB the player reads whole".
std::string OverCapReason(uint64_t size, uint64_t cap);

}  // namespace vorn::fs
