// The tape path (IDs 21 Zephyne, 23 Bellwyn): a delay line read at a wow-and-flutter modulated
// position around a fixed centre of 4 ms, the product's curve, a loss filter and the DC blocker.
// The dry pair is read from the same line at exactly the centre delay, so dry and wet stay
// aligned and the host is told that delay as latency.

#include "ColourEngine.h"
#include "../FastMathLanes.h"
#include "../../catalog/ColourParameters.h"

namespace vendrelsuite
{

void ColourEngine::tapeRun (float* left, float* right, int n) noexcept
{
    using namespace colourparams;
    const float* const p = intake;
    const bool cassette = id == 23;
    const double sr = sampleRate;

    // Modulation depth D: 0.8 Hz wow plus a 7.3 Hz flutter at 15 percent, at most 1.15 ms times D.
    const double depth = cassette ? (0.3 + (double) p[bellwyn::age]) * (double) p[bellwyn::flutter]
                                  : (double) p[zephyne::wow];
    // Per frame: both channels written at the write position, the dry pair read at exactly the
    // latency, the shaper's input at the modulated position.
    const auto input = [&] (Frame f, float (&s)[2])
    {
        const double t = modulationClock;
        const double wobble = 0.001 * sr * depth * (std::sin (6.283185307179586 * 0.8 * t) + 0.15 * std::sin (6.283185307179586 * 7.3 * t));
        const double centre = (double) tapeWrite - (double) latency;
        const double readAt = (double) tapeWrite - (wobble + (double) latency);
        const float x[2] { f.xl, f.xr };
        float delayed[2];
        for (int c = 0; c < 2; ++c)
        {
            tapeLine[c][tapeWrite] = x[c];
            delayed[c] = colour::delayRead (tapeLine[c], centre);
            s[c] = colour::delayRead (tapeLine[c], readAt);
        }
        tapeWrite = (tapeWrite + 1) % tapeLine[0].size();
        return Pair { delayed[0], delayed[1] };
    };

    const float g = fp::powf (10.0f, p[0] * 0.05f); // "drive" is position 0 on both machines
    const float root = fp::sqrtf (g);

    if (cassette)
    {
        // Age adds drive into the tanh and narrows the bandwidth by up to 40 percent; the hiss
        // is one noise draw per channel per sample.
        const float push = 1.0f + p[bellwyn::age];
        const double lossStep = pole2 ((1.0 - 0.4 * (double) p[bellwyn::age]) * (double) p[bellwyn::bandwidth], sr);
        const double hiss = (double) p[bellwyn::noise];
        const auto curve = [&] (float* u, int count)
        {
            for (int k = 0; k < count; ++k)
                u[k] = g * u[k] * push;
            fp::lanes::tanhf (u, u, count);
            for (int k = 0; k < count; ++k)
                u[k] = u[k] / root;
        };
        shaperRun (left, right, n, input, curve, [&] (int c, float s)
        {
            const float shaped = colour::onePoleStep (s2[c], s, lossStep);
            return shaped + (float) (noise() * hiss * 0.003);
        });
    }
    else
    {
        // Bias shifts the operating point of the tanh; the shifted rest level is subtracted.
        // "speed" moves the head-loss corner from 8.9 to 14.5 kHz; "tone" trims the band above it.
        const float bias = 0.2f * p[zephyne::bias];
        const float rest = fp::tanhf (bias);
        const double lossStep = pole2 (250.0 * (double) p[zephyne::speed] + 7000.0, sr);
        const float trim = fp::powf (10.0f, p[zephyne::tone] * 0.05f) - 1.0f;
        const auto curve = [&] (float* u, int count)
        {
            for (int k = 0; k < count; ++k)
                u[k] = g * u[k] + bias;
            fp::lanes::tanhf (u, u, count);
            for (int k = 0; k < count; ++k)
                u[k] = (u[k] - rest) / root;
        };
        shaperRun (left, right, n, input, curve, [&] (int c, float s)
        {
            const float low = colour::onePoleStep (s2[c], s, lossStep);
            return low + trim * (s - low);
        });
    }
}

} // namespace vendrelsuite
