// The transient shaper (ID 6), the gate (ID 7) and the de-esser (ID 8): slow reference models
// written from the products' formulas must agree with the engine sample for sample, plus the
// behaviours that matter at their edges (hysteresis and hold counts, expansion limits, nulls).

#include "tests/support/DynamicsReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

using vendrelsuite::DynamicsEngine;
using namespace dynref;

namespace
{

const std::vector<Range> tessolyRanges { { -18, 18, 3 }, { -18, 18, 0 }, { 0, 100, 50 }, { 20, 500, 100 }, { -24, 12, 0 }, { 0, 100, 100 } };
const std::vector<Range> orluneRanges { { -80, 0, -40 }, { 0, 90, 60 }, { 0, 500, 50 }, { 5, 1500, 100 },
                                        { 0.05f, 50, 1 }, { 0, 18, 6 }, { 1, 20, 8 }, { 0, 100, 100 } };
const std::vector<Range> ferrowRanges { { 2000, 12000, 6500 }, { -60, 0, -24 }, { 0, 24, 9 }, { 0, 1, 0 },
                                        { 0.4f, 4, 1 }, { 10, 300, 70 }, { 0, 100, 100 } };

std::vector<float> defaultsOf (const std::vector<Range>& ranges)
{
    std::vector<float> p;
    for (const auto& r : ranges)
        p.push_back (r.def);
    return p;
}

struct ReferenceTessoly
{
    double rate;
    float fast = 0.0f, slow = 0.0f, reduction = 0.0f;
    explicit ReferenceTessoly (double r) : rate (r) {}

    void step (float& left, float& right, const float* raw)
    {
        const auto p = intake (raw, tessolyRanges);
        const float L = sanitised (left), R = sanitised (right);
        const float peak = std::fmax (std::fabs (L), std::fabs (R));

        fast = follow (fast, peak, coefficient (peak > fast ? 0.3f : 20.0f, rate));
        slow = follow (slow, peak, coefficient (peak > slow ? 15.0f : p[3], rate));

        const float floor = f (std::pow (10.0, (double) ((0.25f * p[2] - 55.0f) * 0.05f)));
        const float a = std::fmin (std::fmax ((fast - slow) / (floor + slow), 0.0f), 1.0f);
        const float b = std::fmin (std::fmax ((slow - fast) / (floor + slow), 0.0f), 1.0f) * std::fmin (slow / floor, 1.0f);
        const float gainDb = a * p[0] + b * p[1];
        const float g = fromDb (gainDb);
        const float o = fromDb (p[4]);
        const float m = 0.01f * p[5];
        left = L + (L * g * o - L) * m;
        right = R + (R * g * o - R) * m;
        reduction = gainDb < 0.0f ? -gainDb : 0.0f;
    }
};

struct ReferenceOrlune
{
    double rate;
    float level = 0.0f, g = 1.0f, reduction = 0.0f;
    bool open = false;
    int hold = 0;
    explicit ReferenceOrlune (double r) : rate (r) {}

    void step (float& left, float& right, const float* raw)
    {
        const auto p = intake (raw, orluneRanges);
        const float L = sanitised (left), R = sanitised (right);
        const float peak = std::fmax (std::fabs (L), std::fabs (R));

        level = follow (level, peak, coefficient (peak > level ? 0.1f : 5.0f, rate));
        const float lev = dB (level);
        const float T = p[0], H = p[5];
        const int h = (int) ((double) p[2] * rate * 0.001);

        bool closedRule = false;
        if (lev >= T)
        {
            open = true;
            hold = h;
        }
        else if (open && lev >= T - H)
            hold = h;
        else if (open && hold > 0)
            hold -= 1;
        else
        {
            open = false;
            closedRule = true;
        }

        float target = 1.0f;
        if (closedRule)
        {
            const float att = std::fmin (std::fmax ((p[6] - 1.0f) * (T - lev), 0.0f), p[1]);
            target = f (std::pow (10.0, (double) (att * -0.05f)));
        }
        g = follow (g, target, coefficient (target > g ? p[4] : p[3], rate), false);

        const float m = 0.01f * p[7];
        left = L + (L * g - L) * m;
        right = R + (R * g - R) * m;
        const float r = -dB (g);
        reduction = r > 0.0f ? r : 0.0f;
    }
};

struct ReferenceFerrow
{
    double rate;
    BandpassSection left, right;
    float level = 0.0f, reduction = 0.0f;
    explicit ReferenceFerrow (double r) : rate (r) {}

