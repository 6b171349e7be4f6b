#pragma once
// A pair of second-order sections (left and right channel, the same design) stepped in one SSE2
// register: the shared step of the run kernels whose sections run in pairs.

#include "DynamicsEngine.h"

// Both channels of a cascade share one SSE2 register where the target has it (every x86-64).
// Defining VENDREL_EQ_SCALAR builds the plain per-section path instead; both give the same bits.
#if (defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)) && ! defined(VENDREL_EQ_SCALAR)
 #include <emmintrin.h>
 #define VENDREL_EQ_SSE2 1
#else
 #define VENDREL_EQ_SSE2 0
#endif

namespace vendrelsuite
{

// Whether every state of the first `count` sections is exactly 0.
inline bool atRest (const BiquadSection* first, int count) noexcept
{
    bool settled = true;
    for (int k = 0; k < count; ++k)
        settled = settled && first[k].z1 == 0.0 && first[k].z2 == 0.0;
    return settled;
}

#if VENDREL_EQ_SSE2
// One section pair's coefficients side by side: lane 0 the left (even) section, lane 1 the right.
struct PairCoefficients
{
    __m128d b0, b1, b2, a1, a2;
};

inline PairCoefficients coefficientsOf (const BiquadSection* pair) noexcept
{
    const BiquadSection& l = pair[0];
    const BiquadSection& r = pair[1];
    return { _mm_loadh_pd (_mm_load_sd (&l.b0), &r.b0), _mm_loadh_pd (_mm_load_sd (&l.b1), &r.b1),
             _mm_loadh_pd (_mm_load_sd (&l.b2), &r.b2), _mm_loadh_pd (_mm_load_sd (&l.a1), &r.a1),
             _mm_loadh_pd (_mm_load_sd (&l.a2), &r.a2) };
}

inline void loadStates (const BiquadSection* pair, __m128d& z1, __m128d& z2) noexcept
{
    z1 = _mm_loadh_pd (_mm_load_sd (&pair[0].z1), &pair[1].z1);
    z2 = _mm_loadh_pd (_mm_load_sd (&pair[0].z2), &pair[1].z2);
}

inline void storeStates (BiquadSection* pair, __m128d z1, __m128d z2) noexcept
{
    _mm_storel_pd (&pair[0].z1, z1);
    _mm_storeh_pd (&pair[1].z1, z1);
    _mm_storel_pd (&pair[0].z2, z2);
    _mm_storeh_pd (&pair[1].z2, z2);
}

// The constants of a pair step. A kernel that keeps them (laundered) in registers for its loop
// reads nothing per step but its own stack: a constant the compiler reloads from the read-only
// data on every step shares the first-level cache with the stack lines the loop stores to, and on
// processors whose cache predicts ways from a hash of the virtual address the two can keep
// evicting each other's prediction, in one process and not the next, as address-space layout
// randomisation places them.
struct PairStepConstants
{
    __m128d absMask = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffLL));
    __m128d flushLevel = _mm_set1_pd (1e-25);

    // The same values, opaque to the optimiser, so that it keeps them in registers (or spills them
    // to the stack) rather than reloading them from the read-only data inside a loop.
    static PairStepConstants laundered() noexcept
    {
        PairStepConstants k;
#if defined(__GNUC__)
        asm ("" : "+x"(k.absMask), "+x"(k.flushLevel));
#endif
        return k;
    }
};

// One frame (lane 0 left, lane 1 right) through one section pair: BiquadSection::run on each
// lane, every lane operation the scalar IEEE operation in the same order (no fused multiply-add),
// then the output rounded to single precision. With `heldFinite` an output that overflows is held
// at the largest float, as a cascade's stages need (the equalisers' toSingle); without it the
// rounding is the plain conversion, infinity included, for models whose sections all take the
// dry input and never feed one another. The same bits as the scalar step either way.
template <bool heldFinite = true>
inline __m128 stepPair (const PairCoefficients& c, __m128d& z1, __m128d& z2, __m128 input,
                        const PairStepConstants& k = PairStepConstants()) noexcept
{
    const __m128d x = _mm_cvtps_pd (input);
    const __m128d y = _mm_add_pd (_mm_mul_pd (c.b0, x), z1);
    const __m128d n1 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (c.b1, x), _mm_mul_pd (c.a1, y)), z2);
    const __m128d n2 = _mm_sub_pd (_mm_mul_pd (c.b2, x), _mm_mul_pd (c.a2, y));
    // Both states of a lane become +0 together once both are below 1e-25.
    const __m128d settled = _mm_and_pd (_mm_cmplt_pd (_mm_and_pd (n1, k.absMask), k.flushLevel),
                                        _mm_cmplt_pd (_mm_and_pd (n2, k.absMask), k.flushLevel));
    z1 = _mm_andnot_pd (settled, n1);
    z2 = _mm_andnot_pd (settled, n2);

    __m128 out = _mm_cvtpd_ps (y);
    // y is finite (finite input, finite states), so out - out is NaN exactly where the rounding
    // overflowed to an infinity: |out| > largest without a constant in a register.
    if (heldFinite && _mm_movemask_ps (_mm_cmpunord_ps (_mm_sub_ps (out, out), _mm_setzero_ps())) != 0)
    {
        const __m128 largest = _mm_set1_ps (fp::largestFloat);
        out = _mm_min_ps (largest, _mm_max_ps (_mm_sub_ps (_mm_setzero_ps(), largest), out));
    }
    return out;
}

inline __m128 framePair (const float* inL, const float* inR, int frame) noexcept
{
    return _mm_unpacklo_ps (_mm_set_ss (inL[frame]), _mm_set_ss (inR[frame]));
}
#endif

} // namespace vendrelsuite
