// The filter products: the oversampled ladder (ID 19) and the vowel resonators (ID 20). Slow
// reference models written from the formulas agree with the engine sample for sample; the
// formant table, its interpolation, the clamps of the vowel position and the modulator are
// checked on the designed sections; the ladder's tracking, resonance and silence behave.

#include "tests/support/DynamicsReference.h"

#include <gtest/gtest.h>

#include <cmath>

using vendrelsuite::DynamicsEngine;
using namespace dynref;

namespace
{

constexpr int fenvari = 19, jostra = 20;
const std::vector<Range> fenvariRanges { { 20, 20000, 3000 }, { 0, 1, 0.2f }, { 0, 30, 6 }, { -4, 4, 0 },
                                         { 1, 500, 50 }, { -24, 12, 0 }, { 0, 100, 100 } };
const std::vector<Range> jostraRanges { { 0, 4, 0 }, { -1, 1, 0 }, { 0, 8, 0.4f }, { 0, 2, 0.4f },
                                        { 1, 15, 5 }, { -12, 12, 0 }, { -18, 18, 0 }, { 0, 100, 100 } };

constexpr double pi = 3.141592653589793;

struct ReferenceFenvari
{
    double rate;
    float level = 0.0f, reduction = 0.0f;
    double state[2][4] {};
    float previous[2] {};
    double smoother[2] {};
    double cutoff = 0.0;
    explicit ReferenceFenvari (double r) : rate (r) {}

    void step (float& left, float& right, const float* raw)
    {
        const auto p = intake (raw, fenvariRanges);
        const float in[2] = { sanitised (left), sanitised (right) };
        const float peak = std::fmax (std::fabs (in[0]), std::fabs (in[1]));

        level = follow (level, peak, coefficient (peak > level ? p[4] : 3.0f * p[4], rate));
        const float oct = p[3] * std::fmin (std::fmax (level, 0.0f), 1.0f);
        float fc = p[0] * f (std::pow (2.0, (double) oct));
        if (fc < 20.0f)
            fc = 20.0f;
        cutoff = std::fmin (0.4 * rate, (double) fc);

        // Gain of one trapezoidal stage at the doubled rate.
        const double g = std::tan (pi * cutoff / (2.0 * rate));
        const double G = g / (1.0 + g);
        const double K = 3.95 * (double) p[1];
        const double D = (double) fromDb (p[2]);
        const double C = 1.0 + 0.5 * (double) p[1];
        const double N = 1.0 + K * (G * G * G * G);

        float out[2];
        for (int ch = 0; ch < 2; ++ch)
        {
            double* s = state[ch];
            const auto ladderStep = [&] (double u)
            {
                const double S = (G * G * G * s[0] + G * G * s[1] + G * s[2] + s[3]) / (1.0 + g);
                double y = std::tanh ((u - K * S) / N);
                for (int n = 0; n < 4; ++n)
                {
                    const double d = G * (std::tanh (y) - std::tanh (s[n]));
                    const double next = s[n] + d;
                    s[n] = next + d;
                    y = next;
                }
                smoother[ch] = smoother[ch] + 0.65 * (y - smoother[ch]);
            };
            ladderStep ((double) (previous[ch] + in[ch]) * 0.5 * D);
            ladderStep ((double) in[ch] * D);
            out[ch] = (float) (smoother[ch] * C);
            previous[ch] = in[ch];
        }

        const float o = fromDb (p[5]);
        const float mix = 0.01f * p[6];
        left = in[0] + (out[0] * o - in[0]) * mix;
        right = in[1] + (out[1] * o - in[1]) * mix;
    }
};

constexpr float vowelTable[5][3] = { { 800, 1150, 2900 }, { 400, 1700, 2600 }, { 300, 2200, 3000 }, { 500, 800, 2600 }, { 350, 650, 2400 } };

struct ReferenceJostra
{
    double rate;
    double phase = 0.0;
    BandpassSection sectionL[3], sectionR[3];
    float formant[3] {};
    float reduction = 0.0f;
    explicit ReferenceJostra (double r) : rate (r) {}

