// The three compressors (catalog IDs 2, 3 and 4): static curves and knee points worked by hand,
// the side-chain filter's coefficients, and a sample-exact comparison of each with a slow model
// written independently from its formulas.

#include "engines/dynamics/DynamicsEngine.h"
#include "tests/support/DynamicsReference.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

using vendrelsuite::DynamicsEngine;

namespace
{

constexpr int kelmar = 2, drossin = 3, vannet = 4;

using dynref::Range;

// Ranges and defaults in descriptor order, copied from the product rows.
const std::vector<Range> kelmarRanges = { { -12, 36, 12 }, { 0.02f, 5, 0.2f }, { 20, 1200, 100 }, { 2, 20, 4 },
                                          { -30, 18, -6 }, { 0, 1, 0.25f },  { 0, 100, 100 } };
const std::vector<Range> drossinRanges = { { -48, 0, -18 }, { 1, 10, 4 }, { 0.1f, 100, 10 }, { 30, 1500, 200 },
                                           { 20, 500, 80 },  { 0, 18, 6 }, { -12, 24, 0 },    { 0, 100, 100 } };
const std::vector<Range> vannetRanges = { { 0, 24, 6 },  { -36, 0, -12 }, { 60, 2000, 400 }, { -6, 6, 0 },
                                          { 1, 100, 20 }, { 0, 1, 0.3f },  { -24, 18, -3 },   { 0, 100, 100 } };

const std::vector<Range>& rangesOf (int id) { return id == kelmar ? kelmarRanges : id == drossin ? drossinRanges : vannetRanges; }

std::vector<float> defaults (int id)
{
    std::vector<float> p;
    for (const auto& r : rangesOf (id))
        p.push_back (r.def);
    return p;
}

DynamicsEngine prepared (int id, double rate)
{
    DynamicsEngine e (id);
    e.prepare (rate);
    return e;
}

float dbToLinear (double db) { return (float) std::pow (10.0, db / 20.0); }

//==============================================================================
// The slow models: every step written out from the formulas, sharing no code with the engine.
struct Reference
{
    explicit Reference (double r = 48000.0) : rate (r) {}

    double rate;
    float reduction = 0.0f;

    static float f (double x) { return (float) x; }
    static float powf10 (float x) { return f (std::pow (10.0, (double) x)); }
    static float dB (float level) { return 20.0f * f (std::log10 ((double) std::fmax (level, 1e-12f))); }

    float coefficient (float ms) const
    {
        if (! (ms > 0.001f))
            ms = 0.001f;
        return f (std::expm1 (-1.0 / ((double) ms * rate * 0.001)));
    }

    float follow (float level, float target, float ms) const
    {
        const float e = level - (target - level) * coefficient (ms);
        return std::fabs (e) < 1e-25f ? 0.0f : e;
    }

    static std::array<float, 8> intake (const float* raw, const std::vector<Range>& ranges)
    {
        std::array<float, 8> p {};
        for (size_t i = 0; i < ranges.size(); ++i)
            p[i] = std::isfinite (raw[i]) ? std::fmin (ranges[i].hi, std::fmax (ranges[i].lo, raw[i])) : ranges[i].def;
        return p;
    }

    static float sanitise (float x) { return std::isfinite (x) ? x : 0.0f; }

    void finish (float& left, float& right, float L, float R, float wL, float wR, float mix, float r)
    {
        left = L + (wL - L) * mix;
        right = R + (wR - R) * mix;
        reduction = r > 0.0f ? r : 0.0f;
    }
};

struct ReferenceKelmar : Reference
{
    using Reference::Reference;

    float level = 0.0f, fed = 0.0f;

    void step (float& left, float& right, const float* raw)
    {
        const auto p = intake (raw, kelmarRanges);
        const float L = sanitise (left), R = sanitise (right);
        const float ig = powf10 (0.05f * p[0]);
        const float xL = L * ig, xR = R * ig;

        level = follow (level, fed, level >= fed ? p[2] : p[1]);
        const float d = (-18.0f - dB (level)) * (p[3] - 1.0f);
        float r = 0.0f, g = 1.0f;
        if (d < -72.0f)
        {
            r = 72.0f;
            g = powf10 (-3.6f);
        }
        else if (d < 0.0f)
        {
            r = -d;
            g = powf10 (d * 0.05f);
        }
        const float yL = xL * g, yR = xR * g;
        fed = std::fmax (std::fabs (yL), std::fabs (yR));
        const float cL = yL + (f (std::tanh ((double) (yL * 1.8f))) / 1.8f - yL) * p[5];
        const float cR = yR + (f (std::tanh ((double) (yR * 1.8f))) / 1.8f - yR) * p[5];
        const float o = powf10 (0.05f * p[4]);
        finish (left, right, L, R, cL * o, cR * o, 0.01f * p[6], r);
    }
};

struct ReferenceDrossin : Reference
{
    using Reference::Reference;

