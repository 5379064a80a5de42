// What a Vorbis stream's headers make libvorbis hold, read before libvorbis
// sees them. A codebook of a few bytes may state 2^24 values, whose tables
// libvorbis reserves and fills when it reads the header and again when it
// makes the decoder; a residue's partition map likewise; and every floor,
// residue and mapping of a few bits is a record of kilobytes. The weights
// follow libvorbis 1.3.7's own reading of the headers bit for bit, so that
// a header it takes is weighed whole, and its records as measured.
//
// vorbisfile keeps the headers of every link of a chain while the file is
// open; a link's decoder tables are made when it starts to play and then
// kept in place of its codebooks as read, until the file closes. So a
// link holds the larger of the two for good, and more while it plays.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>

namespace vorn::vorbis {

// The most one link's codebooks and tables may take while it plays: many
// times what any encoder writes (a libvorbis link of any quality, rate and
// channel count holds well under 1 MB).
constexpr uint64_t kMaxCodebookBytes = uint64_t{16} << 20;
// The most entries one codebook may use: libvorbis sorts a codebook's
// codewords on the stack, 12 bytes an entry (encoders write a few thousand
// at most).
constexpr uint64_t kMaxCodebookEntries = 65536;
// What the headers of a sound, all its links together, may make libvorbis
// hold, weighed against their bytes as a frame is against its file: 1 MB
// whatever they hold, and 256 bytes more for each of their bytes (the
// encoder's links hold at most some 60 for each).
constexpr uint64_t kFreeHeaderBytes = uint64_t{1} << 20;
constexpr uint64_t kHeldPerHeaderByte = 256;

// What libvorbis holds for one link's headers.
struct HeaderWeight {
    // Bytes of the header packets.
    uint64_t stated = 0;
    // Held from the file's open to its close, the link played or not: its
    // records and the larger of its codebooks as read and as decoder tables.
    uint64_t held = 0;
    // Held beyond that while the link starts and plays: the other form of
    // its codebooks while they are made, the residues' partition maps, the
    // floors' lookups and the decoder's buffers for its channels and blocks.
    uint64_t playing = 0;
    // The used entries of the largest codebook.
    uint64_t largestBook = 0;
    // False when a codebook's lengths make no prefix code: libvorbis reads
    // the header but cannot decode with it.
    bool codesMade = true;
};

// Weighs one link's header packets as libvorbis takes them, in their
// order: the identification, the comment and the setup header, each known
// by its type byte and weighed up to where libvorbis would stop reading it.
class HeaderWeigher {
  public:
    void Take(std::span<const uint8_t> packet);
    const HeaderWeight& Weight() const { return weight_; }

  private:
    HeaderWeight weight_;
    int channels_ = 0;
    uint64_t shortBlock_ = 0, longBlock_ = 0;
};

// The three headers of one link.
HeaderWeight WeighHeaders(std::span<const uint8_t> identification, std::span<const uint8_t> comment,
                          std::span<const uint8_t> setup);

// The three headers as FFmpeg keeps them in a stream's extradata, split as
// its decoder splits them: each after a 16-bit big-endian length (the
// first 30 bytes long), or Xiph-laced (the byte 2, the laced sizes of the
// first two, then the three). False when the data is neither, which the
// decoder refuses.
bool SplitHeaders(std::span<const uint8_t> data, std::span<const uint8_t> headers[3]);

// The weights of a sound's links, each counted once by where it lies,
// against the bounds of one sound.
class LinkWeights {
  public:
    void Reset();
    // Whether the link at `at` was weighed already; its admission then.
    bool Known(int64_t at, bool* admitted) const;
    // Counts the link; false when it, or the links weighed so far, pass a
    // bound (the refusal then names it).
    bool Admit(int64_t at, const HeaderWeight& weight);
    // "" while no link passed a bound.
    const std::string& Refusal() const { return refusal_; }

  private:
    std::map<int64_t, bool> links_;
    uint64_t held_ = 0, stated_ = 0, mostPlaying_ = 0;
    std::string refusal_;
};

}  // namespace vorn::vorbis