    void step (float& outL, float& outR, const float* raw)
    {
        const auto p = intake (raw, ferrowRanges);
        const float L = sanitised (outL), R = sanitised (outR);

        left.design (p[0], p[4], rate);
        right.design (p[0], p[4], rate);
        const float bL = left.run (L), bR = right.run (R);

        const float sp = std::fmax (std::fabs (bL), std::fabs (bR));
        level = follow (level, sp, coefficient (sp > level ? 0.25f : p[5], rate));
        const float over = dB (level) - p[1];
        float r = 0.0f;
        if (over > -3.0f && over < 3.0f)
            r = 0.875f * ((over + 3.0f) * (over + 3.0f)) / 12.0f;
        else if (over >= 3.0f)
            r = 0.875f * over;
        r = std::fmin (r, p[2]);

        const float g = f (std::pow (10.0, (double) (r * -0.05f)));
        const float cL = L - (1.0f - g) * bL, cR = R - (1.0f - g) * bR;
        const float wL = cL + (bL - cL) * p[3], wR = cR + (bR - cR) * p[3];
        const float m = 0.01f * p[6];
        outL = L + (wL - L) * m;
        outR = R + (wR - R) * m;
        reduction = r > 0.0f ? r : 0.0f;
    }
};

DynamicsEngine prepared (int id, double rate)
{
    DynamicsEngine e (id);
    e.prepare (rate);
    return e;
}

} // namespace

//==============================================================================
TEST (Shapers, MatchIndependentModelsSampleForSample)
{
    for (double rate : { 8000.0, 44100.0, 48000.0, 96000.0, 384000.0 })
    {
        const auto seed = (unsigned) rate;
        expectSampleExact<ReferenceTessoly> (6, tessolyRanges, rate, seed);
        expectSampleExact<ReferenceOrlune> (7, orluneRanges, rate, seed + 1);
        expectSampleExact<ReferenceFerrow> (8, ferrowRanges, rate, seed + 2);
        // Quiet material: the gate spends most of its time around its threshold, the shaper's
        // slow level around its sensitivity floor.
        expectSampleExact<ReferenceOrlune> (7, orluneRanges, rate, seed + 3, 0.01f);
        expectSampleExact<ReferenceTessoly> (6, tessolyRanges, rate, seed + 4, 0.01f);
    }
}

//==============================================================================
TEST (Tessoly, EqualEnvelopesGiveUnityGainAndNoReduction)
{
    auto e = prepared (6, 48000.0);
    auto p = defaultsOf (tessolyRanges);
    p[0] = 18.0f;
    p[1] = -18.0f;
    for (float level : { 0.5f, 1e-4f, 0.0f })
    {
        e.envelope[0] = e.envelope[1] = level;
        float l = level, r = -level;
        e.process (&l, &r, p.data());
        EXPECT_EQ (l, level);
        EXPECT_EQ (r, -level);
        EXPECT_EQ (e.gainReduction(), 0.0f);
    }
}

TEST (Tessoly, AttackCutOnASharpOnsetReportsAtMostItsDepth)
{
    auto e = prepared (6, 48000.0);
    auto p = defaultsOf (tessolyRanges);
    p[0] = -18.0f;
    float largest = 0.0f;
    for (int i = 0; i < 4800; ++i)
    {
        float l = i < 100 ? 0.0f : 0.9f, r = l;
        e.process (&l, &r, p.data());
        largest = std::max (largest, e.gainReduction());
        ASSERT_LE (e.gainReduction(), 18.0f);
    }
    // The fast envelope rises within a fraction of a millisecond, the slow one takes 15 ms: the
    // attack amount reaches close to 1 and the cut close to the full 18 dB.
    EXPECT_GT (largest, 15.0f);
}

