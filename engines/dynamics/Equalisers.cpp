// The eight equalisers of the dynamics family (catalog IDs 11 to 18): seven static cascades of
// cookbook sections and one dynamic equaliser (Wessik) whose bells are driven by band-pass
// detectors. Every section runs in double; its output is rounded to single precision before it
// enters the next stage, the left sample always runs through the even section of a pair and the
// right sample through the odd one.

#include "DynamicsEngine.h"
#include "EqualiserDesign.h"
#include "SectionPairs.h"
#include "../../catalog/DynamicsParameters.h"
#include "../FastMathLanes.h"
#include "../Numerics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace vendrelsuite
{
namespace
{

float decibelsToGain (float db, double) noexcept { return fp::powf (10.0f, 0.05f * db); }

// A shelf or bell with gain, fed a sample near the largest float, can overflow to infinity when
// its output is rounded to single precision; the next section would then carry an infinite state
// and, one sample later, inf - inf = NaN for good. Holding such a value at the largest float keeps
// every state finite; for every value that does not overflow this is the identity.
inline float holdFinite (float x) noexcept
{
    return std::min (fp::largestFloat, std::max (-fp::largestFloat, x));
}

// A section's output rounded to single precision, held finite.
inline float toSingle (double y) noexcept
{
    float x = (float) y;
    if (! (std::fabs (x) <= fp::largestFloat))
        x = holdFinite (x);
    return x;
}

inline void runPair (BiquadSection* pair, float& left, float& right) noexcept
{
    left = toSingle (pair[0].run (left));
    right = toSingle (pair[1].run (right));
}


// Runs the working pair through `pairs` consecutive section pairs starting at `first`: left
// through the even sections, right through the odd ones, each output rounded to single precision
// (and held finite) before the next stage. With SSE2 both channels share one register, lane 0
// left and lane 1 right, so the result is the same to the bit.
inline void runCascade (BiquadSection* first, int pairs, float& left, float& right) noexcept
{
#if VENDREL_EQ_SSE2
    __m128 w = framePair (&left, &right, 0);
    for (int k = 0; k < pairs; ++k)
    {
        __m128d z1, z2;
        loadStates (first + 2 * k, z1, z2);
        w = stepPair (coefficientsOf (first + 2 * k), z1, z2, w);
        storeStates (first + 2 * k, z1, z2);
    }
    left = _mm_cvtss_f32 (w);
    right = _mm_cvtss_f32 (_mm_shuffle_ps (w, w, 1));
#else
    for (int k = 0; k < pairs; ++k)
        runPair (first + 2 * k, left, right);
#endif
}

#if VENDREL_EQ_SSE2
// A run of m frames through `Pairs` section pairs, pipelined: at step t, pair k works on frame
// t - k, taking the frame pair k - 1 finished at step t - 1. Within a step the pairs depend on
// nothing of one another, so the processor runs all of them side by side, and the chain of
// dependent operations per frame is one section's state update rather than the whole cascade.
// Each pair does, frame by frame, exactly what runCascade does, so every output and every state
// is the same to the bit. coefficients (k, frame) gives pair k's coefficients for a frame (fixed
// for a static cascade, per frame for moving bells).
//
// The pairs go through the run in groups of at most `groupPairs`, each group over the whole run
// before the next, the frames between groups in one interleaved buffer. A group's states, its
// frames in flight and the step's constants (PairStepConstants::laundered) then stay in
// registers, and the loop reads nothing but its own stack. With all six pairs of a cascade in
// one pipeline the compiler kept the states on the stack and reloaded the step's constants from
// the read-only data on every step; the same code then ran at 17 ns a frame in one process and at
// 30 to 38 in the next, as address-space layout randomisation placed the stack against those
// constants (and always at 17 with the randomisation off).
constexpr int groupPairs = 3;

// One pair of a group in flight: its two states and the frame it finished last.
struct PairInFlight
{
    __m128d z1, z2;
    __m128 w;
};

// Step t of a group: pair k (from the last down) takes frame t - k. Every pair is named by a
// template argument, so the array of pairs lives in registers; `checked` skips the pairs whose
// frame lies outside the run (the first and last steps, while the pipeline fills and drains).
template <bool checked, int Pairs, int First, int... K, typename Coefficients, typename Source, typename Sink>
inline __attribute__ ((always_inline)) void stepGroup (PairInFlight (&pairs)[Pairs], std::integer_sequence<int, K...>,
                                                       const PairStepConstants& constants, Coefficients& coefficients,
                                                       Source& source, Sink& sink, int t, int m) noexcept
{
    const auto stepOne = [&] (auto index) noexcept {
        constexpr int k = Pairs - 1 - decltype (index)::value;
        const int frame = t - k;
        if (checked && (frame < 0 || frame >= m))
            return;
        PairInFlight& pair = pairs[k];
        const __m128 input = k == 0 ? source (frame) : pairs[k > 0 ? k - 1 : 0].w;
        pair.w = stepPair (coefficients (First + k, frame), pair.z1, pair.z2, input, constants);
        if (k == Pairs - 1)
            sink (frame, pair.w);
    };
    (stepOne (std::integral_constant<int, K> {}), ...);
}

template <int Pairs, int First, typename Coefficients, typename Source, typename Sink>
inline void runPairGroup (BiquadSection* first, Coefficients& coefficients, Source&& source, Sink&& sink, int m) noexcept
{
    PairInFlight pairs[Pairs];
    for (int k = 0; k < Pairs; ++k)
    {
        loadStates (first + 2 * (First + k), pairs[k].z1, pairs[k].z2);
        pairs[k].w = _mm_setzero_ps();
    }

    constexpr auto order = std::make_integer_sequence<int, Pairs> {};
    const auto constants = PairStepConstants::laundered();
    const int full = std::min (Pairs - 1, m); // steps before every pair has a frame
    int t = 0;
    for (; t < full; ++t)
        stepGroup<true, Pairs, First> (pairs, order, constants, coefficients, source, sink, t, m);
    for (; t < m; ++t)
        stepGroup<false, Pairs, First> (pairs, order, constants, coefficients, source, sink, t, m);
    for (; t < m + Pairs - 1; ++t)
        stepGroup<true, Pairs, First> (pairs, order, constants, coefficients, source, sink, t, m);

    for (int k = 0; k < Pairs; ++k)
        storeStates (first + 2 * (First + k), pairs[k].z1, pairs[k].z2);
}

template <int Pairs, typename Coefficients>
void runCascadePipelinedWith (BiquadSection* first, Coefficients&& coefficients, const float* inL, const float* inR,
                              float* outL, float* outR, int m) noexcept
{
    const auto toOutput = [outL, outR] (int frame, __m128 out) noexcept {
        outL[frame] = _mm_cvtss_f32 (out);
        outR[frame] = _mm_cvtss_f32 (_mm_shuffle_ps (out, out, 1));
    };
    const auto fromInput = [inL, inR] (int frame) noexcept { return framePair (inL, inR, frame); };
    if constexpr (Pairs <= groupPairs)
    {
        runPairGroup<Pairs, 0> (first, coefficients, fromInput, toOutput, m);
    }
    else
    {
        // Frame f of the run between groups: left at between[2 f], right at between[2 f + 1].
        alignas (16) float between[2 * runPiece];
        const auto toBetween = [&between] (int frame, __m128 out) noexcept {
            _mm_storel_pi (reinterpret_cast<__m64*> (between + 2 * frame), out);
        };
        const auto fromBetween = [&between] (int frame) noexcept {
            return _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (between + 2 * frame)));
        };
        runPairGroup<groupPairs, 0> (first, coefficients, fromInput, toBetween, m);
        [&]<int... Group> (std::integer_sequence<int, Group...>) noexcept {
            (runPairGroup<groupPairs, groupPairs * (Group + 1)> (first, coefficients, fromBetween, toBetween, m), ...);
        } (std::make_integer_sequence<int, (Pairs - 1) / groupPairs - 1> {});
        constexpr int last = (Pairs - 1) / groupPairs * groupPairs;
        runPairGroup<Pairs - last, last> (first, coefficients, fromBetween, toOutput, m);
    }
}

