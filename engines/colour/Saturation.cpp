// The saturation path (IDs 22, 24 to 29, 52, 54): a pre-filter, the four-times oversampled
// curve of the product, a post-filter and the DC blocker.

#include "ColourEngine.h"
#include "../../catalog/ColourParameters.h"

namespace vendrelsuite
{

namespace
{

inline float dB (float v) noexcept { return fp::powf (10.0f, v * 0.05f); }

// The wavefolder's triangle: asin(sin(c pi/2)) 2/pi folds any c back into [-1, 1] with unit
// slope. Worked in double and rounded once (c reaches 12 (1.5) and the fold needs the phase).
inline float fold (float c) noexcept
{
    return (float) (std::asin (std::sin ((double) c * 1.5707963267948966)) * 2.0 / 3.141592653589793);
}

inline float atanToFloat (float x) noexcept { return (float) std::atan ((double) x); }

} // namespace

ColourEngine::Pair ColourEngine::processSaturation (float L, float R, const float* p) noexcept
{
    using namespace colourparams;
    const float x[2] { L, R };
    float d[2];
    const double sr = sampleRate;

    switch (id)
    {
        case 22: // Abernel: soft tanh, then a head bump below 90 Hz and a high shelf above 6.5 kHz
        {
            const float g = dB (p[abernel::drive]);
            const float softness = p[abernel::softness];
            const float scale = softness * fp::sqrtf (g);
            const double bumpStep = pole0 (90.0, sr);
            const double airStep = pole2 (6500.0, sr);
            const float air = dB (p[abernel::air]) - 1.0f;
            const float bump = dB (p[abernel::bump]) - 1.0f;
            for (int c = 0; c < 2; ++c)
            {
                const float s = oversampledShaper (c, x[c], [&] (float u) { return fp::tanhf (g * u * softness) / scale; });
                const float Z = colour::onePoleStep (s0[c], s, bumpStep);
                const float M = colour::onePoleStep (s2[c], s, airStep);
                d[c] = s + air * (s - M) + bump * Z;
            }
            break;
        }
        case 24: // Corrovan: biased tanh, bias subtracted again so silence stays silent
        {
            const float g = dB (p[corrovan::drive]);
            const float bias = p[corrovan::bias];
            const float rest = fp::tanhf (bias);
            const float root = fp::sqrtf (g);
            const double toneStep = pole2 (3000.0, sr);
            const float tone = 0.75f * p[corrovan::tone];
            for (int c = 0; c < 2; ++c)
            {
                const float s = oversampledShaper (c, x[c], [&] (float u) { return (fp::tanhf (g * u + bias) - rest) / root; });
                const float M = colour::onePoleStep (s2[c], s, toneStep);
                d[c] = s + tone * (s - M);
            }
            break;
        }
        case 25: // Delvish: lows pushed into the tanh, then a damping low-pass
        {
            const float g = dB (p[delvish::drive]);
            const float root = fp::sqrtf (g);
            const double lowStep = pole0 (180.0, sr);
            const double dampStep = pole2 ((double) p[delvish::damp], sr);
            const float low = dB (p[delvish::low]) - 1.0f;
            for (int c = 0; c < 2; ++c)
            {
                const float M = colour::onePoleStep (s0[c], x[c], lowStep);
                const float s = oversampledShaper (c, x[c] + low * M, [&] (float u) { return fp::tanhf (g * u) / root; });
                d[c] = colour::onePoleStep (s2[c], s, dampStep);
            }
            break;
        }
        case 26: // Ellamor: input gain, pre-emphasis above 1.5 kHz, atan
        {
            const float input = dB (p[ellamor::input]);
            const float g = dB (p[ellamor::drive]);
            const float root = fp::sqrtf (g);
            const double emphasisStep = pole0 (1500.0, sr);
            const float tone = dB (p[ellamor::tone]) - 1.0f;
            for (int c = 0; c < 2; ++c)
            {
                const float xi = x[c] * input;
                const float W = colour::onePoleStep (s0[c], xi, emphasisStep);
                d[c] = oversampledShaper (c, xi + tone * (xi - W), [&] (float u) { return atanToFloat (g * u) / root; });
            }
            break;
        }
        case 27: // Fressel: exponential diode pair, the negative side softened by "symmetry"
        {
            const float g = dB (p[fressel::drive]);
            const float root = fp::sqrtf (g);
            const float symmetry = p[fressel::symmetry];
            const double toneStep = pole2 ((double) p[fressel::tone], sr);
            auto diode = [&] (float u)
            {
                const float v = g * u;
                const float shaped = v >= 0.0f ? 1.0f - fp::expf (-v) : -symmetry * (1.0f - fp::expf (v / symmetry));
                return shaped / root;
            };
            for (int c = 0; c < 2; ++c)
                d[c] = colour::onePoleStep (s2[c], oversampledShaper (c, x[c], diode), toneStep);
            break;
        }
        case 28: // Gantrel: two cascaded tanh stages around a bias, the bias term subtracted
        {
            const float g = dB (p[gantrel::fuzz]);
            const float bias = p[gantrel::bias];
            const float rest = fp::tanhf (3.0f * fp::tanhf (bias));
            const double toneStep = pole2 ((double) p[gantrel::tone], sr);
            auto fuzz = [&] (float u) { return (fp::tanhf (3.0f * fp::tanhf (g * u + bias)) - rest) * 0.55f; };
            for (int c = 0; c < 2; ++c)
                d[c] = colour::onePoleStep (s2[c], oversampledShaper (c, x[c], fuzz), toneStep);
            break;
        }
        case 29: // Harnow: triangle wavefolder
        {
            const float amount = p[harnow::fold];
            const float symmetry = p[harnow::symmetry];
            const float offset = p[harnow::offset];
            auto wave = [&] (float u)
            {
                float c = amount * (u + offset);
                if (c < 0.0f)
                    c = c * symmetry;
                return fold (c);
            };
            for (int c = 0; c < 2; ++c)
                d[c] = oversampledShaper (c, x[c], wave);
            break;
        }
        case 52: // Valdera and Jessamor: three-band tone stack into the drive
        case 54:
        {
            const bool guitar = id == 52;
            const int drive = guitar ? (int) valdera::gain : (int) jessamor::drive;
            const int low = guitar ? (int) valdera::bass : (int) jessamor::low;
            const int mid = guitar ? (int) valdera::mid : (int) jessamor::mid;
            const int high = guitar ? (int) valdera::treble : (int) jessamor::high;
            const float g = dB (p[drive]);
            const float lowGain = dB (p[low]), midGain = dB (p[mid]), highGain = dB (p[high]);
            const double splitStep = pole0 (guitar ? 180.0 : 120.0, sr);
            const double midStep = pole1 (2200.0, sr);
            const float root = fp::sqrtf (g);
            const float g4 = 0.4f * g;
            // 0.07982977 is tanh(0.08) in single precision: zero in, zero out.
            auto preamp = [&] (float u) { return fp::tanhf (1.5f * (fp::tanhf (2.0f * fp::tanhf (g4 * u) + 0.08f) - 0.07982977f)) * 0.55f; };
            auto bass = [&] (float u) { return fp::tanhf (g * u) / root; };
            const double presenceStep = guitar ? pole2 (5000.0 * (double) p[valdera::presence] + 4500.0, sr) : 0.0;
            for (int c = 0; c < 2; ++c)
            {
                const float U = colour::onePoleStep (s0[c], x[c], splitStep);
                const float M = colour::onePoleStep (s1[c], x[c], midStep);
                const float stack = lowGain * U + midGain * (M - U) + highGain * (x[c] - M);
                if (guitar)
                    d[c] = colour::onePoleStep (s2[c], oversampledShaper (c, stack, preamp), presenceStep);
                else
                    d[c] = oversampledShaper (c, stack, bass);
            }
            break;
        }
        default:
            return { L, R };
    }

    return { dcBlock (0, d[0]), dcBlock (1, d[1]) };
}

} // namespace vendrelsuite
