// The two filter products: a 2x oversampled nonlinear four-pole ladder whose cutoff follows the
// signal's envelope, and three parallel vowel resonators that morph between five vowels.

#include "DynamicsEngine.h"
#include "SectionPairs.h"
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

float semitoneRatio (float semitones, double) noexcept { return fp::powf (2.0f, semitones / 12.0f); }

// The two table rows a vowel position falls between and the fraction of the way: below 0 the
// first row, above 4 the last row alone.
struct VowelPlace
{
    int i0 = 0, i1 = 1;
    float frac = 0.0f;
};

inline VowelPlace placeOf (float pos) noexcept
{
    if (pos < 0.0f)
        return {};
    if (pos > 4.0f)
        return { 4, 4, 0.0f };
    const int i0 = (int) pos;
    return { i0, std::min (i0 + 1, 4), pos - (float) i0 };
}

// The natural logarithm of formant j at that place (interpolated between the rows' logarithms).
inline float formantExponent (const VowelPlace& v, int j) noexcept
{
    return (1.0f - v.frac) * formantLogs.values[v.i0][j] + v.frac * formantLogs.values[v.i1][j];
}

constexpr double twoPi = 6.283185307179586;
} // namespace

DynamicsEngine::Processed DynamicsEngine::processJostra (float L, float R, const float* p) noexcept
{
    const VowelPlace place = placeOf (p[jostra::vowel] + p[jostra::morph] + fp::fast::sinToFloat (lfoPhase) * p[jostra::depth]);
    const float shift = gainCache[0] (p[jostra::shift], sampleRate, semitoneRatio);

    float sumL = 0.0f, sumR = 0.0f;
    for (int j = 0; j < 3; ++j)
    {
        const float f = fp::expf (formantExponent (place, j)) * shift;
        float yL = L, yR = R;
        processPair (j, Bandpass, (double) f, (double) p[jostra::resonance], 0.0, yL, yR);
        sumL += yL * formantWeights[j];
        sumR += yR * formantWeights[j];
    }

    // Advances on every sample, whatever "depth" is, so the sweep keeps its place.
    lfoPhase += twoPi * (double) p[jostra::rate] / sampleRate;
    if (lfoPhase >= twoPi)
        lfoPhase -= twoPi;

    const float o = gainCache[1] (p[jostra::output], sampleRate, gainFromDb);
    return { sumL * o, sumR * o, 0.01f * p[jostra::mix], 0.0f };
}

