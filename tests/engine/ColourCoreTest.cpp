// The colour engine's shared machinery: one-pole coefficients and their limits, the flush, the
// interpolating delay read, the noise generator, the DC blocker, preparation (latency, line
// sizes, what carries over) and the pass-through of IDs without a model.

#include "engines/colour/ColourEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using vendrelsuite::ColourEngine;
namespace colour = vendrelsuite::colour;

// onePolePole is exp(-2π f / sr) with f clamped to between 5 Hz and 0.45 sr. For example, 1 Hz is
// raised to 5, 6500 at 8000 is lowered to 3600, and 30000 at 44100 is lowered to 19845. Exact
// equality means the engine must evaluate the same double expression.
TEST (ColourCore, OnePolePoleAndItsLimits)
{
    struct Case { double f, sr, expected; };
    const double twoPi = 6.283185307179586;
    for (const auto c : { Case { 1000.0, 48000.0, std::exp (-twoPi * 1000.0 / 48000.0) },
                          Case { 1.0, 48000.0, std::exp (-twoPi * 5.0 / 48000.0) },           // at least 5 Hz
                          Case { 6500.0, 8000.0, std::exp (-twoPi * 3600.0 / 8000.0) },        // at most 0.45 sr
                          Case { 30000.0, 44100.0, std::exp (-twoPi * 0.45 * 44100.0 / 44100.0) } })
        EXPECT_EQ (colour::onePolePole (c.f, c.sr), c.expected) << c.f << " Hz at " << c.sr;

    // The callable returns 1 − pole. Asking for the same frequency at a new rate must not hand
    // back the value computed for 48000.
    colour::OnePoleCoefficient cache;
    EXPECT_EQ (cache (1000.0, 48000.0), 1.0 - colour::onePolePole (1000.0, 48000.0));
    EXPECT_EQ (cache (1000.0, 96000.0), 1.0 - colour::onePolePole (1000.0, 96000.0)); // a new rate recomputes
}

// onePoleStep updates y in place as y + c·(x − y) in double, then rounds to float. From 0 toward 1
// with c = 0.25 this gives 0.25, then 0.25 + 0.25·0.75 = 0.4375.
TEST (ColourCore, OnePoleStepsInDoubleAndFlushesBelowTheThreshold)
{
    float y = 0.0f;
    EXPECT_EQ (colour::onePoleStep (y, 1.0f, 0.25), 0.25f);
    EXPECT_EQ (colour::onePoleStep (y, 1.0f, 0.25), 0.4375f);
    // (0.1f - 0.3f) 0.3 + 0.3f in double, then rounded: not the float-only chain.
    y = 0.3f;
    EXPECT_EQ (colour::onePoleStep (y, 0.1f, 0.3), (float) (0.3f + 0.3 * ((double) 0.1f - (double) 0.3f)));

    // The flush threshold lies between 7.5e-21 and 1.5e-20: one halving is kept, the next is
    // zeroed.
    y = 3.0e-20f;
    EXPECT_EQ (colour::onePoleStep (y, 0.0f, 0.5), (float) (0.5 * (double) 3.0e-20f)); // 1.5e-20: kept
    EXPECT_EQ (colour::onePoleStep (y, 0.0f, 0.5), 0.0f);                                // 7.5e-21: flushed
    // A flushed value must be +0, not −0.
    EXPECT_FALSE (std::signbit (y));
}

// delayRead indexes modulo the line length and interpolates linearly between neighbours. For
// example, 2.25 reads 2 + 0.25·(4 − 2) = 2.5, and 5.75 wraps to 1.75, reading 1 + 0.75·(2 − 1).
TEST (ColourCore, DelayReadInterpolatesAndWraps)
{
    const std::vector<float> line { 0.0f, 1.0f, 2.0f, 4.0f };
    EXPECT_EQ (colour::delayRead (line, 1.0), 1.0f);
    EXPECT_EQ (colour::delayRead (line, 2.25), 2.5f);
    EXPECT_EQ (colour::delayRead (line, -0.5), 2.0f);  // 3.5: halfway from 4 back to 0
    EXPECT_EQ (colour::delayRead (line, -9.0), 4.0f);  // wrapped three times: 3
    EXPECT_EQ (colour::delayRead (line, 5.75), 1.75f); // beyond the end: modulo the length
}

// Each draw is the 32-bit state divided by 2^31, minus 1, so it lies in [−1, 1 − 2^-31]. The first
// two values pin the exact sequence for a fresh engine.
TEST (ColourCore, NoiseIsTheSeededXorshiftInMinusOneToOne)
{
    ColourEngine e (23);
    EXPECT_EQ (e.noise(), 2798421044.0 / 2147483648.0 - 1.0);
    EXPECT_EQ (e.noise(), 4278844721.0 / 2147483648.0 - 1.0);
    double low = 1.0, high = -1.0;
    for (int i = 0; i < 100000; ++i)
    {
        const double r = e.noise();
        low = std::min (low, r);
        high = std::max (high, r);
    }
    EXPECT_GE (low, -1.0);
    EXPECT_LT (high, 1.0);
    // 100000 draws must come within 0.001 of both ends, so the generator covers its whole range.
    EXPECT_LT (low, -0.999);
    EXPECT_GT (high, 0.999);
    // prepare must not put the state back to 73919.
    e.prepare (48000.0); // never reseeded
    EXPECT_NE (e.noiseState, 73919u);
}

