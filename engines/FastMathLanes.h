#pragma once
// The fast functions of FastMath.h over arrays: fp::lanes::log10f, exp10f, expf and tanhf take n
// arguments and give, element by element, exactly the float the scalar fp::fast function gives
// (and so exactly the defining libm expression). A kernel works its per-frame levels, gains and
// saturator inputs out first, then passes the whole array through here.
//
// How the bits stay equal: each lane runs the scalar approximation's IEEE double operations in
// the same order (no fused multiply-add: the lanes are built without FMA and the tree keeps
// -ffp-contract=off), reads the same tables, and asks the same two questions (input in the fast
// range, result clear of a halfway point). A lane that fails either goes to the scalar function,
// which asks them again and takes its own way to the same answer.
//
// Dispatch: the lanes are written once, with the compiler's vector types, four doubles wide.
// The baseline build (plain x86-64, SSE2) turns every four-wide operation into two SSE2 ones;
// the copy compiled with the target attribute "avx2" runs them in single AVX2 instructions and
// is taken only where the processor reports AVX2 (engines/CpuFeatures.h). Header-only and free
// of libraries, so the same source serves GCC on Linux and MinGW-w64. Compilers without vector
// types take the scalar loop.

#include "CpuFeatures.h"
#include "FastMath.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__GNUC__)
#define VENDREL_LANES_VECTOR 1
#else
#define VENDREL_LANES_VECTOR 0
#endif

