// MP4 files of FFmpeg's muxer in which one table claims a count just under
// what FFmpeg may allocate at once (512 MiB): each is a table that FFmpeg's
// mov demuxer (FFmpeg 5.1, measured by the largest block it allocates)
// reserves for by its claim before reading an entry, in a box of a few
// bytes.
#pragma once

#include <string>
#include <vector>

namespace vorn::test {

struct ClaimingFile {
    std::string name;  // the case
    std::string atom;  // the box whose claim it is
    std::string bytes;
};

// Made from a whole MP4 with video and sound (the muxer's own, its moov
// after its mdat) and a fragmented one.
std::vector<ClaimingFile> FilesClaimingNearTheCap(const std::string& whole, const std::string& fragmented);

}  // namespace vorn::test