template <int Pairs>
void runCascadePipelined (BiquadSection* first, const float* inL, const float* inR, float* outL, float* outR, int m) noexcept
{
    PairCoefficients c[Pairs];
    for (int k = 0; k < Pairs; ++k)
        c[k] = coefficientsOf (first + 2 * k);
    runCascadePipelinedWith<Pairs> (first, [&c] (int k, int) noexcept -> const PairCoefficients& { return c[k]; },
                                    inL, inR, outL, outR, m);
}

using PipelinedCascade = void (*) (BiquadSection*, const float*, const float*, float*, float*, int) noexcept;

template <int... Pairs>
constexpr std::array<PipelinedCascade, sizeof...(Pairs)> pipelinedCascades (std::integer_sequence<int, Pairs...>) noexcept
{
    return { runCascadePipelined<Pairs + 1>... };
}

// runCascadePipelined<k + 1> at position k, for every length a design can have.
constexpr auto pipelinedCascade = pipelinedCascades (std::make_integer_sequence<int, EqualiserDesign::maxSections> {});

#if VENDREL_HAS_AVX2_KERNELS
// The static cascades on AVX2: two section pairs in one 256-bit register, lanes 0 and 1 the left
// and right section of pair k, lanes 2 and 3 those of pair k + 1. In the pipeline pair k + 1 works
// on frame t - k - 1 while pair k works on frame t - k, so the two halves of a register depend on
// nothing of each other within a step: the high half takes what the low half gave one step
// earlier. Every lane does BiquadSection::run's IEEE operations in the same order (the target is
// "avx2" alone, never "fma", so no product is fused into a sum), so the bits are those of the
// SSE2 pairs. A step is bound by the latency of one section's state update rather than by the
// instructions, so the gain is the width: a group carries six pairs in flight where the SSE2
// pipeline fits three in the registers, and a twelve-section cascade takes two passes over the
// piece instead of four. (Windows keeps the stack only 16-byte aligned while GCC spills 256-bit
// registers with aligned moves; the MinGW toolchain file has the assembler encode those as
// unaligned moves, so the same code is safe there.)
#define VENDREL_EQ_QUADS 1
#define VENDREL_QUAD inline __attribute__ ((always_inline, target ("avx2")))

// Two pairs' coefficients; a missing second pair (an odd count) has all of them 0, so its lanes
// compute exact zeros from zero states and are never stored.
struct QuadCoefficients
{
    __m256d b0, b1, b2, a1, a2;
};

