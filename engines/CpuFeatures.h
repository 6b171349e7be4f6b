#pragma once
// Runtime choice of the AVX2 kernels. The baseline build is plain x86-64 (SSE2), so a kernel
// compiled for AVX2 + FMA through a target attribute may only run once the processor has said it
// has both. The answer is read once, when the engine library is loaded, never on the audio thread.
//
// VENDREL_HAS_AVX2_KERNELS is 1 where such kernels can be compiled at all (x86 with GCC or Clang,
// MinGW included); elsewhere every caller takes its portable form.

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#include <immintrin.h>
#define VENDREL_HAS_AVX2_KERNELS 1
#else
#define VENDREL_HAS_AVX2_KERNELS 0
#endif

namespace vendrelsuite
{

inline bool processorHasAvx2Fma() noexcept
{
    static const bool has = []
    {
#if VENDREL_HAS_AVX2_KERNELS
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
#else
        return false;
#endif
    }();
    return has;
}

// AVX2 alone: the exact lanes (engines/FastMathLanes.h) are built without FMA, since a fused
// multiply-add would round differently from the scalar code they must match bit for bit.
inline bool processorHasAvx2() noexcept
{
    static const bool has = []
    {
#if VENDREL_HAS_AVX2_KERNELS
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") != 0;
#else
        return false;
#endif
    }();
    return has;
}

} // namespace vendrelsuite
