#include "TimeEngine.h"

#include <algorithm>
#include <cmath>

namespace vendrelsuite
{

namespace
{
constexpr double twoPi = 6.283185307179586;
}

TimeEngine::TimeEngine (int catalogId) noexcept
    : id (catalogId), descriptor (describeTime (catalogId))
{
    // Only the products with a real row have a model; anything else passes audio through.
    modelled = catalogId >= 31 && catalogId <= 48 && timeHasRow (catalogId);
    for (int j = 0; j < descriptor.parameterCount; ++j)
    {
        minimum[j] = descriptor.parameters[j].minimum;
        maximum[j] = descriptor.parameters[j].maximum;
        fallback[j] = descriptor.parameters[j].defaultValue;
    }
}

std::size_t TimeEngine::bankLength (int line, double rate) noexcept
{
    double seconds = 0.06, extra = 16.0;
    if (line < 2)
        seconds = 2.2, extra = 256.0;
    else if (line < 4)
        seconds = 0.3, extra = 16.0;
    else if (line < 12)
        seconds = 0.4, extra = 256.0;
    return std::max<std::size_t> (8, (std::size_t) (seconds * rate) + (std::size_t) extra);
}

void TimeEngine::prepare (double rate)
{
    if (! std::isfinite (rate))
        rate = 48000.0;
    sampleRate = std::clamp (rate, 8000.0, 384000.0);

    for (int i = 0; i < 24; ++i)
        lines[i].reset (bankLength (i, sampleRate));

    std::fill (std::begin (damp), std::end (damp), 0.0f);
    for (auto& set : phaserState)
        std::fill (std::begin (set), std::end (set), 0.0f);
    phaserFeedback[0] = phaserFeedback[1] = 0.0f;
    bucketHold[0] = bucketHold[1] = 0.0f;
    bucketPhase = lfoPhase = drumPhase = rotorSpeed = 0.0;
    shiftPhase[0] = shiftPhase[1] = 0.0;
    noiseState = 1;
    for (auto& history : hilbertHistory)
        std::fill (std::begin (history), std::end (history), 0.0f);
    hilbertPosition = 0;
    fillHilbertCoefficients();

    latency = id == 42 ? (std::int32_t) std::ceil (0.012 * sampleRate) : (id == 48 ? 64 : 0);
    prepared = true;
}

void TimeEngine::computeDampingStep (DampingCache& c, double f) noexcept
{
    c.frequency = f;
    c.rate = sampleRate;
    c.step = 1.0 - std::exp (-twoPi * f / sampleRate);
}

// g = min(0.9995, 10^(-3 D / (T sr))): the loop of D samples loses 60 dB in T seconds. Worked in
// double and rounded once to a float gain; the cap keeps every loop strictly decaying.
void TimeEngine::computeDecayGain (DecayGainCache& c, double loopSamples, double seconds) noexcept
{
    c.samples = loopSamples;
    c.seconds = seconds;
    c.rate = sampleRate;
    c.gain = (float) std::min (0.9995, std::pow (10.0, -3.0 * loopSamples / (seconds * sampleRate)));
}

void TimeEngine::guard (const float* params) noexcept
{
    const int n = descriptor.parameterCount;
    if (params == nullptr)
    {
        for (int j = 0; j < n; ++j)
            P[j] = fallback[j];
        return;
    }
    // Branch-free: clamp, then pick the default where the value was not finite (NaN fails the
    // comparison, an infinity is clamped but still replaced).
    for (int j = 0; j < n; ++j)
    {
        const float v = params[j];
        const float lo = v < minimum[j] ? minimum[j] : v;
        const float clamped = lo > maximum[j] ? maximum[j] : lo;
        P[j] = std::fabs (v) <= fp::largestFloat ? clamped : fallback[j];
    }
}

void TimeEngine::process (float* left, float* right, const float* params) noexcept
{
    if (! prepared || ! modelled)
        return;

    guard (params);
    frame (left, right);
}

void TimeEngine::processBlock (float* left, float* right, int n, const float* params) noexcept
{
    if (! prepared || ! modelled)
        return;

    // The parameter set is the run's, so one guard serves every frame.
    guard (params);
    if (reverbRun (left, right, n))
        return;
    for (int i = 0; i < n; ++i)
        frame (left + i, right + i);
}

void TimeEngine::frame (float* left, float* right) noexcept
{
    const float inL = fp::finiteOrZero (*left);
    const float inR = fp::finiteOrZero (*right);
    Pair dry { inL, inR };
    Pair wet { 0.0f, 0.0f };

    if (id <= 35 || id == 40)
        wet = processReverb (inL, inR);
    else if (id <= 38)
        wet = processEcho (inL, inR);
    else if (id == 39)
        wet = processTaps (inL, inR);
    else
        wet = processModulation (inL, inR, dry);

    const float mix = P[descriptor.parameterCount - 1];
    *left = dry.left + mix * (wet.left - dry.left);
    *right = dry.right + mix * (wet.right - dry.right);
}

//==============================================================================
// Echoes (36 Gallomy, 37 Hollen, 38 Istrel): lines 0 and 1 are the left and right loops.
TimeEngine::Pair TimeEngine::processEcho (float inL, float inR) noexcept
{
    advance (lfoPhase, 0.37);

    if (id == 36)
    {
        namespace q = timeparams::gallomy;
        // "age" times "wow" sets a wow depth of up to 2 ms; the right side runs 0.11 cycles ahead.
        const double depth = 2.0 * (double) P[q::age] * (double) P[q::wow];
        const double tL = (double) P[q::time] + depth * std::sin (twoPi * lfoPhase);
        const double tR = (double) P[q::time] + depth * std::sin (twoPi * (lfoPhase + 0.11));
        const float eL = lines[0].read (ms (tL));
        const float eR = lines[1].read (ms (tR));
        const double k = dampingStep (P[q::tone], 0);
        const float yL = lowPass (damp[0], eL, k);
        const float yR = lowPass (damp[1], eR, k);
        const float fb = P[q::feedback];
        const float s = 1.0f + 3.0f * P[q::age];
        const auto saturated = fp::tanhf ((yL * fb + inL) * s, (yR * fb + inR) * s);
        lines[0].write (settled (saturated.first / s));
        lines[1].write (settled (saturated.second / s));
        return widen ({ eL, eR }, P[q::width]);
    }

    if (id == 37)
    {
        namespace q = timeparams::hollen;
        const double t = ms (P[q::time]);
        const float eL = lines[0].read (t);
        const float eR = lines[1].read (t);
        // A 1024-stage bucket line clocked to give the delay: the clock holds the pair.
        const double clock = std::min (sampleRate, std::max (1000.0, 1024000.0 / (double) P[q::time]));
        bucketPhase += clock / sampleRate;
        if (bucketPhase >= 1.0)
        {
            bucketPhase -= 1.0;
            bucketHold[0] = eL;
            bucketHold[1] = eR;
        }
        const float colour = P[q::colour];
        const double clockCutoff = (0.45 - 0.3 * (double) colour) * clock;
        const double cutoff = clockCutoff < (double) P[q::tone] ? clockCutoff : (double) P[q::tone];
        const double k = dampingStep (cutoff, 0);
        const float yL = lowPass (damp[0], colour * bucketHold[0] + (1.0f - colour) * eL, k);
        const float yR = lowPass (damp[1], colour * bucketHold[1] + (1.0f - colour) * eR, k);
        const float nL = noise() * P[q::noise];
        const float nR = noise() * P[q::noise];
        const float fb = P[q::feedback];
        const auto saturated = fp::tanhf (nL + yL * fb + inL, nR + yR * fb + inR);
        lines[0].write (settled (saturated.first));
        lines[1].write (settled (saturated.second));
        return widen ({ yL, yR }, P[q::width]);
    }

    namespace q = timeparams::istrel;
    const float eL = lines[0].read (ms (P[q::timeL]));
    const float eR = lines[1].read (ms (P[q::timeR]));
    const float c = P[q::crossfeed];
    const float fb = P[q::feedback];
    const double k = dampingStep (P[q::damping], 0);
    const float yL = lowPass (damp[0], (1.0f - c) * eL + c * eR, k);
    lines[0].write (settled (yL * fb + inL));
    const float yR = lowPass (damp[1], (1.0f - c) * eR + c * eL, k);
    lines[1].write (settled (yR * fb + inR));
    return widen ({ eL, eR }, P[q::width]);
}

// Four taps (39 Jarrowe) on one mono loop, line 0. The gains are normalised by 1 + the sum of
// their magnitudes; each tap is placed with a constant-power pan.
TimeEngine::Pair TimeEngine::processTaps (float inL, float inR) noexcept
{
    namespace q = timeparams::jarrowe;
    advance (lfoPhase, 0.37);
    const float n = 1.0f + std::fabs (P[q::gain1]) + std::fabs (P[q::gain2]) + std::fabs (P[q::gain3]) + std::fabs (P[q::gain4]);
    float L = 0.0f, R = 0.0f;
    for (int k = 0; k < 4; ++k)
    {
        const float v = lines[0].read (ms (P[3 * k])) * (P[3 * k + 1] / n);
        const float pan = P[3 * k + 2];
        L += fp::sqrtf ((1.0f - pan) / 2.0f) * v;
        R += fp::sqrtf ((1.0f + pan) / 2.0f) * v;
    }
    const float y = lowPass (damp[0], (L + R) / 2.0f, dampingStep (P[q::damping], 0));
    lines[0].write (settled (y * P[q::feedback] + (inL + inR) / 2.0f));
    return { L, R };
}

} // namespace vendrelsuite