// Two pairs of a group in flight: their states and the two frames they finished last.
struct QuadInFlight
{
    __m256d z1, z2;
    __m128 w;
};

// Pairs in one group: three registers of two pairs. Their states and frames in flight take nine
// of the sixteen registers, the step's two constants and its temporaries the rest.
constexpr int quadGroupPairs = 6;

// Frames per piece: every group fills and drains its pipeline once per piece (five steps of
// partial registers each), so longer pieces than the other kernels' keep more of the steps full.
constexpr int quadPiece = 4 * runPiece;

VENDREL_QUAD __m256d quadLanes (const BiquadSection* s, int sectionsPresent, double BiquadSection::*field) noexcept
{
    alignas (32) double v[4] = { 0.0, 0.0, 0.0, 0.0 };
    for (int i = 0; i < sectionsPresent; ++i)
        v[i] = s[i].*field;
    return _mm256_load_pd (v);
}

// stepPair on four lanes, operation for operation, up to the rounding of the output to single
// precision; holding it finite is left to the step of the whole group (stepQuadGroup).
VENDREL_QUAD __m128 stepQuad (const QuadCoefficients& c, __m256d& z1, __m256d& z2, __m128 input, __m256d absMask,
                              __m256d flushLevel) noexcept
{
    const __m256d x = _mm256_cvtps_pd (input);
    const __m256d y = _mm256_add_pd (_mm256_mul_pd (c.b0, x), z1);
    const __m256d n1 = _mm256_add_pd (_mm256_sub_pd (_mm256_mul_pd (c.b1, x), _mm256_mul_pd (c.a1, y)), z2);
    const __m256d n2 = _mm256_sub_pd (_mm256_mul_pd (c.b2, x), _mm256_mul_pd (c.a2, y));
    const __m256d settled = _mm256_and_pd (_mm256_cmp_pd (_mm256_and_pd (n1, absMask), flushLevel, _CMP_LT_OS),
                                           _mm256_cmp_pd (_mm256_and_pd (n2, absMask), flushLevel, _CMP_LT_OS));
    z1 = _mm256_andnot_pd (settled, n1);
    z2 = _mm256_andnot_pd (settled, n2);
    return _mm256_cvtpd_ps (y);
}

// Where a group reads its frames and leaves them: the run's channels, or the interleaved buffer
// between groups (frame f: left at between[2 f], right at between[2 f + 1]).
struct QuadIo
{
    const float* inL;
    const float* inR;
    float* outL;
    float* outR;
    float* between;
};

// Register j of a group at step t: pair 2 j on frame t - 2 j, pair 2 j + 1 on frame t - 2 j - 1.
// Registers go from the last down, so each still reads what its predecessor gave one step ago.
// `checked` (the steps while the pipeline fills and drains) keeps the states of a half whose
// frame lies outside the run and reads no input there.
template <bool checked, int Pairs, bool fromInput, int J, int Quads>
VENDREL_QUAD void stepQuadOfGroup (QuadInFlight (&quads)[Quads], const QuadCoefficients (&c)[Quads], __m256d absMask,
                                   __m256d flushLevel, const QuadIo& io, int t, int m) noexcept
{
    constexpr int j = Quads - 1 - J;
    const int low = t - 2 * j, high = low - 1;
    const bool lowIn = low >= 0 && low < m;
    const bool highIn = 2 * j + 1 < Pairs && high >= 0 && high < m;
    if (checked && ! lowIn && ! highIn)
        return;

    QuadInFlight& q = quads[j];
    __m128 input;
    if constexpr (j == 0)
    {
        __m128 frame = _mm_setzero_ps();
        if (! checked || lowIn)
            frame = fromInput ? framePair (io.inL, io.inR, low)
                              : _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (io.between + 2 * low)));
        input = _mm_movelh_ps (frame, q.w);
    }
    else
    {
        input = _mm_shuffle_ps (quads[j > 0 ? j - 1 : 0].w, q.w, _MM_SHUFFLE (1, 0, 3, 2));
    }

    if (checked)
    {
        const __m256d z1 = q.z1, z2 = q.z2;
        q.w = stepQuad (c[j], q.z1, q.z2, input, absMask, flushLevel);
        const __m256d keep = _mm256_castsi256_pd (_mm256_set_epi64x (highIn ? 0 : -1, highIn ? 0 : -1, lowIn ? 0 : -1, lowIn ? 0 : -1));
        q.z1 = _mm256_blendv_pd (q.z1, z1, keep);
        q.z2 = _mm256_blendv_pd (q.z2, z2, keep);
    }
    else
    {
        q.w = stepQuad (c[j], q.z1, q.z2, input, absMask, flushLevel);
    }
}