TEST (Tessoly, SustainChangeFadesOutBelowTheSensitivityFloor)
{
    // Decaying tail (fast below slow) far under the -55 dB floor of sensitivity 0: the sustain
    // amount is scaled by slow / floor, so a +18 dB sustain boost barely acts.
    auto e = prepared (6, 48000.0);
    auto p = defaultsOf (tessolyRanges);
    p[1] = 18.0f;
    p[2] = 0.0f;
    const float floor = (float) std::pow (10.0, -55.0 / 20.0);
    e.envelope[0] = 0.001f * floor;
    e.envelope[1] = 0.01f * floor;
    float l = 0.001f * floor, r = l;
    e.process (&l, &r, p.data());
    // Unfaded, the amount would be about 0.009 (0.16 dB); faded by slow / floor = 0.01 it is
    // a hundred times smaller.
    EXPECT_LT (l / (0.001f * floor), std::pow (10.0f, 0.05f * 18.0f * 0.001f));
    EXPECT_GT (l, 0.001f * floor);
}

//==============================================================================
// The gate's level can be pinned: with the detector already at x and a peak of x, the follower
// stays at x exactly, so the gate sees levelDb(x) on every sample.
struct PinnedGate
{
    DynamicsEngine e = prepared (7, 48000.0);
    std::vector<float> p = defaultsOf (orluneRanges);

    void at (float db)
    {
        const float x = (float) std::pow (10.0, db / 20.0);
        e.envelope[0] = x;
        float l = x, r = x;
        e.process (&l, &r, p.data());
        ASSERT_EQ (e.envelope[0], x);
    }
};

TEST (Orlune, HysteresisKeepsTheGateOpenAndHoldCountsExactly)
{
    // Threshold -40, hysteresis 6, hold 1 ms at 48 kHz: h = 48 samples.
    for (const float holdMs : { 1.0f, 0.0f })
    {
        PinnedGate g;
        g.p[2] = holdMs;
        const int h = (int) (holdMs * 48000.0 * 0.001);
        g.at (-30.0f);
        EXPECT_TRUE (g.e.gateOpen);
        EXPECT_EQ (g.e.holdCounter, h);

        // Between T - H and T the hold is re-armed forever.
        for (int i = 0; i < 10000; ++i)
            g.at (-43.0f);
        EXPECT_TRUE (g.e.gateOpen);
        EXPECT_EQ (g.e.holdCounter, h);

        // Below T - H: open for exactly h more samples, closed on the next one.
        for (int i = 0; i < h; ++i)
        {
            g.at (-50.0f);
            ASSERT_TRUE (g.e.gateOpen) << "sample " << i;
        }
        g.at (-50.0f);
        EXPECT_FALSE (g.e.gateOpen);
        EXPECT_LT (g.e.gain[0], 1.0f); // the closed rule applied on that very sample

        // Once closed it stays closed inside the hysteresis band: only the threshold opens it.
        g.at (-43.0f);
        EXPECT_FALSE (g.e.gateOpen);
        g.at (-40.0f);
        EXPECT_TRUE (g.e.gateOpen);
    }
}

TEST (Orlune, ExpansionSlopeIsLimitedByRange)
{
    struct Case { float expansion, range, levelDb, attenuation; };
    const Case cases[] = {
        { 8.0f, 60.0f, -50.0f, 60.0f },  // 7 dB per dB under the threshold: 70, limited to 60
        { 3.0f, 60.0f, -50.0f, 20.0f },  // 2 dB per dB: 20
        { 1.0f, 90.0f, -120.0f, 0.0f },  // expansion 1 never attenuates
        { 20.0f, 0.0f, -70.0f, 0.0f },   // range 0 never attenuates
    };
    for (const auto& c : cases)
    {
        PinnedGate g;
        g.p[2] = 0.0f; // no hold
        g.p[6] = c.expansion;
        g.p[1] = c.range;
        g.p[3] = 5.0f; // shortest release
        for (int i = 0; i < 48000; ++i)
            g.at (c.levelDb);
        EXPECT_FALSE (g.e.gateOpen);
        // After 200 release time constants the gain sits on its target.
        EXPECT_NEAR (g.e.gainReduction(), c.attenuation, 1e-3f) << c.expansion << " " << c.range;
    }
}

