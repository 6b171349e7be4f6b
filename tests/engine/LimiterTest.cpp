// The lookahead limiter (ID 9): a reference model that scans its whole window on every sample
// (no tree) must agree with the engine sample for sample; the ceiling holds after the delay;
// the gain drops exactly "lookahead" samples before a peak leaves the delay; the latency, the
// ring and the tree follow the rate at every preparation.

#include "tests/support/DynamicsReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

using vendrelsuite::DynamicsEngine;
using namespace dynref;

namespace
{

constexpr int haskeld = 9;
const std::vector<Range> ranges { { -18, 0, -1 }, { 0.1f, 10, 5 }, { 5, 1000, 100 }, { -12, 36, 0 }, { 0, 100, 100 } };

std::vector<float> params (float ceiling, float lookahead, float release, float input, float mix)
{
    return { ceiling, lookahead, release, input, mix };
}

struct ReferenceHaskeld
{
    double rate;
    int latency;
    std::vector<float> ringL, ringR, peaks;
    std::uint64_t written = 0;
    float g = 1.0f, reduction = 0.0f;

    explicit ReferenceHaskeld (double r)
        : rate (r), latency ((int) std::ceil (r * 0.01)),
          ringL ((size_t) latency + 1), ringR ((size_t) latency + 1), peaks ((size_t) latency + 1)
    {
    }

    void step (float& left, float& right, const float* raw)
    {
        const auto p = intake (raw, ranges);
        const float L = sanitised (left), R = sanitised (right);
        const std::uint64_t n = ringL.size();

        const auto i = (size_t) (written % n);
        ringL[i] = L;
        ringR[i] = R;
        peaks[i] = std::fmax (std::fabs (L), std::fabs (R));
        const auto j = (size_t) ((i + 1) % n);
        const float dL = ringL[j], dR = ringR[j];

        long la = std::lround ((double) p[1] * rate * 0.001);
        la = la < 1 ? 1 : (la > latency ? latency : la);
        float wmax = 0.0f;
        for (long m = 0; m <= la; ++m)
            wmax = std::fmax (wmax, peaks[(j + (size_t) m) % n]);

        const float ig = fromDb (p[3]), c = fromDb (p[0]);
        float pk = wmax * ig;
        if (pk < 1e-20f)
            pk = 1e-20f;
        const float target = std::fmin (c / pk, 1.0f);
        g = g > target ? target : follow (g, target, coefficient (p[2], rate), false);

        const float mix = 0.01f * p[4];
        const float oL = dL + (dL * ig * g - dL) * mix;
        const float oR = dR + (dR * ig * g - dR) * mix;
        left = std::fmin (std::fmax (oL, -c), c);
        right = std::fmin (std::fmax (oR, -c), c);
        reduction = g < 1e-12f ? 240.0f : std::fmax (-dB (g), 0.0f);
        ++written;
    }
};

DynamicsEngine prepared (double rate)
{
    DynamicsEngine e (haskeld);
    e.prepare (rate);
    return e;
}

} // namespace

TEST (Haskeld, MatchesAFullScanModelSampleForSample)
{
    // The reference scans up to latency + 1 slots per sample, so the top rate runs a quarter
    // of a second.
    for (double rate : { 8000.0, 44100.0, 48000.0, 96000.0, 384000.0 })
        for (float scale : { 0.3f, 4.0f })
            expectSampleExact<ReferenceHaskeld> (haskeld, ranges, rate, (unsigned) rate + (unsigned) scale, scale,
                                                 rate > 100000.0 ? 96000 : -1);
}