// Step t of a group, then its outputs held finite: y is finite (finite inputs and states), so
// w - w is NaN exactly in a lane whose rounding overflowed to an infinity, and the sum of those
// differences over the group is NaN if any is. One test per step then serves every register;
// holding is the identity on the lanes that did not overflow (and a lane outside the run is
// never read by one inside it). Then the group's last pair gives its frame: the high half of
// the last register, or its low half for an odd count.
template <bool checked, int Pairs, bool fromInput, bool toOutput, int Quads, int... J>
VENDREL_QUAD void stepQuadGroup (QuadInFlight (&quads)[Quads], const QuadCoefficients (&c)[Quads], __m256d absMask,
                                 __m256d flushLevel, const QuadIo& io, int t, int m, std::integer_sequence<int, J...>) noexcept
{
    (stepQuadOfGroup<checked, Pairs, fromInput, J> (quads, c, absMask, flushLevel, io, t, m), ...);

    __m128 overflowed = _mm_setzero_ps();
    ((overflowed = _mm_add_ps (overflowed, _mm_sub_ps (quads[J].w, quads[J].w))), ...);
    if (_mm_movemask_ps (_mm_cmpunord_ps (overflowed, overflowed)) != 0)
    {
        const __m128 largest = _mm_set1_ps (fp::largestFloat);
        const __m128 lowest = _mm_sub_ps (_mm_setzero_ps(), largest);
        ((quads[J].w = _mm_min_ps (largest, _mm_max_ps (lowest, quads[J].w))), ...);
    }

    constexpr bool even = Pairs % 2 == 0;
    const int frame = t - (Pairs - 1);
    if (checked && (frame < 0 || frame >= m))
        return;
    const __m128 w = quads[Quads - 1].w;
    const __m128 out = even ? _mm_movehl_ps (w, w) : w;
    if (toOutput)
    {
        io.outL[frame] = _mm_cvtss_f32 (out);
        io.outR[frame] = _mm_cvtss_f32 (_mm_shuffle_ps (out, out, 1));
    }
    else
    {
        _mm_storel_pi (reinterpret_cast<__m64*> (io.between + 2 * frame), out);
    }
}

// Pairs First .. First + Pairs - 1 of the cascade over the whole run, as runPairGroup does.
template <int Pairs, int First, bool fromInput, bool toOutput>
__attribute__ ((target ("avx2"))) void runQuadGroup (BiquadSection* first, const QuadIo& io, int m) noexcept
{
    constexpr int Quads = (Pairs + 1) / 2;
    QuadCoefficients c[Quads];
    QuadInFlight quads[Quads];
    for (int j = 0; j < Quads; ++j)
    {
        BiquadSection* s = first + 2 * (First + 2 * j);
        const int present = 2 * j + 1 < Pairs ? 4 : 2;
        c[j] = { quadLanes (s, present, &BiquadSection::b0), quadLanes (s, present, &BiquadSection::b1),
                 quadLanes (s, present, &BiquadSection::b2), quadLanes (s, present, &BiquadSection::a1),
                 quadLanes (s, present, &BiquadSection::a2) };
        quads[j] = { quadLanes (s, present, &BiquadSection::z1), quadLanes (s, present, &BiquadSection::z2), _mm_setzero_ps() };
    }

    // The constants in registers for the whole loop (see PairStepConstants).
    __m256d absMask = _mm256_castsi256_pd (_mm256_set1_epi64x (0x7fffffffffffffffLL));
    __m256d flushLevel = _mm256_set1_pd (1e-25);
    asm ("" : "+x"(absMask), "+x"(flushLevel));

    constexpr auto order = std::make_integer_sequence<int, Quads> {};
    const int full = std::min (Pairs - 1, m); // steps before every pair has a frame
    int t = 0;
    for (; t < full; ++t)
        stepQuadGroup<true, Pairs, fromInput, toOutput> (quads, c, absMask, flushLevel, io, t, m, order);
    for (; t < m; ++t)
        stepQuadGroup<false, Pairs, fromInput, toOutput> (quads, c, absMask, flushLevel, io, t, m, order);
    for (; t < m + Pairs - 1; ++t)
        stepQuadGroup<true, Pairs, fromInput, toOutput> (quads, c, absMask, flushLevel, io, t, m, order);

    for (int j = 0; j < Quads; ++j)
    {
        alignas (32) double z1[4], z2[4];
        _mm256_store_pd (z1, quads[j].z1);
        _mm256_store_pd (z2, quads[j].z2);
        BiquadSection* s = first + 2 * (First + 2 * j);
        for (int i = 0; i < (2 * j + 1 < Pairs ? 4 : 2); ++i)
        {
            s[i].z1 = z1[i];
            s[i].z2 = z2[i];
        }
    }
}

// runCascadePipelined on AVX2: the cascade in groups of quadGroupPairs pairs, each over the run
// before the next. The upper halves of the registers are cleared before returning to baseline code.
template <int Pairs>
__attribute__ ((target ("avx2"))) void runCascadeQuads (BiquadSection* first, const float* inL, const float* inR,
                                                        float* outL, float* outR, int m) noexcept
{
    alignas (16) float between[2 * quadPiece];
    const QuadIo io { inL, inR, outL, outR, between };
    if constexpr (Pairs <= quadGroupPairs)
    {
        runQuadGroup<Pairs, 0, true, true> (first, io, m);
    }
    else
    {
        runQuadGroup<quadGroupPairs, 0, true, false> (first, io, m);
        [&]<int... Group> (std::integer_sequence<int, Group...>) noexcept {
            (runQuadGroup<quadGroupPairs, quadGroupPairs * (Group + 1), false, false> (first, io, m), ...);
        } (std::make_integer_sequence<int, (Pairs - 1) / quadGroupPairs - 1> {});
        constexpr int last = (Pairs - 1) / quadGroupPairs * quadGroupPairs;
        runQuadGroup<Pairs - last, last, false, true> (first, io, m);
    }
    _mm256_zeroupper();
}

