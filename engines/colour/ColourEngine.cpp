#include "ColourEngine.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace vendrelsuite
{

ColourEngine::ColourEngine (int catalogId) noexcept
    : id (catalogId),
      descriptor (describeColour (catalogId)),
      parameterCount (descriptor.parameterCount),
      modelled (colourHasRow (catalogId))
{
    updateShaperGain();
}

void ColourEngine::updateShaperGain() noexcept
{
    // The shaper's two decimation low-passes run at 4 sr with their corner at 0.42 sr.
    const double fourTimes = 4.0 * sampleRate;
    shaperGain = 1.0 - std::exp (-6.283185307179586 * std::min (0.45 * fourTimes, std::max (5.0, 0.42 * sampleRate)) / fourTimes);
}

void ColourEngine::prepare (double rate)
{
    // A rate that is not a finite audio rate (0, negative, NaN) would divide by zero in every
    // coefficient and size the delay lines from garbage; such a rate is taken as 44.1 kHz.
    sampleRate = (std::isfinite (rate) && rate >= 8000.0) ? rate : 44100.0;
    updateShaperGain();

    modulationClock = 0.0;
    lofiPhase = 0.0;
    vocalEnvelope = 0.0f;
    tapeWrite = roomWrite = historyWrite = pitchWrite = 0;
    // The model filters and the shaper's low-passes start from rest; the shaper's previous
    // input, the DC blocker and the held lo-fi values carry over.
    for (float* state : { s0, s1, s2, os1, os2 })
        state[0] = state[1] = 0.0f;

    const auto tapeLength = (std::size_t) (0.12 * sampleRate) + 4;
    const auto roomLength = (std::size_t) (0.1 * sampleRate) + 4;
    for (int c = 0; c < 2; ++c)
    {
        tapeLine[c].assign (tapeLength, 0.0f);
        roomLine[c].assign (roomLength, 0.0f);
        pitchLine[c].assign (tapeLength, 0.0f);
        std::fill (std::begin (history[c]), std::end (history[c]), 0.0f);
    }

    // Pitch: the ring, its counters and the pitch forgotten, the ratios back to 1, the phases to 0.
    tracker.prepare (sampleRate);
    shifter.reset();
    harmony[0].reset();
    harmony[1].reset();
    targets.forget();

    latency = (id == 21 || id == 23) ? (std::int32_t) (0.004 * sampleRate)
            : (id == 50 || id == 51) ? (std::int32_t) (0.03 * sampleRate)
                                     : 0;

    if (impulseResponse.empty())
        makeProceduralCabinet();
}

ColourEngine::Frame ColourEngine::intakeFrame (float* left, float* right) noexcept
{
    const float L = fp::finiteOrZero (*left);
    const float R = fp::finiteOrZero (*right);
    *left = L;
    *right = R;

    modulationClock += 1.0 / sampleRate;
    if (modulationClock > 1000.0)
        modulationClock -= 1000.0;

    // The models see the input limited to +-1e30. A finite sample near the largest float would
    // overflow the curves' arguments (drive times input, fold times input) or the convolution
    // sum to infinity, and the next sub-sample interpolation (infinity minus infinity) would
    // leave NaN in the shaper's memory for good. 1e30 leaves every product's headroom finite.
    return { L, R, std::min (1.0e30f, std::max (-1.0e30f, L)), std::min (1.0e30f, std::max (-1.0e30f, R)) };
}

void ColourEngine::guard (const float* params) noexcept
{
    // Parameter guard: the smoothed values arrive inside their ranges from the host parameters,
    // but a direct caller may send anything. A value outside the product's range is clamped
    // into it and a non-finite one (or a missing snapshot) takes the default, so no division
    // by a zero symmetry or softness and no 2^1e30 quantiser can come from a parameter.
    for (int i = 0; i < parameterCount; ++i)
    {
        const auto& spec = descriptor.parameters[i];
        const float v = params != nullptr ? params[i] : spec.defaultValue;
        intake[i] = fp::isFinite (v) ? std::min (spec.maximum, std::max (spec.minimum, v)) : spec.defaultValue;
    }

    // The output gain G = dB(output), recomputed only when the value moves.
    const float outputDbValue = intake[parameterCount - 2];
    if (outputDbValue != outputDb)
    {
        outputDb = outputDbValue;
        outputGain = fp::powf (10.0f, outputDbValue * 0.05f);
    }
}

void ColourEngine::processBlock (float* left, float* right, int n, const float* params) noexcept
{
    // Unmodelled IDs pass through; so does every ID before its first prepare (no lines yet).
    if (! modelled || tapeLine[0].empty())
    {
        for (int i = 0; i < n; ++i)
            intakeFrame (left + i, right + i);
        return;
    }

    // The parameter set is the run's, so one guard serves every frame.
    guard (params);
    const float* const p = intake;
    switch (id)
    {
        case 21: case 23:
            tapeRun (left, right, n);
            return;
        case 22: case 24: case 25: case 26: case 27: case 28: case 29: case 52: case 54:
            saturationRun (left, right, n);
            return;
        case 53:
            cabinetRun (left, right, n);
            return;
        default:
            break;
    }

    // The products without a shaper, frame by frame. Output stage: dry + mix (wet G - dry); for
    // the tape and pitch products the dry pair is the input delayed by the latency, so mix 0
    // returns exactly what the host expects.
    for (int i = 0; i < n; ++i)
    {
        const Frame f = intakeFrame (left + i, right + i);
        Pair dry { f.L, f.R };
        Pair wet = dry;
        switch (id)
        {
            case 30: wet = processLoFi (f.xl, f.xr, p); break;
            case 49: wet = processVocal (f.xl, f.xr, p); break;
            case 50: case 51: wet = processPitch (f.xl, f.xr, p, dry); break;
            default: break;
        }
        output (left + i, right + i, dry, wet);
    }
}

} // namespace vendrelsuite
