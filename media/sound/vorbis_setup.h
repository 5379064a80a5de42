// What a Vorbis stream's setup header makes libvorbis hold, read before
// libvorbis sees it. A codebook of a few bytes may state 2^24 values, whose
// tables libvorbis reserves and fills when it reads the header and again
// when it makes the decoder; a residue's partition map likewise. The
// weights follow libvorbis 1.3.7's own reading of the header bit for bit,
// so that a header it takes is weighed whole.
#pragma once

#include <ogg/ogg.h>

#include <cstdint>
#include <map>
#include <span>
#include <string>

namespace vorn::sound_detail {

// The most the codebooks and residue maps of one sound may make the player
// hold, all its links together: many times what any encoder writes (a
// libvorbis file of any quality, rate and channel count holds well under
// 1 MB).
constexpr uint64_t kMaxVorbisCodebookBytes = uint64_t{16} << 20;
// The most entries one codebook may use: libvorbis sorts a codebook's
// codewords on the stack, 12 bytes an entry (encoders write a few thousand
// at most).
constexpr uint64_t kMaxVorbisCodebookEntries = 65536;

struct VorbisSetupWeight {
    // Bytes of the codebooks' tables, as read and as made into the
    // decoder, and of the residues' partition maps.
    uint64_t bytes = 0;
    // The used entries of the largest codebook.
    uint64_t largestBook = 0;
    // False when a codebook's lengths make no prefix code: libvorbis reads
    // the header but cannot decode with it.
    bool codesMade = true;
};

// Weighs a setup header packet ("\x05vorbis" ...) up to where libvorbis
// would stop reading it: a header it refuses is weighed as far as it reads.
VorbisSetupWeight WeighVorbisSetup(std::span<const uint8_t> packet);

// The header packets of one Vorbis link, from its beginning page on, fed
// page by page as vorbisfile would take them.
class VorbisLinkHeaders {
public:
    explicit VorbisLinkHeaders(const ogg_page& bos);
    ~VorbisLinkHeaders();
    VorbisLinkHeaders(const VorbisLinkHeaders&) = delete;
    VorbisLinkHeaders& operator=(const VorbisLinkHeaders&) = delete;

    // Takes the link's next page (other streams' pages are passed over);
    // true once later pages can no longer change the weight.
    bool Feed(const ogg_page& page);
    bool Done() const { return done_; }
    const VorbisSetupWeight& Weight() const { return weight_; }

private:
    void TakePackets();

    ogg_stream_state stream_{};
    int packets_ = 0;
    bool done_ = false;
    VorbisSetupWeight weight_;
};

// The weights of a file's Vorbis links, each counted once by where its
// beginning page lies, against the bounds of one sound.
class VorbisLinkWeights {
public:
    void Reset();
    // Whether the link at `at` was weighed already; its admission then.
    bool Known(int64_t at, bool* admitted) const;
    // Counts the link; false when the links weighed so far pass a bound
    // (the refusal then names it).
    bool Admit(int64_t at, const VorbisSetupWeight& weight);
    // "" while no link passed a bound.
    const std::string& Refusal() const { return refusal_; }

private:
    std::map<int64_t, bool> links_;
    uint64_t total_ = 0;
    std::string refusal_;
};

}  // namespace vorn::sound_detail