template <int... Pairs>
constexpr std::array<PipelinedCascade, sizeof...(Pairs)> quadCascades (std::integer_sequence<int, Pairs...>) noexcept
{
    return { runCascadeQuads<Pairs + 1>... };
}

// runCascadeQuads<k + 1> at position k.
constexpr auto quadCascade = quadCascades (std::make_integer_sequence<int, EqualiserDesign::maxSections> {});
#undef VENDREL_QUAD
#else
#define VENDREL_EQ_QUADS 0
#endif

#endif

} // namespace

//==============================================================================
// The static equalisers' designs depend only on their parameters and the rate. While those stay
// as they were on the previous sample, every section already holds the design that the request
// would produce, so the whole pass of requests (five comparisons per section) is skipped. prepare
// resets the sections to an invalid design, which `sections[watch]` reveals even at an unchanged
// rate. Positions first..last-1 of p are the design inputs.
inline bool DynamicsEngine::designInputsMoved (const float* p, int first, int last, int watch) noexcept
{
    bool moved = designedRate != sampleRate || sections[watch].designRate != sampleRate;
    for (int i = first; i < last; ++i)
        moved |= p[i] != designedInputs[i];
    if (moved)
    {
        for (int i = first; i < last; ++i)
            designedInputs[i] = p[i];
        designedRate = sampleRate;
    }
    return moved;
}

//==============================================================================
// The static cascades. While the design inputs (the parameters before `designInputs`) and the
// rate hold, the sections keep their designs and only run; otherwise the model's design
// (EqualiserDesign.cpp) goes to the left sections of the pairs and is copied to the right ones.
// Then both channels run through the cascade, the output level and the blend.
DynamicsEngine::Processed DynamicsEngine::runStaticEqualiser (EqualiserDesign (*designOf) (const float*) noexcept,
                                                              int designInputs, float L, float R, const float* p) noexcept
{
    if (designInputsMoved (p, 0, designInputs, 0))
    {
        const auto design = designOf (p);
        for (int k = 0; k < design.count; ++k)
            designPair (sections[2 * k], sections[2 * k + 1], design.sections[k], sampleRate);
        cascade = { design.count, design.outputPosition, design.mixPosition };
    }
    float wL = L, wR = R;
    runCascade (sections, cascade.length, wL, wR);

    const float o = cascade.outputPosition >= 0 ? outputGain (p[cascade.outputPosition], sampleRate, decibelsToGain) : 1.0f;
    const float mix = cascade.mixPosition >= 0 ? 0.01f * p[cascade.mixPosition] : 1.0f;
    return { wL * o, wR * o, mix, 0.0f };
}

DynamicsEngine::Processed DynamicsEngine::processLintara (float L, float R, const float* p) noexcept
{
    return runStaticEqualiser (lintaraDesign, lintara::output, L, R, p);
}

DynamicsEngine::Processed DynamicsEngine::processQuoben (float L, float R, const float* p) noexcept
{
    return runStaticEqualiser (quobenDesign, quoben::output, L, R, p);
}

DynamicsEngine::Processed DynamicsEngine::processSayle (float L, float R, const float* p) noexcept
{
    return runStaticEqualiser (sayleDesign, sayle::output, L, R, p);
}

DynamicsEngine::Processed DynamicsEngine::processGorrim (float L, float R, const float* p) noexcept
{
    return runStaticEqualiser (gorrimDesign, gorrim::output, L, R, p);
}

DynamicsEngine::Processed DynamicsEngine::processPelloc (float L, float R, const float* p) noexcept
{
    return runStaticEqualiser (pellocDesign, pelloc::parameterCount, L, R, p);
}

DynamicsEngine::Processed DynamicsEngine::processZantry (float L, float R, const float* p) noexcept
{
    return runStaticEqualiser (zantryDesign, zantry::master, L, R, p);
}

