// The six reverbs (31 Aurnel, 32 Bristane, 33 Colwyth, 34 Darnoch, 35 Elvestra, 40 Kellish):
// a shared front end (predelay on lines 0 and 1, damping coefficient, slow oscillator), one of
// four structures on lines 2 to 23, and the width stage.
//
// Sizes and delays are worked out from the guarded parameters on every call, so "size" can be
// swept while the tank runs. The decay gains (one pow each) and the damping coefficient (one
// exp) come through caches keyed on exactly the doubles they are computed from: a settled
// reverb returns the same floats without calling pow or exp.

#include "TimeEngine.h"

#include <cmath>

namespace vendrelsuite
{

namespace
{
constexpr double twoPi = 6.283185307179586;

struct FrontEnd
{
    float decay, size, predelay, damping, diffusion, modulation, width;
};

FrontEnd frontEndOf (int id, const float* P) noexcept
{
    using namespace timeparams;
    switch (id)
    {
        case 31: return { P[aurnel::decay], P[aurnel::size], P[aurnel::predelay], P[aurnel::damping], P[aurnel::diffusion], 0.0f, P[aurnel::width] };
        case 32: return { P[bristane::decay], 1.0f, P[bristane::predelay], P[bristane::damping], P[bristane::diffusion], P[bristane::modulation], P[bristane::width] };
        case 33: return { P[colwyth::decay], 1.0f, 0.0f, P[colwyth::tone], 0.65f, 0.0f, P[colwyth::width] };
        case 34: return { P[darnoch::decay], P[darnoch::size], P[darnoch::predelay], P[darnoch::damping], 0.65f, 0.0f, P[darnoch::width] };
        case 35: return { P[elvestra::decay], P[elvestra::size], P[elvestra::predelay], P[elvestra::damping], 0.65f, P[elvestra::modulation], P[elvestra::width] };
        default: return { P[kellish::decay], P[kellish::size], 0.0f, P[kellish::damping], 0.65f, 0.0f, P[kellish::width] };
    }
}
} // namespace

TimeEngine::Pair TimeEngine::processReverb (float inL, float inR) noexcept
{
    const FrontEnd f = frontEndOf (id, P);

    Pair x { inL, inR };
    if (f.predelay >= 0.001f)
    {
        const double d = ms (f.predelay);
        x = { lines[0].read (d), lines[1].read (d) };
    }
    lines[0].write (inL);
    lines[1].write (inR);

    const double k = dampingStep (f.damping, 0);
    advance (lfoPhase, 0.19);

    Pair out;
    if (id == 32)
        out = plate (x, f.decay, f.diffusion, f.modulation, k);
    else if (id == 33)
        out = waveguides (inL, inR, f.decay, k);
    else if (id == 35)
        out = combBank (x, f.size, f.decay, f.modulation, k);
    else
        out = scatteringTank (x, f.size, f.decay, f.diffusion, k);
    return widen (out, f.width);
}

// N lines (8 for 31 and 40, 4 for 34) closed through a Householder reflection: each line gets
// its own damped output minus 2/N of the sum of all of them, so every line feeds every other
// while the matrix stays orthogonal and the decay gains alone set the decay.
TimeEngine::Pair TimeEngine::scatteringTank (Pair x, float size, float decay, float c, double k) noexcept
{
    const float dL = allPass (12, ms (3.7), c, x.left);
    const float dR = allPass (13, ms (6.1), c, x.right);

    const bool room = id == 34;
    const int n = room ? 4 : 8;
    const double first = room ? 11.0 : 23.0, step = room ? 6.83 : 9.71;

    double D[8];
    float d[8];
    float S = 0.0f;
    for (int j = 0; j < n; ++j)
    {
        D[j] = ms ((first + step * j) * (double) size);
        d[j] = lowPass (damp[j], lines[4 + j].read (D[j]), k);
        S += d[j];
    }
    const float reflection = 2.0f * S / (float) n;

    float sh = 0.0f, keep = 1.0f, f = 0.0f;
    if (id == 40)
    {
        // Kellish: the tank's mean runs through a two-tap shifter on line 2 (windows 60 ms long,
        // 2 ms in, crossfaded by a raised cosine) and returns with alternating sign, so each pass
        // climbs by "shift" semitones. The ratio is cached on "shift" (one pow on a change).
        namespace q = timeparams::kellish;
        const float M = S / 8.0f;
        if ((double) P[q::shift] != kellishShift)
        {
            kellishShift = (double) P[q::shift];
            kellishRatio = std::pow (2.0, kellishShift / 12.0);
        }
        shiftPhase[0] = frac (shiftPhase[0] + (1.0 - kellishRatio) / (0.06 * sampleRate));
        const double phase = shiftPhase[0];
        const double other = frac (phase + 0.5);
        const float tapA = lines[2].read (phase * 0.06 * sampleRate + 0.002 * sampleRate);
        const float tapB = lines[2].read (other * 0.06 * sampleRate + 0.002 * sampleRate);
        const auto w = (float) (0.5 - 0.5 * std::cos (twoPi * phase));
        sh = tapA * w + tapB * (1.0f - w);
        lines[2].write (settled (M));
        f = P[q::feedback];
        keep = 1.0f - f;
    }

    Pair late { 0.0f, 0.0f };
    for (int j = 0; j < n; ++j)
    {
        const bool even = (j & 1) == 0;
        const float g = decayGain (D[j], decay, j);
        const float loop = id == 40 ? (d[j] - reflection) * keep - (even ? 1.0f : -1.0f) * f * sh
                                    : d[j] - reflection;
        lines[4 + j].write (settled (g * loop + 0.3f * (even ? dL : dR)));
        (even ? late.left : late.right) += 0.4f * d[j];
    }

    if (! room)
        return late;

    // Darnoch: six image taps read from the predelay lines (after this call's input went in),
    // alternately straight and crossed, blended against the tank by "early / late".
    namespace q = timeparams::darnoch;
    const double predelay = (double) P[q::predelay];
    Pair early { 0.0f, 0.0f };
    for (int m = 0; m < 6; ++m)
    {
        const float weight = 0.24f - 0.025f * (float) m;
        const int straight = (m & 1) == 0 ? 0 : 1;
        const float l = lines[straight].read (ms ((4.7 * m + 3.1) * (double) size + predelay));
        const float r = lines[1 - straight].read (ms ((4.7 * m + 4.8) * (double) size + predelay));
        early.left += weight * l;
        early.right += weight * r;
    }
    const float blend = P[q::earlyLate];
    return { early.left * (1.0f - blend) + late.left * blend, early.right * (1.0f - blend) + late.right * blend };
}

// Two tank halves, each fed by the other's damped output through an all-pass on its own line;
// the tank reads sway by up to 0.6 ms with "modulation", a quarter cycle apart.
TimeEngine::Pair TimeEngine::plate (Pair x, float decay, float c, float modulation, double k) noexcept
{
    const float dL = allPass (13, ms (9.3), c, allPass (12, ms (4.7), c, x.left));
    const float dR = allPass (15, ms (11.4), c, allPass (14, ms (6.0), c, x.right));

    const double mu = 0.6 * (double) modulation;
    const float tL = lowPass (damp[0], lines[4].read (0.079 * sampleRate + ms (mu * std::sin (twoPi * lfoPhase))), k);
    const float tR = lowPass (damp[1], lines[5].read (0.093 * sampleRate + ms (mu * std::sin (twoPi * (lfoPhase + 0.25)))), k);

    const float xL = decayGain (0.079 * sampleRate + 0.029 * sampleRate, decay, 0) * tR + 0.5f * dL;
    lines[4].write (settled (allPass (16, ms (23.0), c, xL)));
    const float outL = tL + 0.3f * lines[5].read (ms (39.0));

    const float xR = decayGain (0.093 * sampleRate + 0.029 * sampleRate, decay, 1) * tL + 0.5f * dR;
    lines[5].write (settled (allPass (17, ms (29.0), c, xR)));
    const float outR = tR + 0.3f * lines[4].read (ms (46.0));
    return { outL, outR };
}

// Three waveguides whose loops pass a soft limiter and four dispersive all-passes; "tension"
// scales their lengths, the outputs are fixed mixes of the raw reads.
TimeEngine::Pair TimeEngine::waveguides (float inL, float inR, float decay, double k) noexcept
{
    namespace q = timeparams::colwyth;
    const double e = 1.35 - 0.7 * (double) P[q::tension];
    const float uIn = 0.3f * (inL + inR);
    const float r = P[q::drive];
    const float c = P[q::dispersion];
    float v[3];
    for (int g = 0; g < 3; ++g)
    {
        const double D = ms ((31.0 + 13.0 * g) * e);
        v[g] = lines[4 + g].read (D);
        const float d = lowPass (damp[g], v[g], k);
        float u = fp::tanhf ((uIn + decayGain (D, decay, g) * d) * r) / r;
        for (int i = 0; i < 4; ++i)
            u = allPass (12 + 4 * g + i, ms (0.35 + i * (0.17 + 0.13 * g)), c, u);
        lines[4 + g].write (settled (u));
    }
    return { 0.5f * v[0] - 0.25f * v[1] + 0.5f * v[2], -0.25f * v[0] + 0.5f * v[1] + 0.5f * v[2] };
}

// Eight combs with slowly swaying reads, then two all-passes per side.
TimeEngine::Pair TimeEngine::combBank (Pair x, float size, float decay, float modulation, double k) noexcept
{
    Pair out { 0.0f, 0.0f };
    for (int j = 0; j < 8; ++j)
    {
        const bool even = (j & 1) == 0;
        const double base = (41.0 + 7.91 * j) * (double) size;
        const double sway = 0.7 * (double) modulation * std::sin (twoPi * (lfoPhase + 0.137 * j));
        const float v = lines[4 + j].read (ms (base + sway));
        const float d = lowPass (damp[j], v, k);
        lines[4 + j].write (settled (decayGain (ms (base), decay, j) * d + 0.22f * (even ? x.left : x.right)));
        (even ? out.left : out.right) += 0.35f * v;
    }
    out.left = allPass (13, ms (4.3), 0.55f, allPass (12, ms (12.7), 0.65f, out.left));
    out.right = allPass (15, ms (5.3), 0.55f, allPass (14, ms (14.7), 0.65f, out.right));
    return out;
}

} // namespace vendrelsuite
