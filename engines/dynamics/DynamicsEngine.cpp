#include "DynamicsEngine.h"
#include "../Numerics.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace vendrelsuite
{

void computeSection (BiquadSection& s, FilterType type, double f, double Q, double gainDb, double rate) noexcept
{
    s.type = (std::int32_t) type;
    s.frequency = f;
    s.q = Q;
    s.gainDb = gainDb;
    s.designRate = rate;

    if (s.warpFrequency != f || s.warpQ != Q || s.warpRate != rate)
    {
        const double w = 6.283185307179586 * f / rate;
        s.cosW = std::cos (w);
        s.sinW = std::sin (w);
        // With Q = 0.707, 2Q is exactly the double nearest 1.414 (doubling is exact), so this
        // equals the s / 1.414 form used for the fixed-Q sections.
        s.alpha = s.sinW / (2.0 * Q);
        s.warpFrequency = f;
        s.warpQ = Q;
        s.warpRate = rate;
    }
    const double c = s.cosW;
    const double sn = s.sinW;
    const double alpha = s.alpha;
    const double A = std::pow (10.0, gainDb / 40.0);

    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a0 = 1.0, a1 = 0.0, a2 = 0.0;

    switch (type)
    {
        case Lowpass:
            b0 = (1.0 - c) / 2.0; b1 = 1.0 - c; b2 = b0;
            a0 = 1.0 + alpha; a1 = -2.0 * c; a2 = 1.0 - alpha;
            break;
        case Highpass:
            b0 = (1.0 + c) / 2.0; b1 = -(1.0 + c); b2 = b0;
            a0 = 1.0 + alpha; a1 = -2.0 * c; a2 = 1.0 - alpha;
            break;
        case Bandpass:
            b0 = alpha; b1 = 0.0; b2 = -alpha;
            a0 = 1.0 + alpha; a1 = -2.0 * c; a2 = 1.0 - alpha;
            break;
        case Peak:
            b0 = 1.0 + alpha * A; b1 = -2.0 * c; b2 = 1.0 - alpha * A;
            a0 = 1.0 + alpha / A; a1 = -2.0 * c; a2 = 1.0 - alpha / A;
            break;
        case LowShelf:
        case HighShelf:
        {
            // Q doubles as the shelf slope, limited to 0.25..1.
            const double t = Q < 0.25 ? 3.0 : (Q > 1.0 ? 0.0 : 1.0 / Q - 1.0);
            const double beta = 2.0 * std::sqrt (A) * (sn / 2.0) * std::sqrt ((A + 1.0 / A) * t + 2.0);
            if (type == LowShelf)
            {
                b0 = A * ((A + 1.0) - (A - 1.0) * c + beta);
                b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * c);
                b2 = A * ((A + 1.0) - (A - 1.0) * c - beta);
                a0 = (A + 1.0) + (A - 1.0) * c + beta;
                a1 = -2.0 * ((A - 1.0) + (A + 1.0) * c);
                a2 = (A + 1.0) + (A - 1.0) * c - beta;
            }
            else
            {
                b0 = A * ((A + 1.0) + (A - 1.0) * c + beta);
                b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * c);
                b2 = A * ((A + 1.0) + (A - 1.0) * c - beta);
                a0 = (A + 1.0) - (A - 1.0) * c + beta;
                a1 = 2.0 * ((A - 1.0) - (A + 1.0) * c);
                a2 = (A + 1.0) - (A - 1.0) * c - beta;
            }
            break;
        }
    }

    s.b0 = b0 / a0;
    s.b1 = b1 / a0;
    s.b2 = b2 / a0;
    s.a1 = a1 / a0;
    s.a2 = a2 / a0;
}

float timeCoefficient (float milliseconds, double rate) noexcept
{
    if (! (milliseconds > 0.001f))
        milliseconds = 0.001f;
    const double samples = (double) milliseconds * rate * 0.001;
    return fp::expm1ToFloat (-1.0 / samples);
}