TEST (Haskeld, LatencyRingAndTreeFollowTheRateAtEveryPreparation)
{
    struct Case { double rate; int latency; std::size_t leaves; };
    const Case cases[] = {
        { 48000.0, 480, 512 }, { 96000.0, 960, 1024 }, { 44100.0, 441, 512 }, { 8000.0, 80, 128 },
        { 384000.0, 3840, 4096 }, { 88200.0, 882, 1024 }, { 7999.0, 441, 512 }, { 22050.0, 221, 256 },
    };
    DynamicsEngine e (haskeld);
    for (const auto& c : cases)
    {
        e.prepare (c.rate);
        EXPECT_EQ (e.latencySamples(), c.latency) << c.rate;
        EXPECT_EQ (e.lookaheadRing.size(), (std::size_t) c.latency + 1) << c.rate;
        EXPECT_EQ (e.treeLeaves, c.leaves) << c.rate;
        EXPECT_EQ (e.peakTree.size(), 2 * c.leaves) << c.rate;
        // Run loud material so the next preparation has a full ring and tree to reset.
        for (float x : burstySignal (3000, c.rate, 3, 8.0f))
        {
            float l = x, r = -x;
            e.process (&l, &r, nullptr);
        }
    }

    for (int other : { 5, 6, 10, 19 })
    {
        DynamicsEngine d (other);
        d.prepare (48000.0);
        EXPECT_EQ (d.latencySamples(), 0);
        EXPECT_TRUE (d.lookaheadRing.empty());
        EXPECT_TRUE (d.peakTree.empty());
    }
}

TEST (Haskeld, PreparingAtAnotherRateStartsAfresh)
{
    // Up and down in rate: after prepare, a used engine behaves exactly like a new one. A stale
    // tree node or ring slot from the earlier rate would show as an early gain drop.
    for (const auto [first, second] : { std::pair { 48000.0, 96000.0 }, std::pair { 96000.0, 44100.0 }, std::pair { 44100.0, 44100.0 } })
    {
        auto used = prepared (first);
        for (float x : burstySignal ((int) first, first, 8, 6.0f))
        {
            float l = x, r = x;
            used.process (&l, &r, nullptr);
        }
        used.prepare (second);
        auto fresh = prepared (second);
        EXPECT_EQ (used.gain[0], 1.0f);
        EXPECT_EQ (used.writeCount, 0u);
        const auto x = burstySignal ((int) second, second, 9, 2.0f);
        for (size_t i = 0; i < x.size(); ++i)
        {
            float lu = x[i], ru = -x[i], lf = x[i], rf = -x[i];
            used.process (&lu, &ru, nullptr);
            fresh.process (&lf, &rf, nullptr);
            ASSERT_EQ (lu, lf) << first << " -> " << second << " sample " << i;
            ASSERT_EQ (ru, rf);
            ASSERT_EQ (used.gainReduction(), fresh.gainReduction());
        }
    }
}

TEST (Haskeld, GainDropsExactlyLookaheadSamplesBeforeThePeakLeavesTheDelay)
{
    // Full-scale impulse, ceiling -1 dB, input 0 dB, at 48 kHz (latency 480). The window holds
    // the delayed sample and the la samples after it, so the impulse enters the window la
    // samples before it leaves the delay.
    struct Case { float lookaheadMs; int la; };
    for (const auto c : { Case { 0.1f, 5 }, Case { 5.0f, 240 }, Case { 10.0f, 480 }, Case { 0.01f, 5 } })
    {
        auto e = prepared (48000.0);
        const auto p = params (-1.0f, c.lookaheadMs, 100.0f, 0.0f, 100.0f);
        const float ceiling = (float) std::pow (10.0, (double) (0.05f * -1.0f));
        const int impulseAt = 1000, latency = 480;
        for (int t = 0; t < 3000; ++t)
        {
            float l = t == impulseAt ? 1.0f : 0.0f, r = t == impulseAt ? -1.0f : 0.0f;
            e.process (&l, &r, p.data());
            ASSERT_LE (std::fabs (l), ceiling);
            ASSERT_LE (std::fabs (r), ceiling);
            if (t < impulseAt + latency - c.la)
                ASSERT_EQ (e.gain[0], 1.0f) << "lookahead " << c.lookaheadMs << " sample " << t;
            else if (t <= impulseAt + latency)
                ASSERT_EQ (e.gain[0], ceiling) << "lookahead " << c.lookaheadMs << " sample " << t;
            if (t == impulseAt + latency)
            {
                // The impulse leaves the delay exactly at the ceiling.
                EXPECT_EQ (l, ceiling);
                EXPECT_EQ (r, -ceiling);
                EXPECT_NEAR (e.gainReduction(), 1.0f, 1e-5f);
            }
            if (t == impulseAt + latency + 1)
            {
                // Out of the window: the release starts from the ceiling gain.
                EXPECT_EQ (e.gain[0], ceiling - (1.0f - ceiling) * coefficient (100.0f, 48000.0));
            }
            if (t != impulseAt + latency)
                ASSERT_EQ (l, 0.0f);
        }
    }
}

