// The dynamics family's shared frame: intake, sanitising, pass-through, preparation and the
// section design cache.

#include "engines/dynamics/DynamicsEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using vendrelsuite::DynamicsEngine;

// With no supported product the descriptor has zero parameters, so a null parameter pointer is
// accepted, and the only work done is replacing non-finite input by zero.
TEST (DynamicsCore, UnsupportedIdsPassTheSanitisedInputThrough)
{
    for (int id : { 0, 1, -3, -100 })
    {
        DynamicsEngine e (id);
        e.prepare (48000.0);
        EXPECT_EQ (e.descriptor.parameterCount, 0);
        float l = 0.25f, r = std::numeric_limits<float>::quiet_NaN();
        e.process (&l, &r, nullptr);
        EXPECT_EQ (l, 0.25f);
        EXPECT_EQ (r, 0.0f);
        EXPECT_EQ (e.gainReduction(), 0.0f);
    }
}

// Engine 5 fed +inf on the left must match one fed 0 on the left, in output and detector state. A
// positive envelope shows that the detector followed the right's 0.5.
TEST (DynamicsCore, NonFiniteLeftInputIsProcessedAsZeroAndThePeakIsTheRight)
{
    DynamicsEngine a (5), b (5);
    a.prepare (48000.0);
    b.prepare (48000.0);
    float l = std::numeric_limits<float>::infinity(), r = 0.5f;
    float l2 = 0.0f, r2 = 0.5f;
    a.process (&l, &r, nullptr);
    b.process (&l2, &r2, nullptr);
    EXPECT_EQ (l, l2);
    EXPECT_EQ (r, r2);
    EXPECT_EQ (a.envelope[0], b.envelope[0]);
    EXPECT_GT (a.envelope[0], 0.0f);
}

TEST (DynamicsCore, ParameterIntakeClampsAndReplacesNonFiniteByDefault)
{
    // "blend" (0..100, default 50) decides how much of the processed path reaches the output:
    // +inf behaves as 50, 150 as 100, a null pointer as every default.
    struct Case { float blend; float expectedBlend; };
    for (const auto c : { Case { std::numeric_limits<float>::infinity(), 50.0f }, Case { 150.0f, 100.0f },
                          Case { -20.0f, 0.0f }, Case { std::nanf (""), 50.0f } })
    {
        DynamicsEngine a (5), b (5);
        a.prepare (48000.0);
        b.prepare (48000.0);
        // Only index 3 (the blend) differs between the two snapshots, so any mismatch comes from
        // how that one value is taken in. The 100 samples give state differences time to reach the
        // output.
        float pa[6] = { 60.0f, 3.0f, 250.0f, c.blend, 8000.0f, 0.0f };
        float pb[6] = { 60.0f, 3.0f, 250.0f, c.expectedBlend, 8000.0f, 0.0f };
        for (int i = 0; i < 100; ++i)
        {
            float la = 0.5f, ra = -0.5f, lb = 0.5f, rb = -0.5f;
            a.process (&la, &ra, pa);
            b.process (&lb, &rb, pb);
            ASSERT_EQ (la, lb) << c.blend;
            ASSERT_EQ (ra, rb) << c.blend;
        }
    }

    DynamicsEngine a (5), b (5);
    a.prepare (48000.0);
    b.prepare (48000.0);
    // These values stand for product 5's defaults; a null pointer must match them bit for bit on
    // every sample.
    float defaults[6] = { 60.0f, 3.0f, 250.0f, 50.0f, 8000.0f, 0.0f };
    for (int i = 0; i < 100; ++i)
    {
        float la = 0.5f, ra = -0.5f, lb = 0.5f, rb = -0.5f;
        a.process (&la, &ra, nullptr);
        b.process (&lb, &rb, defaults);
        ASSERT_EQ (la, lb);
    }
}