//==============================================================================
DynamicsEngine::DynamicsEngine (int catalogId) noexcept
    : id (catalogId), descriptor (describeDynamics (catalogId))
{
    for (int i = 0; i < descriptor.parameterCount; ++i)
    {
        intakeMinimum[i] = descriptor.parameters[i].minimum;
        intakeMaximum[i] = descriptor.parameters[i].maximum;
        intakeDefault[i] = descriptor.parameters[i].defaultValue;
    }
}

void DynamicsEngine::prepare (double rate)
{
    if (! std::isfinite (rate) || rate < 8000.0)
        rate = 44100.0;

    sampleRate = rate;
    for (auto& s : sections)
        s = BiquadSection {};
    std::fill (std::begin (envelope), std::end (envelope), 0.0f);
    std::fill (std::begin (gain), std::end (gain), 1.0f);
    std::fill (std::begin (crossover), std::end (crossover), 0.0f);
    for (auto& channel : ladder)
        std::fill (std::begin (channel), std::end (channel), 0.0);
    std::fill (std::begin (halfBandPrevious), std::end (halfBandPrevious), 0.0f);
    std::fill (std::begin (halfBandSmooth), std::end (halfBandSmooth), 0.0);
    lfoPhase = 0.0;
    holdCounter = 0;
    gateOpen = false;
    writeCount = 0;
    quietFrames = 0;
    ringWrite = 0;
    windowMax = 0.0f;
    windowLength = 0;
    reductionDb = 0.0f;
    feedbackPeak = 0.0f;
    std::fill (std::begin (bandMeters), std::end (bandMeters), 0.0f);

    if (id == 9)
    {
        // 10 ms of lookahead, fixed by the rate alone so the host's delay compensation never moves.
        latency = (std::int32_t) std::ceil (sampleRate * 0.01);
        lookaheadRing.assign ((std::size_t) latency + 1, { 0.0f, 0.0f });
        treeLeaves = 2;
        while (treeLeaves < (std::size_t) latency + 1)
            treeLeaves *= 2;
        peakTree.assign (2 * treeLeaves, 0.0f);
    }
    else
    {
        latency = 0;
        lookaheadRing.clear();
        peakTree.clear();
    }
}

float DynamicsEngine::meterValue (int index) const noexcept
{
    return bandMeters[std::clamp (index, 0, 3)];
}

float DynamicsEngine::gainReduction() const noexcept
{
    // The limiter's gain moves on every sample of a release, and its reduction in dB is a pure
    // function of that gain, so the logarithm is taken here, when the meter is read (once per
    // block), rather than on every sample. The answer is the one a per-sample update would hold.
    // A gain of 1 or more has a level of at least 0 dB, so no reduction: the common case of a
    // limiter at rest answers without the logarithm.
    if (id == 9 && ! lookaheadRing.empty())
        return gain[0] >= 1.0f ? 0.0f : limiterReduction (gain[0]);
    return reductionDb;
}

void DynamicsEngine::processPair (int k, FilterType type, double frequency, double q, double gainDb, float& left, float& right) noexcept
{
    auto& l = sections[2 * k];
    auto& r = sections[2 * k + 1];
    designPair (l, r, type, frequency, q, gainDb, sampleRate);
    left = (float) l.run (left);
    right = (float) r.run (right);
}

