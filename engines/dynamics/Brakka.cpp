// Parallel crush: a fast, heavily ratioed compressor driven into a fixed tanh saturator and a
// tone low-pass, blended with the untouched input of the same sample (no lookahead, no delay,
// so the blend never combs).

#include "DynamicsEngine.h"
#include "../Numerics.h"

#include <cmath>

namespace vendrelsuite
{

DynamicsEngine::Processed DynamicsEngine::processBrakka (float L, float R, float peak, const float* p) noexcept
{
    const float crush = p[0];
    const float threshold = -12.0f - 0.36f * crush; // -12 dB .. -48 dB
    const float ratio = 4.0f + 0.36f * crush;       // 4:1 .. 40:1
    const float makeup = 0.24f * crush;             // 0 dB .. 24 dB

    // Linked peak detector: the attack time only while the peak is strictly above the level.
    // Both coefficients come from their caches, so the choice is a select, not a branch that
    // noise would make unpredictable.
    float e = envelope[0];
    const float release = releaseCoefficient (p[2], sampleRate, timeCoefficient);
    const float attack = attackCoefficient (p[1], sampleRate, timeCoefficient);
    const float k = e >= peak ? release : attack;
    e = e - (peak - e) * k;
    if (std::fabs (e) < 1.0e-25f)
        e = 0.0f;
    envelope[0] = e;

    // Below the knee the reduction is exactly 0 and the gain depends on crush alone. A level
    // under 10^((threshold - 1.6) / 20), less 0.1 %, is 0.1 dB under the knee's lower edge,
    // far more than the float roundings of levelDb and the subtraction (under 1e-4 dB) could
    // ever make up, so there the logarithm is skipped and the gain read from its cache.
    const bool belowKnee = e < kneeFloor (threshold, sampleRate, [] (float t, double) noexcept {
        return (float) (std::pow (10.0, ((double) t - 1.6) / 20.0) * 0.999);
    });
    const float reduction = belowKnee ? 0.0f : softKnee (levelDb (e) - threshold, 1.0f - 1.0f / ratio, 1.5f);

    // Makeup goes in before the saturator, so high crush settings drive it hard.
    const float exponent = (makeup - reduction) * 0.05f;
    const float g = belowKnee ? quietGain (exponent, sampleRate, [] (float y, double) noexcept { return fp::powf (10.0f, y); })
                              : fp::powf (10.0f, exponent);

    designSection (sections[0], Lowpass, (double) p[4], 0.707, 0.0, sampleRate);
    designSection (sections[1], Lowpass, (double) p[4], 0.707, 0.0, sampleRate);

    // Both saturators in one two-lane pass; each result is the float the one-argument tanhf gives.
    const auto [sL, sR] = fp::tanhf (L * g * 1.5f, R * g * 1.5f);
    float wL = (float) sections[0].run (sL / 1.5f);
    float wR = (float) sections[1].run (sR / 1.5f);

    const float o = outputGain (p[5], sampleRate, [] (float db, double) noexcept { return fp::powf (10.0f, 0.05f * db); });
    wL = wL * o;
    wR = wR * o;

    return { wL, wR, 0.01f * p[3], reduction };
}

} // namespace vendrelsuite
