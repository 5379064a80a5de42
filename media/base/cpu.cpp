/*
 * Asks the processor once for its features and names, and answers the MMX question from that or
 * from a forced value. GetCpuInfo runs Probe on first use and keeps the result until the process
 * ends. On processors other than x86, Probe leaves the defaults in place.
 */
#include "media/base/cpu.h"

#include <atomic>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace vorn {
namespace {

CpuInfo Probe() {
    CpuInfo info;
#if defined(__x86_64__) || defined(__i386__)
    unsigned a, b, c, d;
    if (!__get_cpuid(0, &a, &b, &c, &d)) return info;
    info.hasCpuid = true;
    unsigned maxLeaf = a;
    char vendor[13];
    std::memcpy(vendor, &b, 4);
    // Leaf 0 spells the vendor across EBX, EDX and ECX, so d comes before c.
    std::memcpy(vendor + 4, &d, 4);
    std::memcpy(vendor + 8, &c, 4);
    vendor[12] = 0;
    info.vendor = vendor;
    if (maxLeaf >= 1 && __get_cpuid(1, &a, &b, &c, &d)) {
        info.hasTsc = (d >> 4) & 1;
        info.mmx = (d >> 23) & 1;
        info.sse = (d >> 25) & 1;
        info.sse2 = (d >> 26) & 1;
    }
    // __cpuid_count does not check the leaf itself, unlike __get_cpuid, so the highest leaf is
    // tested first.
    if (maxLeaf >= 7) {
        __cpuid_count(7, 0, a, b, c, d);
        info.avx2 = (b >> 5) & 1;
    }
    if (__get_cpuid(0x80000000, &a, &b, &c, &d) && a >= 0x80000004) {
        // Three leaves of 16 bytes fill 48 characters; the last byte stays zero and ends the text.
        char brand[49] = {};
        for (unsigned leaf = 0; leaf < 3; ++leaf) {
            __get_cpuid(0x80000002 + leaf, &a, &b, &c, &d);
            std::memcpy(brand + leaf * 16, &a, 4);
            std::memcpy(brand + leaf * 16 + 4, &b, 4);
            std::memcpy(brand + leaf * 16 + 8, &c, 4);
            std::memcpy(brand + leaf * 16 + 12, &d, 4);
        }
        info.brand = brand;
        while (!info.brand.empty() && info.brand.front() == ' ') info.brand.erase(0, 1);
    }
#endif
    return info;
}

std::atomic<int> mmxOverride{-1};

}  // namespace

const CpuInfo& GetCpuInfo() {
    static const CpuInfo* info = new CpuInfo(Probe());
    return *info;
}

int CheckMmxSupport() {
    int o = mmxOverride.load();
    if (o >= 0) return o;
    return GetCpuInfo().mmx ? 1 : 0;
}

void SetMmxOverride(int value) { mmxOverride.store(value < 0 ? -1 : (value ? 1 : 0)); }

}  // namespace vorn