void DynamicsEngine::takeParameters (const float* params) noexcept
{
    // Parameter intake: every model reads this clamped copy, never the snapshot itself.
    // min(max, max(min, x)) for a finite x, else the default; with no snapshot the default
    // itself goes through the same rule. Four positions at a time where four remain: maxps and
    // minps pick their operands exactly as std::max (min, x) and std::min (max, y) do.
    float* const p = intake;
    const int count = descriptor.parameterCount;
    const float* const source = params != nullptr ? params : intakeDefault;
    int i = 0;
#if VENDREL_FASTMATH_SSE2
    for (; i + 4 <= count; i += 4)
    {
        const __m128 x = _mm_loadu_ps (source + i);
        const __m128 clamped = _mm_min_ps (_mm_max_ps (x, _mm_loadu_ps (intakeMinimum + i)), _mm_loadu_ps (intakeMaximum + i));
        const __m128 finite = _mm_cmple_ps (_mm_andnot_ps (_mm_set1_ps (-0.0f), x), _mm_set1_ps (fp::largestFloat));
        _mm_storeu_ps (p + i, _mm_or_ps (_mm_and_ps (finite, clamped), _mm_andnot_ps (finite, _mm_loadu_ps (intakeDefault + i))));
    }
#endif
    for (; i < count; ++i)
        p[i] = fp::isFinite (source[i]) ? std::min (intakeMaximum[i], std::max (intakeMinimum[i], source[i])) : intakeDefault[i];
}

void DynamicsEngine::process (float* left, float* right, const float* params) noexcept
{
    takeParameters (params);
    processFrame (left, right, intake);
}

void DynamicsEngine::processBlock (float* left, float* right, int n, const float* params) noexcept
{
    // The snapshot is the same for the whole run, and so is its clamped copy: it is taken once.
    takeParameters (params);
    switch (id)
    {
        case 2: runKelmar (left, right, n, intake); break;
        case 3: runDrossin (left, right, n, intake); break;
        case 4: runVannet (left, right, n, intake); break;
        case 5: runBrakka (left, right, n, intake); break;
        case 6: runTessoly (left, right, n, intake); break;
        case 7: runOrlune (left, right, n, intake); break;
        case 8: runFerrow (left, right, n, intake); break;
        case 9: runHaskeld (left, right, n, intake); break;
        case 10: runMurrent (left, right, n, intake); break;
        case 11: case 12: case 13: case 14: case 15: case 16: runStaticCascade (left, right, n, intake); break;
        case 17: runWessik (left, right, n, intake); break;
        case 18: runOmbrel (left, right, n, intake); break;
        case 20: runJostra (left, right, n, intake); break;
        default:
            for (int i = 0; i < n; ++i)
                processFrame (left + i, right + i, intake);
            break;
    }
}

void DynamicsEngine::processFrame (float* left, float* right, const float* p) noexcept
{
    const float L = fp::finiteOrZero (*left);
    const float R = fp::finiteOrZero (*right);
    const float peak = std::max (std::fabs (L), std::fabs (R));

    Processed out { L, R, 1.0f, 0.0f };

    switch (id)
    {
        case 2: out = processKelmar (L, R, p); break;
        case 3: out = processDrossin (L, R, p); break;
        case 4: out = processVannet (L, R, p); break;
        case 5: out = processBrakka (L, R, peak, p); break;
        case 6: out = processTessoly (L, R, peak, p); break;
        case 7: out = processOrlune (L, R, peak, p); break;
        case 8: out = processFerrow (L, R, p); break;
        case 9: processHaskeld (left, right, L, R, peak, p); return;
        case 10: out = processMurrent (L, R, p); break;
        case 11: out = processLintara (L, R, p); break;
        case 12: out = processQuoben (L, R, p); break;
        case 13: out = processSayle (L, R, p); break;
        case 14: out = processGorrim (L, R, p); break;
        case 15: out = processPelloc (L, R, p); break;
        case 16: out = processZantry (L, R, p); break;
        case 17: out = processWessik (L, R, p); break;
        case 18: out = processOmbrel (L, R, p); break;
        case 19: out = processFenvari (L, R, peak, p); break;
        case 20: out = processJostra (L, R, p); break;
        default: break; // unsupported IDs pass through
    }

    // Output stage A (stage B of the equalisers and filters is the same, with a reduction of 0):
    // the dry term is always the sanitised input of this very call.
    *left = L + (out.left - L) * out.mix;
    *right = R + (out.right - R) * out.mix;
    reductionDb = out.reduction > 0.0f ? out.reduction : 0.0f;
}

} // namespace vendrelsuite