    float level = 0.0f;
    double zL[2] {}, zR[2] {};

    // Butterworth-style high-pass, Q 0.707, transposed direct form II with the 1e-25 flush.
    double highpass (double* z, float input, float cutoff) const
    {
        const double fc = std::fmin (0.45 * rate, std::fmax ((double) cutoff, 5.0));
        const double w = 2.0 * 3.141592653589793 * fc / rate;
        const double alpha = std::sin (w) / 1.414;
        const double a0 = 1.0 + alpha;
        const double b0 = (1.0 + std::cos (w)) / 2.0 / a0, b1 = -(1.0 + std::cos (w)) / a0, b2 = b0;
        const double a1 = -2.0 * std::cos (w) / a0, a2 = (1.0 - alpha) / a0;
        const double x = input;
        const double y = b0 * x + z[0];
        const double n1 = b1 * x - a1 * y + z[1];
        const double n2 = b2 * x - a2 * y;
        z[0] = std::fabs (n1) < 1e-25 ? 0.0 : n1;
        z[1] = std::fabs (n2) < 1e-25 ? 0.0 : n2;
        return y;
    }

    void step (float& left, float& right, const float* raw)
    {
        const auto p = intake (raw, drossinRanges);
        const float L = sanitise (left), R = sanitise (right);
        const float hpL = f (highpass (zL, L, p[4]));
        const float hpR = f (highpass (zR, R, p[4]));
        const float sc = std::fmax (std::fabs (hpL), std::fabs (hpR));
        level = follow (level, sc, level >= sc ? p[3] : p[2]);

        const float over = dB (level) - p[0];
        const float slope = 1.0f - 1.0f / p[1];
        const float W = p[5];
        float r = 0.0f;
        if (W > 0.0f)
        {
            if (over >= W / 2.0f)
                r = slope * over;
            else if (over > -W / 2.0f)
                r = slope * ((over + W / 2.0f) * (over + W / 2.0f)) / (2.0f * W);
        }
        else if (over > 0.0f)
            r = slope * over;
        const float g = powf10 (-r * 0.05f);
        const float m = powf10 (0.05f * p[6]);
        finish (left, right, L, R, L * g * m, R * g * m, 0.01f * p[7], r);
    }
};

struct ReferenceVannet : Reference
{
    using Reference::Reference;

    float meanSquare = 0.0f, programme = 0.0f, smoothed = 0.0f;
    float previous[2] {};
    double decimator[2] {};

    float saturate (int c, float y, double drive)
    {
        const double s1 = std::tanh (0.5 * (double) (previous[c] + y) * drive) / drive;
        decimator[c] = decimator[c] + 0.65 * (s1 - decimator[c]);
        const double s2 = std::tanh ((double) y * drive) / drive;
        decimator[c] = decimator[c] + 0.65 * (s2 - decimator[c]);
        previous[c] = y;
        return f (decimator[c]);
    }

