// The eight equalisers of the dynamics family (catalog IDs 11 to 18): seven static cascades of
// cookbook sections and one dynamic equaliser (Wessik) whose bells are driven by band-pass
// detectors. Every section runs in double; its output is rounded to single precision before it
// enters the next stage, the left sample always runs through the even section of a pair and the
// right sample through the odd one.

#include "DynamicsEngine.h"
#include "EqualiserDesign.h"
#include "../../catalog/DynamicsParameters.h"
#include "../Numerics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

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
// left and lane 1 right; every lane operation is the scalar IEEE operation of BiquadSection::run
// in the same order (no fused multiply-add), so the result is the same to the bit.
inline void runCascade (BiquadSection* first, int pairs, float& left, float& right) noexcept
{
#if VENDREL_EQ_SSE2
    __m128 w = _mm_unpacklo_ps (_mm_set_ss (left), _mm_set_ss (right));
    const __m128d absMask = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffLL));
    const __m128d flushLevel = _mm_set1_pd (1e-25);
    const __m128 largest = _mm_set1_ps (fp::largestFloat);
    const __m128 absMaskF = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    for (int k = 0; k < pairs; ++k)
    {
        BiquadSection& l = first[2 * k];
        BiquadSection& r = first[2 * k + 1];
        const __m128d x = _mm_cvtps_pd (w);
        const __m128d b0 = _mm_loadh_pd (_mm_load_sd (&l.b0), &r.b0);
        const __m128d b1 = _mm_loadh_pd (_mm_load_sd (&l.b1), &r.b1);
        const __m128d b2 = _mm_loadh_pd (_mm_load_sd (&l.b2), &r.b2);
        const __m128d a1 = _mm_loadh_pd (_mm_load_sd (&l.a1), &r.a1);
        const __m128d a2 = _mm_loadh_pd (_mm_load_sd (&l.a2), &r.a2);
        const __m128d z1 = _mm_loadh_pd (_mm_load_sd (&l.z1), &r.z1);
        const __m128d z2 = _mm_loadh_pd (_mm_load_sd (&l.z2), &r.z2);

        const __m128d y = _mm_add_pd (_mm_mul_pd (b0, x), z1);
        __m128d n1 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (b1, x), _mm_mul_pd (a1, y)), z2);
        __m128d n2 = _mm_sub_pd (_mm_mul_pd (b2, x), _mm_mul_pd (a2, y));
        // Both states of a lane become +0 together once both are below 1e-25.
        const __m128d settled = _mm_and_pd (_mm_cmplt_pd (_mm_and_pd (n1, absMask), flushLevel),
                                            _mm_cmplt_pd (_mm_and_pd (n2, absMask), flushLevel));
        n1 = _mm_andnot_pd (settled, n1);
        n2 = _mm_andnot_pd (settled, n2);
        _mm_storel_pd (&l.z1, n1);
        _mm_storeh_pd (&r.z1, n1);
        _mm_storel_pd (&l.z2, n2);
        _mm_storeh_pd (&r.z2, n2);

        w = _mm_cvtpd_ps (y);
        if (_mm_movemask_ps (_mm_cmpgt_ps (_mm_and_ps (w, absMaskF), largest)) != 0)
            w = _mm_min_ps (largest, _mm_max_ps (_mm_sub_ps (_mm_setzero_ps(), largest), w));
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
// Each pair does, frame by frame, exactly what runCascade does (the same lane operations in the
// same order), so every output and every state is the same to the bit. States and coefficients
// live in registers for the run.
template <int Pairs>
void runCascadePipelined (BiquadSection* first, const float* inL, const float* inR, float* outL, float* outR, int m) noexcept
{
    const __m128d absMask = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffLL));
    const __m128d flushLevel = _mm_set1_pd (1e-25);
    const __m128 largest = _mm_set1_ps (fp::largestFloat);
    const __m128 absMaskF = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));

    __m128d b0[Pairs], b1[Pairs], b2[Pairs], a1[Pairs], a2[Pairs], z1[Pairs], z2[Pairs];
    __m128 w[Pairs];
    for (int k = 0; k < Pairs; ++k)
    {
        const BiquadSection& l = first[2 * k];
        const BiquadSection& r = first[2 * k + 1];
        b0[k] = _mm_loadh_pd (_mm_load_sd (&l.b0), &r.b0);
        b1[k] = _mm_loadh_pd (_mm_load_sd (&l.b1), &r.b1);
        b2[k] = _mm_loadh_pd (_mm_load_sd (&l.b2), &r.b2);
        a1[k] = _mm_loadh_pd (_mm_load_sd (&l.a1), &r.a1);
        a2[k] = _mm_loadh_pd (_mm_load_sd (&l.a2), &r.a2);
        z1[k] = _mm_loadh_pd (_mm_load_sd (&l.z1), &r.z1);
        z2[k] = _mm_loadh_pd (_mm_load_sd (&l.z2), &r.z2);
        w[k] = _mm_setzero_ps();
    }

    for (int t = 0; t < m + Pairs - 1; ++t)
    {
        // From the last pair down, so that w[k - 1] still holds the previous step's frame.
#pragma GCC unroll 16
        for (int k = Pairs - 1; k >= 0; --k)
        {
            const int frame = t - k;
            if (frame < 0 || frame >= m)
                continue;
            const __m128 input = k == 0 ? _mm_unpacklo_ps (_mm_set_ss (inL[frame]), _mm_set_ss (inR[frame])) : w[k - 1];
            const __m128d x = _mm_cvtps_pd (input);
            const __m128d y = _mm_add_pd (_mm_mul_pd (b0[k], x), z1[k]);
            __m128d n1 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (b1[k], x), _mm_mul_pd (a1[k], y)), z2[k]);
            __m128d n2 = _mm_sub_pd (_mm_mul_pd (b2[k], x), _mm_mul_pd (a2[k], y));
            const __m128d settled = _mm_and_pd (_mm_cmplt_pd (_mm_and_pd (n1, absMask), flushLevel),
                                                _mm_cmplt_pd (_mm_and_pd (n2, absMask), flushLevel));
            z1[k] = _mm_andnot_pd (settled, n1);
            z2[k] = _mm_andnot_pd (settled, n2);

            __m128 out = _mm_cvtpd_ps (y);
            if (_mm_movemask_ps (_mm_cmpgt_ps (_mm_and_ps (out, absMaskF), largest)) != 0)
                out = _mm_min_ps (largest, _mm_max_ps (_mm_sub_ps (_mm_setzero_ps(), largest), out));
            w[k] = out;
            if (k == Pairs - 1)
            {
                outL[frame] = _mm_cvtss_f32 (out);
                outR[frame] = _mm_cvtss_f32 (_mm_shuffle_ps (out, out, 1));
            }
        }
    }

    for (int k = 0; k < Pairs; ++k)
    {
        _mm_storel_pd (&first[2 * k].z1, z1[k]);
        _mm_storeh_pd (&first[2 * k + 1].z1, z1[k]);
        _mm_storel_pd (&first[2 * k].z2, z2[k]);
        _mm_storeh_pd (&first[2 * k + 1].z2, z2[k]);
    }
}

