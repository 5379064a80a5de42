/*
 * Opens and finishes scrambled data files, whose header holds three seed bytes and three check
 * bytes at offsets given by a ScrambledLayout. DataFileCursor lifts these out and unscrambles the
 * body at once, but the check has to wait until a reader has passed the last field.
 * FinishScrambledImage does the reverse for a written image, with seeds from a SeedSource that
 * tests can replace.
 */
#include "game/data/data_file.h"

#include <algorithm>
#include <ctime>
#include <span>

#include "game/core/crt_random.h"
#include "game/core/scramble.h"

namespace vorn {

DataFileCursor::DataFileCursor(std::vector<uint8_t> file, const ScrambledLayout& layout,
                               std::string displayName)
    : RecordReader(std::move(file)), layout_(layout), displayName_(std::move(displayName)) {
    // Comes before the offsets are used, as they point into a header that may not be there.
    if (size() < layout.headerLength) {
        MarkFailed();
        return;
    }
    std::vector<uint8_t>& bytes = mutableBytes();
    for (size_t i = 0; i < 3; ++i) {
        seeds_[i] = bytes[layout.seedOffsets[i]];
        checkBytes_[i] = bytes[layout.checkOffsets[i]];
    }
    // No comparison yet: the sum ends at the last field, and where that lies is known only once
    // the format's reader is done.
    ScrambleFileData(displayName_, bytes, layout.headerLength, bytes.size(), seeds_, kScrambleNoCheck,
                     nullptr);
    SetPosition(layout.headerLength);
}

bool DataFileCursor::scrambled() const { return !SeedsMarkPlainFile(seeds_); }

bool DataFileCursor::CheckMatches() const {
    // The position test also keeps the unsigned subtraction below from wrapping.
    if (!layout_.verified || !scrambled() || position() < layout_.headerLength) return true;
    std::span<const uint8_t> body(bytes().data() + layout_.headerLength, position() - layout_.headerLength);
    return ByteSum(body) == checkBytes_[0];
}

void DataFileCursor::VerifyCheck() {
    if (CheckMatches()) return;
    ScrambleFileData(displayName_, mutableBytes(), layout_.headerLength, position(), {}, kScrambleVerify,
                     &checkBytes_[0]);
}

std::array<uint8_t, 3> ClockSeedSource::DrawSeeds() {
    CrtSrand(static_cast<uint32_t>(std::time(nullptr)));
    std::array<uint8_t, 3> seeds{};
    // All-zero seeds would mark the file as plain, hence a second attempt; there is no third.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // A draw of 0x1234 gives 0x123 after the shift and 0x23 after the cast.
        for (uint8_t& s : seeds) s = static_cast<uint8_t>(CrtRand() >> 4);
        if (!SeedsMarkPlainFile(seeds)) break;
    }
    return seeds;
}

uint8_t ClockSeedSource::DrawFillerByte() { return static_cast<uint8_t>(CrtRand() >> 8); }

FixedSeedSource::FixedSeedSource(std::vector<std::array<uint8_t, 3>> seeds, uint8_t filler)
    : seeds_(std::move(seeds)), filler_(filler) {}

std::array<uint8_t, 3> FixedSeedSource::DrawSeeds() {
    if (seeds_.empty()) return {};
    // With two entries A and B the calls give A, B, B and so on; the minimum keeps the index in
    // range as next_ goes on counting.
    std::array<uint8_t, 3> s = seeds_[std::min(next_, seeds_.size() - 1)];
    ++next_;
    return s;
}

namespace {
// Returns a reference to the pointer itself, so ScopedSeedSource can both save and replace it.
SeedSource*& InstalledSeedSource() {
    static SeedSource* installed = nullptr;
    return installed;
}
}  // namespace

SeedSource& CurrentSeedSource() {
    static ClockSeedSource clock;
    SeedSource* installed = InstalledSeedSource();
    return installed ? *installed : clock;
}

// Only the address is kept, so the source must outlive this object. Nested scopes unwind in
// reverse, each restoring the one before.
ScopedSeedSource::ScopedSeedSource(SeedSource& source) : previous_(InstalledSeedSource()) {
    InstalledSeedSource() = &source;
}

ScopedSeedSource::~ScopedSeedSource() { InstalledSeedSource() = previous_; }

void FinishScrambledImage(std::vector<uint8_t>& image, const ScrambledLayout& layout,
                          const std::string& displayName, SeedSource& source) {
    if (image.size() < layout.headerLength) image.resize(layout.headerLength, 0);
    std::array<uint8_t, 3> seeds = source.DrawSeeds();
    // Only the first is filled by the scrambling; the other two are stored as 0.
    std::array<uint8_t, 3> checks{};
    ScrambleFileData(displayName, image, layout.headerLength, image.size(), seeds, kScrambleStoreSum,
                     &checks[0]);
    // Fills the whole header first, since the loop below puts the seed and check bytes over the
    // filler; in the other order they would be lost.
    for (size_t i = 0; i < layout.headerLength; ++i) image[i] = source.DrawFillerByte();
    for (size_t i = 0; i < 3; ++i) {
        image[layout.seedOffsets[i]] = seeds[i];
        image[layout.checkOffsets[i]] = checks[i];
    }
}

}  // namespace vorn
