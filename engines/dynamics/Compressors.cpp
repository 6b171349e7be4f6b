// The three compressors of the dynamics family: a feedback peak compressor (ID 2), a stereo-linked
// feed-forward bus compressor with a high-passed side chain (ID 3) and a programme-dependent
// variable-mu RMS compressor with an oversampled saturator (ID 4). All levels and gains are
// single precision; time coefficients, filter designs and the saturator run in double.

#include "DynamicsEngine.h"
#include "../../catalog/DynamicsParameters.h"
#include "../Numerics.h"

#include <algorithm>
#include <cmath>

namespace vendrelsuite
{
namespace
{

float decibelsToGain (float db, double) noexcept { return fp::powf (10.0f, 0.05f * db); }

// Half the setting's decibels as a gain: Vannet's balance raises one side and lowers the other.
float halfDecibelsToGain (float db, double) noexcept { return fp::powf (10.0f, 0.5f * db * 0.05f); }

// One follower step e' = e - (x - e) k: k lies in (-1, 0), so the level moves towards x by the
// fraction 1 - exp(-1/n). Levels that fall below 1e-25 become exact zeros.
float follow (float level, float target, float k) noexcept
{
    const float e = level - (target - level) * k;
    return std::fabs (e) < 1.0e-25f ? 0.0f : e;
}

// A finite input times a gain of up to +36 dB can overflow to infinity. Holding such a product at
// the largest float keeps every follower and saturator state finite: an infinite target would
// leave infinity in the level, and the next falling step (inf - inf) a NaN that never leaves.
// For every product that does not overflow this is the identity.
float holdFinite (float x) noexcept
{
    return std::min (fp::largestFloat, std::max (-fp::largestFloat, x));
}

// tanh of the saturator in double, as the model asks. tanh(+-0) is +-0 (C Annex F), so a zero
// argument, the whole saturator on a silent channel, is answered without the call.
inline double saturatorTanh (double a) noexcept
{
    return a == 0.0 ? a : std::tanh (a);
}

} // namespace

//==============================================================================
// Kelmar: the detector listens to the compressor's own output of the previous sample. With a
// fixed threshold of -18 dB, applying (threshold - level)(ratio - 1) dB to the output level
// gives the static ratio "ratio":1 at the input.
DynamicsEngine::Processed DynamicsEngine::processKelmar (float L, float R, const float* p) noexcept
{
    const float ig = inputGain (p[kelmar::input], sampleRate, decibelsToGain);
    const float xL = holdFinite (L * ig);
    const float xR = holdFinite (R * ig);

    float e = envelope[0];
    const float k = e >= feedbackPeak ? releaseCoefficient (p[kelmar::release], sampleRate, timeCoefficient)
                                      : attackCoefficient (p[kelmar::attack], sampleRate, timeCoefficient);
    e = follow (e, feedbackPeak, k);
    envelope[0] = e;

    const float d = (-18.0f - levelDb (e)) * (p[kelmar::ratio] - 1.0f);
    float reduction = 0.0f, g = 1.0f;
    if (d >= 0.0f)
    {
        reduction = 0.0f; // at or below the threshold
        g = 1.0f;
    }
    else if (d < -72.0f)
    {
        reduction = 72.0f; // the gain never falls below -72 dB
        g = fp::powf (10.0f, -3.6f);
    }
    else
    {
        reduction = -d;
        g = fp::powf (10.0f, d * 0.05f);
    }

    const float yL = xL * g;
    const float yR = xR * g;
    feedbackPeak = std::max (std::fabs (yR), std::fabs (yL)); // taken before the colour stage

    // "Iron" blends the clean compressed signal with a fixed tanh saturation of it.
    const float colour = p[kelmar::colour];
    const auto [tL, tR] = fp::tanhf (yL * 1.8f, yR * 1.8f);
    const float sL = tL / 1.8f;
    const float sR = tR / 1.8f;
    const float cL = yL + (sL - yL) * colour;
    const float cR = yR + (sR - yR) * colour;

    const float o = outputGain (p[kelmar::output], sampleRate, decibelsToGain);
    return { cL * o, cR * o, 0.01f * p[kelmar::mix], reduction };
}

// Kelmar over a run with one parameter set. The detector hears the previous output, so the
// follower, the gain and the output level form one chain that stays per frame; the colour
// stage and the output stage only read it and run in a second pass. Same operations per frame.
void DynamicsEngine::runKelmar (float* left, float* right, int n, const float* p) noexcept
{
    const float ig = inputGain (p[kelmar::input], sampleRate, decibelsToGain);
    const float kRelease = releaseCoefficient (p[kelmar::release], sampleRate, timeCoefficient);
    const float kAttack = attackCoefficient (p[kelmar::attack], sampleRate, timeCoefficient);
    const float excess = p[kelmar::ratio] - 1.0f;
    const float floorGain = fp::powf (10.0f, -3.6f);
    const float colour = p[kelmar::colour];
    const float o = outputGain (p[kelmar::output], sampleRate, decibelsToGain);
    const float mix = 0.01f * p[kelmar::mix];

    // Idle: with an exactly silent input, the follower and the fed-back peak at exactly 0, the
    // level reads -240 dB, far under the threshold (a ratio of at least 1 makes d >= 0), so the
    // gain is 1 and the reduction 0; the compressed and coloured zero, blended with the input's
    // zero, is +0 for either sign, and the follower and the peak stay at 0.
    if (envelope[0] == 0.0f && feedbackPeak == 0.0f && silentRunToZero (left, right, n))
    {
        reductionDb = 0.0f;
        return;
    }

    float e = envelope[0], peak = feedbackPeak, reduction = 0.0f;

    inPieces (left, right, n, [&] (float* outL, float* outR, const float* inL, const float* inR, int m) noexcept
    {
        float xL[runPiece], xR[runPiece], xPeak[runPiece];
        for (int k = 0; k < m; ++k)
        {
            xL[k] = holdFinite (inL[k] * ig);
            xR[k] = holdFinite (inR[k] * ig);
            xPeak[k] = std::max (std::fabs (xR[k]), std::fabs (xL[k]));
        }

        float yL[runPiece], yR[runPiece];
        for (int k = 0; k < m; ++k)
        {
            e = follow (e, peak, e >= peak ? kRelease : kAttack);
            // At or below the threshold the level reads at most -18 dB, d >= 0 and the gain is 1:
            // known from the level itself, without its logarithm.
            float g = 1.0f;
            if (e <= levelAtMinus18Db)
                reduction = 0.0f;
            else
            {
                // Above it the level exceeds 1e-12, so levelDb's floor is not needed, and d * 0.05
                // lies in [-3.6, 0). The logarithm and the power here are the short-chain forms
                // (same floats as log10f and powf): this chain sets the pace of the whole loop.
                const float d = (-18.0f - 20.0f * fp::fast::log10fShort (e)) * excess;
                if (d >= 0.0f)
                    reduction = 0.0f;
                else if (d < -72.0f)
                {
                    reduction = 72.0f;
                    g = floorGain;
                }
                else
                {
                    reduction = -d;
                    g = fp::fast::exp10fAttenuation (d * 0.05f);
                }
            }
            yL[k] = xL[k] * g;
            yR[k] = xR[k] * g;
            // Rounding is monotonic and symmetric, so for g > 0 the louder channel stays the
            // louder after the product: max(|xL g|, |xR g|) = max(|xL|, |xR|) g, the larger
            // magnitude taken before the gain, off the chain from one sample to the next.
            peak = xPeak[k] * g;
        }

        float tL[runPiece], tR[runPiece];
        for (int k = 0; k < m; ++k)
        {
            tL[k] = yL[k] * 1.8f;
            tR[k] = yR[k] * 1.8f;
        }
        fp::lanes::tanhf (tL, tL, m);
        fp::lanes::tanhf (tR, tR, m);
        for (int k = 0; k < m; ++k)
        {
            const float cL = yL[k] + (tL[k] / 1.8f - yL[k]) * colour;
            const float cR = yR[k] + (tR[k] / 1.8f - yR[k]) * colour;
            outL[k] = inL[k] + (cL * o - inL[k]) * mix;
            outR[k] = inR[k] + (cR * o - inR[k]) * mix;
        }
    });

    envelope[0] = e;
    feedbackPeak = peak;
    if (n > 0)
        reductionDb = reduction > 0.0f ? reduction : 0.0f;
}

//==============================================================================
// Drossin: one detector on the louder of the two high-passed channels drives both, so the
// stereo image never shifts; the audio path itself is not filtered.
DynamicsEngine::Processed DynamicsEngine::processDrossin (float L, float R, const float* p) noexcept
{
    designSection (sections[24], Highpass, (double) p[drossin::scHpf], 0.707, 0.0, sampleRate);
    designSection (sections[25], Highpass, (double) p[drossin::scHpf], 0.707, 0.0, sampleRate);
    const float hpL = (float) sections[24].run (L);
    const float hpR = (float) sections[25].run (R);
    // The high-pass may overshoot a near-full-range float into infinity when rounded; see holdFinite.
    const float sc = holdFinite (std::max (std::fabs (hpR), std::fabs (hpL)));

    float e = envelope[0];
    const float k = e >= sc ? releaseCoefficient (p[drossin::release], sampleRate, timeCoefficient)
                            : attackCoefficient (p[drossin::attack], sampleRate, timeCoefficient);
    e = follow (e, sc, k);
    envelope[0] = e;

    const float over = levelDb (e) - p[drossin::threshold];
    const float slope = 1.0f - 1.0f / p[drossin::ratio];
    const float knee = p[drossin::knee];
    // A knee of width W is the shared soft knee of half-width W/2: slope (over + W/2)^2 / 2W
    // inside it. Width 0 is the hard knee, which must not reach the division.
    float reduction = 0.0f;
    if (knee > 0.0f)
        reduction = softKnee (over, slope, 0.5f * knee);
    else
        reduction = over > 0.0f ? slope * over : 0.0f;

    const float g = reductionGain (reduction, sampleRate, [] (float r, double) noexcept { return fp::powf (10.0f, -r * 0.05f); });
    const float m = makeupGain (p[drossin::makeup], sampleRate, decibelsToGain);
    return { L * g * m, R * g * m, 0.01f * p[drossin::mix], reduction };
}

// Drossin over a run with one parameter set: the side chain's filters and the follower (the
// recurrences) first, then the knee and gain of every frame, which depend on the level alone.
void DynamicsEngine::runDrossin (float* left, float* right, int n, const float* p) noexcept
{
    designSection (sections[24], Highpass, (double) p[drossin::scHpf], 0.707, 0.0, sampleRate);
    designSection (sections[25], Highpass, (double) p[drossin::scHpf], 0.707, 0.0, sampleRate);
    const float kRelease = releaseCoefficient (p[drossin::release], sampleRate, timeCoefficient);
    const float kAttack = attackCoefficient (p[drossin::attack], sampleRate, timeCoefficient);
    const float threshold = p[drossin::threshold];
    const float slope = 1.0f - 1.0f / p[drossin::ratio];
    const float knee = p[drossin::knee];
    const float m = makeupGain (p[drossin::makeup], sampleRate, decibelsToGain);
    const float mix = 0.01f * p[drossin::mix];

    // Idle: with an exactly silent input, both side-chain filters and the follower at exactly 0,
    // the level reads -240 dB, far under any threshold, so the reduction is 0 and the gain 1; the
    // input's zero times the gains, blended with itself, is +0, and every state stays at 0.
    if (envelope[0] == 0.0f && sections[24].z1 == 0.0 && sections[24].z2 == 0.0 && sections[25].z1 == 0.0
        && sections[25].z2 == 0.0 && silentRunToZero (left, right, n))
    {
        reductionDb = 0.0f;
        return;
    }

    float e = envelope[0], reduction = 0.0f;

    inPieces (left, right, n, [&] (float* outL, float* outR, const float* inL, const float* inR, int count) noexcept
    {
        float level[runPiece];
        for (int k = 0; k < count; ++k)
        {
            const float hpL = (float) sections[24].run (inL[k]);
            const float hpR = (float) sections[25].run (inR[k]);
            const float sc = holdFinite (std::max (std::fabs (hpR), std::fabs (hpL)));
            e = follow (e, sc, e >= sc ? kRelease : kAttack);
            level[k] = e;
        }

        // Levels to decibels, the knee, and the gains: the logarithm and the power in lanes.
        float work[runPiece];
        levelsDb (level, work, count);
        for (int k = 0; k < count; ++k)
        {
            const float over = work[k] - threshold;
            if (knee > 0.0f)
                reduction = softKnee (over, slope, 0.5f * knee);
            else
                reduction = over > 0.0f ? slope * over : 0.0f;
            work[k] = -reduction * 0.05f;
        }
        fp::lanes::exp10f (work, work, count);
        for (int k = 0; k < count; ++k)
        {
            outL[k] = inL[k] + (inL[k] * work[k] * m - inL[k]) * mix;
            outR[k] = inR[k] + (inR[k] * work[k] * m - inR[k]) * mix;
        }
    });

    envelope[0] = e;
    if (n > 0)
        reductionDb = reduction > 0.0f ? reduction : 0.0f;
}

//==============================================================================
// Vannet: an RMS detector whose ratio grows with the overshoot (1.25:1 at the threshold towards
// 5:1 far above it), a reduction smoother whose release stretches with a slow programme level,
// and a tanh stage run at twice the rate.
DynamicsEngine::Processed DynamicsEngine::processVannet (float L, float R, const float* p) noexcept
{
    // Positive balance raises the left drive and lowers the right by half the setting each.
    const float dg = inputGain (p[vannet::drive], sampleRate, decibelsToGain);
    const float bal = balanceGain (p[vannet::balance], sampleRate, halfDecibelsToGain);
    const float xL = holdFinite (L * (bal * dg));
    const float xR = holdFinite (R * (dg / bal));

    // Mean square of the pair; squares of held products may still overflow, so hold the power too.
    const float power = holdFinite (0.5f * (xL * xL + xR * xR));
    float meanSquare = envelope[0];
    meanSquare = follow (meanSquare, power, meanSquare < power ? attackCoefficient (p[vannet::attack], sampleRate, timeCoefficient)
                                                               : releaseCoefficient (p[vannet::recovery], sampleRate, timeCoefficient));
    envelope[0] = meanSquare;
    const float rms = fp::sqrtf (meanSquare);

    // Programme level: rises in 100 ms, falls at three times the recovery time.
    float programme = envelope[1];
    programme = follow (programme, rms, rms > programme ? programmeAttack (100.0f, sampleRate, timeCoefficient)
                                                        : programmeRelease (3.0f * p[vannet::recovery], sampleRate, timeCoefficient));
    envelope[1] = programme;

    const float over = levelDb (rms) - p[vannet::threshold];
    const float mu = over > 0.0f ? fp::expf (-over / 18.0f) : 1.0f;
    const float ratio = 1.25f + 3.75f * (1.0f - mu);
    const float target = softKnee (over, 1.0f - 1.0f / ratio, 6.0f);

    // The release of the reduction grows with the programme level: twice "recovery" at an RMS of 1.
    float rho = envelope[2];
    rho = follow (rho, target, target > rho ? attackCoefficient (p[vannet::attack], sampleRate, timeCoefficient)
                                            : timeCoefficient (p[vannet::recovery] * (1.0f + programme), sampleRate));
    envelope[2] = rho;
    const float g = reductionGain (rho, sampleRate, [] (float r, double) noexcept { return fp::powf (10.0f, -r * 0.05f); });

    const double drive = 1.0 + 3.0 * (double) p[vannet::warmth];
    const float yL = halfBandSaturate (0, xL * g, drive);
    const float yR = halfBandSaturate (1, xR * g, drive);

    const float o = outputGain (p[vannet::output], sampleRate, decibelsToGain);
    return { yL * o, yR * o, 0.01f * p[vannet::mix], rho };
}

// Vannet over a run with one parameter set. The detector's two recurrences (mean square and
// programme level) run first; then the decibels, the ratio's exponential and the knee of every
// frame, the transcendental steps in lanes; then the reduction's smoother, whose release depends
// on the programme level; then the gains in lanes; then the saturators' tanh calls of the piece
// in one loop (they depend on the gains alone, so they overlap); last each channel's decimation
// smoother frame by frame. Every frame sees the operations of processVannet in the same order.
// Quiet runs: with an exactly silent input and both saturators at exactly 0, every gain times a
// zero is a zero of the input's sign, so the saturators take zeros, give +0 and keep their
// states (the last input, a zero of the input's sign), and the output stage gives +0 whatever
// the reduction. The power is +0, so the mean square only falls (with "recovery") and the RMS
// with it; while its level at the start of the run lies 7 dB or more under the threshold (6 dB
// of knee and a margin far beyond any rounding of the monotone level), every frame's target is
// exactly 0 and the knee, the ratio and the gains are not needed. What moves are the three
// recurrences: the mean square, the programme level and the falling reduction (each step as in
// processVannet); once the mean square and the reduction are 0 only the programme level falls,
// and once it is 0 too the run is idle.
void DynamicsEngine::runVannet (float* left, float* right, int n, const float* p) noexcept
{
    const float dg = inputGain (p[vannet::drive], sampleRate, decibelsToGain);
    const float bal = balanceGain (p[vannet::balance], sampleRate, halfDecibelsToGain);
    const float gainL = bal * dg, gainR = dg / bal;
    const float kAttack = attackCoefficient (p[vannet::attack], sampleRate, timeCoefficient);
    const float kRecovery = releaseCoefficient (p[vannet::recovery], sampleRate, timeCoefficient);
    const float kProgrammeUp = programmeAttack (100.0f, sampleRate, timeCoefficient);
    const float kProgrammeDown = programmeRelease (3.0f * p[vannet::recovery], sampleRate, timeCoefficient);
    const float threshold = p[vannet::threshold];
    const float recovery = p[vannet::recovery];
    const double drive = 1.0 + 3.0 * (double) p[vannet::warmth];
    const float o = outputGain (p[vannet::output], sampleRate, decibelsToGain);
    const float mix = 0.01f * p[vannet::mix];

    float meanSquare = envelope[0], programme = envelope[1], rho = envelope[2];

    if (n > 0 && halfBandPrevious[0] == 0.0f && halfBandPrevious[1] == 0.0f && halfBandSmooth[0] == 0.0
        && halfBandSmooth[1] == 0.0 && ! (levelDb (fp::sqrtf (meanSquare)) - threshold > -7.0f))
    {
        const float lastL = left[n - 1], lastR = right[n - 1];
        if (silentRunToZero (left, right, n))
        {
            int i = 0;
            for (; i < n && (meanSquare != 0.0f || rho != 0.0f); ++i)
            {
                meanSquare = follow (meanSquare, 0.0f, kRecovery);
                const float rms = fp::sqrtf (meanSquare);
                programme = follow (programme, rms, rms > programme ? kProgrammeUp : kProgrammeDown);
                if (rho != 0.0f) // a target of 0 leaves a reduction of 0 as it is
                    rho = follow (rho, 0.0f, timeCoefficient (recovery * (1.0f + programme), sampleRate));
            }
            for (; i < n && programme != 0.0f; ++i)
                programme = follow (programme, 0.0f, kProgrammeDown);
            envelope[0] = meanSquare;
            envelope[1] = programme;
            envelope[2] = rho;
            halfBandPrevious[0] = lastL;
            halfBandPrevious[1] = lastR;
            halfBandSmooth[0] = halfBandSmooth[1] = 0.0; // a -0 (a flushed underflow) steps to +0
            reductionDb = rho > 0.0f ? rho : 0.0f;
            return;
        }
    }

    inPieces (left, right, n, [&] (float* outL, float* outR, const float* inL, const float* inR, int m) noexcept
    {
        float xL[runPiece], xR[runPiece], rms[runPiece], level[runPiece], over[runPiece], work[runPiece];
        for (int k = 0; k < m; ++k)
        {
            xL[k] = holdFinite (inL[k] * gainL);
            xR[k] = holdFinite (inR[k] * gainR);
            const float power = holdFinite (0.5f * (xL[k] * xL[k] + xR[k] * xR[k]));
            meanSquare = follow (meanSquare, power, meanSquare < power ? kAttack : kRecovery);
            rms[k] = fp::sqrtf (meanSquare);
            programme = follow (programme, rms[k], rms[k] > programme ? kProgrammeUp : kProgrammeDown);
            level[k] = programme;
        }

        levelsDb (rms, over, m);
        for (int k = 0; k < m; ++k)
        {
            over[k] = over[k] - threshold;
            work[k] = -over[k] / 18.0f;
        }
        fp::lanes::expf (work, work, m);
        for (int k = 0; k < m; ++k)
        {
            const float mu = over[k] > 0.0f ? work[k] : 1.0f;
            const float ratio = 1.25f + 3.75f * (1.0f - mu);
            over[k] = softKnee (over[k], 1.0f - 1.0f / ratio, 6.0f); // the smoother's target
        }

        // While the target equals the reduction the step leaves it as it is, whatever the
        // coefficient (r - (0 k) = r, and +0 stays +0), so the release's coefficient, a new one
        // on every frame while the programme level moves, is worked out only where it is used.
        for (int k = 0; k < m; ++k)
        {
            const float target = over[k];
            if (target != rho)
                rho = follow (rho, target, target > rho ? kAttack : timeCoefficient (recovery * (1.0f + level[k]), sampleRate));
            work[k] = -rho * 0.05f;
        }
        fp::lanes::exp10f (work, work, m);

        // The saturators: both channels' midpoint and current sample for every frame (left at
        // 2k, right at 2k + 1), their tanh calls in one loop, the divisions by the drive in lanes,
        // then the decimation smoothers (the recurrence) frame by frame, both channels side by side.
        double half[2 * runPiece], full[2 * runPiece];
        float previousL = halfBandPrevious[0], previousR = halfBandPrevious[1];
        for (int k = 0; k < m; ++k)
        {
            const float yL = xL[k] * work[k], yR = xR[k] * work[k];
            half[2 * k] = 0.5 * (double) (previousL + yL) * drive;
            half[2 * k + 1] = 0.5 * (double) (previousR + yR) * drive;
            full[2 * k] = (double) yL * drive;
            full[2 * k + 1] = (double) yR * drive;
            previousL = yL;
            previousR = yR;
        }
        halfBandPrevious[0] = previousL;
        halfBandPrevious[1] = previousR;
        for (int k = 0; k < 2 * m; ++k)
        {
            half[k] = saturatorTanh (half[k]);
            full[k] = saturatorTanh (full[k]);
        }
        for (int k = 0; k < 2 * m; ++k)
        {
            half[k] = half[k] / drive;
            full[k] = full[k] / drive;
        }
        float y[2 * runPiece];
#if VENDREL_FASTMATH_SSE2
        // Lane 0 the left smoother, lane 1 the right: the scalar steps lane by lane.
        const __m128d weight = _mm_set1_pd (0.65);
        __m128d smooth = _mm_loadu_pd (halfBandSmooth);
        for (int k = 0; k < m; ++k)
        {
            smooth = _mm_add_pd (smooth, _mm_mul_pd (weight, _mm_sub_pd (_mm_loadu_pd (half + 2 * k), smooth)));
            smooth = _mm_add_pd (smooth, _mm_mul_pd (weight, _mm_sub_pd (_mm_loadu_pd (full + 2 * k), smooth)));
            _mm_storel_pi ((__m64*) (y + 2 * k), _mm_cvtpd_ps (smooth));
        }
        _mm_storeu_pd (halfBandSmooth, smooth);
#else
        for (int c = 0; c < 2; ++c)
        {
            double smooth = halfBandSmooth[c];
            for (int k = 0; k < m; ++k)
            {
                smooth += 0.65 * (half[2 * k + c] - smooth);
                smooth += 0.65 * (full[2 * k + c] - smooth);
                y[2 * k + c] = (float) smooth;
            }
            halfBandSmooth[c] = smooth;
        }
#endif
        for (int k = 0; k < m; ++k)
        {
            outL[k] = inL[k] + (y[2 * k] * o - inL[k]) * mix;
            outR[k] = inR[k] + (y[2 * k + 1] * o - inR[k]) * mix;
        }
    });

    envelope[0] = meanSquare;
    envelope[1] = programme;
    envelope[2] = rho;
    if (n > 0)
        reductionDb = rho > 0.0f ? rho : 0.0f;
}

// Two half-steps per input sample: the midpoint is the linear interpolation between the previous
// and the current input (the sum formed in single precision), each is saturated by
// tanh(x drive) / drive, and a one-pole smoother at the doubled rate (0.65 per half-step) is the
// decimation filter. The smoother is not flushed: it decays by 0.35 per half-step to exact zero.
float DynamicsEngine::halfBandSaturate (int channel, float input, double drive) noexcept
{
    double& smooth = halfBandSmooth[channel];
    const float sum = halfBandPrevious[channel] + input;
    const double s1 = saturatorTanh (0.5 * (double) sum * drive) / drive;
    smooth += 0.65 * (s1 - smooth);
    const double s2 = saturatorTanh ((double) input * drive) / drive;
    smooth += 0.65 * (s2 - smooth);
    halfBandPrevious[channel] = input;
    return (float) smooth;
}

} // namespace vendrelsuite
