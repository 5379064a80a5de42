// What the processor offers, as the library asks it.
#pragma once

#include <string>

namespace vorn {

struct CpuInfo {
    bool hasCpuid = false;
    bool hasTsc = false;
    bool mmx = false, sse = false, sse2 = false, avx2 = false;
    std::string vendor;  // 12 characters
    std::string brand;   // up to 48 characters
};
const CpuInfo& GetCpuInfo();

// 1 when the processor reports MMX (or a test says so), else 0.
int CheckMmxSupport();
// Tests force the answer (0 or 1); -1 returns to what the processor reports.
void SetMmxOverride(int value);

}  // namespace vorn
