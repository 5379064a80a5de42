// The library's Mersenne Twister (MT19937), filled a table of 624 at a time.
#pragma once

#include <cstdint>

namespace vorn {

// Seeds, notes the MMX flag, regenerates the table; returns the last value.
uint32_t SeedRandomTable(uint32_t seed);
// Twists the state and refills the output table; read index back to 0.
void RegenerateRandomTable();
// Takes the number at the read index, regenerating after the 624th.
uint32_t GetRandomTableValue();
// The output table as it stands (624 values), for inspection.
const uint32_t* GetRandomTable();

}  // namespace vorn