TEST (Orlune, GainGlidesWithAttackOpeningAndReleaseClosing)
{
    PinnedGate g;
    g.p[2] = 0.0f;
    g.at (-80.0f); // closes at once: target 10^(-60/20)
    const float kRelease = coefficient (100.0f, 48000.0);
    EXPECT_EQ (g.e.gain[0], 1.0f - (f (std::pow (10.0, (double) (60.0f * -0.05f))) - 1.0f) * kRelease);

    const float before = g.e.gain[0];
    g.at (-20.0f); // opens: target 1 with the 1 ms attack
    EXPECT_EQ (g.e.gain[0], before - (1.0f - before) * coefficient (1.0f, 48000.0));
}

TEST (Orlune, BlocksGiveThePerSampleBitsThroughHoldReleaseAndStalledSilence)
{
    // Whole blocks at one snapshot against one sample at a time: bursts (the gate opens, holds,
    // closes, expands), then silence long enough for the follower to flush to 0 and the closing
    // glide to stall at its fixed point (where a silent block may be skipped), then the bursts
    // again, which must start from the same gain, hold count and gate state.
    struct Case { double rate; float release, hold, range; int block; };
    const Case cases[] = {
        { 48000.0, 5.0f, 50.0f, 60.0f, 512 }, { 44100.0, 40.0f, 500.0f, 90.0f, 64 },
        { 8000.0, 20.0f, 0.0f, 0.0f, 1000 }, { 96000.0, 5.0f, 10.0f, 30.0f, 37 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.rate) + " Hz, release " + std::to_string (c.release) + ", block " + std::to_string (c.block));
        auto frames = prepared (7, c.rate), blocks = prepared (7, c.rate);
        auto p = defaultsOf (orluneRanges);
        p[1] = c.range;
        p[2] = c.hold;
        p[3] = c.release;
        const int loud = (int) (c.rate * 0.4), silent = (int) (c.rate * 1.5);
        auto left = burstySignal (loud, c.rate, 51), right = burstySignal (loud, c.rate, 52);
        left.resize ((size_t) (loud + silent), -0.0f);
        right.resize ((size_t) (loud + silent), 0.0f);
        left.insert (left.end(), left.begin(), left.begin() + loud);
        right.insert (right.end(), right.begin(), right.begin() + loud);

        auto outL = left, outR = right;
        for (size_t i = 0; i < left.size(); ++i)
            frames.process (&left[i], &right[i], p.data());
        bool settled = false;
        for (size_t start = 0; start < outL.size(); start += (size_t) c.block)
        {
            const int n = (int) std::min ((size_t) c.block, outL.size() - start);
            const float before = blocks.gain[0];
            blocks.processBlock (outL.data() + start, outR.data() + start, n, p.data());
            if (start + (size_t) n <= (size_t) (loud + silent) && start > (size_t) (loud + silent / 2))
                settled = settled || (blocks.envelope[0] == 0.0f && ! blocks.gateOpen && blocks.gain[0] == before);
        }

        for (size_t i = 0; i < left.size(); ++i)
        {
            ASSERT_EQ (std::bit_cast<std::uint32_t> (left[i]), std::bit_cast<std::uint32_t> (outL[i])) << "left " << i;
            ASSERT_EQ (std::bit_cast<std::uint32_t> (right[i]), std::bit_cast<std::uint32_t> (outR[i])) << "right " << i;
        }
        EXPECT_TRUE (settled); // the silence reached the fixed state
        EXPECT_EQ (frames.gain[0], blocks.gain[0]);
        EXPECT_EQ (frames.holdCounter, blocks.holdCounter);
        EXPECT_EQ (frames.gateOpen, blocks.gateOpen);
        EXPECT_EQ (std::bit_cast<std::uint32_t> (frames.gainReduction()), std::bit_cast<std::uint32_t> (blocks.gainReduction()));
    }
}