namespace vendrelsuite::fp::lanes
{

// Which copy of the lanes runs: the baseline (two-wide SSE2 on x86-64) or AVX2. Chosen once
// from the processor; a test may lower it to the baseline to check that path on any machine.
enum class Path
{
    baseline,
    avx2
};

inline bool avx2Available() noexcept
{
#if VENDREL_LANES_VECTOR && VENDREL_HAS_AVX2_KERNELS
    return processorHasAvx2();
#else
    return false;
#endif
}

inline Path& activePath() noexcept
{
    static Path path = avx2Available() ? Path::avx2 : Path::baseline;
    return path;
}

// Sets the path (AVX2 only where the processor has it) and returns the one that was active.
inline Path usePath (Path wanted) noexcept
{
    const Path previous = activePath();
    activePath() = (wanted == Path::avx2 && ! avx2Available()) ? Path::baseline : wanted;
    return previous;
}

#if VENDREL_LANES_VECTOR
namespace detail
{
namespace fd = fp::fast::detail;

constexpr int width = 4;
typedef double Doubles __attribute__ ((vector_size (32)));
typedef std::uint64_t Words __attribute__ ((vector_size (32)));
typedef float Floats __attribute__ ((vector_size (16)));
typedef std::uint32_t Bits __attribute__ ((vector_size (16)));
typedef std::int32_t SignedBits __attribute__ ((vector_size (16)));

#define VENDREL_LANE inline __attribute__ ((always_inline))

VENDREL_LANE Doubles splat (double x) noexcept { return Doubles { x, x, x, x }; }
VENDREL_LANE Words asWords (Doubles x) noexcept { return (Words) x; }
VENDREL_LANE Doubles asDoubles (Words x) noexcept { return (Doubles) x; }

VENDREL_LANE Floats load (const float* x) noexcept
{
    Floats v;
    std::memcpy (&v, x, sizeof v);
    return v;
}

VENDREL_LANE void store (float* out, Floats v) noexcept { std::memcpy (out, &v, sizeof v); }

// The low 32 bits of each 64-bit lane. AVX2 gathers them with one permutation of the eight
// 32-bit words; the baseline holds the four lanes in two registers, where the conversion's one
// shuffle of the two is the shorter form (a permutation there would go through memory).
template <bool avx2>
VENDREL_LANE Bits lowWords (Words w) noexcept
{
    if constexpr (avx2)
    {
        typedef std::uint32_t EightBits __attribute__ ((vector_size (32)));
        const EightBits words = (EightBits) w;
        return __builtin_shufflevector (words, words, 0, 2, 4, 6);
    }
    else
        return __builtin_convertvector (w, Bits);
}

// nearHalfway of FastMath.h on every lane: all ones where the dropped 29 bits lie within `ulps`
// of 0x10000000. The low 32 bits of each double hold them, so the test runs on 32-bit lanes,
// wrapping below as the scalar one does.
template <bool avx2>
VENDREL_LANE SignedBits nearHalfway (Doubles a, std::uint32_t ulps) noexcept
{
    const Bits low = lowWords<avx2> (asWords (a));
    const Bits offset = (low & 0x1fffffffu) - (0x10000000u - ulps);
    return (SignedBits) (offset <= 2u * ulps);
}

// 2^(j/64) scaled by 2^h from the rounded bits, as scaleBits does, lane by lane.
VENDREL_LANE Doubles scaleOf (Words shiftedBits) noexcept
{
    const Words j = shiftedBits & (std::uint64_t) 63u;
    const Words table { std::bit_cast<std::uint64_t> (fd::exp2Table[j[0]]), std::bit_cast<std::uint64_t> (fd::exp2Table[j[1]]),
                        std::bit_cast<std::uint64_t> (fd::exp2Table[j[2]]), std::bit_cast<std::uint64_t> (fd::exp2Table[j[3]]) };
    return asDoubles (table + ((shiftedBits - j) << 46));
}

VENDREL_LANE Doubles expm1Series (Doubles r) noexcept
{
    const Doubles r2 = r * r;
    return r + r2 * ((splat (0.5) + r * splat (fd::series3)) + r2 * (splat (fd::series4) + r * splat (fd::series5)));
}

// Element by element rather than __builtin_convertvector, which the compiler splits into two
// halves even where one AVX2 conversion takes all four.
VENDREL_LANE Doubles widen (Floats x) noexcept { return Doubles { x[0], x[1], x[2], x[3] }; }
VENDREL_LANE Floats narrow (Doubles x) noexcept { return __builtin_convertvector (x, Floats); }


// Writes the lanes whose mask is clear; every other lane takes the scalar function of its
// argument, read before the store (out may be x).
template <typename Scalar>
VENDREL_LANE void storeOrFallBack (float* out, const float* x, Floats result, SignedBits fallBack, Scalar scalar) noexcept
{
#if VENDREL_FASTMATH_SSE2
    // One sign-bit gather instead of four lane reads (the masks are all ones or all zeros).
    if (_mm_movemask_ps ((__m128) fallBack) != 0) [[unlikely]]
#else
    if ((fallBack[0] | fallBack[1] | fallBack[2] | fallBack[3]) != 0) [[unlikely]]
#endif
    {
        const Floats arguments = load (x);
        store (out, result);
        for (int l = 0; l < width; ++l)
            if (fallBack[l] != 0)
                out[l] = scalar (arguments[l]);
        return;
    }
    store (out, result);
}

// log10Approximation of FastMath.h on four lanes.
struct Log10
{
    static float scalar (float x) noexcept { return fp::fast::log10f (x); }
    VENDREL_LANE static Doubles first (const float* x) noexcept
    {
        Bits ix;
        std::memcpy (&ix, x, sizeof ix);
        const Bits tmp = ix - fd::logOffset;
        const Bits row = (tmp >> 16) & 127u;
        const Doubles inverse { fd::logTable[row[0]].inverse, fd::logTable[row[1]].inverse, fd::logTable[row[2]].inverse, fd::logTable[row[3]].inverse };
        const Doubles log10c { fd::logTable[row[0]].log10c, fd::logTable[row[1]].log10c, fd::logTable[row[2]].log10c, fd::logTable[row[3]].log10c };
        const SignedBits exponent = ((SignedBits) tmp) >> 23;
        const Doubles k { (double) exponent[0], (double) exponent[1], (double) exponent[2], (double) exponent[3] };
        const Bits reducedBits = ix - (tmp & 0xff800000u);
        Floats reduced;
        std::memcpy (&reduced, &reducedBits, sizeof reduced);
        const Doubles r = widen (reduced) * inverse - splat (1.0);
        const Doubles r2 = r * r;
        const Doubles inner = (splat (-0x1.bcb7b1526e50ep-3) + r * splat (0x1.287a7636f435fp-3))
                            + r2 * ((splat (-0x1.bcb7b1526e50ep-4) + r * splat (0x1.63c62775250d8p-4)) + r2 * splat (-0x1.287a7636f435fp-4));
        const Doubles series = r * splat (0x1.bcb7b1526e50ep-2) + r2 * inner;
        return (k * splat (fd::log10Of2) + log10c) + series;
    }

