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
        shiftPhase[0] = frac (shiftPhase[0] + (1.0 - kellishPitchRatio (P[q::shift])) / (0.06 * sampleRate));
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

//==============================================================================
// Run kernels: the same arithmetic as the functions above, frame for frame, with everything that
// depends only on the run's parameters worked out once: delays (held into their lines' range),
// decay gains, the damping step, the shimmer ratio. Lines live in cursors and filter states in
// locals for the run. An oscillator-swayed read whose depth is 0 reads at its base delay: the sway
// is then 0 x sin = +-0, and base +- 0 is base, so the sine need not be taken.

template <typename Model>
void TimeEngine::reverbFrames (float* left, float* right, int n, float predelay, float width, Model&& model) noexcept
{
    LineCursor pre[2] { LineCursor (lines[0]), LineCursor (lines[1]) };
    const bool predelayed = predelay >= 0.001f;
    const double predelayHeld = pre[0].held (ms (predelay)); // lines 0 and 1 have one length
    const double lfoStep = 0.19 / sampleRate;
    const float mix = P[descriptor.parameterCount - 1];
    double phase = lfoPhase;
    for (int i = 0; i < n; ++i)
    {
        const float inL = fp::finiteOrZero (left[i]);
        const float inR = fp::finiteOrZero (right[i]);
        Pair x { inL, inR };
        if (predelayed)
            x = { pre[0].readHeld (predelayHeld), pre[1].readHeld (predelayHeld) };
        pre[0].write (inL);
        pre[1].write (inR);
        phase = frac (phase + lfoStep);
        const Pair wet = widen (model (x, inL, inR, phase, pre), width);
        left[i] = inL + mix * (wet.left - inL);
        right[i] = inR + mix * (wet.right - inR);
    }
    lfoPhase = phase;
    pre[0].store (lines[0]);
    pre[1].store (lines[1]);
}

bool TimeEngine::reverbRun (float* left, float* right, int n) noexcept
{
    switch (id)
    {
        case 31: scatteringRun<8, false, false> (left, right, n); return true;
        case 32: plateRun (left, right, n); return true;
        case 33: waveguideRun (left, right, n); return true;
        case 34: scatteringRun<4, true, false> (left, right, n); return true;
        case 35: combRun (left, right, n); return true;
        case 40: scatteringRun<8, false, true> (left, right, n); return true;
        default: return false;
    }
}

template <int N, bool room, bool shimmer>
void TimeEngine::scatteringRun (float* left, float* right, int n) noexcept
{
    const FrontEnd f = frontEndOf (id, P);
    const double k = dampingStep (f.damping, 0);
    const float c = f.diffusion;
    LineCursor inputL (lines[12]), inputR (lines[13]);
    const double inputDelayL = inputL.held (ms (3.7)), inputDelayR = inputR.held (ms (6.1));

    const double first = room ? 11.0 : 23.0, step = room ? 6.83 : 9.71;
    LineCursor tank[N] {};
    double D[N];
    float g[N], state[N];
    for (int j = 0; j < N; ++j)
    {
        tank[j] = LineCursor (lines[4 + j]);
        const double delay = ms ((first + step * j) * (double) f.size);
        D[j] = tank[j].held (delay);
        g[j] = decayGain (delay, f.decay, j);
        state[j] = damp[j];
    }

    // Kellish's shifter on line 2: the ratio and the phase step hold over the run.
    LineCursor shifter (lines[2]);
    double shiftStep = 0.0, shift = shiftPhase[0];
    float feedback = 0.0f, keep = 1.0f;
    if constexpr (shimmer)
    {
        namespace q = timeparams::kellish;
        shiftStep = (1.0 - kellishPitchRatio (P[q::shift])) / (0.06 * sampleRate);
        feedback = P[q::feedback];
        keep = 1.0f - feedback;
    }

    // Darnoch's image taps: left delays on the straight line, right delays on the other.
    double tapL[6] {}, tapR[6] {};
    float blend = 1.0f;
    if constexpr (room)
    {
        namespace q = timeparams::darnoch;
        const double predelay = (double) P[q::predelay];
        for (int m = 0; m < 6; ++m)
        {
            tapL[m] = DelayLine::held (ms ((4.7 * m + 3.1) * (double) f.size + predelay), (std::int32_t) lines[0].buffer.size());
            tapR[m] = DelayLine::held (ms ((4.7 * m + 4.8) * (double) f.size + predelay), (std::int32_t) lines[0].buffer.size());
        }
        blend = P[q::earlyLate];
    }

    reverbFrames (left, right, n, f.predelay, f.width, [&] (Pair x, float, float, double, const LineCursor* pre) noexcept
    {
        const float dL = inputL.allPass (inputDelayL, c, x.left);
        const float dR = inputR.allPass (inputDelayR, c, x.right);
        float d[N];
        float S = 0.0f;
        for (int j = 0; j < N; ++j)
        {
            d[j] = lowPass (state[j], tank[j].readHeld (D[j]), k);
            S += d[j];
        }
        const float reflection = 2.0f * S / (float) N;

        float sh = 0.0f;
        if constexpr (shimmer)
        {
            const float M = S / 8.0f;
            shift = frac (shift + shiftStep);
            const double other = frac (shift + 0.5);
            const float tapA = shifter.read (shift * 0.06 * sampleRate + 0.002 * sampleRate);
            const float tapB = shifter.read (other * 0.06 * sampleRate + 0.002 * sampleRate);
            const auto w = (float) (0.5 - 0.5 * std::cos (twoPi * shift));
            sh = tapA * w + tapB * (1.0f - w);
            shifter.write (settled (M));
        }

        Pair late { 0.0f, 0.0f };
        for (int j = 0; j < N; ++j)
        {
            const bool even = (j & 1) == 0;
            float loop;
            if constexpr (shimmer)
                loop = (d[j] - reflection) * keep - (even ? 1.0f : -1.0f) * feedback * sh;
            else
                loop = d[j] - reflection;
            tank[j].write (settled (g[j] * loop + 0.3f * (even ? dL : dR)));
            (even ? late.left : late.right) += 0.4f * d[j];
        }
        if constexpr (! room)
            return late;

        Pair early { 0.0f, 0.0f };
        for (int m = 0; m < 6; ++m)
        {
            const float weight = 0.24f - 0.025f * (float) m;
            const int straight = (m & 1) == 0 ? 0 : 1;
            early.left += weight * pre[straight].readHeld (tapL[m]);
            early.right += weight * pre[1 - straight].readHeld (tapR[m]);
        }
        return Pair { early.left * (1.0f - blend) + late.left * blend, early.right * (1.0f - blend) + late.right * blend };
    });

    inputL.store (lines[12]);
    inputR.store (lines[13]);
    for (int j = 0; j < N; ++j)
    {
        tank[j].store (lines[4 + j]);
        damp[j] = state[j];
    }
    if constexpr (shimmer)
    {
        shifter.store (lines[2]);
        shiftPhase[0] = shift;
    }
}

