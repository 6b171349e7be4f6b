// Three-band compressor with a complementary split: a one-pole low-pass takes the low band, a
// second one-pole takes the mid band out of the rest, and the high band is what remains, so the
// three bands sum back to the input (up to rounding) whatever the crossover settings.

#include "DynamicsEngine.h"
#include "../../catalog/DynamicsParameters.h"
#include "../Numerics.h"

#include <algorithm>
#include <cmath>

namespace vendrelsuite
{

namespace
{
// One-pole smoothing fraction 1 - exp(-2 pi f / rate), in double, rounded to single.
float onePoleFraction (float frequency, double rate) noexcept
{
    return (float) (1.0 - std::exp (-6.283185307179586 * (double) frequency / rate));
}
} // namespace

DynamicsEngine::Processed DynamicsEngine::processMurrent (float L, float R, const float* p) noexcept
{
    const float aLo = gainCache[0] (p[murrent::lowX], sampleRate, onePoleFraction);
    const float aHi = gainCache[1] (p[murrent::highX], sampleRate, onePoleFraction);

    // Split, left then right. The states are not flushed: they follow the signal itself.
    crossover[0] += (L - crossover[0]) * aLo;
    const float lowL = crossover[0];
    const float restL = L - lowL;
    crossover[1] += (restL - crossover[1]) * aHi;
    const float midL = crossover[1];
    const float highL = restL - midL;

    crossover[2] += (R - crossover[2]) * aLo;
    const float lowR = crossover[2];
    const float restR = R - lowR;
    crossover[3] += (restR - crossover[3]) * aHi;
    const float midR = crossover[3];
    const float highR = restR - midR;

    const float bandL[3] = { lowL, midL, highL };
    const float bandR[3] = { lowR, midR, highR };

    // The low band gets slower detector times (20 ms up, 200 ms down) than the mid and high
    // bands (3 ms up, 80 ms down), so bass cycles do not modulate their own gain.
    const float attackMs[3] = { 20.0f, 3.0f, 3.0f };
    const float releaseMs[3] = { 200.0f, 80.0f, 80.0f };
    const float slope = 1.0f - 1.0f / p[murrent::ratio];

    float sumL = 0.0f, sumR = 0.0f, largest = 0.0f;
    for (int b = 0; b < 3; ++b)
    {
        const float bp = std::max (std::fabs (bandR[b]), std::fabs (bandL[b]));
        float e = envelope[b];
        // Slots 0/1 serve the low band's two times, 2/3 the shared times of the other two.
        const float k = bp > e ? timeCache[b == 0 ? 0 : 2] (attackMs[b], sampleRate, timeCoefficient)
                               : timeCache[b == 0 ? 1 : 3] (releaseMs[b], sampleRate, timeCoefficient);
        e = flushed (followStep (e, bp, k));
        envelope[b] = e;

        const float r = softKnee (levelDb (e) - p[2 + b], slope, 3.0f);
        const float g = gainFromDb (-r);
        sumL += bandL[b] * g;
        sumR += bandR[b] * g;
        largest = std::max (largest, r);
    }

    const float m = gainCache[2] (p[murrent::makeup], sampleRate, gainFromDb);
    return { sumL * m, sumR * m, 0.01f * p[murrent::mix], largest };
}

// The three-band compressor over a run with one parameter set: the split and the three band
// followers (the recurrences) first, then the decibels, knees and gains of every band and frame
// in lanes, then the bands summed back with their gains in the model's order.
void DynamicsEngine::runMurrent (float* left, float* right, int n, const float* p) noexcept
{
    const float aLo = gainCache[0] (p[murrent::lowX], sampleRate, onePoleFraction);
    const float aHi = gainCache[1] (p[murrent::highX], sampleRate, onePoleFraction);
    const float attack[3] = { timeCache[0] (20.0f, sampleRate, timeCoefficient), timeCache[2] (3.0f, sampleRate, timeCoefficient),
                              timeCache[2] (3.0f, sampleRate, timeCoefficient) };
    const float release[3] = { timeCache[1] (200.0f, sampleRate, timeCoefficient), timeCache[3] (80.0f, sampleRate, timeCoefficient),
                               timeCache[3] (80.0f, sampleRate, timeCoefficient) };
    const float slope = 1.0f - 1.0f / p[murrent::ratio];
    const float m = gainCache[2] (p[murrent::makeup], sampleRate, gainFromDb);
    const float mix = 0.01f * p[murrent::mix];
    float largest = 0.0f;

    inPieces (left, right, n, [&] (float* outL, float* outR, const float* inL, const float* inR, int count) noexcept
    {
        float bandL[3][runPiece], bandR[3][runPiece], gain[3][runPiece], reduction[3][runPiece];
        for (int k = 0; k < count; ++k)
        {
            crossover[0] += (inL[k] - crossover[0]) * aLo;
            const float restL = inL[k] - crossover[0];
            crossover[1] += (restL - crossover[1]) * aHi;
            crossover[2] += (inR[k] - crossover[2]) * aLo;
            const float restR = inR[k] - crossover[2];
            crossover[3] += (restR - crossover[3]) * aHi;
            bandL[0][k] = crossover[0];
            bandL[1][k] = crossover[1];
            bandL[2][k] = restL - crossover[1];
            bandR[0][k] = crossover[2];
            bandR[1][k] = crossover[3];
            bandR[2][k] = restR - crossover[3];
            for (int b = 0; b < 3; ++b)
            {
                const float bp = std::max (std::fabs (bandR[b][k]), std::fabs (bandL[b][k]));
                const float e = envelope[b];
                envelope[b] = flushed (followStep (e, bp, bp > e ? attack[b] : release[b]));
                gain[b][k] = envelope[b];
            }
        }

        for (int b = 0; b < 3; ++b)
        {
            levelsDb (gain[b], gain[b], count);
            for (int k = 0; k < count; ++k)
            {
                reduction[b][k] = softKnee (gain[b][k] - p[2 + b], slope, 3.0f);
                gain[b][k] = 0.05f * -reduction[b][k];
            }
            fp::lanes::exp10f (gain[b], gain[b], count);
        }

        for (int k = 0; k < count; ++k)
        {
            float sumL = 0.0f, sumR = 0.0f;
            largest = 0.0f;
            for (int b = 0; b < 3; ++b)
            {
                sumL += bandL[b][k] * gain[b][k];
                sumR += bandR[b][k] * gain[b][k];
                largest = std::max (largest, reduction[b][k]);
            }
            outL[k] = inL[k] + (sumL * m - inL[k]) * mix;
            outR[k] = inR[k] + (sumR * m - inR[k]) * mix;
        }
    });

    if (n > 0)
        reductionDb = largest > 0.0f ? largest : 0.0f;
}

} // namespace vendrelsuite