    void step (float& left, float& right, const float* raw)
    {
        const auto p = intake (raw, jostraRanges);
        const float L = sanitised (left), R = sanitised (right);

        const float pos = p[0] + p[1] + f (std::sin (phase)) * p[3];
        int i0 = (int) pos, i1 = std::min ((int) pos + 1, 4);
        float frac = pos - (float) i0;
        if (pos < 0.0f)
        {
            i0 = 0;
            i1 = 1;
            frac = 0.0f;
        }
        else if (pos > 4.0f)
        {
            i0 = i1 = 4;
            frac = 0.0f;
        }

        const float shift = f (std::pow (2.0, (double) (p[5] / 12.0f)));
        const float weight[3] = { 1.0f, 0.7f, 0.4f };
        float sumL = 0.0f, sumR = 0.0f;
        for (int j = 0; j < 3; ++j)
        {
            const float logA = f (std::log ((double) vowelTable[i0][j])), logB = f (std::log ((double) vowelTable[i1][j]));
            formant[j] = f (std::exp ((double) ((1.0f - frac) * logA + frac * logB))) * shift;
            sectionL[j].design (formant[j], p[4], rate);
            sectionR[j].design (formant[j], p[4], rate);
            sumL += sectionL[j].run (L) * weight[j];
            sumR += sectionR[j].run (R) * weight[j];
        }

        phase += 2.0 * pi * (double) p[2] / rate;
        if (phase >= 2.0 * pi)
            phase -= 2.0 * pi;

        const float o = fromDb (p[6]);
        const float mix = 0.01f * p[7];
        left = L + (sumL * o - L) * mix;
        right = R + (sumR * o - R) * mix;
    }
};

DynamicsEngine prepared (int id, double rate)
{
    DynamicsEngine e (id);
    e.prepare (rate);
    return e;
}

std::vector<float> fenvariDefaults() { return { 3000, 0.2f, 6, 0, 50, 0, 100 }; }
std::vector<float> jostraDefaults() { return { 0, 0, 0.4f, 0.4f, 5, 0, 0, 100 }; }

double toneRms (DynamicsEngine& e, const std::vector<float>& p, double hz, float amplitude, double rate = 48000.0)
{
    double sum = 0.0;
    int count = 0;
    for (int i = 0; i < (int) rate; ++i)
    {
        float l = amplitude * (float) std::sin (2.0 * pi * hz * i / rate), r = l;
        e.process (&l, &r, p.data());
        if (i >= (int) rate / 2)
        {
            sum += (double) l * l;
            ++count;
        }
    }
    return std::sqrt (sum / count);
}

} // namespace

TEST (Filters, MatchIndependentModelsSampleForSample)
{
    for (double rate : { 8000.0, 44100.0, 48000.0, 96000.0, 384000.0 })
    {
        expectSampleExact<ReferenceFenvari> (fenvari, fenvariRanges, rate, (unsigned) rate + 19);
        expectSampleExact<ReferenceJostra> (jostra, jostraRanges, rate, (unsigned) rate + 20);
    }
}

//==============================================================================
TEST (Fenvari, SilenceStaysExactlySilent)
{
    auto e = prepared (fenvari, 48000.0);
    auto p = fenvariDefaults();
    p[1] = 1.0f; // full resonance
    p[2] = 30.0f;
    for (int i = 0; i < 48000; ++i)
    {
        float l = 0.0f, r = 0.0f;
        e.process (&l, &r, p.data());
        ASSERT_EQ (l, 0.0f);
        ASSERT_EQ (r, 0.0f);
    }
    for (const auto& channel : e.ladder)
        for (double s : channel)
            EXPECT_EQ (s, 0.0);
    EXPECT_EQ (e.halfBandSmooth[0], 0.0);
    EXPECT_EQ (e.gainReduction(), 0.0f);
}

TEST (Fenvari, WithoutResonanceAPlainFourPoleLowpass)
{
    // Small signals see tanh as a straight line: unity gain well below the cutoff, about 24 dB
    // per octave above it.
    auto p = fenvariDefaults();
    p[0] = 1000.0f;
    p[1] = 0.0f;
    p[2] = 0.0f;
    const float a = 0.001f;
    const double rms = a / std::sqrt (2.0);
    auto at = [&] (double hz)
    {
        auto e = prepared (fenvari, 48000.0);
        return toneRms (e, p, hz, a) / rms;
    };
    EXPECT_NEAR (at (50.0), 1.0, 0.01);
    EXPECT_LT (at (8000.0), std::pow (10.0, -60.0 / 20.0));
    const double octave = at (8000.0) / at (4000.0);
    EXPECT_NEAR (20.0 * std::log10 (octave), -24.0, 3.0);
}

TEST (Fenvari, ResonancePeaksAtTheCutoffAndIsMadeUpInThePassband)
{
    auto p = fenvariDefaults();
    p[0] = 1000.0f;
    p[2] = 0.0f;
    p[1] = 0.0f;
    auto plain = prepared (fenvari, 48000.0);
    const double atCutoffPlain = toneRms (plain, p, 1000.0, 0.001f);
    p[1] = 0.9f;
    auto resonant = prepared (fenvari, 48000.0);
    const double atCutoffResonant = toneRms (resonant, p, 1000.0, 0.001f);
    EXPECT_GT (atCutoffResonant, 3.0 * atCutoffPlain);
}