// The static cascades over a run with one parameter set: the design check, the output level and
// the blend once for the run, then every frame through the cascade and the output stage, with
// the operations of runStaticEqualiser in the same order.
void DynamicsEngine::runStaticCascade (float* left, float* right, int n, const float* p) noexcept
{
    EqualiserDesign (*designOf) (const float*) noexcept = nullptr;
    int designInputs = 0;
    switch (id)
    {
        case 11: designOf = lintaraDesign; designInputs = lintara::output; break;
        case 12: designOf = quobenDesign; designInputs = quoben::output; break;
        case 13: designOf = sayleDesign; designInputs = sayle::output; break;
        case 14: designOf = gorrimDesign; designInputs = gorrim::output; break;
        case 15: designOf = pellocDesign; designInputs = pelloc::parameterCount; break;
        case 16: designOf = zantryDesign; designInputs = zantry::master; break;
        default: return;
    }
    if (designInputsMoved (p, 0, designInputs, 0))
    {
        const auto design = designOf (p);
        for (int k = 0; k < design.count; ++k)
            designPair (sections[2 * k], sections[2 * k + 1], design.sections[k], sampleRate);
        cascade = { design.count, design.outputPosition, design.mixPosition };
    }
    const float o = cascade.outputPosition >= 0 ? outputGain (p[cascade.outputPosition], sampleRate, decibelsToGain) : 1.0f;
    const float mix = cascade.mixPosition >= 0 ? 0.01f * p[cascade.mixPosition] : 1.0f;
    const int length = cascade.length;

    if (n > 0)
        reductionDb = 0.0f;

    // Idle: with an exactly silent input and every state of the cascade exactly 0, each section
    // gives y = b0 x + 0 = 0 and keeps its states at 0 (they are flushed to +0), and the output
    // stage gives +0 for either zero of the input. Nothing moves until a sample that is not 0.
    if (atRest (sections, 2 * length) && silentRunToZero (left, right, n))
        return;

#if VENDREL_EQ_SSE2
    if (length >= 1 && length <= EqualiserDesign::maxSections)
    {
        const auto throughCascade = [&] (auto piece, PipelinedCascade cascadeKernel) noexcept {
            constexpr int Piece = decltype (piece)::value;
            inPieces<Piece> (left, right, n, [&] (float* outL, float* outR, const float* inL, const float* inR, int m) noexcept
            {
                float wL[Piece], wR[Piece];
                cascadeKernel (sections, inL, inR, wL, wR, m);
                for (int k = 0; k < m; ++k)
                {
                    outL[k] = inL[k] + (wL[k] * o - inL[k]) * mix;
                    outR[k] = inR[k] + (wR[k] * o - inR[k]) * mix;
                }
            });
        };
#if VENDREL_EQ_QUADS
        if (fp::lanes::activePath() == fp::lanes::Path::avx2)
            return throughCascade (std::integral_constant<int, quadPiece> {}, quadCascade[(size_t) (length - 1)]);
#endif
        return throughCascade (std::integral_constant<int, runPiece> {}, pipelinedCascade[(size_t) (length - 1)]);
    }
#endif
    for (int i = 0; i < n; ++i)
    {
        const float L = fp::finiteOrZero (left[i]);
        const float R = fp::finiteOrZero (right[i]);
        float wL = L, wR = R;
        runCascade (sections, length, wL, wR);
        left[i] = L + (wL * o - L) * mix;
        right[i] = R + (wR * o - R) * mix;
    }
}

// Wessik: four bells, each with its own band-pass detector on the dry input. A band's gain is
// its "range" scaled by how far its level lies above the threshold, reaching the full range 18 dB
// above it. The detectors hear the unprocessed input, so one band's cut never feeds another's.
void DynamicsEngine::designWessikDetectors (const float* p) noexcept
{
    if (designInputsMoved (p, wessik::frequency, wessik::threshold, 24))
        for (int b = 0; b < 4; ++b)
            designPair (sections[24 + 2 * b], sections[25 + 2 * b], wessikDetector (b, p), sampleRate);
}

namespace
{
// Fixed times: 5 ms while a band's level rises, 100 ms while it falls.
inline float wessikFollow (float e, float dp, float rise, float fall) noexcept
{
    e = e - (dp - e) * (dp > e ? rise : fall);
    return std::fabs (e) < 1.0e-25f ? 0.0f : e;
}

// A band's share of its range from its level in dB: 0 at the threshold, 1 from 18 dB above it.
inline float wessikAmount (float level, float threshold) noexcept
{
    return std::min (1.0f, std::max (0.0f, (level - threshold) / 18.0f));
}
} // namespace

DynamicsEngine::Processed DynamicsEngine::processWessik (float L, float R, const float* p) noexcept
{
    designWessikDetectors (p);
    const float rise = attackCoefficient (5.0f, sampleRate, timeCoefficient);
    const float fall = releaseCoefficient (100.0f, sampleRate, timeCoefficient);
    const float threshold = p[wessik::threshold];

    float wL = L, wR = R;
    float reduction = 0.0f;
    for (int b = 0; b < 4; ++b)
    {
        const float bpL = toSingle (sections[24 + 2 * b].run (L));
        const float bpR = toSingle (sections[25 + 2 * b].run (R));
        const float e = wessikFollow (envelope[b], std::max (std::fabs (bpR), std::fabs (bpL)), rise, fall);
        envelope[b] = e;

        const float gdB = wessikAmount (levelDb (e), threshold) * p[wessik::range1 + b];
        bandMeters[b] = gdB;

        // While the level lies inside the 18 dB span the gain moves on every sample and this
        // bell is redesigned on every sample; outside it the design cache holds.
        designPair (sections[2 * b], sections[2 * b + 1], wessikBell (b, p, gdB), sampleRate);
        runCascade (sections + 2 * b, 1, wL, wR);

        reduction = std::max (reduction, -gdB);
    }
    return { wL, wR, 0.01f * p[wessik::mix], reduction };
}

