#include "platform/vorbis/vorbis_weight.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "platform/vorbis/setup_weight.h"

namespace vorn::vorbis {

namespace {

using detail::HeaderBits;
using detail::kBlockBytes;

// The size of an identification header.
constexpr size_t kIdentificationBytes = 30;

// libvorbis's codec setup record, made for every link however small, and
// vorbisfile's own entries for a link.
constexpr uint64_t kSetupRecordBytes = 5784 + kBlockBytes;
constexpr uint64_t kLinkRecordBytes = 256;

// The identification header: the link's channels and block sizes, which
// size the decoder's transforms and buffers once it plays.
void WeighIdentification(HeaderBits& b, detail::LinkShape* shape, HeaderWeight* w) {
    w->held += kSetupRecordBytes + kLinkRecordBytes;
    b.Read(32);
    shape->channels = int(std::max(b.Read(8), 0L));
    b.Read(32);
    b.Read(32);
    b.Read(32);
    b.Read(32);
    // libvorbis refuses blocks past 8192; a header it refuses is weighed as
    // though it took them.
    const auto block = [&] { return uint64_t{1} << std::clamp(b.Read(4), 6L, 13L); };
    shape->shortBlock = block();
    shape->longBlock = block();
    // A transform of each size, the window's buffers for every channel, and
    // a block's samples of every channel as each packet decodes.
    const uint64_t channelBytes = 8 * shape->longBlock + 128;
    w->playing += 8192 + 6 * (shape->shortBlock + shape->longBlock) + 4 * shape->longBlock +
                  uint64_t(shape->channels) * channelBytes;
}

// The comment header, kept for every link: the vendor and each comment as
// a string of its own, and their lists.
void WeighComment(HeaderBits& b, HeaderWeight* w) {
    const long vendor = b.Read(32);
    if (vendor < 0 || vendor > b.BytesLeft()) return;
    w->held += uint64_t(vendor) + 1 + kBlockBytes;
    b.Skip(uint64_t(vendor) * 8);
    const long comments = b.Read(32);
    if (comments < 0 || comments > b.BytesLeft() / 4) return;
    w->held += uint64_t(comments + 1) * (8 + 4) + 2 * kBlockBytes;
    for (long i = 0; i < comments; ++i) {
        const long length = b.Read(32);
        if (length < 0 || length > b.BytesLeft()) return;
        w->held += uint64_t(length) + 1 + kBlockBytes;
        b.Skip(uint64_t(length) * 8);
    }
}

std::string Megabytes(uint64_t bytes) {
    return std::to_string((bytes + (uint64_t{1} << 20) - 1) >> 20) + " MB";
}

// What headers of `stated` bytes may make libvorbis hold.
uint64_t Allowed(uint64_t stated) {
    return kFreeHeaderBytes + std::min(stated, uint64_t{1} << 40) * kHeldPerHeaderByte;
}

std::string PastAllowance(uint64_t bytes, uint64_t stated) {
    return "an Ogg Vorbis sound with codebooks of " + Megabytes(bytes) + " from " +
           std::to_string(stated) + " bytes of headers, more than headers may take (" +
           Megabytes(kFreeHeaderBytes) + " and " + std::to_string(kHeldPerHeaderByte) +
           " bytes for each of their bytes)";
}

// Why one link, holding `own` while it plays, passes a bound; "" when it
// does not.
std::string LinkRefusal(uint64_t own, const HeaderWeight& w) {
    if (own > kMaxCodebookBytes)
        return "an Ogg Vorbis sound with codebooks of " + Megabytes(own) + ", more than the " +
               Megabytes(kMaxCodebookBytes) + " a sound's codebooks may take";
    if (w.largestBook > kMaxCodebookEntries)
        return "an Ogg Vorbis sound with a codebook of " + std::to_string(w.largestBook) +
               " entries, more than the " + std::to_string(kMaxCodebookEntries) +
               " a codebook may have";
    if (!w.codesMade)
        return "an Ogg Vorbis sound with a damaged codebook (its code lengths make no prefix code)";
    if (own > Allowed(w.stated)) return PastAllowance(own, w.stated);
    return "";
}

}  // namespace

void HeaderWeigher::Take(std::span<const uint8_t> packet) {
    if (packet.size() < 7 || std::memcmp(packet.data() + 1, "vorbis", 6) != 0) return;
    weight_.stated += packet.size();
    HeaderBits b(packet.subspan(7));
    detail::LinkShape shape;
    switch (packet[0]) {
        case 1:
            WeighIdentification(b, &shape, &weight_);
            channels_ = shape.channels;
            shortBlock_ = shape.shortBlock;
            longBlock_ = shape.longBlock;
            break;
        case 3:
            WeighComment(b, &weight_);
            break;
        case 5:
            shape = {channels_, shortBlock_, longBlock_};
            detail::WeighSetup(b, shape, &weight_);
            break;
        default:
            break;
    }
}

HeaderWeight WeighHeaders(std::span<const uint8_t> identification, std::span<const uint8_t> comment,
                          std::span<const uint8_t> setup) {
    HeaderWeigher weigher;
    weigher.Take(identification);
    weigher.Take(comment);
    weigher.Take(setup);
    return weigher.Weight();
}

bool SplitHeaders(std::span<const uint8_t> data, std::span<const uint8_t> headers[3]) {
    if (data.size() >= 6 && (size_t(data[0]) << 8 | data[1]) == kIdentificationBytes) {
        size_t at = 0;
        for (int i = 0; i < 3; ++i) {
            if (data.size() - at < 2) return false;
            const size_t length = size_t(data[at]) << 8 | data[at + 1];
            at += 2;
            if (data.size() - at < length) return false;
            headers[i] = data.subspan(at, length);
            at += length;
        }
        return true;
    }
    if (data.size() < 3 || data[0] != 2) return false;
    size_t at = 1, lengths[2] = {0, 0};
    for (size_t& length : lengths) {
        for (; at < data.size() && data[at] == 0xFF; ++at) length += 0xFF;
        if (at == data.size()) return false;
        length += data[at++];
    }
    if (data.size() - at < lengths[0] || data.size() - at - lengths[0] < lengths[1]) return false;
    headers[0] = data.subspan(at, lengths[0]);
    headers[1] = data.subspan(at + lengths[0], lengths[1]);
    headers[2] = data.subspan(at + lengths[0] + lengths[1]);
    return true;
}

void LinkWeights::Reset() {
    links_.clear();
    held_ = stated_ = mostPlaying_ = 0;
    refusal_.clear();
}

bool LinkWeights::Known(int64_t at, bool* admitted) const {
    const auto it = links_.find(at);
    if (it == links_.end()) return false;
    *admitted = it->second;
    return true;
}

bool LinkWeights::Admit(int64_t at, const HeaderWeight& weight) {
    bool admitted = false;
    if (Known(at, &admitted)) return admitted;
    constexpr uint64_t kMost = uint64_t{1} << 62;
    const uint64_t own = std::min(weight.held + weight.playing, kMost);
    held_ = std::min(held_ + weight.held, kMost);
    stated_ = std::min(stated_ + weight.stated, kMost);
    mostPlaying_ = std::max(mostPlaying_, std::min(weight.playing, kMost));
    if (refusal_.empty()) refusal_ = LinkRefusal(own, weight);
    // What the links hold together, with the one that holds the most playing.
    if (refusal_.empty() && held_ + mostPlaying_ > Allowed(stated_))
        refusal_ = PastAllowance(held_ + mostPlaying_, stated_);
    admitted = refusal_.empty();
    links_[at] = admitted;
    return admitted;
}

}  // namespace vorn::vorbis