    template <bool avx2>
    VENDREL_LANE static void finish (const float* x, Doubles a, float* out) noexcept
    {
        Bits ix;
        std::memcpy (&ix, x, sizeof ix);
        // Zero, negative, subnormal, infinite or NaN arguments, as the scalar range test reads them.
        const SignedBits outside = (SignedBits) ((ix - 0x00800000u) >= 0x7f000000u);
        storeOrFallBack (out, x, narrow (a), outside | nearHalfway<avx2> (a, fd::log10Tolerance), scalar);
    }
};

// expSplit of FastMath.h on four lanes, and the result scale + scale q: 10^y (exp10Approximation,
// hi = y ln10Hi, lo = y ln10Lo) or e^x (expApproximation, hi = x, lo = 0).
template <bool ten>
VENDREL_LANE Doubles expFour (Doubles y) noexcept
{
    const Doubles hi = ten ? y * splat (fd::ln10Hi) : y;
    const Doubles lo = ten ? y * splat (fd::ln10Lo) : splat (0.0);
    const Doubles shifted = y * splat (ten ? fd::sixtyFourLog2Of10 : fd::sixtyFourOverLn2) + splat (fd::roundingShifter);
    const Doubles kd = shifted - splat (fd::roundingShifter);
    const Doubles r = (hi - kd * splat (fd::ln2Over64Hi)) + (lo - kd * splat (fd::ln2Over64Lo));
    const Doubles scale = scaleOf (asWords (shifted));
    return scale + scale * expm1Series (r);
}

// 10^y (exp10f, fast range [-37.9, 38.5]) or e^x (expf, fast range [-87, 88.5]; its bound is
// that of exp10f, so it shares the tolerance). NaN fails both range comparisons.
template <bool ten>
struct ExpOf
{
    static float scalar (float y) noexcept { return ten ? fp::fast::exp10f (y) : fp::fast::expf (y); }
    VENDREL_LANE static Doubles first (const float* x) noexcept { return expFour<ten> (widen (load (x))); }

    template <bool avx2>
    VENDREL_LANE static void finish (const float* x, Doubles a, float* out) noexcept
    {
        const Floats y = load (x);
        const SignedBits inside = (SignedBits) ((y >= (ten ? -37.9f : -87.0f)) & (y <= (ten ? 38.5f : 88.5f)));
        storeOrFallBack (out, x, narrow (a), ~inside | nearHalfway<avx2> (a, fd::exp10Tolerance), scalar);
    }
};
using Exp10 = ExpOf<true>;
using Exp = ExpOf<false>;

// tanhApproximation of FastMath.h on four lanes, with the saturated range answered in place.
struct Tanh
{
    static float scalar (float x) noexcept { return fp::fast::tanhf (x); }
    // expm1(-2|x|); the quotient follows in finish.
    VENDREL_LANE static Doubles first (const float* x) noexcept
    {
        const Doubles ax = asDoubles (asWords (widen (load (x))) & (std::uint64_t) 0x7fffffffffffffffu);
        const Doubles z = splat (-2.0) * ax;
        const Doubles shifted = ax * splat (fd::minus128OverLn2) + splat (fd::roundingShifter);
        const Doubles kd = shifted - splat (fd::roundingShifter);
        const Doubles r = (z - kd * splat (fd::ln2Over64Hi)) - kd * splat (fd::ln2Over64Lo);
        const Doubles scale = scaleOf (asWords (shifted));
        return (scale - splat (1.0)) + scale * expm1Series (r);
    }