// Jostra over a run with one parameter set, a piece at a time: the modulator frame by frame (the
// sine through its exact fast form, and none at all at depth 0, where sin x times 0 adds a zero
// to a position that is never -0), the formant frequencies of every frame through the exact
// lanes, the three designs frame by frame, then the three resonator pairs side by side, each
// frame's coefficients their own. A design is what computeSection gives a band-pass: cos w and
// alpha (worked out again only where the frequency moved; the section's own cache serves the
// first frame), then b0 = alpha / a0, b1 = 0 / a0 = +0 (a0 = 1 + alpha >= 1), b2 = -alpha / a0 =
// -b0 (division is symmetric in sign), a1 = -2 cos w / a0 and a2 = (1 - alpha) / a0, in lanes. A
// formant whose frequency holds at its section's design through the piece keeps that design. At
// the end each pair is designed for the piece's last frame, as the per-frame requests leave it.
// The resonators take the dry input and feed nothing but the sums, so their outputs round to
// single precision without being held finite (the model's plain conversion).
// Idle: with every resonator state exactly 0, a silent run gives silent outputs and keeps the
// states at 0 whatever the designs, and the output stage gives +0; only the modulator moves.
void DynamicsEngine::runJostra (float* left, float* right, int n, const float* p) noexcept
{
#if VENDREL_EQ_SSE2
    const float base = p[jostra::vowel] + p[jostra::morph];
    const float depth = p[jostra::depth];
    const double step = twoPi * (double) p[jostra::rate] / sampleRate;
    const double q = (double) p[jostra::resonance], Q = clampedQ (q);
    const float shift = gainCache[0] (p[jostra::shift], sampleRate, semitoneRatio);
    const float o = gainCache[1] (p[jostra::output], sampleRate, gainFromDb);
    const float mix = 0.01f * p[jostra::mix];

    // The vowel position at the present phase, and the modulator's step to the next frame.
    const auto position = [&] () noexcept { return depth == 0.0f ? base : base + fp::fast::sinToFloat (lfoPhase) * depth; };
    const auto advance = [&] () noexcept {
        lfoPhase += step;
        if (lfoPhase >= twoPi)
            lfoPhase -= twoPi;
    };
    const auto designFor = [&] (float pos) noexcept {
        const VowelPlace place = placeOf (pos);
        for (int j = 0; j < 3; ++j)
            designPair (sections[2 * j], sections[2 * j + 1], Bandpass, (double) (fp::expf (formantExponent (place, j)) * shift), q, 0.0, sampleRate);
    };

    if (n > 0 && atRest (sections, 6) && silentRunToZero (left, right, n))
    {
        for (int i = 0; i < n - 1; ++i)
            advance();
        designFor (position());
        advance();
        reductionDb = 0.0f;
        return;
    }

    inPieces (left, right, n, [&] (float* outL, float* outR, const float* inL, const float* inR, int m) noexcept
    {
        float frequency[3 * runPiece]; // formant j of frame k at j m + k
        for (int k = 0; k < m; ++k)
        {
            const VowelPlace place = placeOf (position());
            advance();
            for (int j = 0; j < 3; ++j)
                frequency[j * m + k] = formantExponent (place, j);
        }
        fp::lanes::expf (frequency, frequency, 3 * m);

        // Per formant and frame: b0 (b2 = -b0), a1 and a2; one frame's worth where the design holds.
        double b0[3][runPiece], a1[3][runPiece], a2[3][runPiece];
        int stride[3];
        for (int j = 0; j < 3; ++j)
        {
            BiquadSection& s = sections[2 * j];
            double f[runPiece];
            bool holds = s.type == Bandpass && s.q == Q && s.gainDb == 0.0 && s.designRate == sampleRate;
            for (int k = 0; k < m; ++k)
            {
                f[k] = clampedFrequency ((double) (frequency[j * m + k] * shift), sampleRate);
                holds = holds && f[k] == s.frequency;
            }
            stride[j] = holds ? 0 : 1;
            if (holds)
            {
                b0[j][0] = s.b0;
                a1[j][0] = s.a1;
                a2[j][0] = s.a2;
                continue;
            }

            double cosW[runPiece], alpha[runPiece];
            double lastF = s.warpFrequency, lastCos = s.cosW, lastAlpha = s.alpha;
            if (s.warpQ != Q || s.warpRate != sampleRate)
                lastF = -1.0; // the cache belongs to another Q or rate: no frequency matches
            for (int k = 0; k < m; ++k)
            {
                if (f[k] != lastF)
                {
                    const double w = 6.283185307179586 * f[k] / sampleRate;
                    lastF = f[k];
                    lastCos = std::cos (w);
                    lastAlpha = std::sin (w) / (2.0 * Q);
                }
                cosW[k] = lastCos;
                alpha[k] = lastAlpha;
            }
            for (int k = 0; k < m; ++k)
            {
                const double a0 = 1.0 + alpha[k];
                b0[j][k] = alpha[k] / a0;
                a1[j][k] = (-2.0 * cosW[k]) / a0;
                a2[j][k] = (1.0 - alpha[k]) / a0;
            }
            designPair (s, sections[2 * j + 1], Bandpass, (double) (frequency[j * m + m - 1] * shift), q, 0.0, sampleRate);
        }

        __m128d z1[3], z2[3];
        for (int j = 0; j < 3; ++j)
            loadStates (sections + 2 * j, z1[j], z2[j]);
        const __m128 oV = _mm_set1_ps (o), mixV = _mm_set1_ps (mix);
        for (int k = 0; k < m; ++k)
        {
            const __m128 x = framePair (inL, inR, k);
            __m128 sum = _mm_setzero_ps();
            for (int j = 0; j < 3; ++j)
            {
                const int at = k * stride[j];
                const PairCoefficients c { _mm_set1_pd (b0[j][at]), _mm_setzero_pd(), _mm_set1_pd (-b0[j][at]),
                                           _mm_set1_pd (a1[j][at]), _mm_set1_pd (a2[j][at]) };
                sum = _mm_add_ps (sum, _mm_mul_ps (stepPair<false> (c, z1[j], z2[j], x), _mm_set1_ps (formantWeights[j])));
            }
            const __m128 out = _mm_add_ps (x, _mm_mul_ps (_mm_sub_ps (_mm_mul_ps (sum, oV), x), mixV));
            outL[k] = _mm_cvtss_f32 (out);
            outR[k] = _mm_cvtss_f32 (_mm_shuffle_ps (out, out, 1));
        }
        for (int j = 0; j < 3; ++j)
            storeStates (sections + 2 * j, z1[j], z2[j]);
    });
    if (n > 0)
        reductionDb = 0.0f;
#else
    for (int i = 0; i < n; ++i)
        processFrame (left + i, right + i, p);
#endif
}

} // namespace vendrelsuite