    void step (float& left, float& right, const float* raw)
    {
        const auto p = intake (raw, vannetRanges);
        const float L = sanitise (left), R = sanitise (right);
        const float dg = powf10 (0.05f * p[0]);
        const float bal = powf10 (0.5f * p[3] * 0.05f);
        const float xL = L * (bal * dg), xR = R * (dg / bal);
        const float pw = 0.5f * (xL * xL + xR * xR);

        meanSquare = follow (meanSquare, pw, meanSquare < pw ? p[4] : p[2]);
        const float rms = f (std::sqrt ((double) meanSquare));
        programme = follow (programme, rms, rms > programme ? 100.0f : 3.0f * p[2]);

        const float over = dB (rms) - p[1];
        const float mu = over > 0.0f ? f (std::exp ((double) (-over / 18.0f))) : 1.0f;
        const float slope = 1.0f - 1.0f / (1.25f + 3.75f * (1.0f - mu));
        float r = 0.0f;
        if (over >= 6.0f)
            r = slope * over;
        else if (over > -6.0f)
            r = slope * ((over + 6.0f) * (over + 6.0f)) / 24.0f;

        smoothed = follow (smoothed, r, r > smoothed ? p[4] : p[2] * (1.0f + programme));
        const float g = powf10 (-smoothed * 0.05f);

        const double drive = 1.0 + 3.0 * (double) p[5];
        const float o = powf10 (0.05f * p[6]);
        const float wL = saturate (0, xL * g, drive) * o;
        const float wR = saturate (1, xR * g, drive) * o;
        finish (left, right, L, R, wL, wR, 0.01f * p[7], smoothed);
    }
};

using vendreltest::programSignal;

// The shared twin-model driver (support/DynamicsReference.h) at rates from 8 kHz to 384 kHz.
template <typename Model>
void expectSampleExact (int id)
{
    struct Case { double rate; unsigned seed; };
    for (const auto c : { Case { 44100.0, 1 }, Case { 48000.0, 2 }, Case { 96000.0, 3 }, Case { 8000.0, 4 }, Case { 384000.0, 5 } })
        dynref::expectSampleExact<Model> (id, rangesOf (id), c.rate, c.seed, 1.0f, (int) std::min (c.rate, 96000.0));
}

} // namespace

TEST (Compressors, KelmarMatchesIndependentModelSampleForSample) { expectSampleExact<ReferenceKelmar> (kelmar); }
TEST (Compressors, DrossinMatchesIndependentModelSampleForSample) { expectSampleExact<ReferenceDrossin> (drossin); }
TEST (Compressors, VannetMatchesIndependentModelSampleForSample) { expectSampleExact<ReferenceVannet> (vannet); }

//==============================================================================
TEST (Compressors, KelmarStaticCurveAroundItsFixedThreshold)
{
    // Detector held at a level (the feedback peak equal to it, so the follower stays put); input
    // gain 0 dB, no colour, output 0 dB, full mix: the output of a unit input is the gain.
    struct Case { float ratio, levelDb, reduction; };
    for (const auto c : { Case { 2, -6, 12 }, Case { 2, -20, 0 }, Case { 4, -12, 18 }, Case { 2, -18.5f, 0 },
                          Case { 20, -14, 72 }, Case { 20, 0, 72 } })
    {
        auto e = prepared (kelmar, 48000.0);
        e.envelope[0] = e.feedbackPeak = dbToLinear (c.levelDb);
        const float p[] = { 0.0f, 0.2f, 100.0f, c.ratio, 0.0f, 0.0f, 100.0f };
        float l = 1.0f, r = 1.0f;
        e.process (&l, &r, p);
        EXPECT_NEAR (e.gainReduction(), c.reduction, 1e-4f) << c.ratio << " " << c.levelDb;
        EXPECT_NEAR (l, dbToLinear (-c.reduction), 1e-6f) << c.ratio << " " << c.levelDb;
        if (c.reduction == 0.0f)
            EXPECT_EQ (l, 1.0f); // at or below -18 dB the gain is exactly 1
    }

    // Far above the threshold the reduction stops at exactly 72 dB, the gain at powf(10, -3.6).
    auto e = prepared (kelmar, 48000.0);
    e.envelope[0] = e.feedbackPeak = 1.0f;
    const float p[] = { 0.0f, 0.2f, 100.0f, 20.0f, 0.0f, 0.0f, 100.0f };
    float l = 1.0f, r = 1.0f;
    e.process (&l, &r, p);
    EXPECT_EQ (e.gainReduction(), 72.0f);
    EXPECT_EQ (e.feedbackPeak, (float) std::pow (10.0, (double) -3.6f));
}

// The run path decides "at or below the threshold" by comparing the level with one float
// instead of taking its logarithm. Every float within an octave of that boundary reads -18 dB
// or less exactly when it is at most the boundary; further away the logarithm is 6 dB off.
TEST (Compressors, KelmarThresholdLevelSplitsTheFloatsExactlyAtMinus18Db)
{
    const float boundary = vendrelsuite::levelAtMinus18Db;
    int wrong = 0;
    for (float e = boundary * 0.5f; e <= boundary * 2.0f && wrong < 5; e = std::nextafter (e, 1.0f))
        if ((vendrelsuite::levelDb (e) <= -18.0f) != (e <= boundary))
            ADD_FAILURE() << std::hexfloat << e << " reads " << vendrelsuite::levelDb (e) << (++wrong, "");
    EXPECT_EQ (vendrelsuite::levelDb (boundary), -18.0f);
}