    template <bool avx2>
    VENDREL_LANE static void finish (const float* x, Doubles m, float* out) noexcept
    {
        const Floats v = load (x);
        const Doubles t = -m / (splat (2.0) + m);

        // tanhFastRange, the saturated range from 9.1 on, and everything else (NaN, tiny arguments),
        // asked of the float |x| on four 32-bit lanes: ax is |x| widened exactly, no float lies in
        // [9.1, 9.1f) (9.1f = 9.1000004 is the float nearest 9.1, above it, and the one below is
        // 9.0999994), so ax < 9.1 exactly when |x| < 9.1f; 2^-125 and 0 are floats. A subnormal
        // x reads as 0 in both forms under denormals-are-zero, and as itself in both without it.
        const Floats fx = (Floats) ((Bits) v & 0x7fffffffu);
        const SignedBits fast = (fx < 9.1f) & ((fx >= 0x1p-125f) | (fx == 0.0f));
        const SignedBits saturated = fx >= 9.1f;
        const SignedBits fallBack = (fast & nearHalfway<avx2> (t, fd::tanhTolerance)) | ~(fast | saturated);

        // copysign: the magnitude's bits with the sign bit of x.
        Bits magnitude = (Bits) narrow (t) & 0x7fffffffu;
        magnitude = (magnitude & (Bits) fast) | ((Bits) saturated & std::bit_cast<std::uint32_t> (1.0f));
        const Bits result = magnitude | ((Bits) v & 0x80000000u);
        storeOrFallBack (out, x, (Floats) result, fallBack, scalar);
    }
};

template <typename F, bool avx2>
VENDREL_LANE void overArray (const float* x, float* out, int n) noexcept
{
    // Each function's work on four lanes comes in two halves: first (x) gives the approximation in
    // double, finish (x, a, out) the range and halfway tests, the rounding and the store. The
    // halves run over stretches of up to 16 groups, every first half, then every second half, so
    // each pass is a short chain of dependent steps and the processor keeps many groups in flight
    // (one group's whole chain is long enough that only two or three would fit at once). With
    // out = x, a group's arguments are read by both halves before its own store, and the stores
    // only reach groups whose second half is done.
    constexpr int stretch = 16;
    Doubles a[stretch];
    int i = 0;
    while (i + width <= n)
    {
        const int count = std::min (stretch, (n - i) / width);
        for (int g = 0; g < count; ++g)
            a[g] = F::first (x + i + width * g);
        for (int g = 0; g < count; ++g)
            F::template finish<avx2> (x + i + width * g, a[g], out + i + width * g);
        i += width * count;
    }
    for (; i < n; ++i)
        out[i] = F::scalar (x[i]);
}

template <typename F>
inline void baseline (const float* x, float* out, int n) noexcept { overArray<F, false> (x, out, n); }

#if VENDREL_HAS_AVX2_KERNELS
// The same lanes compiled for AVX2 (without FMA, so no product is ever fused into a sum).
template <typename F>
__attribute__ ((target ("avx2"))) inline void avx2 (const float* x, float* out, int n) noexcept { overArray<F, true> (x, out, n); }
#endif

#undef VENDREL_LANE
} // namespace detail
#else
namespace detail
{
struct Log10 { static float scalar (float x) noexcept { return fp::fast::log10f (x); } };
struct Exp10 { static float scalar (float y) noexcept { return fp::fast::exp10f (y); } };
struct Exp { static float scalar (float x) noexcept { return fp::fast::expf (x); } };
struct Tanh { static float scalar (float x) noexcept { return fp::fast::tanhf (x); } };
} // namespace detail
#endif

namespace detail
{
template <typename F>
inline void apply (const float* x, float* out, int n) noexcept
{
#if VENDREL_LANES_VECTOR
#if VENDREL_HAS_AVX2_KERNELS
    if (activePath() == Path::avx2)
        return avx2<F> (x, out, n);
#endif
    baseline<F> (x, out, n);
#else
    for (int i = 0; i < n; ++i)
        out[i] = F::scalar (x[i]);
#endif
}
} // namespace detail

// out[i] = fp::fast::log10f (x[i]) for i < n; out may be x. The same for the others.
inline void log10f (const float* x, float* out, int n) noexcept { detail::apply<detail::Log10> (x, out, n); }
// 10^x, as fp::fast::exp10f.
inline void exp10f (const float* x, float* out, int n) noexcept { detail::apply<detail::Exp10> (x, out, n); }
inline void expf (const float* x, float* out, int n) noexcept { detail::apply<detail::Exp> (x, out, n); }
inline void tanhf (const float* x, float* out, int n) noexcept { detail::apply<detail::Tanh> (x, out, n); }

} // namespace vendrelsuite::fp::lanes
