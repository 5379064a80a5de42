// The decoder plays a damaged sound as far as it goes, as the player must;
// a tool that checks a file has to say that it fell short.
#include <algorithm>
#include <cstring>
#include <string>

#include <ogg/ogg.h>

#include "tools/snddump/snddump.h"

namespace vorn::snddump {
namespace {

uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

struct FrameCount {
    int64_t samples = 0;
    bool cut = false;    // the last frame counted runs past the data
    size_t gapAt = 0;    // where bytes that are no frame stand between frames
    size_t gapBytes = 0;
};

// The samples of the frames from `start`, stepping over damage to the next
// header. A run after a gap counts only when at least two frames follow one
// another: a tail of junk after the last frame, which players skip, may
// hold bytes that look like one frame header, seldom two in a row.
FrameCount CountMp3Frames(std::span<const uint8_t> file, size_t start, size_t end) {
    FrameCount count;
    size_t pos = start, runEnd = start;
    bool first = true;
    while (pos + 4 <= end) {
        int64_t samples = 0;
        int frames = 0;
        size_t next = pos;
        MpegAudioHeader frame;
        while (next + 4 <= end && ParseMpegAudioHeader(&file[next], &frame) == 0 && frame.frameBytes >= 4) {
            samples += frame.samples;
            next += size_t(frame.frameBytes);
            ++frames;
        }
        if (frames >= (first ? 1 : 2)) {
            if (!first && count.gapBytes == 0) {
                count.gapAt = runEnd;
                count.gapBytes = pos - runEnd;
            }
            count.samples += samples;
            count.cut = next > end;
            runEnd = next;
            first = false;
        }
        pos = frames > 0 ? next : pos + 1;
    }
    return count;
}

// What libogg's page sync met: bytes it had to step over before a good
// page (a page that fails its checksum, a gap), or a last page the file
// ends inside. Bytes after the last page that hold no page are a tail of
// junk, which players skip.
std::string FindOggPageDamage(std::span<const uint8_t> file) {
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, long(file.size()));
    if (!buffer) {
        ogg_sync_clear(&sync);
        return "";
    }
    std::memcpy(buffer, file.data(), file.size());
    ogg_sync_wrote(&sync, long(file.size()));
    std::string why;
    long pages = 0;
    long skippedAt = -1;
    for (;;) {
        const long at = sync.returned;
        ogg_page page;
        const int r = ogg_sync_pageout(&sync, &page);
        if (r == 0) break;
        if (r < 0) {
            if (skippedAt < 0) skippedAt = at;
            continue;
        }
        if (skippedAt >= 0 && pages > 0 && why.empty())
            why = "bytes " + std::to_string(skippedAt) + " to " + std::to_string(at) +
                  " are no good page (damaged or lost)";
        skippedAt = -1;
        ++pages;
    }
    const long left = sync.fill - sync.returned;
    if (why.empty() && left >= 4 && std::memcmp(sync.data + sync.returned, "OggS", 4) == 0)
        why = "the file ends inside its last page";
    ogg_sync_clear(&sync);
    return why;
}

std::string Short(int64_t frames, int64_t expected, const std::string& holder) {
    return "decoding stops after " + std::to_string(frames) + " of the " + std::to_string(expected) +
           " samples " + holder;
}

}  // namespace

std::string FindDamage(std::span<const uint8_t> file, const SoundDecoder& d, int64_t frames) {
    if (frames <= 0) return "it decodes to no sound at all";
    const size_t start = size_t(d.dataStart);
    if (start > file.size()) return "";
    switch (d.kind) {
    case kDecoderOggVorbis: return FindOggPageDamage(file);
    case kDecoderAcm:
        if (d.totalSamples >= 0) {
            const FrameCount count =
                CountMp3Frames(file, start, std::min(file.size(), start + size_t(d.dataSize)));
            if (count.gapBytes > 0)
                return std::to_string(count.gapBytes) + " bytes at " + std::to_string(count.gapAt) +
                       " between its frames are no frame";
            if (frames < count.samples)
                return Short(frames, count.samples,
                             count.cut ? "its frames hold (the last frame is cut short)" : "its frames hold");
            return "";
        }
        [[fallthrough]];
    default:
        // A WAVE file: the data chunk's size stands in the 4 bytes before it.
        if (start >= 4) {
            const uint32_t claimed = Le32(&file[start - 4]);
            const size_t held = file.size() - start;
            if (claimed > held)
                return "the data chunk is cut short: it holds " + std::to_string(held) + " of the " +
                       std::to_string(claimed) + " bytes its header gives";
        }
        return "";
    }
}

}  // namespace vorn::snddump