TEST (Compressors, KelmarDetectorStartsFromSilenceAndListensToItsOutput)
{
    auto e = prepared (kelmar, 48000.0);
    auto p = defaults (kelmar);
    p[5] = 0.0f; // no colour: output = L ig g o
    float l = 1.0f, r = -0.5f;
    e.process (&l, &r, p.data());
    // The first sample sees a feedback peak of 0 whatever the input: no reduction yet.
    const float ig = dbToLinear (12.0), o = (float) std::pow (10.0, (double) (0.05f * -6.0f));
    EXPECT_EQ (e.envelope[0], 0.0f);
    EXPECT_EQ (e.gainReduction(), 0.0f);
    EXPECT_EQ (l, 1.0f + ((1.0f * (float) std::pow (10.0, (double) (0.05f * 12.0f))) * o - 1.0f));
    EXPECT_NEAR (l, ig * o, 1e-6f);
    // ... and stores the larger output magnitude before colouring for the next one.
    EXPECT_EQ (e.feedbackPeak, 1.0f * (float) std::pow (10.0, (double) (0.05f * 12.0f)));

    // Second sample: attack 0.2 ms at 48 kHz is 9.6 samples.
    const float previousPeak = e.feedbackPeak;
    l = 1.0f;
    r = -0.5f;
    e.process (&l, &r, p.data());
    EXPECT_NEAR (e.envelope[0], previousPeak * (1.0 - std::exp (-1.0 / 9.6)), 1e-5);
}

TEST (Compressors, DrossinKneeTable)
{
    // Detector held at a level by a silent input and the longest release (it moves by about
    // 1e-4 dB in one sample); threshold -18 dB, ratio 4 (slope 0.75), makeup 0, full mix.
    struct Case { float knee, levelDb, reduction; };
    for (const auto c : { Case { 6, -18, 0.5625f }, Case { 6, -21, 0 }, Case { 6, -16.5f, 0.75f * 20.25f / 12.0f },
                          Case { 6, -15, 2.25f }, Case { 6, -12, 4.5f }, Case { 18, -18, 0.75f * 81.0f / 36.0f },
                          Case { 0, -18.5f, 0 }, Case { 0, -17, 0.75f }, Case { 0, -6, 9 } })
    {
        auto e = prepared (drossin, 48000.0);
        e.envelope[0] = dbToLinear (c.levelDb);
        const float p[] = { -18.0f, 4.0f, 10.0f, 1500.0f, 80.0f, c.knee, 0.0f, 100.0f };
        float l = 0.0f, r = 0.0f;
        e.process (&l, &r, p);
        EXPECT_NEAR (e.gainReduction(), c.reduction, 2e-4f) << "knee " << c.knee << " level " << c.levelDb;
    }

    // Ratio 1 never reduces, whatever the level and knee.
    for (float knee : { 0.0f, 6.0f })
    {
        auto e = prepared (drossin, 48000.0);
        e.envelope[0] = 1.0f;
        const float p[] = { -48.0f, 1.0f, 10.0f, 200.0f, 80.0f, knee, 0.0f, 100.0f };
        float l = 0.5f, r = 0.5f;
        e.process (&l, &r, p);
        EXPECT_EQ (e.gainReduction(), 0.0f);
        EXPECT_EQ (l, 0.5f);
    }
}