//==============================================================================
TEST (Ferrow, RangeZeroIsANullWhateverTheLevel)
{
    auto e = prepared (8, 48000.0);
    auto p = defaultsOf (ferrowRanges);
    p[1] = -60.0f;
    p[2] = 0.0f;
    const auto x = burstySignal (48000, 48000.0, 5);
    for (size_t i = 0; i < x.size(); ++i)
    {
        float l = x[i], r = -x[i];
        e.process (&l, &r, p.data());
        ASSERT_EQ (l, x[i]);
        ASSERT_EQ (r, -x[i]);
        ASSERT_EQ (e.gainReduction(), 0.0f);
    }
}

TEST (Ferrow, ListenIsTheBandAloneAndOnlyTheBandIsAttenuated)
{
    auto e = prepared (8, 48000.0);
    auto p = defaultsOf (ferrowRanges);
    p[3] = 1.0f;
    BandpassSection bl, br;
    bl.design (6500.0, 1.0, 48000.0);
    br.design (6500.0, 1.0, 48000.0);
    const auto x = burstySignal (9600, 48000.0, 6);
    for (size_t i = 0; i < x.size(); ++i)
    {
        float l = x[i], r = 0.5f * x[i];
        const float wantL = bl.run (l), wantR = br.run (r);
        e.process (&l, &r, p.data());
        // cL + (bL - cL) and L + (w - L) each round once.
        ASSERT_NEAR (l, wantL, 1e-6f * (1.0f + std::fabs (x[i]))) << i;
        ASSERT_NEAR (r, wantR, 1e-6f * (1.0f + std::fabs (x[i]))) << i;
    }

    // A low tone, far below the band, loud enough to trip the detector on its own would pass
    // almost untouched: the attenuation acts on the band only.
    auto g = prepared (8, 48000.0);
    auto q = defaultsOf (ferrowRanges);
    q[1] = -60.0f;
    q[2] = 24.0f;
    double inEnergy = 0.0, outEnergy = 0.0;
    for (int i = 0; i < 48000; ++i)
    {
        float l = 0.9f * (float) std::sin (2.0 * 3.141592653589793 * 100.0 * i / 48000.0), r = l;
        const float in = l;
        g.process (&l, &r, q.data());
        if (i > 4800)
        {
            inEnergy += (double) in * in;
            outEnergy += (double) l * l;
        }
    }
    EXPECT_GT (outEnergy / inEnergy, 0.99);
}

TEST (Ferrow, KneeAndRangeOnASteadySibilant)
{
    // A steady 6.5 kHz tone at the band's centre: the band-pass passes it at 0 dB, so the
    // detector settles near the tone's peak and the reduction follows the 8:1 knee, capped by
    // range.
    struct Case { float amplitudeDb, threshold, range, expected; };
    const Case cases[] = {
        { -6.0f, -24.0f, 24.0f, 0.875f * 18.0f }, // above the knee: 15.75 dB
        { -6.0f, -24.0f, 9.0f, 9.0f },            // capped by range
        { -30.0f, -24.0f, 24.0f, 0.0f },          // 6 dB under the threshold: below the knee
    };
    for (const auto& c : cases)
    {
        auto e = prepared (8, 48000.0);
        auto p = defaultsOf (ferrowRanges);
        p[1] = c.threshold;
        p[2] = c.range;
        p[5] = 300.0f; // slow release: little ripple between the tone's peaks
        const float a = (float) std::pow (10.0, c.amplitudeDb / 20.0);
        for (int i = 0; i < 48000; ++i)
        {
            float l = a * (float) std::sin (2.0 * 3.141592653589793 * 6500.0 * i / 48000.0), r = l;
            e.process (&l, &r, p.data());
        }
        EXPECT_NEAR (e.gainReduction(), c.expected, 0.3f) << c.amplitudeDb << " " << c.range;
    }
}
