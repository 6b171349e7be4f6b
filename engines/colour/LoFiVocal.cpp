// The two products outside the shaper structure: the sample-rate and bit reducer Illoway (30)
// and the level-driven vocal enhancer Taverly (49).

#include "ColourEngine.h"
#include "../../catalog/ColourParameters.h"

namespace vendrelsuite
{

ColourEngine::Pair ColourEngine::processLoFi (float L, float R, const float* p) noexcept
{
    using namespace colourparams;
    // The hold clock runs at "rate" (at most the host rate, then every sample is taken). Each
    // tick moves the next one by up to 5 percent of a period times "jitter", drawn from the noise.
    lofiPhase += std::min (sampleRate, (double) p[illoway::rate]) / sampleRate;
    if (lofiPhase >= 1.0)
    {
        const double r = noise();
        lofiPhase = (lofiPhase - 1.0) + r * (double) p[illoway::jitter] * 0.05;
        // 2^(bits - 1) steps per unit: rnd(x Q) / Q keeps the sign and rounds halves outwards.
        const float Q = std::ldexp (1.0f, (int) std::round (p[illoway::bits]) - 1);
        held[0] = std::round (L * Q) / Q;
        held[1] = std::round (R * Q) / Q;
    }
    const double step = pole2 ((double) p[illoway::filter], sampleRate);
    return { colour::onePoleStep (s2[0], held[0], step), colour::onePoleStep (s2[1], held[1], step) };
}

ColourEngine::Pair ColourEngine::processVocal (float L, float R, const float* p) noexcept
{
    using namespace colourparams;
    // Linked peak follower: 6 ms up, 180 ms down. Its level drives a compressor of slope
    // 0.6 front above -24 front dB, on top of a fixed lift of up to 3 dB.
    const float m = std::max (std::fabs (L), std::fabs (R));
    const double tau = m > vocalEnvelope ? 0.006 : 0.18;
    const double k = std::exp (-1.0 / (tau * sampleRate));
    const double next = (double) vocalEnvelope + (1.0 - k) * ((double) m - (double) vocalEnvelope);
    vocalEnvelope = colour::flushed ((float) next);

    const float front = p[taverly::front];
    const float level = 20.0f * fp::log10f (std::max (1.0e-9f, vocalEnvelope));
    const float over = level + 24.0f * front;
    const float gain = fp::powf (10.0f, (3.0f * front - (over > 0.0f ? 0.6f * over * front : 0.0f)) * 0.05f);

    const double bodyStep = pole0 ((double) p[taverly::body], sampleRate);
    const double clarityStep = pole1 (3500.0, sampleRate);
    const float weight = fp::powf (10.0f, p[taverly::weight] * 0.05f) - 1.0f;
    const float clarity = fp::powf (10.0f, p[taverly::clarity] * 0.05f) - 1.0f;
    const float x[2] { L, R };
    float wet[2];
    for (int c = 0; c < 2; ++c)
    {
        const float B = colour::onePoleStep (s0[c], x[c], bodyStep);
        const float H = colour::onePoleStep (s1[c], x[c], clarityStep);
        wet[c] = (x[c] + weight * B + clarity * (x[c] - H)) * gain;
    }
    return { wet[0], wet[1] };
}

} // namespace vendrelsuite