TEST (Fenvari, TrackingMovesTheCutoffWithTheEnvelope)
{
    // Cutoff 500 Hz. A loud 4 kHz tone sits three octaves above it; with tracking +4 octaves
    // the envelope of a full-scale signal lifts the cutoff to 8 kHz and the tone comes through.
    auto p = fenvariDefaults();
    p[0] = 500.0f;
    p[1] = 0.0f;
    p[2] = 0.0f;
    auto still = prepared (fenvari, 48000.0);
    const double fixed = toneRms (still, p, 4000.0, 1.0f);
    p[3] = 4.0f;
    auto tracking = prepared (fenvari, 48000.0);
    const double tracked = toneRms (tracking, p, 4000.0, 1.0f);
    EXPECT_GT (tracked, 20.0 * fixed);

    // Tracking 0 ignores the level: a quiet and a loud tone see the same filter (in the range
    // where tanh is still nearly straight).
    p[3] = 0.0f;
    auto quiet = prepared (fenvari, 48000.0), loud = prepared (fenvari, 48000.0);
    EXPECT_NEAR (toneRms (quiet, p, 2000.0, 1e-4f) * 100.0, toneRms (loud, p, 2000.0, 1e-2f), 1e-3 * toneRms (loud, p, 2000.0, 1e-2f));
}

TEST (Fenvari, CutoffRangeAtItsLimits)
{
    // The envelope starts at the input's level, so the first sample already tracks fully.
    struct Case { float cutoff, tracking, level; double rate, expected; };
    const Case cases[] = {
        { 20000.0f, 0.0f, 0.5f, 48000.0, 19200.0 },  // held at 0.4 of the rate
        { 20.0f, -4.0f, 1.0f, 48000.0, 20.0 },       // tracked down, raised back to 20 Hz
        { 1000.0f, 4.0f, 1.0f, 96000.0, 16000.0 },   // four octaves up at full scale
        { 1000.0f, 4.0f, 3.0f, 96000.0, 16000.0 },   // the envelope counts up to full scale only
    };
    for (const auto& c : cases)
    {
        DynamicsEngine e (19);
        e.prepare (c.rate);
        e.envelope[0] = c.level;
        const float p[7] = { c.cutoff, 0.2f, 6.0f, c.tracking, 50.0f, 0.0f, 100.0f };
        float l = c.level, r = c.level;
        e.process (&l, &r, p);
        EXPECT_EQ (e.ladderCutoff(), c.expected) << c.cutoff << " " << c.tracking;
    }
}

//==============================================================================
TEST (Jostra, FormantsInterpolateOnALogScaleAndShiftByOctaves)
{
    struct Case { float vowel, morph, shift; float f1, f2, f3; float tolerance; };
    const Case cases[] = {
        { 0.0f, 0.0f, 0.0f, 800.0f, 1150.0f, 2900.0f, 1e-3f },
        { 2.5f, 0.0f, 0.0f, 387.2983f, 1326.6499f, 2792.8480f, 1e-2f }, // geometric means of rows 2 and 3
        { 4.0f, 1.0f, 0.0f, 350.0f, 650.0f, 2400.0f, 1e-3f },           // position 5: the last vowel
        { 0.0f, -1.0f, 0.0f, 800.0f, 1150.0f, 2900.0f, 1e-3f },         // position -1: the first vowel
        { 1.0f, 0.0f, 12.0f, 800.0f, 3400.0f, 5200.0f, 1e-2f },         // an octave up
        { 3.0f, 0.0f, -12.0f, 250.0f, 400.0f, 1300.0f, 1e-2f },         // an octave down
    };
    for (const auto& c : cases)
    {
        auto e = prepared (jostra, 48000.0);
        float p[8] = { c.vowel, c.morph, 0.4f, 0.0f, 5.0f, c.shift, 0.0f, 100.0f };
        float l = 0.0f, r = 0.0f;
        e.process (&l, &r, p);
        const float want[3] = { c.f1, c.f2, c.f3 };
        for (int j = 0; j < 3; ++j)
        {
            EXPECT_NEAR (e.sections[2 * j].frequency, want[j], c.tolerance) << c.vowel << " " << c.morph << " formant " << j;
            EXPECT_EQ (e.sections[2 * j + 1].frequency, e.sections[2 * j].frequency);
            EXPECT_EQ (e.sections[2 * j].q, 5.0);
            EXPECT_EQ (e.sections[2 * j].type, vendrelsuite::Bandpass);
        }
    }

    // A shift of +12 semitones is a factor of exactly 2: every formant exactly doubles.
    auto plain = prepared (jostra, 48000.0), shifted = prepared (jostra, 48000.0);
    float p[8] = { 2.5f, 0.0f, 0.4f, 0.0f, 5.0f, 0.0f, 0.0f, 100.0f };
    float l = 0.0f, r = 0.0f;
    plain.process (&l, &r, p);
    p[5] = 12.0f;
    shifted.process (&l, &r, p);
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ (shifted.sections[2 * j].frequency, 2.0 * plain.sections[2 * j].frequency);
}