void TimeEngine::plateRun (float* left, float* right, int n) noexcept
{
    const FrontEnd f = frontEndOf (id, P);
    const double k = dampingStep (f.damping, 0);
    const float c = f.diffusion;
    LineCursor a12 (lines[12]), a13 (lines[13]), a14 (lines[14]), a15 (lines[15]), a16 (lines[16]), a17 (lines[17]);
    const double d12 = a12.held (ms (4.7)), d13 = a13.held (ms (9.3)), d14 = a14.held (ms (6.0)), d15 = a15.held (ms (11.4));
    const double d16 = a16.held (ms (23.0)), d17 = a17.held (ms (29.0));
    LineCursor t4 (lines[4]), t5 (lines[5]);
    const double base4 = 0.079 * sampleRate, base5 = 0.093 * sampleRate;
    const double held4 = t4.held (base4), held5 = t5.held (base5);
    const double tap5 = t5.held (ms (39.0)), tap4 = t4.held (ms (46.0));
    const float gL = decayGain (0.079 * sampleRate + 0.029 * sampleRate, f.decay, 0);
    const float gR = decayGain (0.093 * sampleRate + 0.029 * sampleRate, f.decay, 1);
    const double mu = 0.6 * (double) f.modulation;
    float s0 = damp[0], s1 = damp[1];

    reverbFrames (left, right, n, f.predelay, f.width, [&] (Pair x, float, float, double phase, const LineCursor*) noexcept
    {
        const float dL = a13.allPass (d13, c, a12.allPass (d12, c, x.left));
        const float dR = a15.allPass (d15, c, a14.allPass (d14, c, x.right));
        const float v4 = mu == 0.0 ? t4.readHeld (held4) : t4.read (base4 + ms (mu * std::sin (twoPi * phase)));
        const float v5 = mu == 0.0 ? t5.readHeld (held5) : t5.read (base5 + ms (mu * std::sin (twoPi * (phase + 0.25))));
        const float tL = lowPass (s0, v4, k);
        const float tR = lowPass (s1, v5, k);

        const float xL = gL * tR + 0.5f * dL;
        t4.write (settled (a16.allPass (d16, c, xL)));
        const float outL = tL + 0.3f * t5.readHeld (tap5);

        const float xR = gR * tL + 0.5f * dR;
        t5.write (settled (a17.allPass (d17, c, xR)));
        const float outR = tR + 0.3f * t4.readHeld (tap4);
        return Pair { outL, outR };
    });

    a12.store (lines[12]), a13.store (lines[13]), a14.store (lines[14]), a15.store (lines[15]);
    a16.store (lines[16]), a17.store (lines[17]);
    t4.store (lines[4]), t5.store (lines[5]);
    damp[0] = s0, damp[1] = s1;
}

