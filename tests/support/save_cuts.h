// Save sections cut short: every cut before the end must fail to load and
// leave the cursor marked overrun.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/data/data_file.h"

namespace vorn::test {

// `load(cursor)` is tried on every proper prefix of `bytes`.
template <typename Load>
void ExpectEveryCutFails(const std::vector<uint8_t>& bytes, Load load) {
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        SaveStreamCursor cursor(std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut)));
        EXPECT_FALSE(load(cursor)) << cut;
        EXPECT_TRUE(cursor.overrun()) << cut;
    }
}

}  // namespace vorn::test