// Wessik over a run with one parameter set, a piece at a time: the four detectors side by side
// over the piece, each band's follower frame by frame, the 4 x m levels through the exact lanes,
// then each bell's designs frame by frame (the same requests in the same order, so the same
// design cache hits and the same coefficients; a moving gain costs the design's double pow per
// band and frame), and the four bells pipelined over the piece with those per-frame
// coefficients. Only the left section of a bell pair is designed frame by frame; the right one
// takes the last design at the end of the piece, which is what the per-frame copies leave.
// Idle: with every detector and bell state and every follower exactly 0, a silent frame gives
// silent detector outputs, keeps the followers at +0 and so every band at one fixed gain; a bell
// of any fixed design keeps zero states at 0 and passes a zero as a zero, and the output stage
// gives +0 for either zero of the input.
void DynamicsEngine::runWessik (float* left, float* right, int n, const float* p) noexcept
{
#if VENDREL_EQ_SSE2
    designWessikDetectors (p);
    const float rise = attackCoefficient (5.0f, sampleRate, timeCoefficient);
    const float fall = releaseCoefficient (100.0f, sampleRate, timeCoefficient);
    const float threshold = p[wessik::threshold];
    const float mix = 0.01f * p[wessik::mix];
    double bell[4][4][runPiece + 1]; // per band: b0, b1 (= a1), b2, a2 of every frame
    float gains[4] {};

    const auto settle = [&] (const float* gdB) noexcept {
        float reduction = 0.0f;
        for (int b = 0; b < 4; ++b)
        {
            bandMeters[b] = gdB[b];
            reduction = std::max (reduction, -gdB[b]);
        }
        reductionDb = reduction > 0.0f ? reduction : 0.0f;
    };

    if (envelope[0] == 0.0f && envelope[1] == 0.0f && envelope[2] == 0.0f && envelope[3] == 0.0f && atRest (sections, 8)
        && atRest (sections + 24, 8) && silentRunToZero (left, right, n))
    {
        if (n <= 0)
            return;
        const float quiet = wessikAmount (levelDb (0.0f), threshold);
        for (int b = 0; b < 4; ++b)
        {
            gains[b] = quiet * p[wessik::range1 + b];
            designPair (sections[2 * b], sections[2 * b + 1], wessikBell (b, p, gains[b]), sampleRate);
        }
        settle (gains);
        return;
    }

    inPieces (left, right, n, [&] (float* outL, float* outR, const float* inL, const float* inR, int m) noexcept
    {
        // The detectors, one pair step per band and frame, and the four followers side by side
        // in one register (lane b band b, the scalar follower's operations lane by lane): band
        // b's level of frame k goes to level[4 k + b].
        float level[4 * runPiece];
        {
            PairCoefficients detector[4];
            __m128d z1[4], z2[4];
            for (int b = 0; b < 4; ++b)
            {
                detector[b] = coefficientsOf (sections + 24 + 2 * b);
                loadStates (sections + 24 + 2 * b, z1[b], z2[b]);
            }
            const __m128 absMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
            const __m128 riseV = _mm_set1_ps (rise), fallV = _mm_set1_ps (fall), tiny = _mm_set1_ps (1.0e-25f);
            __m128 e = _mm_loadu_ps (envelope);
            for (int k = 0; k < m; ++k)
            {
                const __m128 input = framePair (inL, inR, k);
                __m128 out[4];
                for (int b = 0; b < 4; ++b)
                    out[b] = _mm_and_ps (absMask, stepPair (detector[b], z1[b], z2[b], input));
                const __m128 low = _mm_unpacklo_ps (out[0], out[1]), high = _mm_unpacklo_ps (out[2], out[3]);
                // max (|right|, |left|) of each band: the larger of two values that are never NaN.
                const __m128 dp = _mm_max_ps (_mm_movehl_ps (high, low), _mm_movelh_ps (low, high));
                const __m128 rising = _mm_cmpgt_ps (dp, e);
                const __m128 step = _mm_or_ps (_mm_and_ps (rising, riseV), _mm_andnot_ps (rising, fallV));
                e = _mm_sub_ps (e, _mm_mul_ps (_mm_sub_ps (dp, e), step));
                e = _mm_andnot_ps (_mm_cmplt_ps (_mm_and_ps (e, absMask), tiny), e); // below 1e-25: +0
                _mm_storeu_ps (level + 4 * k, e);
            }
            _mm_storeu_ps (envelope, e);
            for (int b = 0; b < 4; ++b)
                storeStates (sections + 24 + 2 * b, z1[b], z2[b]);
        }
        levelsDb (level, level, 4 * m);

        // Each bell's design for every frame of the piece: what computeSection gives a bell of
        // this frequency and Q at the frame's gain. The first frame goes through designSection
        // (which keeps cos w and alpha current); the rest take the bell's formulas two frames
        // at a time in double lanes, each lane the scalar operations in the same order, with
        // A = pow (10, gain / 40) worked out again only where the gain moved. The section is
        // left holding the last frame's design, as a design per frame would leave it.
        for (int b = 0; b < 4; ++b)
        {
            const float range = p[wessik::range1 + b];
            const SectionRequest request = wessikBell (b, p, 0.0f);
            BiquadSection& section = sections[2 * b];
            float g[runPiece];
            alignas (16) double A[runPiece + 1];
            for (int k = 0; k < m; ++k)
                g[k] = wessikAmount (level[4 * k + b], threshold) * range;
            designSection (section, request.type, request.frequency, request.q, (double) g[0], sampleRate);
            double a = std::pow (10.0, (double) g[0] / 40.0);
            A[0] = a;
            for (int k = 1; k < m; ++k)
            {
                if (g[k] != g[k - 1])
                    a = std::pow (10.0, (double) g[k] / 40.0);
                A[k] = a;
            }
            A[m] = 1.0; // the spare lane of an odd piece
            const __m128d one = _mm_set1_pd (1.0), alpha = _mm_set1_pd (section.alpha), m2c = _mm_set1_pd (-2.0 * section.cosW);
            for (int k = 0; k < m; k += 2)
            {
                const __m128d gainA = _mm_load_pd (A + k);
                const __m128d alphaA = _mm_mul_pd (alpha, gainA), alphaOverA = _mm_div_pd (alpha, gainA);
                const __m128d a0 = _mm_add_pd (one, alphaOverA);
                _mm_storeu_pd (&bell[b][0][k], _mm_div_pd (_mm_add_pd (one, alphaA), a0));
                _mm_storeu_pd (&bell[b][1][k], _mm_div_pd (m2c, a0));
                _mm_storeu_pd (&bell[b][2][k], _mm_div_pd (_mm_sub_pd (one, alphaA), a0));
                _mm_storeu_pd (&bell[b][3][k], _mm_div_pd (_mm_sub_pd (one, alphaOverA), a0));
            }
            gains[b] = g[m - 1];
            section.b0 = bell[b][0][m - 1];
            section.b1 = section.a1 = bell[b][1][m - 1]; // -2 cos w / a0 in both places
            section.b2 = bell[b][2][m - 1];
            section.a2 = bell[b][3][m - 1];
            section.gainDb = (double) g[m - 1];
            copyDesign (section, sections[2 * b + 1]);
        }
        float wL[runPiece], wR[runPiece];
        runCascadePipelinedWith<4> (sections, [&bell] (int b, int frame) noexcept {
            const __m128d b1 = _mm_set1_pd (bell[b][1][frame]);
            return PairCoefficients { _mm_set1_pd (bell[b][0][frame]), b1, _mm_set1_pd (bell[b][2][frame]), b1, _mm_set1_pd (bell[b][3][frame]) };
        }, inL, inR, wL, wR, m);
        for (int k = 0; k < m; ++k)
        {
            outL[k] = inL[k] + (wL[k] - inL[k]) * mix;
            outR[k] = inR[k] + (wR[k] - inR[k]) * mix;
        }
    });
    if (n > 0)
        settle (gains);
#else
    for (int i = 0; i < n; ++i)
        processFrame (left + i, right + i, p);
#endif
}