using PipelinedCascade = void (*) (BiquadSection*, const float*, const float*, float*, float*, int) noexcept;

template <int... Pairs>
constexpr std::array<PipelinedCascade, sizeof...(Pairs)> pipelinedCascades (std::integer_sequence<int, Pairs...>) noexcept
{
    return { runCascadePipelined<Pairs + 1>... };
}

// runCascadePipelined<k + 1> at position k, for every length a design can have.
constexpr auto pipelinedCascade = pipelinedCascades (std::make_integer_sequence<int, EqualiserDesign::maxSections> {});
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
    bool settled = true;
    for (int k = 0; k < 2 * length; ++k)
        settled = settled && sections[k].z1 == 0.0 && sections[k].z2 == 0.0;
    if (settled && silentRunToZero (left, right, n))
        return;

#if VENDREL_EQ_SSE2
    if (length >= 1 && length <= EqualiserDesign::maxSections)
    {
        inPieces (left, right, n, [&] (float* outL, float* outR, const float* inL, const float* inR, int m) noexcept
        {
            float wL[runPiece], wR[runPiece];
            pipelinedCascade[(size_t) (length - 1)] (sections, inL, inR, wL, wR, m);
            for (int k = 0; k < m; ++k)
            {
                outL[k] = inL[k] + (wL[k] * o - inL[k]) * mix;
                outR[k] = inR[k] + (wR[k] * o - inR[k]) * mix;
            }
        });
        return;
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
DynamicsEngine::Processed DynamicsEngine::processWessik (float L, float R, const float* p) noexcept
{
    if (designInputsMoved (p, wessik::frequency, wessik::threshold, 24))
        for (int b = 0; b < 4; ++b)
            designPair (sections[24 + 2 * b], sections[25 + 2 * b], wessikDetector (b, p), sampleRate);

    // Fixed times: 5 ms while a band's level rises, 100 ms while it falls.
    const float rise = attackCoefficient (5.0f, sampleRate, timeCoefficient);
    const float fall = releaseCoefficient (100.0f, sampleRate, timeCoefficient);
    const float threshold = p[wessik::threshold];

    float wL = L, wR = R;
    float reduction = 0.0f;
    for (int b = 0; b < 4; ++b)
    {
        const float bpL = toSingle (sections[24 + 2 * b].run (L));
        const float bpR = toSingle (sections[25 + 2 * b].run (R));
        const float dp = std::max (std::fabs (bpR), std::fabs (bpL));

        float e = envelope[b];
        e = e - (dp - e) * (dp > e ? rise : fall);
        if (std::fabs (e) < 1.0e-25f)
            e = 0.0f;
        envelope[b] = e;

        const float a = std::min (1.0f, std::max (0.0f, (levelDb (e) - threshold) / 18.0f));
        const float gdB = a * p[wessik::range1 + b];
        bandMeters[b] = gdB;

        // While the level lies inside the 18 dB span the gain moves on every sample and this
        // bell is redesigned on every sample; outside it the design cache holds.
        designPair (sections[2 * b], sections[2 * b + 1], wessikBell (b, p, gdB), sampleRate);
        runCascade (sections + 2 * b, 1, wL, wR);

        reduction = std::max (reduction, -gdB);
    }
    return { wL, wR, 0.01f * p[wessik::mix], reduction };
}

// Ombrel: shelves on the mid and side signals. 0.70710677 on the way in and out makes the
// conversion its own inverse up to rounding, so flat settings return the input.
DynamicsEngine::Processed DynamicsEngine::processOmbrel (float L, float R, const float* p) noexcept
{
    if (designInputsMoved (p, 0, ombrel::output, 0))
    {
        // Sections 0 and 2 run the mid channel's low and high shelf, 1 and 3 the side channel's.
        const auto mid = ombrelDesign (p, 0);
        const auto side = ombrelDesign (p, 1);
        designSection (sections[0], mid.sections[0], sampleRate);
        designSection (sections[1], side.sections[0], sampleRate);
        designSection (sections[2], mid.sections[1], sampleRate);
        designSection (sections[3], side.sections[1], sampleRate);
    }
    constexpr float h = 0.70710677f;
    // L + R of two near-largest floats overflows; held like a section output.
    const float M = holdFinite ((L + R) * h);
    const float S = holdFinite ((L - R) * h);
    const float m = toSingle (sections[2].run (toSingle (sections[0].run (M))));
    const float s = toSingle (sections[3].run (toSingle (sections[1].run (S))));

    const float o = outputGain (p[ombrel::output], sampleRate, decibelsToGain);
    return { (m + s) * h * o, (m - s) * h * o, 0.01f * p[ombrel::mix], 0.0f };
}

} // namespace vendrelsuite
