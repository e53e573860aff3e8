#pragma once

// What the processor offers beyond the x86-64 baseline, asked once with CPUID (and XGETBV for
// the wide registers). Fast kernels are chosen by these answers; the portable code is the rest.
struct CpuFeatures {
    bool ssse3 = false;
    bool sse41 = false;
    bool pclmul = false;
    bool avx2 = false;     // with the operating system saving the wide registers
    bool avx512vl = false; // AVX-512 F and VL, with the system saving the mask and wide state
    bool bmi1 = false;
    bool bmi2 = false;
    bool sha = false; // SHA-1 and SHA-256 instructions
    bool aesni = false;
};

// The answers for this processor, computed on the first call. With the environment variable
// TESSARO_CPU_LIMIT set to "avx2" the answers are those of the same processor without AVX-512,
// so that the kernels of such processors can be measured and checked on any machine.
const CpuFeatures& GetCpuFeatures();
