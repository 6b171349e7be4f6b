// The two filter products: a 2x oversampled nonlinear four-pole ladder whose cutoff follows the
// signal's envelope, and three parallel vowel resonators that morph between five vowels.

#include "DynamicsEngine.h"
#include "../../catalog/DynamicsParameters.h"
#include "../Numerics.h"

#include <algorithm>
#include <cmath>

namespace vendrelsuite
{

//==============================================================================
// Ladder low-pass. Four one-pole stages with tanh at each input, run at twice the rate: the
// midpoint between the previous and the current input (linear interpolation) is the extra
// sample, and a one-pole smoother at the doubled rate (0.65 per half-step) is the decimation
// filter. The resonance feedback is solved without a unit delay: with the trapezoidal stage
// gain G = g / (1 + g), the ladder's output is G^4 u' + S, where S collects the stage states,
// so the input u' = (u - K S) / (1 + K G^4) closes the loop within the step.
float DynamicsEngine::runLadder (int channel, float x, double drive) noexcept
{
    const auto& c = ladderDesign;
    double* s = ladder[channel];
    double& smooth = halfBandSmooth[channel];

    const auto step = [&] (double u) noexcept
    {
        const double S = (c.G3 * s[0] + c.G2 * s[1] + c.G * s[2] + s[3]) / c.onePlusG;
        const double v = (u - c.K * S) / c.N;
        double y = std::tanh (v);
        for (int n = 0; n < 4; ++n)
        {
            // Every stage saturates its input, the first one therefore takes tanh(tanh(v)).
            const double d = c.G * (std::tanh (y) - std::tanh (s[n]));
            y = s[n] + d;
            s[n] = y + d;
        }
        smooth += 0.65 * (y - smooth);
    };

    step ((double) (halfBandPrevious[channel] + x) * 0.5 * drive); // the midpoint
    step ((double) x * drive);                                     // the current sample
    halfBandPrevious[channel] = x;
    return (float) (smooth * c.C);
}

DynamicsEngine::Processed DynamicsEngine::processFenvari (float L, float R, float peak, const float* p) noexcept
{
    // Envelope: "response" while rising, three times as long while falling.
    float e = envelope[0];
    const float k = peak > e ? timeCache[0] (p[fenvari::response], sampleRate, timeCoefficient)
                             : timeCache[1] (3.0f * p[fenvari::response], sampleRate, timeCoefficient);
    e = flushed (followStep (e, peak, k));
    envelope[0] = e;

    // "tracking" octaves at full scale; the cutoff stays in [20 Hz, 0.4 rate].
    const float octaves = p[fenvari::tracking] * std::min (std::max (e, 0.0f), 1.0f);
    float fc = p[fenvari::cutoff] * gainCache[0] (octaves, sampleRate, [] (float oct, double) noexcept { return fp::powf (2.0f, oct); });
    if (fc < 20.0f)
        fc = 20.0f;
    const double cutoff = std::min (0.4 * sampleRate, (double) fc);

    auto& c = ladderDesign;
    if (cutoff != c.cutoff || p[fenvari::resonance] != c.resonance || sampleRate != c.rate)
    {
        c.cutoff = cutoff;
        c.resonance = p[fenvari::resonance];
        c.rate = sampleRate;
        // Prewarped at the doubled rate: tan stays below tan(pi / 5) at the top of the range.
        c.g = std::tan (3.141592653589793 * cutoff / (2.0 * sampleRate));
        c.onePlusG = 1.0 + c.g;
        c.G = c.g / c.onePlusG;
        c.G2 = c.G * c.G;
        c.G3 = c.G2 * c.G;
        c.K = 3.95 * (double) p[fenvari::resonance];
        c.N = 1.0 + c.K * (c.G3 * c.G);
        c.C = 1.0 + 0.5 * (double) p[fenvari::resonance]; // makes up the level that resonance takes from the passband
    }

    const double drive = (double) gainCache[1] (p[fenvari::drive], sampleRate, gainFromDb);
    const float yL = runLadder (0, L, drive);
    const float yR = runLadder (1, R, drive);

    const float o = gainCache[2] (p[fenvari::output], sampleRate, gainFromDb);
    return { yL * o, yR * o, 0.01f * p[fenvari::mix], 0.0f };
}

//==============================================================================
// Vowel resonators: three band-passes in parallel on the input, tuned to the formants of the
// vowel position (interpolated on a logarithmic frequency scale between two table rows), with
// weights 1, 0.7 and 0.4. A sine modulator can sweep the position.
namespace
{
constexpr float formants[5][3] = {
    { 800.0f, 1150.0f, 2900.0f },
    { 400.0f, 1700.0f, 2600.0f },
    { 300.0f, 2200.0f, 3000.0f },
    { 500.0f, 800.0f, 2600.0f },
    { 350.0f, 650.0f, 2400.0f },
};
constexpr float formantWeights[3] = { 1.0f, 0.7f, 0.4f };

// logf of every table entry, worked once when the library loads: the same values a per-sample
// logf would give.
struct FormantLogs
{
    float values[5][3];
    FormantLogs() noexcept
    {
        for (int v = 0; v < 5; ++v)
            for (int j = 0; j < 3; ++j)
                values[v][j] = fp::logf (formants[v][j]);
    }
};
const FormantLogs formantLogs;
} // namespace

DynamicsEngine::Processed DynamicsEngine::processJostra (float L, float R, const float* p) noexcept
{
    const float pos = p[jostra::vowel] + p[jostra::morph] + (float) std::sin (lfoPhase) * p[jostra::depth];
    int i0 = 0, i1 = 1;
    float frac = 0.0f;
    if (pos < 0.0f)
    {
        i0 = 0;
        i1 = 1;
    }
    else if (pos > 4.0f)
    {
        i0 = 4;
        i1 = 4;
    }
    else
    {
        i0 = (int) pos;
        i1 = std::min (i0 + 1, 4);
        frac = pos - (float) i0;
    }

    const float shift = gainCache[0] (p[jostra::shift], sampleRate, [] (float st, double) noexcept { return fp::powf (2.0f, st / 12.0f); });

    float sumL = 0.0f, sumR = 0.0f;
    for (int j = 0; j < 3; ++j)
    {
        const float f = fp::expf ((1.0f - frac) * formantLogs.values[i0][j] + frac * formantLogs.values[i1][j]) * shift;
        float yL = L, yR = R;
        processPair (j, Bandpass, (double) f, (double) p[jostra::resonance], 0.0, yL, yR);
        sumL += yL * formantWeights[j];
        sumR += yR * formantWeights[j];
    }

    // Advances on every sample, whatever "depth" is, so the sweep keeps its place.
    lfoPhase += 6.283185307179586 * (double) p[jostra::rate] / sampleRate;
    if (lfoPhase >= 6.283185307179586)
        lfoPhase -= 6.283185307179586;

    const float o = gainCache[1] (p[jostra::output], sampleRate, gainFromDb);
    return { sumL * o, sumR * o, 0.01f * p[jostra::mix], 0.0f };
}

} // namespace vendrelsuite
