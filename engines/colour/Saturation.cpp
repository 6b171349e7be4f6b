// The saturation path (IDs 22, 24 to 29, 52, 54): a pre-filter, the four-times oversampled
// curve of the product, a post-filter and the DC blocker. The curves work on a batch of
// sub-samples in place (see shaperRun): each step of a curve runs over the whole batch, in the
// order the formula gives, so every sub-sample gets the float the formula gives it alone.

#include "ColourEngine.h"
#include "../FastMathLanes.h"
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

// u[k] <- f(u[k]) over a batch.
template <typename F>
inline void each (float* u, int count, F f) noexcept
{
    for (int k = 0; k < count; ++k)
        u[k] = f (u[k]);
}

// tanh(g u) / root, the plain tanh stage several products share.
struct ScaledTanh
{
    float g, root;

    void operator() (float* u, int count) const noexcept
    {
        each (u, count, [this] (float v) { return g * v; });
        fp::lanes::tanhf (u, u, count);
        each (u, count, [this] (float v) { return v / root; });
    }
};

} // namespace

void ColourEngine::saturationRun (float* left, float* right, int n) noexcept
{
    using namespace colourparams;
    const float* const p = intake;
    const double sr = sampleRate;
    // The shaper takes the limited input pair as it is; the dry pair is the finite input.
    const auto plain = [] (Frame f, float (&s)[2]) { s[0] = f.xl; s[1] = f.xr; return Pair { f.L, f.R }; };
    const auto unchanged = [] (int, float y) { return y; };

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
            const auto curve = [&] (float* u, int count)
            {
                each (u, count, [&] (float v) { return g * v * softness; });
                fp::lanes::tanhf (u, u, count);
                each (u, count, [&] (float v) { return v / scale; });
            };
            shaperRun (left, right, n, plain, curve, [&] (int c, float s)
            {
                const float Z = colour::onePoleStep (s0[c], s, bumpStep);
                const float M = colour::onePoleStep (s2[c], s, airStep);
                return s + air * (s - M) + bump * Z;
            });
            return;
        }
        case 24: // Corrovan: biased tanh, bias subtracted again so silence stays silent
        {
            const float g = dB (p[corrovan::drive]);
            const float bias = p[corrovan::bias];
            const float rest = fp::tanhf (bias);
            const float root = fp::sqrtf (g);
            const double toneStep = pole2 (3000.0, sr);
            const float tone = 0.75f * p[corrovan::tone];
            const auto curve = [&] (float* u, int count)
            {
                each (u, count, [&] (float v) { return g * v + bias; });
                fp::lanes::tanhf (u, u, count);
                each (u, count, [&] (float v) { return (v - rest) / root; });
            };
            shaperRun (left, right, n, plain, curve, [&] (int c, float s)
            {
                const float M = colour::onePoleStep (s2[c], s, toneStep);
                return s + tone * (s - M);
            });
            return;
        }
        case 25: // Delvish: lows pushed into the tanh, then a damping low-pass
        {
            const float g = dB (p[delvish::drive]);
            const double lowStep = pole0 (180.0, sr);
            const double dampStep = pole2 ((double) p[delvish::damp], sr);
            const float low = dB (p[delvish::low]) - 1.0f;
            const auto input = [&] (Frame f, float (&s)[2])
            {
                const float x[2] { f.xl, f.xr };
                for (int c = 0; c < 2; ++c)
                    s[c] = x[c] + low * colour::onePoleStep (s0[c], x[c], lowStep);
                return Pair { f.L, f.R };
            };
            shaperRun (left, right, n, input, ScaledTanh { g, fp::sqrtf (g) },
                       [&] (int c, float s) { return colour::onePoleStep (s2[c], s, dampStep); });
            return;
        }
        case 26: // Ellamor: input gain, pre-emphasis above 1.5 kHz, atan
        {
            const float gainIn = dB (p[ellamor::input]);
            const float g = dB (p[ellamor::drive]);
            const float root = fp::sqrtf (g);
            const double emphasisStep = pole0 (1500.0, sr);
            const float tone = dB (p[ellamor::tone]) - 1.0f;
            const auto input = [&] (Frame f, float (&s)[2])
            {
                const float x[2] { f.xl, f.xr };
                for (int c = 0; c < 2; ++c)
                {
                    const float xi = x[c] * gainIn;
                    const float W = colour::onePoleStep (s0[c], xi, emphasisStep);
                    s[c] = xi + tone * (xi - W);
                }
                return Pair { f.L, f.R };
            };
            const auto curve = [&] (float* u, int count) { each (u, count, [&] (float v) { return atanToFloat (g * v) / root; }); };
            shaperRun (left, right, n, input, curve, unchanged);
            return;
        }
        case 27: // Fressel: exponential diode pair, the negative side softened by "symmetry"
        {
            const float g = dB (p[fressel::drive]);
            const float root = fp::sqrtf (g);
            const float symmetry = p[fressel::symmetry];
            const double toneStep = pole2 ((double) p[fressel::tone], sr);
            // v = g u; v >= 0 gives 1 - e^-v, v < 0 gives -symmetry (1 - e^(v / symmetry)).
            const auto diode = [&] (float* u, int count)
            {
                float v[8 * shaperChunk];
                for (int k = 0; k < count; ++k)
                {
                    v[k] = g * u[k];
                    u[k] = v[k] >= 0.0f ? -v[k] : v[k] / symmetry;
                }
                fp::lanes::expf (u, u, count);
                for (int k = 0; k < count; ++k)
                {
                    const float shaped = v[k] >= 0.0f ? 1.0f - u[k] : -symmetry * (1.0f - u[k]);
                    u[k] = shaped / root;
                }
            };
            shaperRun (left, right, n, plain, diode, [&] (int c, float s) { return colour::onePoleStep (s2[c], s, toneStep); });
            return;
        }
        case 28: // Gantrel: two cascaded tanh stages around a bias, the bias term subtracted
        {
            const float g = dB (p[gantrel::fuzz]);
            const float bias = p[gantrel::bias];
            const float rest = fp::tanhf (3.0f * fp::tanhf (bias));
            const double toneStep = pole2 ((double) p[gantrel::tone], sr);
            const auto fuzz = [&] (float* u, int count)
            {
                each (u, count, [&] (float v) { return g * v + bias; });
                fp::lanes::tanhf (u, u, count);
                each (u, count, [] (float v) { return 3.0f * v; });
                fp::lanes::tanhf (u, u, count);
                each (u, count, [&] (float v) { return (v - rest) * 0.55f; });
            };
            shaperRun (left, right, n, plain, fuzz, [&] (int c, float s) { return colour::onePoleStep (s2[c], s, toneStep); });
            return;
        }
        case 29: // Harnow: triangle wavefolder
        {
            const float amount = p[harnow::fold];
            const float symmetry = p[harnow::symmetry];
            const float offset = p[harnow::offset];
            const auto wave = [&] (float* u, int count)
            {
                each (u, count, [&] (float v)
                {
                    float c = amount * (v + offset);
                    if (c < 0.0f)
                        c = c * symmetry;
                    return fold (c);
                });
            };
            shaperRun (left, right, n, plain, wave, unchanged);
            return;
        }
        case 52: // Valdera and Jessamor: three-band tone stack into the drive
        case 54:
        {
            const bool guitar = id == 52;
            const int drive = guitar ? (int) valdera::gain : (int) jessamor::drive;
            const int lowBand = guitar ? (int) valdera::bass : (int) jessamor::low;
            const int midBand = guitar ? (int) valdera::mid : (int) jessamor::mid;
            const int highBand = guitar ? (int) valdera::treble : (int) jessamor::high;
            const float g = dB (p[drive]);
            const float lowGain = dB (p[lowBand]), midGain = dB (p[midBand]), highGain = dB (p[highBand]);
            const double splitStep = pole0 (guitar ? 180.0 : 120.0, sr);
            const double midStep = pole1 (2200.0, sr);
            const auto stack = [&] (Frame f, float (&s)[2])
            {
                const float x[2] { f.xl, f.xr };
                for (int c = 0; c < 2; ++c)
                {
                    const float U = colour::onePoleStep (s0[c], x[c], splitStep);
                    const float M = colour::onePoleStep (s1[c], x[c], midStep);
                    s[c] = lowGain * U + midGain * (M - U) + highGain * (x[c] - M);
                }
                return Pair { f.L, f.R };
            };
            if (! guitar)
            {
                shaperRun (left, right, n, stack, ScaledTanh { g, fp::sqrtf (g) }, unchanged);
                return;
            }
            const float g4 = 0.4f * g;
            // 0.07982977 is tanh(0.08) in single precision: zero in, zero out.
            const auto preamp = [&] (float* u, int count)
            {
                each (u, count, [&] (float v) { return g4 * v; });
                fp::lanes::tanhf (u, u, count);
                each (u, count, [] (float v) { return 2.0f * v + 0.08f; });
                fp::lanes::tanhf (u, u, count);
                each (u, count, [] (float v) { return 1.5f * (v - 0.07982977f); });
                fp::lanes::tanhf (u, u, count);
                each (u, count, [] (float v) { return v * 0.55f; });
            };
            const double presenceStep = pole2 (5000.0 * (double) p[valdera::presence] + 4500.0, sr);
            shaperRun (left, right, n, stack, preamp, [&] (int c, float s) { return colour::onePoleStep (s2[c], s, presenceStep); });
            return;
        }
        default:
            return;
    }
}

} // namespace vendrelsuite