TEST (DynamicsCore, UnusableRatesFallBackTo44100)
{
    struct Case { double asked; double used; };
    // The bounds are inclusive: 7999 falls back but 8000 is kept, and 384000 is kept. Zero,
    // negative, NaN and infinite requests all give 44100.
    for (const auto c : { Case { 0.0, 44100.0 }, Case { std::nan (""), 44100.0 }, Case { 7999.0, 44100.0 },
                          Case { 8000.0, 8000.0 }, Case { -48000.0, 44100.0 },
                          Case { std::numeric_limits<double>::infinity(), 44100.0 }, Case { 384000.0, 384000.0 } })
    {
        DynamicsEngine e (5);
        e.prepare (c.asked);
        EXPECT_EQ (e.sampleRate, c.used) << c.asked;
    }
}

TEST (DynamicsCore, MeterIndexIsClamped)
{
    DynamicsEngine e (5);
    e.prepare (48000.0);
    // The negative sentinels tell the clamped reads apart from meters that prepare left at zero.
    e.bandMeters[0] = -1.0f;
    e.bandMeters[3] = -4.0f;
    EXPECT_EQ (e.meterValue (-5), -1.0f);
    EXPECT_EQ (e.meterValue (9), -4.0f);
}

TEST (DynamicsCore, SectionDesignIsCachedUntilSomethingChanges)
{
    vendrelsuite::BiquadSection s;
    vendrelsuite::designSection (s, vendrelsuite::Peak, 1000.0, 1.0, 6.0, 48000.0);
    const double b0 = s.b0;
    s.b0 = 12345.0; // a sentinel: a second identical design must not touch the coefficients
    vendrelsuite::designSection (s, vendrelsuite::Peak, 1000.0, 1.0, 6.0, 48000.0);
    EXPECT_EQ (s.b0, 12345.0);
    // Changing only the rate invalidates the cached design, so the coefficients are rewritten.
    vendrelsuite::designSection (s, vendrelsuite::Peak, 1000.0, 1.0, 6.0, 44100.0);
    EXPECT_NE (s.b0, 12345.0);
    // Going back to 48 kHz redesigns and gives exactly the first b0, so a design depends only on
    // its request.
    vendrelsuite::designSection (s, vendrelsuite::Peak, 1000.0, 1.0, 6.0, 48000.0);
    EXPECT_EQ (s.b0, b0);

    // prepare resets every section to an invalid design, so the next request designs again.
    DynamicsEngine e (5);
    e.prepare (48000.0);
    float l = 0.0f, r = 0.0f;
    e.process (&l, &r, nullptr);
    e.sections[0].b0 = 12345.0;
    // Preparing again at the same rate still marks the section with frequency -1, so the sentinel
    // cannot survive.
    e.prepare (48000.0);
    EXPECT_EQ (e.sections[0].frequency, -1.0);
    e.process (&l, &r, nullptr);
    EXPECT_NE (e.sections[0].b0, 12345.0);
}

TEST (DynamicsCore, DesignLimitsFrequencyAndQ)
{
    struct Case { double frequency, q, rate, expectedFrequency, expectedQ; };
    // Frequency is held between 5 Hz and 0.45 times the rate (21600 Hz at 48 kHz), and Q between
    // 0.2 and 20. An in-range request keeps its values exactly.
    for (const auto c : { Case { 1.0, 0.01, 48000.0, 5.0, 0.2 }, Case { 30000.0, 50.0, 48000.0, 21600.0, 20.0 },
                          Case { 1000.0, 0.707, 44100.0, 1000.0, 0.707 } })
    {
        vendrelsuite::BiquadSection s;
        vendrelsuite::designSection (s, vendrelsuite::Lowpass, c.frequency, c.q, 0.0, c.rate);
        EXPECT_EQ (s.frequency, c.expectedFrequency);
        EXPECT_EQ (s.q, c.expectedQ);
        EXPECT_TRUE (std::isfinite (s.b0) && std::isfinite (s.a1) && std::isfinite (s.a2));
    }
}
