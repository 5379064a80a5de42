/*
 * Sorts the characters into three buckets of 8-pixel rows, then hands them out one at a time with
 * markers for the row tiles mixed in. BuildDrawOrder refills the buckets and rewinds the walk;
 * after it the caller repeats NextDrawOrderEntry until End. The walk goes bucket by bucket, row by
 * row, and within a row in the order of appending. Slot s is stored in row s + 1, so that slot -1
 * has a place too.
 */
#include "game/map/draw_order.h"

#include <algorithm>

#include "game/map/saturate.h"

namespace vorn {

// In each branch sy + t is a multiple of the tile size, so the division in NextDrawOrderEntry
// leaves no remainder. With sy 40 and tile size 32, v is 8, the result is {1, 24}, and 40 + 24 =
// 64 is two tiles.
RowPhase RowMarkerPhase(int32_t sy, int32_t tileSize) {
    const bool big = tileSize == 32;
    const int32_t size = big ? 32 : 16;
    if (sy >= 0) {
        const int32_t v = sy % size;
        if (big) {
            if (v == 0) return {2, 32};
            if (v <= 16) return {1, 32 - v};
            if (v <= 24) return {0, 32 - v};
            return {2, 64 - v};
        }
        if (v == 0) return {0, 0};
        if (v <= 8) return {1, 16 - v};
        return {0, 16 - v};
    }
    // Negated in 64 bits, since the lowest int32_t has no positive counterpart.
    const int32_t v = static_cast<int32_t>((-int64_t{sy}) % size);
    if (big) {
        if (v <= 7) return {2, v + 32};
        if (v <= 15) return {3, v + 32};
        return {1, v};
    }
    return {v <= 7 ? 0 : 1, v};
}

int32_t DrawOrderList::Slot(int32_t baseY) const {
    // Truncating division and a remainder with the dividend's sign.
    // Without rows every character shares the first one.
    return rowCount_ > 0 ? (baseY / 8) % rowCount_ : -1;
}

void DrawOrderList::Append(size_t bucket, int64_t slot, int32_t entry) {
    const int64_t row = slot + 1;
    if (row < 0 || row >= static_cast<int64_t>(rows_[bucket].size())) return;
    rows_[bucket][static_cast<size_t>(row)].push_back(entry);
}

void DrawOrderList::BuildDrawOrder(const std::vector<OrderedCharacter>& events, int32_t heroBaseY,
                                   const std::vector<OrderedCharacter>& followers,
                                   int32_t mapHeight, int32_t tileSize) {
    tileSize_ = tileSize == 16 ? 16 : 32;
    const int32_t k = tileSize_ / 8;
    walkRow_ = walkIndex_ = walkBucket_ = 0;
    // A map 20 cells high at tile size 32 gives 80 rows; one of 15 cells gets two cells more, 60 +
    // 8 = 68.
    const int64_t r = int64_t{std::max(mapHeight, 0)} * k + (mapHeight == 15 ? 2 * k : 0);
    rowCount_ = SaturateTo<int32_t>(r);
    // Rows past the walk's last one are never drawn, so they are not kept.
    const int32_t kept = std::min(rowCount_, tileSize_ * 44 / 16);
    for (auto& bucket : rows_) {
        bucket.clear();
        bucket.resize(static_cast<size_t>(kept) + 1);
    }
    // The last slot still listed grows with the sprite: height 64 at tile size 32 allows (2 + 17)
    // x 4 = 76.
    auto limitOf = [&](const OrderedCharacter& c) {
        return (int64_t{c.cellHeight} / tileSize_ + 17) * k;
    };
    for (size_t i = 0; i < events.size(); ++i) {
        const OrderedCharacter& e = events[i];
        if (!e.passThrough || e.aboveAll) continue;
        const int32_t slot = Slot(e.baseY);
        if (slot >= -1 && slot <= 17 * k) Append(0, slot, static_cast<int32_t>(i));
    }
    for (size_t i = 0; i < events.size(); ++i) {
        const OrderedCharacter& e = events[i];
        if (e.passThrough || e.aboveAll) continue;
        const int32_t slot = Slot(e.baseY);
        if (slot >= -1 && slot <= limitOf(e)) Append(1, slot, static_cast<int32_t>(i));
    }
    // Appended after the bucket's events, so in a shared row the hero comes out after them and the
    // followers after the hero. A negative base line counts as 0.
    Append(1, Slot(std::max(0, heroBaseY / 8) * 8), kHeroEntry);
    for (size_t i = 0; i < followers.size() && i < 5; ++i) {
        const int32_t slot = Slot(std::max(0, followers[i].baseY / 8) * 8);
        if (slot <= limitOf(followers[i]))
            Append(1, slot, kFirstFollowerEntry - static_cast<int32_t>(i));
    }
    for (size_t i = 0; i < events.size(); ++i) {
        const OrderedCharacter& e = events[i];
        if (!e.aboveAll) continue;
        const int32_t slot = Slot(e.baseY);
        if (slot >= -1 && slot <= limitOf(e)) Append(2, slot, static_cast<int32_t>(i));
    }
}

DrawOrderEntry DrawOrderList::NextDrawOrderEntry(int32_t sy) {
    const int32_t k = tileSize_ / 8;
    const int32_t last = std::min(rowCount_, tileSize_ * 44 / 16);
    const int32_t lastMarker = std::min(rowCount_, tileSize_ * 34 / 16);
    for (;;) {
        if (walkRow_ > last) {
            // The walk state is left alone here, so further calls give End again.
            if (walkBucket_ >= 2) return {};
            ++walkBucket_;
            walkRow_ = walkIndex_ = 0;
        }
        const auto& row = rows_[static_cast<size_t>(walkBucket_)];
        if (static_cast<size_t>(walkRow_) < row.size() &&
            static_cast<size_t>(walkIndex_) < row[static_cast<size_t>(walkRow_)].size()) {
            const int32_t e = row[static_cast<size_t>(walkRow_)][static_cast<size_t>(walkIndex_++)];
            if (e >= 0) return {DrawOrderEntry::Kind::Event, e};
            if (e == kHeroEntry) return {DrawOrderEntry::Kind::Hero, 0};
            return {DrawOrderEntry::Kind::Follower, kFirstFollowerEntry - e};
        }
        ++walkRow_;
        walkIndex_ = 0;
        // The row has already been advanced, so a marker comes out ahead of the characters of its
        // row; the next call takes those up.
        if (walkRow_ > lastMarker) continue;
        const RowPhase p = RowMarkerPhase(sy, tileSize_);
        if (walkBucket_ == 1 && walkRow_ % k == p.u) {
            // With sy 40 and tile size 32, walk row 5 gives 1 + 64 / 32 - 2 = map row 1. The
            // result can be negative: sy 0 at walk row 2 gives -1. The phase is worked out anew at
            // each call, so sy must stay the same through a walk.
            const int64_t mapRow = int64_t{walkRow_ / k} + (int64_t{sy} + p.t) / tileSize_ - 2;
            return {DrawOrderEntry::Kind::TileRow, SaturateTo<int32_t>(mapRow)};
        }
    }
}

}  // namespace vorn
