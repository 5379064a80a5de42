// The order of the characters and the row tiles on the map screen: the
// characters are sorted into 8-pixel rows by the line of their feet, in
// three buckets (pass-through events, the others, those drawn above all),
// and the walk sorts each map row of row tiles in among the second bucket.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorn {

struct DrawOrderEntry {
    enum class Kind { End, Event, Hero, Follower, TileRow };
    Kind kind = Kind::End;
    int32_t index = 0;  // event index, follower 0 to 4, or the map row of row tiles

    bool operator==(const DrawOrderEntry&) const = default;
};

// What the order needs of one character.
struct OrderedCharacter {
    int32_t baseY = 0;       // screen base line, wrapped
    int32_t cellHeight = 0;  // the sprite's cell height
    bool passThrough = false;
    bool aboveAll = false;
};

class DrawOrderList {
  public:
    // tileSize 16 or 32; mapHeight in cells.
    void BuildDrawOrder(const std::vector<OrderedCharacter>& events, int32_t heroBaseY,
                        const std::vector<OrderedCharacter>& followers, int32_t mapHeight,
                        int32_t tileSize);
    // The next entry; End once the walk is through. sy is the tiles' scroll y.
    DrawOrderEntry NextDrawOrderEntry(int32_t sy);

    int32_t rowCount() const { return rowCount_; }

  private:
    // Bucket entries: an event index, kHeroEntry, or kFirstFollowerEntry - i.
    static constexpr int32_t kHeroEntry = -10;
    static constexpr int32_t kFirstFollowerEntry = -11;

    void Append(size_t bucket, int64_t slot, int32_t entry);
    int32_t Slot(int32_t baseY) const;

    std::array<std::vector<std::vector<int32_t>>, 3> rows_;
    int32_t walkRow_ = 0, walkIndex_ = 0;
    int32_t rowCount_ = 0;
    int32_t walkBucket_ = 0;
    int32_t tileSize_ = 32;
};

// The phase and correction of a scroll y at which row markers fall.
struct RowPhase {
    int32_t u = 0, t = 0;
};
RowPhase RowMarkerPhase(int32_t sy, int32_t tileSize);

}  // namespace vorn