TEST (Compressors, DrossinSideChainHighpass)
{
    auto e = prepared (drossin, 48000.0);
    float l = 0.0f, r = 0.0f;
    e.process (&l, &r, defaults (drossin).data());
    // 80 Hz at 48 kHz, Q 0.707: w = 2 pi 80 / 48000, alpha = sin w / 1.414.
    const double w = 2.0 * 3.141592653589793 * 80.0 / 48000.0;
    const double a0 = 1.0 + std::sin (w) / 1.414;
    for (int k : { 24, 25 })
    {
        const auto& s = e.sections[k];
        EXPECT_EQ (s.type, vendrelsuite::Highpass);
        EXPECT_DOUBLE_EQ (s.b0, (1.0 + std::cos (w)) / 2.0 / a0);
        EXPECT_DOUBLE_EQ (s.b1, -(1.0 + std::cos (w)) / a0);
        EXPECT_DOUBLE_EQ (s.a1, -2.0 * std::cos (w) / a0);
        EXPECT_DOUBLE_EQ (s.a2, (1.0 - std::sin (w) / 1.414) / a0);
        EXPECT_NEAR (s.b0, 0.9926214, 1e-6);
    }
    // The sections of the other models stay untouched.
    EXPECT_EQ (e.sections[0].frequency, -1.0);

    // The same level at 30 Hz (below the side-chain corner) is reduced less than at 1 kHz.
    auto reductionFor = [] (double hz)
    {
        auto d = prepared (drossin, 48000.0);
        double sum = 0.0;
        for (int i = 0; i < 48000; ++i)
        {
            float x = 0.5f * (float) std::sin (2.0 * 3.141592653589793 * hz * i / 48000.0), y = x;
            d.process (&x, &y, defaults (drossin).data());
            if (i >= 24000)
                sum += d.gainReduction();
        }
        return sum / 24000.0;
    };
    const double low = reductionFor (30.0), mid = reductionFor (1000.0);
    EXPECT_GT (mid, 5.0);
    EXPECT_LT (low, mid - 3.0);
}

TEST (Compressors, VannetVariableMuCurve)
{
    // Mean square held at 0.25 (RMS 0.5) by a constant 0.5 input with no drive or balance; the
    // threshold is placed "over" dB below that level. From silence the smoothed reduction takes
    // one attack step towards the target, so the target is that step over the attack fraction.
    struct Case { float over, target; };
    for (const auto c : { Case { -6.5f, 0.0f }, Case { -6.0f, 0.0f }, Case { 0.0f, 0.3f }, Case { 6.0f, 3.4059748f }, Case { 12.0f, 8.0971622f } })
    {
        auto e = prepared (vannet, 48000.0);
        e.envelope[0] = 0.25f;
        const float lev = 20.0f * (float) std::log10 (0.5);
        const float p[] = { 0.0f, lev - c.over, 400.0f, 0.0f, 20.0f, 0.3f, 0.0f, 100.0f };
        float l = 0.5f, r = 0.5f;
        e.process (&l, &r, p);
        EXPECT_EQ (e.envelope[0], 0.25f);
        const double attackFraction = -std::expm1 (-1.0 / (20.0 * 48.0));
        EXPECT_NEAR (e.envelope[2] / attackFraction, c.target, 1e-3 * (1.0 + c.target)) << "over " << c.over;
    }
}

TEST (Compressors, VannetReleaseStretchesWithTheProgrammeLevel)
{
    // A smoothed reduction of 10 dB falling towards 0 in silence: the release time is
    // "recovery" (1 + programme), twice "recovery" for a programme RMS of 1.
    for (float programme : { 0.0f, 1.0f, 4.0f })
    {
        auto e = prepared (vannet, 48000.0);
        e.envelope[1] = programme;
        e.envelope[2] = 10.0f;
        auto p = defaults (vannet);
        float l = 0.0f, r = 0.0f;
        e.process (&l, &r, p.data());
        const double slowProgramme = programme * std::exp (-1.0 / (1.2 * 48000.0)); // followed before use
        const double expected = 10.0 * std::exp (-1.0 / (0.4 * (1.0 + slowProgramme) * 48000.0));
        EXPECT_NEAR (e.envelope[2], expected, 2e-6) << programme;
        EXPECT_EQ (e.gainReduction(), e.envelope[2]);
    }
}

TEST (Compressors, VannetBalanceShiftsTheDriveOfEachSideByHalf)
{
    // Balance +6 dB on (a, b) detects like balance 0 on (a + 3 dB, b - 3 dB).
    auto tilted = prepared (vannet, 48000.0), level = prepared (vannet, 48000.0);
    auto pt = defaults (vannet), pl = defaults (vannet);
    pt[3] = 6.0f;
    const float up = dbToLinear (3.0), down = dbToLinear (-3.0);
    const auto x = programSignal (4800, 48000.0, 21);
    for (size_t i = 0; i < x.size(); ++i)
    {
        float a = x[i], b = 0.5f * x[(i * 7) % x.size()];
        float la = a * up, lb = b * down;
        tilted.process (&a, &b, pt.data());
        level.process (&la, &lb, pl.data());
        ASSERT_NEAR (tilted.envelope[0], level.envelope[0], 1e-5f * (level.envelope[0] + 1e-6f)) << i;
    }
    EXPECT_GT (tilted.gainReduction(), 0.5f);
}