TEST (Haskeld, OutputNeverExceedsTheCeilingAfterTheLatency)
{
    struct Case { float ceiling, input, mix, lookahead, release; };
    const Case cases[] = {
        { -1.0f, 36.0f, 100.0f, 5.0f, 100.0f }, { -18.0f, 12.0f, 100.0f, 0.1f, 5.0f },
        { -6.0f, 24.0f, 50.0f, 10.0f, 1000.0f }, { 0.0f, 0.0f, 0.0f, 2.0f, 50.0f },
    };
    for (const auto& c : cases)
    {
        for (double rate : { 44100.0, 96000.0 })
        {
            auto e = prepared (rate);
            const auto p = params (c.ceiling, c.lookahead, c.release, c.input, c.mix);
            const float ceiling = (float) std::pow (10.0, (double) (0.05f * c.ceiling));
            const auto x = burstySignal ((int) rate, rate, 21, 3.0f);
            float loudest = 0.0f;
            for (float s : x)
            {
                float l = s, r = 0.7f * s;
                e.process (&l, &r, p.data());
                ASSERT_LE (std::fabs (l), ceiling);
                ASSERT_LE (std::fabs (r), ceiling);
                loudest = std::max (loudest, std::fabs (l));
            }
            EXPECT_GT (loudest, 0.9f * ceiling); // it limits, it does not just turn down
        }
    }
}

TEST (Haskeld, BelowTheCeilingTheOutputIsTheInputDelayedByTheLatency)
{
    // Quiet material never asks for gain: the gain stays exactly 1, and the output is the input
    // of latency samples ago, bit for bit (the first latency samples are the ring's zeros).
    for (double rate : { 44100.0, 48000.0 })
    {
        auto e = prepared (rate);
        const int latency = e.latencySamples();
        const auto p = params (0.0f, 5.0f, 100.0f, 0.0f, 100.0f);
        const auto x = burstySignal ((int) rate, rate, 30, 0.5f);
        for (size_t i = 0; i < x.size(); ++i)
        {
            float l = x[i], r = -x[i];
            e.process (&l, &r, p.data());
            const float want = i >= (size_t) latency ? x[i - (size_t) latency] : 0.0f;
            ASSERT_EQ (l, want) << i;
            ASSERT_EQ (r, -want) << i;
            ASSERT_EQ (e.gainReduction(), 0.0f);
        }
    }
}

TEST (Haskeld, UnpreparedEngineOnlyClipsAtTheCeiling)
{
    DynamicsEngine e (haskeld);
    EXPECT_EQ (e.latencySamples(), 0);
    const auto p = params (-6.0f, 5.0f, 100.0f, 12.0f, 100.0f);
    const float ceiling = (float) std::pow (10.0, (double) (0.05f * -6.0f));
    struct Case { float in, out; };
    for (const auto c : { Case { 2.0f, ceiling }, Case { -2.0f, -ceiling }, Case { 0.25f, 0.25f },
                          Case { std::nanf (""), 0.0f }, Case { INFINITY, 0.0f } })
    {
        float l = c.in, r = -c.in;
        e.process (&l, &r, p.data());
        EXPECT_EQ (l, c.out) << c.in;
        EXPECT_EQ (r, -c.out) << c.in;
    }
    EXPECT_EQ (e.gainReduction(), 0.0f);
    EXPECT_EQ (e.gain[0], 1.0f);
    EXPECT_EQ (e.writeCount, 0u);
}

