/*
 * Reads the processor's features through CPUID on the first request and keeps them for the life of
 * the process.
 */
#include "crypto/CpuFeatures.h"

#include "platform/Environment.h"

#include <cpuid.h>
#include <cstdint>

namespace {

CpuFeatures Detect() {
    CpuFeatures f;
    unsigned a = 0, b = 0, c = 0, d = 0;
    // Without leaf 1 every feature stays false, which selects portable code.
    if (!__get_cpuid(1, &a, &b, &c, &d)) return f;
    f.ssse3 = (c & bit_SSSE3) != 0;
    f.sse41 = (c & bit_SSE4_1) != 0;
    f.pclmul = (c & bit_PCLMUL) != 0;
    f.aesni = (c & bit_AES) != 0;
    bool osSavesYmm = false, osSavesZmm = false;
    if ((c & bit_OSXSAVE) && (c & bit_AVX)) {
        uint32_t lo = 0, hi = 0;
        __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
        // Bits 1 and 2 are the XMM and YMM state; 0xE6 adds bits 5 to 7, the mask and ZMM state.
        osSavesYmm = (lo & 0x06) == 0x06;
        osSavesZmm = (lo & 0xE6) == 0xE6;
    }
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d)) {
        f.avx2 = osSavesYmm && (b & bit_AVX2) != 0;
        f.bmi1 = (b & bit_BMI) != 0;
        f.bmi2 = (b & bit_BMI2) != 0;
        f.avx512vl = osSavesZmm && (b & bit_AVX512F) && (b & bit_AVX512VL);
        f.sha = (b & bit_SHA) != 0;
    }
    if (platform::GetEnvironmentValue("TESSARO_CPU_LIMIT") == "avx2") f.avx512vl = false;
    return f;
}

} // namespace

const CpuFeatures& GetCpuFeatures() {
    static const CpuFeatures features = Detect();
    return features;
}
