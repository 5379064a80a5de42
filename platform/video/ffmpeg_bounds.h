// What FFmpeg may take for a movie file: the largest frame its bytes could
// code, and the bound on every block FFmpeg allocates while it works on it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorn::video {

// Frames larger than this are refused rather than allocated.
constexpr int64_t kMaxPixels = int64_t{8192} * 8192;

// The most pixels a frame of a file of fileBytes may have: a header may
// state any size, and a decoder reserves frames of it before it decodes a
// byte. Like a still picture, a frame of up to kUncodedPixels is taken
// whatever the file holds, a larger one only as far as the file's bytes
// could code it at kPixelsPerFileByte (video.h).
int64_t FramePixelsFor(int64_t fileBytes);

// The largest block a frame of `pixels` may need: 8 bytes a pixel, twice the
// 8-bit RGBA or YUV movies decode to, room for wider samples and the rows
// decoders pad frames with.
constexpr size_t FrameBlockBytes(int64_t pixels) {
    return size_t(pixels < 0 ? 0 : pixels > kMaxPixels ? kMaxPixels : pixels) * 8;
}

// The least bound of every file, while its header is read and after: no
// tag, chunk, packet or index holds more than the file's bytes, besides the
// demuxer's and the decoders' own records (1 MB).
size_t RecordBytesFor(int64_t fileBytes);

// FFmpeg's cap on the size of one block holds for the whole process. While
// the stand-in works on a file, the cap is that file's own bound, and one
// file is worked on at a time: every call into FFmpeg that may allocate for
// a file is made under one of these. Outside them the cap is a frame of
// kMaxPixels.
class FileBound {
public:
    explicit FileBound(size_t blockBytes);
    ~FileBound();
    FileBound(const FileBound&) = delete;
    FileBound& operator=(const FileBound&) = delete;
};

}  // namespace vorn::video
