// The parallel-crush product (catalog ID 5): reference values worked by hand from its formulas,
// and a sample-exact comparison with a slow, independently written model of the same steps.

#include "engines/dynamics/DynamicsEngine.h"
#include "tests/support/DynamicsReference.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

using vendrelsuite::DynamicsEngine;

namespace
{

constexpr int brakka = 5;

// Default parameters in descriptor order: crush, attack, sustain, blend, tone, output.
std::vector<float> defaults() { return { 60.0f, 3.0f, 250.0f, 50.0f, 8000.0f, 0.0f }; }

DynamicsEngine prepared (double rate)
{
    DynamicsEngine e (brakka);
    e.prepare (rate);
    return e;
}

// Everything below is written from the product's formulas, step by step, without sharing any
// code with the engine: the detector, the knee, the saturator, the tone section, the blend.
struct ReferenceBrakka
{
    explicit ReferenceBrakka (double r) : rate (r) {}

    double rate;
    float level = 0.0f;
    double zL[2] {}, zR[2] {};
    double cachedTone = -1.0;
    double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float reduction = 0.0f;

    static float f (double x) { return (float) x; }

    double section (double* z, float input)
    {
        const double x = input;
        const double y = b0 * x + z[0];
        double z1 = b1 * x - a1 * y + z[1];
        double z2 = b2 * x - a2 * y;
        const bool settled = std::fabs (z1) < 1e-25 && std::fabs (z2) < 1e-25;
        z[0] = settled ? 0.0 : z1;
        z[1] = settled ? 0.0 : z2;
        return y;
    }

    void step (float& left, float& right, const float* raw)
    {
        const float lo[6] = { 0.0f, 0.1f, 30.0f, 0.0f, 500.0f, -24.0f };
        const float hi[6] = { 100.0f, 50.0f, 1500.0f, 100.0f, 18000.0f, 12.0f };
        float p[6];
        for (int i = 0; i < 6; ++i)
            p[i] = std::isfinite (raw[i]) ? std::fmin (hi[i], std::fmax (lo[i], raw[i])) : defaults()[(size_t) i];

        const float L = std::isfinite (left) ? left : 0.0f;
        const float R = std::isfinite (right) ? right : 0.0f;
        const float peak = std::fmax (std::fabs (L), std::fabs (R));

        float t = level >= peak ? p[2] : p[1];
        if (t <= 0.001f)
            t = 0.001f;
        const float k = f (std::expm1 (-1.0 / ((double) t * rate * 0.001)));
        float e = level - (peak - level) * k;
        if (std::fabs (e) < 1e-25f)
            e = 0.0f;
        level = e;

        const float lev = 20.0f * f (std::log10 ((double) std::fmax (e, 1e-12f)));
        const float T = -12.0f - 0.36f * p[0];
        const float ratio = 4.0f + 0.36f * p[0];
        const float M = 0.24f * p[0];
        const float over = lev - T;
        const float slope = 1.0f - 1.0f / ratio;
        float red = 0.0f;
        if (over <= -1.5f || std::isnan (over))
            red = 0.0f;
        else if (over < 1.5f)
            red = slope * ((over + 1.5f) * (over + 1.5f)) / 6.0f;
        else
            red = slope * over;
        const float g = f (std::pow (10.0, (double) ((M - red) * 0.05f)));

        const double fc = std::fmin (0.45 * rate, std::fmax ((double) p[4], 5.0));
        if (fc != cachedTone)
        {
            cachedTone = fc;
            const double w = 2.0 * 3.141592653589793 * fc / rate;
            const double alpha = std::sin (w) / 1.414;
            const double a0 = 1.0 + alpha;
            b0 = 0.5 * (1.0 - std::cos (w)) / a0;
            b1 = (1.0 - std::cos (w)) / a0;
            b2 = b0;
            a1 = -2.0 * std::cos (w) / a0;
            a2 = (1.0 - alpha) / a0;
        }

        float wL = f (section (zL, f (std::tanh ((double) (L * g * 1.5f))) / 1.5f));
        float wR = f (section (zR, f (std::tanh ((double) (R * g * 1.5f))) / 1.5f));
        const float o = f (std::pow (10.0, (double) (0.05f * p[5])));
        wL = wL * o;
        wR = wR * o;
        const float b = 0.01f * p[3];
        left = L + (wL - L) * b;
        right = R + (wR - R) * b;
        reduction = red > 0.0f ? red : 0.0f;
    }
};

using vendreltest::programSignal;

} // namespace

TEST (Brakka, DetectorCoefficientsAtDefaultsAnd48k)
{
    // attack 3 ms -> n = 144 samples; sustain 250 ms -> n = 12000 samples.
    EXPECT_EQ (vendrelsuite::timeCoefficient (3.0f, 48000.0), (float) std::expm1 (-1.0 / 144.0));
    EXPECT_NEAR (vendrelsuite::timeCoefficient (3.0f, 48000.0), -0.0069204, 1e-7);
    EXPECT_NEAR (vendrelsuite::timeCoefficient (250.0f, 48000.0), -8.333e-5, 1e-8);
    // Times at or below 0.001 ms are raised to it: never a division by zero.
    EXPECT_EQ (vendrelsuite::timeCoefficient (0.0f, 48000.0), vendrelsuite::timeCoefficient (0.001f, 48000.0));
    EXPECT_EQ (vendrelsuite::timeCoefficient (-5.0f, 48000.0), vendrelsuite::timeCoefficient (0.001f, 48000.0));
}