void TimeEngine::waveguideRun (float* left, float* right, int n) noexcept
{
    namespace q = timeparams::colwyth;
    const FrontEnd f = frontEndOf (id, P);
    const double k = dampingStep (f.damping, 0);
    const double e = 1.35 - 0.7 * (double) P[q::tension];
    const float r = P[q::drive];
    const float c = P[q::dispersion];
    LineCursor guide[3] {}, dispersion[12] {};
    double D[3], A[12];
    float g[3], state[3];
    for (int w = 0; w < 3; ++w)
    {
        guide[w] = LineCursor (lines[4 + w]);
        const double delay = ms ((31.0 + 13.0 * w) * e);
        D[w] = guide[w].held (delay);
        g[w] = decayGain (delay, f.decay, w);
        state[w] = damp[w];
        for (int i = 0; i < 4; ++i)
        {
            dispersion[4 * w + i] = LineCursor (lines[12 + 4 * w + i]);
            A[4 * w + i] = dispersion[4 * w + i].held (ms (0.35 + i * (0.17 + 0.13 * w)));
        }
    }

    reverbFrames (left, right, n, f.predelay, f.width, [&] (Pair, float inL, float inR, double, const LineCursor*) noexcept
    {
        const float uIn = 0.3f * (inL + inR);
        float v[3];
        for (int w = 0; w < 3; ++w)
        {
            v[w] = guide[w].readHeld (D[w]);
            const float d = lowPass (state[w], v[w], k);
            float u = fp::tanhf ((uIn + g[w] * d) * r) / r;
            for (int i = 0; i < 4; ++i)
                u = dispersion[4 * w + i].allPass (A[4 * w + i], c, u);
            guide[w].write (settled (u));
        }
        return Pair { 0.5f * v[0] - 0.25f * v[1] + 0.5f * v[2], -0.25f * v[0] + 0.5f * v[1] + 0.5f * v[2] };
    });

    for (int w = 0; w < 3; ++w)
    {
        guide[w].store (lines[4 + w]);
        damp[w] = state[w];
        for (int i = 0; i < 4; ++i)
            dispersion[4 * w + i].store (lines[12 + 4 * w + i]);
    }
}

void TimeEngine::combRun (float* left, float* right, int n) noexcept
{
    const FrontEnd f = frontEndOf (id, P);
    const double k = dampingStep (f.damping, 0);
    LineCursor comb[8] {};
    double base[8], held[8];
    float g[8], state[8];
    for (int j = 0; j < 8; ++j)
    {
        comb[j] = LineCursor (lines[4 + j]);
        base[j] = (41.0 + 7.91 * j) * (double) f.size;
        held[j] = comb[j].held (ms (base[j]));
        g[j] = decayGain (ms (base[j]), f.decay, j);
        state[j] = damp[j];
    }
    const double depth = 0.7 * (double) f.modulation;
    LineCursor a12 (lines[12]), a13 (lines[13]), a14 (lines[14]), a15 (lines[15]);
    const double d12 = a12.held (ms (12.7)), d13 = a13.held (ms (4.3)), d14 = a14.held (ms (14.7)), d15 = a15.held (ms (5.3));

    reverbFrames (left, right, n, f.predelay, f.width, [&] (Pair x, float, float, double phase, const LineCursor*) noexcept
    {
        Pair out { 0.0f, 0.0f };
        for (int j = 0; j < 8; ++j)
        {
            const bool even = (j & 1) == 0;
            const float v = depth == 0.0 ? comb[j].readHeld (held[j])
                                         : comb[j].read (ms (base[j] + depth * std::sin (twoPi * (phase + 0.137 * j))));
            const float d = lowPass (state[j], v, k);
            comb[j].write (settled (g[j] * d + 0.22f * (even ? x.left : x.right)));
            (even ? out.left : out.right) += 0.35f * v;
        }
        out.left = a13.allPass (d13, 0.55f, a12.allPass (d12, 0.65f, out.left));
        out.right = a15.allPass (d15, 0.55f, a14.allPass (d14, 0.65f, out.right));
        return out;
    });

    for (int j = 0; j < 8; ++j)
    {
        comb[j].store (lines[4 + j]);
        damp[j] = state[j];
    }
    a12.store (lines[12]), a13.store (lines[13]), a14.store (lines[14]), a15.store (lines[15]);
}

} // namespace vendrelsuite