TEST (Jostra, ModulatorSweepsThePositionAndWraps)
{
    // 8 Hz at 8000 Hz: 1000 samples per turn. With depth 0 the formants never move, yet the
    // phase still advances; with depth 1 the first formant swings between vowels 0 and 1.
    auto e = prepared (jostra, 8000.0);
    float p[8] = { 0.0f, 0.0f, 8.0f, 0.0f, 5.0f, 0.0f, 0.0f, 100.0f };
    double lowest = 1e9, highest = 0.0;
    for (int i = 0; i < 2500; ++i)
    {
        float l = 0.0f, r = 0.0f;
        e.process (&l, &r, p);
        ASSERT_GE (e.lfoPhase, 0.0);
        ASSERT_LT (e.lfoPhase, 2.0 * pi);
        ASSERT_NEAR (e.sections[0].frequency, 800.0, 1e-3);
    }
    EXPECT_NEAR (e.lfoPhase, std::fmod (2500.0 * 2.0 * pi * 8.0 / 8000.0, 2.0 * pi), 1e-9);

    p[0] = 1.0f;
    p[3] = 1.0f; // position 1 + sin: 0 to 2
    for (int i = 0; i < 1000; ++i)
    {
        float l = 0.0f, r = 0.0f;
        e.process (&l, &r, p);
        lowest = std::min (lowest, e.sections[0].frequency);
        highest = std::max (highest, e.sections[0].frequency);
    }
    EXPECT_NEAR (lowest, 300.0, 1.0);  // vowel 2
    EXPECT_NEAR (highest, 800.0, 1.0); // vowel 0

    // Rate 0: the phase stays put.
    auto still = prepared (jostra, 48000.0);
    p[2] = 0.0f;
    for (int i = 0; i < 100; ++i)
    {
        float l = 0.5f, r = 0.5f;
        still.process (&l, &r, p);
    }
    EXPECT_EQ (still.lfoPhase, 0.0);
}

TEST (Jostra, ResonatorsRunInParallelAndChannelsStaySeparate)
{
    // Left only in, nothing on the right; a tone at a formant comes through at its weight
    // (band-pass peak gain 0 dB): F2 of vowel 0 at 1150 Hz with weight 0.7, plus the skirts of
    // the two other resonators.
    auto e = prepared (jostra, 48000.0);
    float p[8] = { 0.0f, 0.0f, 0.0f, 0.0f, 15.0f, 0.0f, 0.0f, 100.0f };
    double sum = 0.0;
    for (int i = 0; i < 48000; ++i)
    {
        float l = (float) std::sin (2.0 * pi * 1150.0 * i / 48000.0), r = 0.0f;
        e.process (&l, &r, p);
        ASSERT_EQ (r, 0.0f);
        if (i >= 24000)
            sum += (double) l * l;
    }
    EXPECT_NEAR (std::sqrt (sum / 24000.0) * std::sqrt (2.0), 0.7, 0.05);
}

//==============================================================================
TEST (Sections, RingOutToExactZeroWithoutALimitCycle)
{
    // Fed zeros after an impulse, a section decays geometrically and must end in exact zeros.
    // Flushing each state on its own would not: once a2 y drops under the threshold and z2 is
    // zeroed, y(n+1) = -a1 y(n), and |a1| > 1 for any section tuned low against the rate, so
    // the output would grow back and circle around 1e-25 forever.
    struct Case { vendrelsuite::FilterType type; double frequency, q, rate; };
    const Case cases[] = {
        { vendrelsuite::Bandpass, 6500.0, 1.0, 192000.0 }, { vendrelsuite::Bandpass, 800.0, 15.0, 384000.0 },
        { vendrelsuite::Lowpass, 8000.0, 0.707, 48000.0 }, { vendrelsuite::Highpass, 80.0, 0.707, 48000.0 },
        { vendrelsuite::Peak, 1000.0, 2.0, 96000.0 },
    };
    for (const auto& c : cases)
    {
        vendrelsuite::BiquadSection s;
        vendrelsuite::designSection (s, c.type, c.frequency, c.q, 0.0, c.rate);
        s.run (1.0f);
        int n = 1;
        for (; n < (int) c.rate * 5 && ! (s.z1 == 0.0 && s.z2 == 0.0); ++n)
            s.run (0.0f);
        EXPECT_LT (n, (int) c.rate * 5) << c.type << " " << c.frequency << " Hz at " << c.rate;
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ (s.run (0.0f), 0.0);
    }
}