// Ombrel: shelves on the mid and side signals. 0.70710677 on the way in and out makes the
// conversion its own inverse up to rounding, so flat settings return the input.
void DynamicsEngine::designOmbrel (const float* p) noexcept
{
    if (designInputsMoved (p, 0, ombrel::output, 0))
    {
        // Sections 0 and 2 run the mid channel's low and high shelf, 1 and 3 the side channel's:
        // a cascade of two pairs with the mid signal in the left lane and the side in the right.
        const auto mid = ombrelDesign (p, 0);
        const auto side = ombrelDesign (p, 1);
        designSection (sections[0], mid.sections[0], sampleRate);
        designSection (sections[1], side.sections[0], sampleRate);
        designSection (sections[2], mid.sections[1], sampleRate);
        designSection (sections[3], side.sections[1], sampleRate);
    }
}

namespace
{
constexpr float ombrelHalf = 0.70710677f;

// L + R of two near-largest floats overflows; held like a section output.
inline float ombrelMid (float L, float R) noexcept { return holdFinite ((L + R) * ombrelHalf); }
inline float ombrelSide (float L, float R) noexcept { return holdFinite ((L - R) * ombrelHalf); }
} // namespace

DynamicsEngine::Processed DynamicsEngine::processOmbrel (float L, float R, const float* p) noexcept
{
    designOmbrel (p);
    const float m = toSingle (sections[2].run (toSingle (sections[0].run (ombrelMid (L, R)))));
    const float s = toSingle (sections[3].run (toSingle (sections[1].run (ombrelSide (L, R)))));

    const float o = outputGain (p[ombrel::output], sampleRate, decibelsToGain);
    return { (m + s) * ombrelHalf * o, (m - s) * ombrelHalf * o, 0.01f * p[ombrel::mix], 0.0f };
}

// Ombrel over a run with one parameter set: the piece's mid and side signals, both through the
// pipelined cascade of two pairs, then back to left and right and the output stage. Idle as the
// static cascades: with all four states exactly 0 a silent input gives silent mid and side
// signals, keeps the states at +0, and the output stage gives +0.
void DynamicsEngine::runOmbrel (float* left, float* right, int n, const float* p) noexcept
{
#if VENDREL_EQ_SSE2
    designOmbrel (p);
    const float o = outputGain (p[ombrel::output], sampleRate, decibelsToGain);
    const float mix = 0.01f * p[ombrel::mix];
    if (n > 0)
        reductionDb = 0.0f;
    if (atRest (sections, 4) && silentRunToZero (left, right, n))
        return;

    inPieces (left, right, n, [&] (float* outL, float* outR, const float* inL, const float* inR, int m) noexcept
    {
        float mid[runPiece], side[runPiece], wMid[runPiece], wSide[runPiece];
        for (int k = 0; k < m; ++k)
        {
            mid[k] = ombrelMid (inL[k], inR[k]);
            side[k] = ombrelSide (inL[k], inR[k]);
        }
        runCascadePipelined<2> (sections, mid, side, wMid, wSide, m);
        for (int k = 0; k < m; ++k)
        {
            outL[k] = inL[k] + ((wMid[k] + wSide[k]) * ombrelHalf * o - inL[k]) * mix;
            outR[k] = inR[k] + ((wMid[k] - wSide[k]) * ombrelHalf * o - inR[k]) * mix;
        }
    });
#else
    for (int i = 0; i < n; ++i)
        processFrame (left + i, right + i, p);
#endif
}

} // namespace vendrelsuite