TEST (Haskeld, BlocksAtSettledParametersGiveThePerSampleBitsThroughLimitingReleaseAndSilence)
{
    // The path hosts take once the parameters have settled: whole blocks, one snapshot. A loud
    // passage (hard limiting), then silence long enough for the delay to empty and the release
    // to stall short of 1 (where a silent block may be skipped), then the loud passage again.
    // The window spans every length from 1 slot to the whole delay, and blocks are shorter and
    // longer than the ring (81 slots at 8 kHz), so pieces wrap the ring at every offset. Against
    // one sample at a time: the outputs, then the gain, the window and every node of the tree.
    struct Case { double rate; float lookahead, release; int block; };
    const Case cases[] = {
        { 8000.0, 0.1f, 5.0f, 1000 }, { 8000.0, 10.0f, 40.0f, 37 }, { 48000.0, 5.0f, 5.0f, 512 },
        { 48000.0, 10.0f, 100.0f, 64 }, { 44100.0, 9.99f, 20.0f, 333 }, { 96000.0, 0.1f, 300.0f, 128 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.rate) + " Hz, lookahead " + std::to_string (c.lookahead) + ", block " + std::to_string (c.block));
        auto frames = prepared (c.rate), blocks = prepared (c.rate);
        const auto p = params (-3.0f, c.lookahead, c.release, 12.0f, 100.0f);
        const int loud = (int) (c.rate * 0.3), silent = (int) (c.rate * (c.release * 0.014 + 0.05)); // some 14 release times
        auto left = burstySignal (loud, c.rate, 41, 2.0f), right = burstySignal (loud, c.rate, 42, 2.0f);
        left.resize ((size_t) (loud + silent), 0.0f);
        right.resize ((size_t) (loud + silent), -0.0f);
        left.insert (left.end(), left.begin(), left.begin() + loud);
        right.insert (right.end(), right.begin(), right.begin() + loud);

        auto outL = left, outR = right;
        for (size_t i = 0; i < left.size(); ++i)
            frames.process (&left[i], &right[i], p.data());
        float stalled = 1.0f;
        for (size_t start = 0; start < outL.size(); start += (size_t) c.block)
        {
            const int n = (int) std::min ((size_t) c.block, outL.size() - start);
            blocks.processBlock (outL.data() + start, outR.data() + start, n, p.data());
            if (start < (size_t) (loud + silent) && start + (size_t) n >= (size_t) (loud + silent))
                stalled = blocks.gain[0];
        }

        for (size_t i = 0; i < left.size(); ++i)
        {
            ASSERT_EQ (std::bit_cast<std::uint32_t> (left[i]), std::bit_cast<std::uint32_t> (outL[i])) << "left " << i;
            ASSERT_EQ (std::bit_cast<std::uint32_t> (right[i]), std::bit_cast<std::uint32_t> (outR[i])) << "right " << i;
        }
        EXPECT_LT (stalled, 1.0f); // the release ended short of 1 during the silence
        EXPECT_EQ (frames.gain[0], blocks.gain[0]);
        EXPECT_EQ (frames.writeCount, blocks.writeCount);
        EXPECT_EQ (frames.peakTree, blocks.peakTree);
    }
}

// The idle question the kernels ask of a run: every sample a zero of either sign. It is decided
// 32 frames at a time with a frame-by-frame tail, so each case puts its one odd sample in a
// whole step or in the tail; a subnormal is not a zero, whatever the floating-point mode.
TEST (IdleRun, OnlyZerosOfEitherSignCountAndTheRunBecomesPositiveZero)
{
    struct Case
    {
        const char* name;
        int n, at;
        float value;
        bool right, silent;
    };
    const float subnormal = std::numeric_limits<float>::denorm_min();
    const Case cases[] {
        { "all +0", 70, -1, 0.0f, false, true },
        { "-0 in a step", 70, 5, -0.0f, false, true },
        { "-0 in the tail", 70, 69, -0.0f, true, true },
        { "signal in a step", 70, 40, 0.25f, true, false },
        { "signal in the tail", 70, 66, -1.0e-30f, false, false },
        { "subnormal", 64, 63, subnormal, true, false },
        { "short run, -0", 3, 1, -0.0f, false, true },
        { "empty run", 0, -1, 0.0f, false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<float> left ((size_t) c.n, 0.0f), right ((size_t) c.n, 0.0f);
        if (c.at >= 0)
            (c.right ? right : left)[(size_t) c.at] = c.value;
        const auto inL = left, inR = right;
        EXPECT_EQ (vendrelsuite::silentRunToZero (left.data(), right.data(), c.n), c.silent);
        for (int i = 0; i < c.n; ++i)
        {
            // A silent run is +0 throughout; any other is left as it came.
            const float wantL = c.silent ? 0.0f : inL[(size_t) i], wantR = c.silent ? 0.0f : inR[(size_t) i];
            ASSERT_EQ (std::bit_cast<std::uint32_t> (left[(size_t) i]), std::bit_cast<std::uint32_t> (wantL)) << i;
            ASSERT_EQ (std::bit_cast<std::uint32_t> (right[(size_t) i]), std::bit_cast<std::uint32_t> (wantR)) << i;
        }
    }
}