// With a step input the first output is 1, then each sample scales the previous output by 0.995.
TEST (ColourCore, DcBlockerRemovesAStepAndEndsInExactZero)
{
    ColourEngine e (22);
    EXPECT_EQ (e.dcBlock (0, 1.0f), 1.0f);
    EXPECT_EQ (e.dcBlock (0, 1.0f), 0.995f);
    EXPECT_EQ (e.dcBlock (0, 1.0f), 0.995f * 0.995f);
    // Processing channel 0 leaves channel 1's output memory untouched.
    EXPECT_EQ (e.dcOut[1], 0.0f); // channels are separate
    float y = 1.0f;
    int n = 0;
    // The decay must land on exact zero without ever passing through a subnormal, so the flush
    // acts before the denormal range.
    while (y != 0.0f && n < 20000)
    {
        y = e.dcBlock (0, 1.0f);
        ASSERT_NE (std::fpclassify (y), FP_SUBNORMAL);
        ++n;
    }
    EXPECT_EQ (y, 0.0f);
    EXPECT_GT (n, 9000); // 0.995^n reaches 1e-20 after about 9200 samples
}

TEST (ColourCore, PreparationSetsLatencyLinesAndKeepsTheCarriedStates)
{
    struct Case { int id; double rate; int latency; };
    // Latency is (int)(0.004·rate) for 21 and 23 (176.4 gives 176 at 44100), (int)(0.03·rate) for
    // 50 and 51 (2880 at 96000), and 0 for the others shown.
    for (const auto c : { Case { 21, 44100.0, 176 }, Case { 23, 48000.0, 192 }, Case { 23, 8000.0, 32 },
                          Case { 22, 48000.0, 0 }, Case { 53, 96000.0, 0 }, Case { 50, 44100.0, 1323 },
                          Case { 51, 96000.0, 2880 } })
    {
        ColourEngine e (c.id);
        e.prepare (c.rate);
        EXPECT_EQ (e.latencySamples(), c.latency) << c.id << " at " << c.rate;
        // Line sizes do not depend on the ID. At 48000, tapeLine and pitchLine hold 5764 entries
        // and roomLine holds 4804.
        EXPECT_EQ (e.tapeLine[1].size(), (std::size_t) (0.12 * c.rate) + 4);
        EXPECT_EQ (e.pitchLine[0].size(), (std::size_t) (0.12 * c.rate) + 4);
        EXPECT_EQ (e.roomLine[0].size(), (std::size_t) (0.1 * c.rate) + 4);
    }

    // Filter states restart; the shaper's previous input, the DC memories and the held values stay.
    ColourEngine e (25);
    e.prepare (48000.0);
    e.s0[0] = e.s2[1] = e.os1[0] = e.os2[1] = 0.5f;
    e.osPrev[0] = e.dcIn[1] = e.dcOut[0] = e.held[1] = 0.25f;
    e.vocalEnvelope = 0.5f;
    e.modulationClock = e.lofiPhase = 0.5;
    e.prepare (44100.0);
    // The reset fields were set to 0.5, so their sum is zero only if every one was cleared.
    EXPECT_EQ (e.s0[0] + e.s2[1] + e.os1[0] + e.os2[1] + e.vocalEnvelope, 0.0f);
    EXPECT_EQ (e.modulationClock + e.lofiPhase, 0.0);
    // Four kept values of 0.25 sum exactly to 1, and clearing any one of them leaves 0.75.
    EXPECT_EQ (e.osPrev[0] + e.dcIn[1] + e.dcOut[0] + e.held[1], 1.0f);
}

// 4000 is rejected like 0, negative, NaN and infinity, while 8000 is accepted elsewhere. The
// latency of 176 shows that derived values use the substituted rate.
TEST (ColourCore, UnusableRatesAreTakenAs44100)
{
    for (double rate : { 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 4000.0 })
    {
        ColourEngine e (21);
        e.prepare (rate);
        EXPECT_EQ (e.sampleRate, 44100.0) << rate;
        EXPECT_EQ (e.latencySamples(), 176) << rate;
    }
}

// IDs 0, 31 and 63 have no model: finite samples pass unchanged, NaN and −infinity become 0, and
// the meter and gain reduction stay at 0.
TEST (ColourCore, IdsWithoutAModelPassAudioThroughWithNonFiniteSamplesZeroed)
{
    for (int id : { 0, 31, 63 })
    {
        ColourEngine e (id);
        e.prepare (48000.0);
        float params[32] {};
        float l = 0.7f, r = -0.2f;
        e.process (&l, &r, params);
        EXPECT_EQ (l, 0.7f) << id;
        EXPECT_EQ (r, -0.2f) << id;
        l = std::numeric_limits<float>::quiet_NaN();
        r = -std::numeric_limits<float>::infinity();
        e.process (&l, &r, params);
        EXPECT_EQ (l, 0.0f) << id;
        EXPECT_EQ (r, 0.0f) << id;
        EXPECT_EQ (e.meterValue (0) + e.gainReduction(), 0.0f);
    }
}

// The clock counts seconds and drops 1000 when it passes it. Starting half a sample short, one
// step of 1/8000 reaches 1000 + 0.5/8000, which wraps to 0.5/8000. A null parameter pointer must
// be accepted for ID 50 here.
TEST (ColourCore, ModulationClockWrapsAfterAThousandSeconds)
{
    ColourEngine e (50);
    e.prepare (8000.0);
    e.modulationClock = 1000.0 - 0.5 / 8000.0;
    float l = 0.0f, r = 0.0f;
    e.process (&l, &r, nullptr);
    EXPECT_NEAR (e.modulationClock, 0.5 / 8000.0, 1e-9);
}