TEST (Compressors, MixZeroPassesTheInputAndStillReportsReduction)
{
    for (int id : { kelmar, drossin, vannet })
    {
        auto e = prepared (id, 48000.0);
        auto p = defaults (id);
        p.back() = 0.0f;
        const auto x = programSignal (24000, 48000.0, 5);
        float largest = 0.0f;
        for (float s : x)
        {
            float l = s, r = -0.5f * s;
            e.process (&l, &r, p.data());
            ASSERT_EQ (l, s) << id;
            ASSERT_EQ (r, -0.5f * s) << id;
            largest = std::max (largest, e.gainReduction());
        }
        EXPECT_GT (largest, 1.0f) << id;
    }
}

TEST (Compressors, SilenceDecaysToExactZeroWithoutLatencyOrMeters)
{
    for (int id : { kelmar, drossin, vannet })
    {
        auto e = prepared (id, 48000.0);
        EXPECT_EQ (e.latencySamples(), 0);
        auto p = defaults (id);
        p[id == kelmar ? 2 : id == drossin ? 3 : 2] = 0.0f; // shortest release (clamped up to its minimum)
        for (float s : programSignal (9600, 48000.0, 6))
        {
            float l = s, r = s;
            e.process (&l, &r, p.data());
        }
        int samples = 0;
        float l = 1.0f, r = 1.0f;
        for (; samples < 48000 * 20 && (l != 0.0f || r != 0.0f || e.envelope[0] != 0.0f || e.envelope[1] != 0.0f
                                        || e.envelope[2] != 0.0f || e.halfBandSmooth[0] != 0.0 || e.halfBandSmooth[1] != 0.0
                                        || e.sections[24].z1 != 0.0 || e.sections[25].z2 != 0.0);
             ++samples)
        {
            l = r = 0.0f;
            e.process (&l, &r, p.data());
        }
        EXPECT_LT (samples, 48000 * 20) << id << ": the state never reached exact zero";
        EXPECT_EQ (e.gainReduction(), 0.0f) << id;
        for (int i : { -5, 0, 3, 9 })
            EXPECT_EQ (e.meterValue (i), 0.0f) << id;
    }
}

// A finite input near the top of the float range, raised by up to 36 dB of gain, overflows the
// products to infinity; held at the largest float, the levels stay finite, so the compressor
// keeps working instead of carrying a NaN level (silent or uncompressed output) until the next
// prepare.
TEST (Compressors, HugeInputsLeaveEveryLevelFinite)
{
    const float huge[] = { std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), 1e30f, -1e30f };
    for (int id : { kelmar, drossin, vannet })
    {
        auto e = prepared (id, 48000.0);
        auto p = defaults (id);
        for (size_t j = 0; j < p.size(); ++j)
            p[j] = j == 0 && id != drossin ? rangesOf (id)[j].hi : p[j]; // full input gain or drive
        for (int i = 0; i < 64; ++i)
        {
            float l = huge[i % 4], r = huge[(i / 4) % 4];
            e.process (&l, &r, p.data());
        }
        int nonFinite = 0;
        for (float s : programSignal (4800, 48000.0, 8))
        {
            float l = s, r = s;
            e.process (&l, &r, p.data());
            nonFinite += ! std::isfinite (l) || ! std::isfinite (r) || ! std::isfinite (e.gainReduction());
        }
        EXPECT_EQ (nonFinite, 0) << id;
        for (int k = 0; k < 3; ++k)
            EXPECT_TRUE (std::isfinite (e.envelope[k])) << id << " envelope " << k;
        EXPECT_TRUE (std::isfinite (e.feedbackPeak)) << id;
        EXPECT_TRUE (std::isfinite (e.halfBandSmooth[0]) && std::isfinite (e.halfBandSmooth[1])) << id;
        EXPECT_TRUE (std::isfinite (e.halfBandPrevious[0]) && std::isfinite (e.halfBandPrevious[1])) << id;
    }
}