TEST (Brakka, ToneLowpassCoefficients)
{
    auto e = prepared (48000.0);
    float l = 0.0f, r = 0.0f;
    e.process (&l, &r, defaults().data());
    const auto& s = e.sections[0];
    EXPECT_NEAR (s.b0, 0.155042, 1e-6);
    EXPECT_NEAR (s.b1, 0.310084, 1e-6);
    EXPECT_NEAR (s.b2, 0.155042, 1e-6);
    EXPECT_NEAR (s.a1, -0.620169, 1e-6);
    EXPECT_NEAR (s.a2, 0.240337, 1e-6);
    EXPECT_EQ (s.frequency, 8000.0);
    EXPECT_EQ (e.sections[1].b0, s.b0);

    // The top of the tone range is cut to 0.45 of the rate at low rates.
    auto low = prepared (32000.0);
    auto p = defaults();
    p[4] = 18000.0f;
    low.process (&l, &r, p.data());
    EXPECT_EQ (low.sections[0].frequency, 14400.0);
}

TEST (Brakka, KneePointsAndStaticCurve)
{
    // crush 0: T = -12 dB, ratio 4, slope 0.75.
    EXPECT_EQ (vendrelsuite::softKnee (-13.5f - -12.0f, 0.75f, 1.5f), 0.0f);
    EXPECT_FLOAT_EQ (vendrelsuite::softKnee (-10.5f - -12.0f, 0.75f, 1.5f), 1.125f);
    // Inside the knee the quadratic applies and meets the line at both ends.
    EXPECT_FLOAT_EQ (vendrelsuite::softKnee (0.0f, 0.75f, 1.5f), 0.75f * 2.25f / 6.0f);
    EXPECT_EQ (vendrelsuite::softKnee (std::nanf (""), 0.75f, 1.5f), 0.0f);

    // crush 60 at a detector level of 0 dB: over 33.6 dB, slope 0.9609375.
    const float T = -12.0f - 0.36f * 60.0f;
    const float slope = 1.0f - 1.0f / (4.0f + 0.36f * 60.0f);
    const float reduction = vendrelsuite::softKnee (0.0f - T, slope, 1.5f);
    EXPECT_NEAR (reduction, 32.2875f, 1e-4f);

    // The engine applies that curve: a steady full-scale input settles its detector at 0 dB,
    // where it reports the same reduction.
    auto e = prepared (48000.0);
    const auto p = defaults();
    for (int i = 0; i < 48000; ++i)
    {
        float l = 1.0f, r = 1.0f;
        e.process (&l, &r, p.data());
    }
    EXPECT_NEAR (e.gainReduction(), reduction, 1e-3f);
}

TEST (Brakka, StepFromSilenceMovesTheDetectorByOneTimeConstantFraction)
{
    auto e = prepared (48000.0);
    float l = 1.0f, r = 1.0f;
    e.process (&l, &r, defaults().data());
    EXPECT_NEAR (e.envelope[0], 1.0 - std::exp (-1.0 / 144.0), 1e-6);
    EXPECT_NEAR (e.envelope[0], 0.00692, 1e-5);
}

TEST (Brakka, MatchesIndependentModelSampleForSample)
{
    // The ranges as the product row gives them, typed in again: the twin shares nothing with it.
    const std::vector<dynref::Range> ranges = { { 0.0f, 100.0f, 60.0f },    { 0.1f, 50.0f, 3.0f },
                                                { 30.0f, 1500.0f, 250.0f }, { 0.0f, 100.0f, 50.0f },
                                                { 500.0f, 18000.0f, 8000.0f }, { -24.0f, 12.0f, 0.0f } };
    struct Case { double rate; unsigned seed; };
    for (const auto c : { Case { 44100.0, 1 }, Case { 48000.0, 2 }, Case { 96000.0, 3 }, Case { 8000.0, 4 } })
        dynref::expectSampleExact<ReferenceBrakka> (brakka, ranges, c.rate, c.seed);
}

