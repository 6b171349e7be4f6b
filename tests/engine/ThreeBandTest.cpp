// The three-band compressor (ID 10): a reference model written from its formulas must agree with
// the engine sample for sample; the complementary split sums back to the input; ratio 1 leaves
// only the makeup gain; each band's threshold acts on its own band.

#include "tests/support/DynamicsReference.h"

#include <gtest/gtest.h>

#include <cmath>

using vendrelsuite::DynamicsEngine;
using namespace dynref;

namespace
{

constexpr int murrent = 10;
const std::vector<Range> ranges { { 60, 1000, 180 }, { 1200, 12000, 3500 }, { -48, 0, -18 }, { -48, 0, -18 },
                                  { -48, 0, -18 }, { 1, 12, 3 }, { -12, 24, 0 }, { 0, 100, 100 } };

struct ReferenceMurrent
{
    double rate;
    float lowL = 0, midL = 0, lowR = 0, midR = 0;
    float level[3] {};
    float reduction = 0.0f;
    explicit ReferenceMurrent (double r) : rate (r) {}

    float fraction (float hz) const { return f (1.0 - std::exp (-2.0 * 3.141592653589793 * hz / rate)); }

    void step (float& left, float& right, const float* raw)
    {
        const auto p = intake (raw, ranges);
        const float L = sanitised (left), R = sanitised (right);
        const float aLo = fraction (p[0]), aHi = fraction (p[1]);

        lowL = lowL + (L - lowL) * aLo;
        midL = midL + ((L - lowL) - midL) * aHi;
        lowR = lowR + (R - lowR) * aLo;
        midR = midR + ((R - lowR) - midR) * aHi;
        const float bandL[3] = { lowL, midL, (L - lowL) - midL };
        const float bandR[3] = { lowR, midR, (R - lowR) - midR };

        float sumL = 0.0f, sumR = 0.0f, largest = 0.0f;
        for (int b = 0; b < 3; ++b)
        {
            const float bp = std::fmax (std::fabs (bandL[b]), std::fabs (bandR[b]));
            const float up = b == 0 ? 20.0f : 3.0f, down = b == 0 ? 200.0f : 80.0f;
            level[b] = follow (level[b], bp, coefficient (bp > level[b] ? up : down, rate));
            const float r = knee (dB (level[b]) - p[2 + b], 1.0f - 1.0f / p[5], 3.0f);
            const float g = f (std::pow (10.0, (double) (0.05f * -r)));
            sumL += bandL[b] * g;
            sumR += bandR[b] * g;
            largest = std::fmax (largest, r);
        }
        const float m = fromDb (p[6]);
        const float mix = 0.01f * p[7];
        left = L + (sumL * m - L) * mix;
        right = R + (sumR * m - R) * mix;
        reduction = largest > 0.0f ? largest : 0.0f;
    }
};

DynamicsEngine prepared (double rate)
{
    DynamicsEngine e (murrent);
    e.prepare (rate);
    return e;
}

std::vector<float> defaults() { return { 180, 3500, -18, -18, -18, 3, 0, 100 }; }

double sineRms (DynamicsEngine& e, const std::vector<float>& p, double hz, float amplitude)
{
    double sum = 0.0;
    int count = 0;
    for (int i = 0; i < 96000; ++i)
    {
        float l = amplitude * (float) std::sin (2.0 * 3.141592653589793 * hz * i / 48000.0), r = l;
        e.process (&l, &r, p.data());
        if (i >= 48000)
        {
            sum += (double) l * l;
            ++count;
        }
    }
    return std::sqrt (sum / count);
}

} // namespace

TEST (Murrent, MatchesIndependentModelSampleForSample)
{
    for (double rate : { 8000.0, 44100.0, 48000.0, 192000.0 })
        expectSampleExact<ReferenceMurrent> (murrent, ranges, rate, (unsigned) rate + 10);
}

TEST (Murrent, CrossoverFractions)
{
    // 1 - exp(-2 pi f / rate): at 48 kHz, 180 Hz gives 0.023286..., 3500 Hz 0.367...
    auto e = prepared (48000.0);
    float l = 1.0f, r = 0.0f;
    e.process (&l, &r, defaults().data());
    const float aLo = (float) (1.0 - std::exp (-2.0 * 3.141592653589793 * 180.0 / 48000.0));
    EXPECT_EQ (e.crossover[0], aLo);
    EXPECT_NEAR (aLo, 0.0232862, 1e-6);
    EXPECT_EQ (e.crossover[1], (1.0f - aLo) * (float) (1.0 - std::exp (-2.0 * 3.141592653589793 * 3500.0 / 48000.0)));
    EXPECT_EQ (e.crossover[2], 0.0f);
}

TEST (Murrent, RatioOneLeavesOnlyTheMakeupGain)
{
    // Nothing is compressed, so the bands sum back to the input (up to the rounding of the
    // split) and the makeup scales it.
    for (float makeup : { 0.0f, 12.0f, -12.0f })
    {
        auto e = prepared (48000.0);
        auto p = defaults();
        p[5] = 1.0f;
        p[2] = p[3] = p[4] = -48.0f;
        p[6] = makeup;
        const float m = (float) std::pow (10.0, (double) (0.05f * makeup));
        const auto x = burstySignal (48000, 48000.0, 40);
        for (size_t i = 0; i < x.size(); ++i)
        {
            float l = x[i], r = 0.25f * x[i];
            e.process (&l, &r, p.data());
            ASSERT_NEAR (l, x[i] * m, 4e-7f * m * (1.0f + std::fabs (x[i]))) << i;
            ASSERT_NEAR (r, 0.25f * x[i] * m, 4e-7f * m * (1.0f + std::fabs (x[i]))) << i;
            ASSERT_EQ (e.gainReduction(), 0.0f);
        }
    }
}

TEST (Murrent, EachThresholdActsOnItsOwnBand)
{
    // A 50 Hz tone sits in the low band, a 10 kHz tone in the high band. Lowering the low
    // threshold turns the 50 Hz tone down and leaves the 10 kHz tone nearly alone; lowering the
    // high threshold does the opposite. The one-pole split leaks (a tone an octave from a
    // crossover lands in both bands; a digital one-pole low-pass keeps about 0.13 of a 10 kHz
    // tone at 1200 Hz), so the crossovers sit far from both tones and the cut is measured
    // against what the other band lets through.
    auto p = defaults();
    p[0] = 1000.0f;
    p[1] = 1200.0f;
    p[2] = p[3] = p[4] = 0.0f;
    p[5] = 12.0f;
    auto pLow = p;
    pLow[2] = -40.0f;
    auto pHigh = p;
    pHigh[4] = -40.0f;

    auto run = [] (const std::vector<float>& params, double hz)
    {
        auto e = prepared (48000.0);
        return sineRms (e, params, hz, 0.5f);
    };
    const double low = run (p, 50.0), high = run (p, 10000.0);
    EXPECT_LT (run (pLow, 50.0), 0.35 * low);
    EXPECT_GT (run (pLow, 10000.0), 0.9 * high);
    EXPECT_LT (run (pHigh, 10000.0), 0.35 * high);
    EXPECT_GT (run (pHigh, 50.0), 0.9 * low);
}