// The detector level glides slowly across the knee's lower edge (threshold - 1.5 dB), where the
// engine stops evaluating the logarithm below it, for several crush settings; every sample and
// every reduction must equal the model's, bit for bit, frame by frame and through the run kernel
// (whose runs then lie wholly below the edge, wholly above it or across it).
TEST (Brakka, LevelsGlidingAcrossTheKneeEdgeMatchTheModel)
{
    for (const int run : { 1, 64, 100 })
    {
        for (float crush : { 0.0f, 37.5f, 60.0f, 100.0f })
        {
            auto e = prepared (48000.0);
            ReferenceBrakka ref { 48000.0 };
            auto p = defaults();
            p[0] = crush;
            p[3] = 100.0f;
            const float edge = -12.0f - 0.36f * crush - 1.5f;
            std::vector<float> l ((size_t) run), r ((size_t) run);
            for (int start = 0; start < 96000; start += run)
            {
                for (int k = 0; k < run; ++k)
                {
                    // A 100 Hz tone whose peak sweeps edge - 0.6 dB .. edge + 0.6 dB and back, twice a second.
                    const int i = start + k;
                    const double sweep = 0.6 * std::sin (6.283185307179586 * 2.0 * i / 48000.0);
                    const float amplitude = (float) std::pow (10.0, (edge + sweep) / 20.0);
                    l[(size_t) k] = amplitude * (float) std::sin (6.283185307179586 * 100.0 * i / 48000.0);
                    r[(size_t) k] = 0.5f * l[(size_t) k];
                }
                std::vector<float> rl = l, rr = r;
                if (run == 1)
                    e.process (l.data(), r.data(), p.data());
                else
                    e.processBlock (l.data(), r.data(), run, p.data());
                for (int k = 0; k < run; ++k)
                {
                    ref.step (rl[(size_t) k], rr[(size_t) k], p.data());
                    ASSERT_EQ (std::bit_cast<std::uint32_t> (l[(size_t) k]), std::bit_cast<std::uint32_t> (rl[(size_t) k])) << run << " " << crush << " " << start + k;
                    ASSERT_EQ (std::bit_cast<std::uint32_t> (r[(size_t) k]), std::bit_cast<std::uint32_t> (rr[(size_t) k])) << run << " " << crush << " " << start + k;
                }
                ASSERT_EQ (e.gainReduction(), ref.reduction) << run << " " << crush << " " << start;
            }
        }
    }
}

TEST (Brakka, BlendZeroIsANullAndStillReportsReduction)
{
    auto e = prepared (48000.0);
    auto p = defaults();
    p[3] = 0.0f;
    p[5] = 12.0f;
    const auto x = programSignal (48000, 48000.0, 7);
    float largest = 0.0f;
    for (float s : x)
    {
        float l = s, r = -s;
        e.process (&l, &r, p.data());
        ASSERT_EQ (l, s);
        ASSERT_EQ (r, -s);
        largest = std::max (largest, e.gainReduction());
    }
    EXPECT_GT (largest, 10.0f);
}

TEST (Brakka, FullBlendIsTheProcessedPathAndOutputScalesOnlyIt)
{
    auto a = prepared (48000.0), b = prepared (48000.0);
    auto pa = defaults(), pb = defaults();
    pa[3] = pb[3] = 100.0f;
    pb[5] = -24.0f;
    const auto x = programSignal (4800, 48000.0, 9);
    const float o = (float) std::pow (10.0, (double) (0.05f * -24.0f));
    for (float s : x)
    {
        float la = s, ra = s, lb = s, rb = s;
        a.process (&la, &ra, pa.data());
        b.process (&lb, &rb, pb.data());
        // At full blend the dry term cancels up to one rounding of L + (w - L).
        ASSERT_NEAR (lb, la * o, 2e-7f + 1e-6f * std::fabs (s));
    }
}

TEST (Brakka, SilenceDecaysToExactZero)
{
    auto e = prepared (48000.0);
    auto p = defaults();
    p[2] = 30.0f; // shortest release
    const auto x = programSignal (4800, 48000.0, 11);
    for (float s : x)
    {
        float l = s, r = s;
        e.process (&l, &r, p.data());
    }
    float l = 1.0f, r = 1.0f;
    int samples = 0;
    for (; samples < 48000 * 10; ++samples)
    {
        l = 0.0f;
        r = 0.0f;
        e.process (&l, &r, p.data());
        if (e.envelope[0] == 0.0f && l == 0.0f && r == 0.0f && e.sections[0].z1 == 0.0 && e.sections[0].z2 == 0.0
            && e.sections[1].z1 == 0.0 && e.sections[1].z2 == 0.0)
            break;
    }
    EXPECT_LT (samples, 48000 * 10) << "the detector and the filters never reached exact zero";
    EXPECT_EQ (e.gainReduction(), 0.0f);
    EXPECT_EQ (vendrelsuite::levelDb (e.envelope[0]), -240.0f);
    for (int i = 0; i < 1000; ++i)
    {
        e.process (&l, &r, p.data());
        ASSERT_EQ (l, 0.0f);
        ASSERT_EQ (r, 0.0f);
    }
}

TEST (Brakka, MetersAndLatency)
{
    vendrelsuite::DynamicsEngine e (brakka);
    for (double rate : { 44100.0, 48000.0 })
    {
        e.prepare (rate);
        EXPECT_EQ (e.latencySamples(), 0);
        for (int i : { -5, 0, 1, 2, 3, 9 })
            EXPECT_EQ (e.meterValue (i), 0.0f);
    }
}
